// The rewind and fast-forward repeat on a manual clock driving the main
// queue: when a held button steps, what a release adds, and that a bar
// gone or a new press ends the old chain.
#include "mainscreen/transport/SeekRepeat.h"

#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace nw::mainscreen {
namespace {

struct Step {
    double at;
    SeekingState direction;
};

struct SeekRepeatTest : ::testing::Test {
    platform::ManualClock clock{100.0};
    platform::ScopedClock scoped{clock};
    std::vector<Step> steps;
    std::unique_ptr<SeekRepeat> seek =
        std::make_unique<SeekRepeat>([this](SeekingState d) { steps.push_back({clock.now() - 100.0, d}); });

    void SetUp() override { dispatch::markMainThread(); }
    // Moves the clock in whole milliseconds up to `seconds` after the press.
    void runTo(double seconds) {
        const long target = std::lround(seconds * 1000);
        for (long ms = std::lround((clock.now() - 100.0) * 1000) + 1; ms <= target; ++ms) {
            clock.set(100.0 + ms / 1000.0);
            dispatch::drainMainQueue();
        }
    }
    // Step times rounded to the cycle (the chain runs on whole milliseconds).
    std::vector<double> stepTimes() const {
        std::vector<double> t;
        for (const Step& s : steps) t.push_back(std::round(s.at * 100) / 100);
        return t;
    }
};

TEST_F(SeekRepeatTest, HeldStepsAtTheRepeatTimesAndTheReleaseAddsNone) {
    for (SeekingState direction : {kSeekingForward, kSeekingRewind}) {
        steps.clear();
        const double start = clock.now() - 100.0;
        seek->press(direction);
        EXPECT_EQ(seek->seekingState(), direction);
        runTo(start + 1.75);
        std::vector<double> rel;
        for (const Step& s : steps) rel.push_back(std::round((s.at - start) * 100) / 100);
        EXPECT_EQ(rel, (std::vector<double>{0.6, 1.0, 1.3, 1.5, 1.7}));
        seek->release();
        EXPECT_EQ(steps.size(), 5u);
        for (const Step& s : steps) EXPECT_EQ(s.direction, direction);
        EXPECT_EQ(seek->seekingState(), kSeekingIdle);
        EXPECT_EQ(seek->seekingCount(), 0);
        runTo(clock.now() - 100.0 + 0.2);
    }
}

TEST_F(SeekRepeatTest, AHeldButtonKeepsSteppingEveryCycleAfterTheFifth) {
    seek->press(kSeekingForward);
    runTo(2.2);
    EXPECT_EQ(stepTimes(), (std::vector<double>{0.6, 1.0, 1.3, 1.5, 1.7, 1.8, 1.9, 2.0, 2.1, 2.2}));
}

TEST_F(SeekRepeatTest, AReleaseStepsOnceOnlyWithinTheFirstFourCycles) {
    struct Case {
        double releasedAt;
        std::size_t steps;
    };
    const Case cases[] = {{0.0, 1}, {0.05, 1}, {0.3, 1}, {0.45, 1}, {0.55, 0}, {0.59, 0}, {0.65, 1}};
    for (const Case& c : cases) {
        steps.clear();
        const double start = clock.now() - 100.0;
        seek->press(kSeekingForward);
        runTo(start + c.releasedAt);
        seek->release();
        runTo(start + c.releasedAt + 1.0);  // nothing after the release
        EXPECT_EQ(steps.size(), c.steps) << "released at " << c.releasedAt;
        runTo(clock.now() - 100.0 + 0.2);   // clear of the old chain's last cycle
    }
}

TEST_F(SeekRepeatTest, ANewPressRestartsTheCountAndAFreedRepeatEndsItsChain) {
    seek->press(kSeekingForward);
    runTo(0.25);
    seek->release();  // one step
    seek->press(kSeekingRewind);
    runTo(0.25 + 0.65);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].direction, kSeekingRewind);
    EXPECT_NEAR(steps[1].at, 0.25 + 0.6, 0.0015);  // counted from the new press, no doubled chain

    seek->press(kSeekingForward);
    runTo(0.9 + 0.3);
    seek.reset();  // the bar goes away while held
    runTo(0.9 + 3.0);
    EXPECT_EQ(steps.size(), 2u);
}

TEST_F(SeekRepeatTest, CancelEndsARepeatWithoutAStep) {
    seek->press(kSeekingForward);
    runTo(0.2);
    seek->cancel();
    EXPECT_EQ(seek->seekingState(), kSeekingIdle);
    seek->release();
    runTo(2.0);
    EXPECT_TRUE(steps.empty());
}

}  // namespace
}  // namespace nw::mainscreen
