/*
 * Replaces the global allocation operators with malloc and free versions that add to one shared
 * total while the calling thread's flag is set.
 */
#include "sources_softsynth/effects/tests/support/CountingNew.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Per thread, so other threads' allocations stay out of the total while a scope is open here.
thread_local bool tCounting = false;
std::atomic<int> gCounted {0};
}  // namespace

namespace keff::fxtest {
int AllocationsCounted() { return gCounted.load(); }
RealTimeScope::RealTimeScope() { tCounting = true; }
RealTimeScope::~RealTimeScope() { tCounting = false; }
}  // namespace keff::fxtest

void* operator new(std::size_t n) {
    if (tCounting) gCounted.fetch_add(1);
    // malloc(0) may return null, which would read as a failure here, so zero bytes become one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (tCounting) gCounted.fetch_add(1);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept {
    // Deleting null frees nothing, so it is not counted.
    if (p && tCounting) gCounted.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { operator delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { operator delete(p); }
