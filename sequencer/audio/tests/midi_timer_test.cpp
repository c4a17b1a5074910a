// The MIDI timer on a manual clock: internal ticks from the tempo, the clock
// byte marks, the external budget and the clock-tempo estimate.
#include "sequencer/audio/MidiTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/clock/Clock.h"

namespace nw::sequencer {
namespace {

struct TickLog : MidiTimerDelegate {
    std::vector<std::uint16_t> ticks;  // one entry per call
    std::vector<std::uint16_t> sends;
    int ticked() const {
        int n = 0;
        for (auto t : ticks) n += t;
        return n;
    }
    void midiTimer(MidiTimer&, std::uint16_t elapsedTick, const Timeval*, std::uint16_t send) override {
        ticks.push_back(elapsedTick);
        sends.push_back(send);
    }
};

struct Source : MidiTimerSource {
    MidiTimer* timer = nullptr;
    int starts = 0, stops = 0;
    bool running = false;
    void setMidiTimer(MidiTimer* t) override { timer = t; }
    void startTimer() override {
        ++starts;
        running = true;
    }
    void stopTimer() override {
        ++stops;
        running = false;
    }
    bool isTimerRunning() const override { return running; }
};

class MidiTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MidiTimer::resetF8EstimatorForTesting();
        ASSERT_TRUE(timer.setMidiTimerDelegate(&log));
        timer.startMidiTimer();
    }
    void TearDown() override { MidiTimer::resetF8EstimatorForTesting(); }
    // One render cycle after `seconds` more of the clock; the ticks it handed out.
    int cycle(double seconds) {
        clock.advance(seconds);
        const int before = log.ticked();
        timer.timerCallbackFromTimerSource();
        return log.ticked() - before;
    }
    void clocks(int n, double apart) {
        for (int i = 0; i < n; ++i) {
            if (i > 0) clock.advance(apart);
            timer.notifyF8();
        }
    }
    platform::ManualClock clock{100.0};
    platform::ScopedClock installed{clock};
    std::shared_ptr<Source> source = std::make_shared<Source>();
    MidiTimer timer{source, 240};
    TickLog log;
};

TEST_F(MidiTimerTest, InternalTempoHandsOutTheTicksOfTenSecondsWithAClockEveryTenth) {
    EXPECT_EQ(source->timer, &timer);
    EXPECT_EQ(source->starts, 1);
    constexpr double kCycle = 256.0 / 44100.0;
    EXPECT_EQ(cycle(kCycle), 0) << "the first callback only sets the time base";
    EXPECT_TRUE(log.ticks.empty());
    // 10 s of cycles, the last one ending exactly at 10 s.
    const int cycles = static_cast<int>(10.0 / kCycle);
    for (int i = 0; i < cycles; ++i) {
        const int n = cycle(kCycle);
        ASSERT_TRUE(n == 2 || n == 3) << "cycle " << i << " gave " << n;
    }
    const int last = cycle(10.0 - cycles * kCycle);
    EXPECT_LE(last, 3);
    EXPECT_NEAR(log.ticked(), 4800, 1);
    for (std::size_t i = 0; i < log.sends.size(); ++i) {
        EXPECT_EQ(log.sends[i], (i + 1) % 10 == 0 ? 1 : 0) << "tick " << i + 1;
        if (log.sends[i] != ((i + 1) % 10 == 0 ? 1 : 0)) break;
    }
    timer.setBpm(0.5f);
    EXPECT_DOUBLE_EQ(timer.tickIntervalSec(), 1.0 / 480) << "below 1 bpm: ignored";
}

TEST_F(MidiTimerTest, ExternalBudgetCatchesUpWholeClocksAndPacesTheRest) {
    timer.setIsExternalSync(true);
    EXPECT_EQ(cycle(0.001), 0);  // the mode change re-arms the time base
    EXPECT_EQ(cycle(0.001), 0);
    EXPECT_EQ(log.ticks, (std::vector<std::uint16_t>{0})) << "an empty budget: one idle call per cycle";
    const double t = timer.f8BpmTickIntervalSec();
    EXPECT_DOUBLE_EQ(t, 1.0 / 480);
    timer.notifyF8();
    EXPECT_EQ(cycle(0), 1) << "a whole clock's worth goes at once";
    EXPECT_EQ(cycle(4 * t), 4) << "the rest at the estimated pace";
    EXPECT_EQ(timer.f8ProcessTick(), 5);
    timer.notifyF8();
    timer.notifyF8();
    EXPECT_EQ(timer.f8ProcessTick(), 25);
    EXPECT_EQ(cycle(0), 16);
    int paced = 0;
    for (int i = 0; i < 9; ++i) paced += cycle(t * 1.01);
    EXPECT_EQ(paced, 9);
    EXPECT_EQ(timer.f8ProcessTick(), 0);
    for (std::size_t i = 0; i < log.sends.size(); ++i) EXPECT_EQ(log.sends[i], 0) << "no clock is sent while following";
}

