#include "sources_softsynth/tests/support/RenderAllocCount.h"

#include <cstdlib>
#include <new>

namespace {
thread_local bool tRendering = false;
}  // namespace

namespace nwtest {
std::atomic<int> gRenderAllocs {0};
void SetRendering(bool on) { tRendering = on; }
}  // namespace nwtest

using nwtest::gRenderAllocs;

void* operator new(std::size_t n) {
    if (tRendering) gRenderAllocs.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p && tRendering) gRenderAllocs.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
// Every other form goes through the two above, so each block meets its own free.
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (tRendering) gRenderAllocs.fetch_add(1);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
