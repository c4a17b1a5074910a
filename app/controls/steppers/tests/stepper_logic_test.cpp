// The steppers' plain logic without widgets: the repeat schedule while held,
// the slide arithmetic per axis and the value list's absolute indexes.

#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/steppers/ParameterIncDecLogic.h"
#include "app/controls/steppers/ValueListIndex.h"

namespace nw::app {
namespace {

TEST(StepperLogic, HoldingAcceleratesOnTheScheduleAndSlidesTruncateEachAxis) {
    // Value after each tick held from 0, ticks every 0.1 s from touch-down.
    struct Held {
        std::int64_t range, ticks, want;
    };
    // Range 999 gains 1 at ticks 5, 9, 12 and 14 to 19, making 9; ten ticks of 9 bring 99 at tick
    // 29, and tick 30 adds 19. Range 200 is the smallest whose step at tick 20 exceeds 1: 9 + 2 x
    // 2 = 13 after tick 21.
    for (const Held h : {Held{999, 4, 0}, Held{999, 5, 1}, Held{999, 8, 1}, Held{999, 9, 2}, Held{999, 12, 3},
                         Held{999, 13, 3}, Held{999, 19, 9}, Held{999, 29, 99}, Held{999, 30, 118},
                         Held{100, 29, 19}, Held{127, 29, 19}, Held{127, 31, 23}, Held{50, 31, 21},
                         Held{51, 31, 21}, Held{200, 21, 13}}) {
        std::int64_t value = 0;
        for (std::int64_t n = 1; n <= h.ticks; ++n) value += stepper::repeatStep(n, h.range);
        EXPECT_EQ(value, h.want) << "range " << h.range << " after " << h.ticks << " ticks";
    }
    EXPECT_EQ(stepper::repeatStep(0, 999), 0) << "a count of 0 ends the chain";
    EXPECT_EQ(stepper::repeatStep(-3, 999), 0);

    struct Area {
        double x;
        int want;
    };
    // The width of 300 puts the borders at 100 and 200, and a border belongs to the third on its
    // right.
    for (const Area a : {Area{0, 0}, Area{99.9, 0}, Area{100, 1}, Area{199.9, 1}, Area{200, 2}, Area{300, 2},
                         Area{-1, 2}}) {
        EXPECT_EQ(stepper::touchedAreaOfPoint(a.x, 300), a.want) << a.x;
    }

    const double phone = stepper::slideRate(0, 127, true);
    const double tablet = stepper::slideRate(0, 127, false);
    struct Slide {
        double rate, dx, dy;
        std::int64_t want;
    };
    // At 127 / 500 = 0.254 a point, 250 points give 63.5, cut to 63, and 3 points give 0.762, cut
    // to 0. Moving 2 right and 2 up gives 0.508 twice, so 0, where truncating the sum of 1.016
    // would give 1.
    for (const Slide s : {Slide{phone, 250, 0, 63}, Slide{phone, 0, 250, 63}, Slide{tablet, 250, 0, 31},
                          Slide{phone, 3, 0, 0}, Slide{phone, 4, 0, 1}, Slide{phone, -4, 0, -1},
                          Slide{phone, 2, 2, 0} /* each term truncates on its own */, Slide{phone, 4, -4, 0}}) {
        EXPECT_EQ(stepper::slideDelta(s.rate, s.dx, s.dy), s.want) << s.rate << " " << s.dx << " " << s.dy;
    }
    EXPECT_EQ(stepper::slideThreshold(true), 10);
    EXPECT_EQ(stepper::slideThreshold(false), 20);

    EXPECT_EQ(stepper::accessibilityStep(0, 127), 2);
    EXPECT_EQ(stepper::accessibilityStep(0, 50), 1);
    EXPECT_EQ(stepper::accessibilityStep(0, 49), 1);
    // The width of the range counts, not its end values: 499 - (-500) = 999, and 999 / 50 is 19.
    EXPECT_EQ(stepper::accessibilityStep(-500, 499), 19);
}

TEST(ValueListIndex, AbsoluteIndexesAcrossCategoriesAndMissingRows) {
    const ValueListIndex list{{3, 0, 5}};
    using P = ValueListIndex::Path;
    struct Case {
        std::int64_t index;
        std::optional<P> want;
    };
    // Index 3 skips the empty category 1 and lands on (2, 0); 8 is one past the last row and falls
    // back to (0, 0).
    for (const Case& c : {Case{0, P{0, 0}}, Case{2, P{0, 2}}, Case{3, P{2, 0}}, Case{4, P{2, 1}}, Case{7, P{2, 4}},
                         Case{8, P{0, 0}}, Case{-1, std::nullopt}}) {
        EXPECT_EQ(list.pathForAbsoluteIndex(c.index), c.want) << c.index;
        // Index 8 cannot make the round trip, since its fallback (0, 0) counts back as 0.
        if (c.want && c.index < 8) {
            EXPECT_EQ(list.absoluteIndex(c.want), c.index);
        }
    }
    EXPECT_EQ(list.absoluteIndex(std::nullopt), 0);
    // Past the end of a list without a row 0 of category 0: nothing to select.
    EXPECT_EQ((ValueListIndex{{}}).pathForAbsoluteIndex(0), std::nullopt);
    // A category 0 without rows rules out the fallback just as an empty list does, even when
    // category 1 has rows.
    EXPECT_EQ((ValueListIndex{{0}}).pathForAbsoluteIndex(0), std::nullopt);
    EXPECT_EQ((ValueListIndex{{0, 2}}).pathForAbsoluteIndex(5), std::nullopt);
    EXPECT_EQ((ValueListIndex{{0, 2}}).pathForAbsoluteIndex(1), (P{1, 1}));
}

}  // namespace
}  // namespace nw::app
