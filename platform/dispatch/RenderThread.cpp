// The render mark: a per-thread nesting depth, and in checking builds a count
// of the threads holding it, so that a second render thread shows at once
// instead of as a corrupted ring. The preview render mark: a per-thread depth
// only (any number of preview threads may render at once).
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/QueueBase.h"

#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define NW_RENDER_THREAD_CHECKS 1
#else
#define NW_RENDER_THREAD_CHECKS 0
#endif

namespace nw::dispatch {
namespace {

thread_local unsigned tMarkDepth = 0;
thread_local unsigned tPreviewDepth = 0;

#if NW_RENDER_THREAD_CHECKS
std::atomic<unsigned> gMarkHolders{0};

[[noreturn]] void secondRenderThread() {
    static constexpr char kMessage[] =
        "noteweave: a second thread took the render mark while another held it (one render thread at a time)\n";
    // Nothing that allocates or locks: this may be the render thread.
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::abort();
}
#endif

}  // namespace

void beginRenderThreadMark() {
    if (tMarkDepth++ != 0) return;
#if NW_RENDER_THREAD_CHECKS
    if (gMarkHolders.fetch_add(1, std::memory_order_acq_rel) != 0) secondRenderThread();
#endif
}

void endRenderThreadMark() {
    if (tMarkDepth == 0 || --tMarkDepth != 0) return;
#if NW_RENDER_THREAD_CHECKS
    gMarkHolders.fetch_sub(1, std::memory_order_acq_rel);
#endif
}

void beginPreviewRenderThreadMark() { ++tPreviewDepth; }

void endPreviewRenderThreadMark() {
    if (tPreviewDepth != 0) --tPreviewDepth;
}

bool isRenderThread() { return tMarkDepth != 0 || tPreviewDepth != 0; }

bool isPreviewRenderThread() { return tPreviewDepth != 0 && tMarkDepth == 0; }

namespace detail {
void refusePreviewRenderPost() {
#if NW_RENDER_THREAD_CHECKS
    static constexpr char kMessage[] =
        "noteweave: a preview render thread posted on the engine's render ring (it has its own atomics)\n";
    [[maybe_unused]] const auto n = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::abort();
#endif
}
}  // namespace detail

bool checksRenderThreadOverlap() { return NW_RENDER_THREAD_CHECKS != 0; }

}  // namespace nw::dispatch
