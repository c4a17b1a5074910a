// The timer's render-thread side allocates and frees nothing: global
// operator new and delete are counted while the callbacks run.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

#include "platform/clock/Clock.h"
#include "sequencer/audio/MidiTimer.h"

namespace {
thread_local bool tRendering = false;
std::atomic<int> gRenderAllocs{0};
std::atomic<int> gRenderFrees{0};
}  // namespace

void* operator new(std::size_t n) {
    if (tRendering) gRenderAllocs.fetch_add(1);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    if (p && tRendering) gRenderFrees.fetch_add(1);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace nw::sequencer {
namespace {

struct Count : MidiTimerDelegate {
    long ticks = 0;
    void midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*, std::uint16_t) override { ticks += elapsedTick; }
};

TEST(MidiTimerNoAlloc, TenSecondsOfCallbacksInEachModeAllocateNothing) {
    MidiTimer::resetF8EstimatorForTesting();
    platform::ManualClock clock{10.0};
    platform::ScopedClock installed{clock};
    MidiTimer timer(nullptr, 240);
    Count count;
    ASSERT_TRUE(timer.setMidiTimerDelegate(&count));
    constexpr double kCycle = 256.0 / 44100.0;
    const int cycles = static_cast<int>(10.0 / kCycle);
    std::thread([&] {
        for (bool external : {false, true}) {
            timer.setIsExternalSync(external);
            for (int i = 0; i < cycles; ++i) {
                clock.advance(kCycle);
                if (external && i % 4 == 0) timer.notifyF8();  // clocks arrive between cycles
                tRendering = true;
                timer.timerCallbackFromTimerSource();
                tRendering = false;
            }
        }
    }).join();
    EXPECT_GT(count.ticks, 9000);
    EXPECT_EQ(gRenderAllocs.load(), 0);
    EXPECT_EQ(gRenderFrees.load(), 0);
    MidiTimer::resetF8EstimatorForTesting();
}

}  // namespace
}  // namespace nw::sequencer
