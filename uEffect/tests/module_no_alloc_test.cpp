// The modules allocate and free nothing: global operator new and delete are
// counted while a built host (log off) runs messages, events and ticks.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "support/BuiltModules.h"
#include "uEffect/testing/RecordingHost.h"

namespace {
// Switched on only around the host's run, so what the test framework, the host's construction and
// the failure messages allocate stays out of the counts.
bool gCounting = false;
// Neither counter is reset between variants, so the first variant that allocates fails and so does
// each one after it.
std::atomic<int> gAllocs{0};
std::atomic<int> gFrees{0};
}  // namespace

void* operator new(std::size_t n) {
    if (gCounting) gAllocs.fetch_add(1);
    // malloc(0) may return null, so a request for no bytes asks for one and null can only mean
    // that memory ran out.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    // Deleting null frees nothing, so it is not counted.
    if (p && gCounting) gFrees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace keff::up {
namespace {

TEST(ModuleNoAlloc, MessagesEventsAndTicksAllocateNothing) {
    for (const auto& m : test::builtModules())
        for (int v = 0; v < static_cast<int>(m.module->variantCount); ++v) {
            testing::RecordingHost host(*m.module, v, test::optionsFor(m));
            host.setLogging(false);
            gCounting = true;
            host.start();
            for (int i = 0; i < 16; ++i) {
                host.set(i, host.range(0, i));
                host.set(i, host.range(1, i));
            }
            for (int e = 0; e < host.extraCount(); ++e) host.setExtra(e, host.range(2, e));
            for (int ev : {11, 12, 13}) host.event(ev);
            host.ticks(20);
            // Counting stops before the expectations, whose messages allocate.
            gCounting = false;
            EXPECT_EQ(gAllocs.load(), 0) << m.name << " " << v;
            EXPECT_EQ(gFrees.load(), 0) << m.name << " " << v;
        }
}

}  // namespace
}  // namespace keff::up
