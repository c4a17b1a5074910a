// The online beat clock: reset values, the phase step of a period, the
// choice between a new estimate and twice or half the followed period.
#include "analysis/beat/BeatPhaseLock.h"

#include <gtest/gtest.h>

using Bexto::BeatPhaseLock;

TEST(BeatPhaseLock, ResetStepAndPeriodChoice) {
    BeatPhaseLock reset;
    for (int i = 0; i < 5; ++i) {
        reset.advance();
        EXPECT_EQ(reset.tick(), 0) << "one frame per beat until a period is set";
        EXPECT_EQ(reset.phase(), 0);
    }

    BeatPhaseLock clock;
    clock.setPeriod(100);
    for (int i = 0; i < 200; ++i) clock.advance();
    EXPECT_EQ(clock.increment(), 327);
    int zeroTicks = 0, beats = 0, last = -1;
    for (int i = 0; i < 1000; ++i) {
        clock.advance();
        if (clock.tick() == 0) {
            ++zeroTicks;
            if (last != 0) ++beats;
        }
        last = clock.tick();
    }
    EXPECT_EQ(beats, 10) << "a beat every 100 frames";
    EXPECT_NEAR(zeroTicks / 10.0, 100.0 / 24, 1.0);

    const struct {
        int estimate, target;
    } cases[] = {{60, 120}, {240, 120}, {100, 100}, {120, 120}};
    for (const auto& c : cases) {
        BeatPhaseLock lock;
        lock.setPeriod(120);
        lock.setPeriod(c.estimate);
        EXPECT_EQ(lock.targetPeriod(), c.target * BeatPhaseLock::kPeriodUnit) << c.estimate;
    }
}
