// The render thread's post path to the main queue: a single-producer,
// single-consumer ring of fixed-size task records in static storage. Posting
// copies bytes and publishes an index; nothing allocates, locks or waits.
#include <atomic>
#include <cstring>

#include "platform/dispatch/QueueBase.h"

namespace nw::dispatch {
namespace {

struct RenderTask {
    RenderTaskFn fn;
    alignas(std::max_align_t) unsigned char payload[kRenderTaskPayloadBytes];
};

struct RenderRing {
    RenderTask tasks[kRenderPostCapacity];
    // Written by the render thread (tail) and the main thread (head) only;
    // kept on separate cache lines so the two do not contend.
    alignas(64) std::atomic<std::uint64_t> tail{0};
    alignas(64) std::atomic<std::uint64_t> head{0};
    alignas(64) std::atomic<std::uint64_t> dropped{0};
};

constinit RenderRing gRing{};

}  // namespace

bool postFromRenderThread(RenderTaskFn fn, const void* payload, std::size_t size) {
    // The ring has one producer, the engine's render thread; a preview graph's
    // thread is refused before it could become a second one.
    if (isPreviewRenderThread()) {
        detail::refusePreviewRenderPost();
        gRing.dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    // A caller without the mark holds it for this post, so that two producers
    // at once are caught rather than racing on the tail.
    RenderThreadScope producer;
    if (fn == nullptr || size > kRenderTaskPayloadBytes || (size > 0 && payload == nullptr)) {
        gRing.dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    const std::uint64_t tail = gRing.tail.load(std::memory_order_relaxed);
    if (tail - gRing.head.load(std::memory_order_acquire) >= kRenderPostCapacity) {
        gRing.dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    RenderTask& task = gRing.tasks[tail % kRenderPostCapacity];
    task.fn = fn;
    if (size > 0) std::memcpy(task.payload, payload, size);
    gRing.tail.store(tail + 1, std::memory_order_release);
    return true;
}

std::uint64_t renderPostsDropped() { return gRing.dropped.load(std::memory_order_relaxed); }

namespace detail {

// Main thread only. Each record is copied out and released before its task
// runs: a task may itself drain the main queue (a nested event loop, a wait
// for other work), and that inner drain must start at the next record rather
// than run this one again.
// Only what was published when the drain began runs, so a busy render thread
// cannot keep the main queue from its other work.
std::size_t drainRenderPosts() {
    const std::uint64_t tail = gRing.tail.load(std::memory_order_acquire);
    std::size_t ran = 0;
    for (;;) {
        const std::uint64_t head = gRing.head.load(std::memory_order_relaxed);
        if (head >= tail) return ran;  // an inner drain may have gone further
        RenderTask task = gRing.tasks[head % kRenderPostCapacity];
        gRing.head.store(head + 1, std::memory_order_release);
        task.fn(task.payload);
        ++ran;
    }
}

}  // namespace detail
}  // namespace nw::dispatch
