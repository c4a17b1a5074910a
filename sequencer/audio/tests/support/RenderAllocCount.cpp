/*
 * Replaces the global allocation operators with malloc and free, counting the calls made on a
 * render thread. The other forms end in the nothrow new or the plain delete, where the counting is
 * done, so each call counts once. The totals are never reset, so a test compares readings taken
 * before and after.
 */
#include "RenderAllocCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/dispatch/Dispatch.h"

namespace {
std::atomic<int> gRenderAllocs{0};
std::atomic<int> gRenderFrees{0};
}  // namespace

// Every plain form is replaced, so whatever one form allocates another frees
// consistently (the tone generator's core uses the nothrow form).
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (nw::dispatch::isRenderThread()) gRenderAllocs.fetch_add(1);
    // malloc(0) may return null, which the throwing form would take for exhaustion, so one byte is
    // asked for.
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n) {
    if (void* p = operator new(n, std::nothrow)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept {
    // Deleting null frees nothing and is not counted.
    if (p && nw::dispatch::isRenderThread()) gRenderFrees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }

namespace nw::sequencer::test {

int renderAllocations() { return gRenderAllocs.load(); }
int renderFrees() { return gRenderFrees.load(); }

}  // namespace nw::sequencer::test