TEST_F(MidiTimerTest, ClockTempoEstimate) {
    clocks(13, 1.0 / 48);
    EXPECT_EQ(timer.f8Bpm(), 120);
    clocks(13, 1.0 / 40);
    EXPECT_EQ(timer.f8Bpm(), 100);
    EXPECT_DOUBLE_EQ(timer.f8BpmTickIntervalSec(), (1.0 / 240) * (60.0 / 100));
    // No time at all between the clocks: the last estimate and interval stay.
    clocks(13, 0.0);
    EXPECT_EQ(timer.f8Bpm(), 100);
    EXPECT_DOUBLE_EQ(timer.f8BpmTickIntervalSec(), (1.0 / 240) * (60.0 / 100));
    // So fast that the estimate would not fit 16 bits: kept as well.
    clocks(13, 1e-7);
    EXPECT_EQ(timer.f8Bpm(), 100);
}

TEST_F(MidiTimerTest, AWindowOverAMinuteLeavesOnlyWholeClocks) {
    timer.setIsExternalSync(true);
    cycle(0);
    clocks(13, 61.0 / 12);  // 61 s for one window
    EXPECT_EQ(timer.f8Bpm(), 0);
    EXPECT_TRUE(std::isinf(timer.f8BpmTickIntervalSec()));
    EXPECT_EQ(cycle(0.001), 121) << "caught up at once while a whole clock's worth is left";
    EXPECT_EQ(timer.f8ProcessTick(), 9);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(cycle(0.01), 0) << "no pace between clocks";
        timer.notifyF8();
        EXPECT_EQ(cycle(0.01), 10) << "a clock's worth in the callback after it";
    }
}

TEST_F(MidiTimerTest, DelegatesStopTheSourceAndStayContiguous) {
    TickLog more[10];
    for (int i = 0; i < 9; ++i) EXPECT_TRUE(timer.setMidiTimerDelegate(&more[i]));
    EXPECT_FALSE(timer.setMidiTimerDelegate(&more[9])) << "an eleventh";
    EXPECT_FALSE(timer.setMidiTimerDelegate(&more[0])) << "already there";
    EXPECT_TRUE(timer.removeMidiTimerDelegate(&more[0]));
    EXPECT_FALSE(timer.removeMidiTimerDelegate(&more[0]));
    EXPECT_TRUE(timer.setMidiTimerDelegate(&more[9]));
    EXPECT_EQ(timer.timerCallbackCount(), 10);
    EXPECT_GE(source->stops, 11);
    cycle(0);
    cycle(1.5 / 480);
    EXPECT_EQ(log.ticked(), 1);
    EXPECT_EQ(more[9].ticked(), 1);
    EXPECT_EQ(more[0].ticked(), 0);
}

// Changing the delegate list stops the timer while it changes; a timer that
// was running runs again (from a fresh time base), a stopped one stays
// stopped. A delegate the list lacks changes nothing.
TEST_F(MidiTimerTest, ChangingTheDelegatesRestartsOnlyARunningTimer) {
    struct Case {
        bool runningBefore;
        bool add;  // else remove `log`
    };
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(std::string(c.runningBefore ? "running, " : "stopped, ") + (c.add ? "add" : "remove"));
        TickLog other, stranger;
        if (!c.add) {
            ASSERT_TRUE(timer.setMidiTimerDelegate(&other));
        }
        if (c.runningBefore) {
            timer.startMidiTimer();
        } else {
            timer.stopMidiTimer();
        }
        const int starts = source->starts, stops = source->stops;
        ASSERT_TRUE(c.add ? timer.setMidiTimerDelegate(&other) : timer.removeMidiTimerDelegate(&other));
        EXPECT_EQ(source->running, c.runningBefore);
        EXPECT_EQ(source->starts - starts, c.runningBefore ? 1 : 0);
        EXPECT_EQ(source->stops - stops, 1);
        EXPECT_FALSE(timer.removeMidiTimerDelegate(&stranger));
        EXPECT_EQ(source->running, c.runningBefore) << "an unknown delegate";
        EXPECT_EQ(source->stops - stops, 1) << "an unknown delegate";
        if (c.runningBefore) {
            // A fresh time base: the first callback after the restart hands out nothing.
            EXPECT_EQ(cycle(0.5), 0);
            EXPECT_GT(cycle(0.01), 0);
        }
        if (c.add) {
            EXPECT_TRUE(timer.removeMidiTimerDelegate(&other));
        }
    }
}

}  // namespace
}  // namespace nw::sequencer
