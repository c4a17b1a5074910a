// The timer's render-thread side allocates and frees nothing: global
// operator new and delete are counted while the callbacks run under the
// render mark (support/RenderAllocCount).
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/audio/MidiTimer.h"
#include "support/RenderAllocCount.h"

namespace nw::sequencer {
namespace {

// A plain long is enough: only the spawned thread adds to it, and the test reads it after the
// join.
struct Count : MidiTimerDelegate {
    long ticks = 0;
    void midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*, std::uint16_t) override { ticks += elapsedTick; }
};

// The tick total shows that the callbacks did real work: about 4800 in internal mode, and 431
// clocks of 10 ticks in external mode, just over 9000 together.
TEST(MidiTimerNoAlloc, TenSecondsOfCallbacksInEachModeAllocateNothing) {
    MidiTimer::resetF8EstimatorForTesting();
    platform::ManualClock clock{10.0};
    platform::ScopedClock installed{clock};
    MidiTimer timer(nullptr, 240);
    Count count;
    ASSERT_TRUE(timer.setMidiTimerDelegate(&count));
    constexpr double kCycle = 256.0 / 44100.0;
    const int cycles = static_cast<int>(10.0 / kCycle);
    // The counters run on across tests, so only the differences count.
    const int allocsBefore = test::renderAllocations(), freesBefore = test::renderFrees();
    std::thread([&] {
        for (bool external : {false, true}) {
            timer.setIsExternalSync(external);
            for (int i = 0; i < cycles; ++i) {
                clock.advance(kCycle);
                if (external && i % 4 == 0) timer.notifyF8();  // clocks arrive between cycles
                // The mark lasts to the end of each pass and so covers the callback alone;
                // advancing the clock and notifyF8 come before it and are not counted.
                dispatch::RenderThreadScope mark;
                timer.timerCallbackFromTimerSource();
            }
        }
    }).join();
    EXPECT_GT(count.ticks, 9000);
    EXPECT_EQ(test::renderAllocations() - allocsBefore, 0);
    EXPECT_EQ(test::renderFrees() - freesBefore, 0);
    MidiTimer::resetF8EstimatorForTesting();
}

}  // namespace
}  // namespace nw::sequencer
