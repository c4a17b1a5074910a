// The MIDI input thread grants ticks (notifyF8) while the render thread
// spends them: no lock between the two, and no granted tick is lost.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/clock/Clock.h"
#include "sequencer/audio/MidiTimer.h"

namespace nw::sequencer {
namespace {

// The count is atomic because callbacks run on the render thread, and later on the test's own.
// Relaxed order is enough, as the joins come before the total is read.
struct Counter : MidiTimerDelegate {
    std::atomic<long> ticks{0};
    void midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*, std::uint16_t) override {
        ticks.fetch_add(elapsedTick, std::memory_order_relaxed);
    }
};

// One thread grants ticks while another spends them, and the totals must agree at the end. The
// render thread sets the time base before the first clock, and stops only after the last one has
// been sent.
TEST(MidiTimerConcurrency, ClocksOnTheInputThreadWhileTheRenderThreadSpends) {
    constexpr int kClocks = 2000;
    MidiTimer::resetF8EstimatorForTesting();
    platform::ManualClock clock{50.0};
    platform::ScopedClock installed{clock};
    MidiTimer timer(nullptr, 240);
    Counter counter;
    ASSERT_TRUE(timer.setMidiTimerDelegate(&counter));
    timer.setIsExternalSync(true);
    timer.startMidiTimer();

    std::atomic<bool> based{false}, done{false};
    std::thread render([&] {
        timer.timerCallbackFromTimerSource();  // the time base, before any clock
        based.store(true, std::memory_order_release);
        while (!done.load(std::memory_order_acquire)) {
            timer.timerCallbackFromTimerSource();
            std::this_thread::yield();
        }
    });
    std::thread input([&] {
        while (!based.load(std::memory_order_acquire)) std::this_thread::yield();
        for (int i = 0; i < kClocks; ++i) {
            // At 24 clocks a quarter note, 1/48 s apart is 120 bpm, the estimate checked at the
            // end.
            clock.advance(1.0 / 48);
            timer.notifyF8();
        }
    });
    input.join();
    done.store(true, std::memory_order_release);
    render.join();
    // Less than a whole clock's worth may remain, and it is paced by time. Each 10 ms covers about
    // 4.8 ticks at 1/480 s, so a few rounds empty it; the bound of 100 keeps a stuck budget from
    // hanging the test.
    for (int i = 0; i < 100 && timer.f8ProcessTick() > 0; ++i) {
        clock.advance(0.01);
        timer.timerCallbackFromTimerSource();
    }
    EXPECT_EQ(timer.f8ProcessTick(), 0);
    EXPECT_EQ(counter.ticks.load(), long{kClocks} * timer.f8IntervalTick());
    EXPECT_EQ(timer.f8Bpm(), 120);
    MidiTimer::resetF8EstimatorForTesting();
}

}  // namespace
}  // namespace nw::sequencer
