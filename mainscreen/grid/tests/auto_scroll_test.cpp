// The strip's and column's auto-scroll during a drag: direction by edge
// zone, the timer's start and stop, the growing steps and the clamp at
// either end of the content, and the tablet's column that never scrolls.
#include "mainscreen/grid/AutoScroll.h"
#include "mainscreen/grid/GridLayout.h"

#include <gtest/gtest.h>

#include <vector>

namespace nw::mainscreen::grid {
namespace {

using model::DeviceClass;
using Change = AutoScroll::TimerChange;

// Runs ticks from `offset` until the timer stops (at most `limit` ticks);
// answers the step of each tick and leaves `offset` at the last one.
std::vector<double> runTicks(AutoScroll& scroll, double& offset, double content, double frame, int limit = 200) {
    std::vector<double> steps;
    // A timer that is not running gives no steps at all, and `limit` ends the loop when the
    // content is too long for the end to be reached.
    for (int i = 0; i < limit && scroll.timerRunning(); ++i) {
        const AutoScroll::Tick tick = scroll.onTimer(offset, content, frame);
        // The step is measured from the offsets, not asked for, so a tick cut short at an end
        // shows its real length.
        steps.push_back(tick.offset - offset);
        offset = tick.offset;
        // The tick that stops the timer has to report it in the same answer. This holds for ticks
        // of a running timer, the only ones taken here.
        EXPECT_EQ(tick.stopTimer, !scroll.timerRunning());
    }
    return steps;
}

// Spells out (step, times) pairs as one flat list, in order: {{10, 2}, {20, 1}} becomes 10, 10,
// 20.
std::vector<double> expectedRun(std::vector<std::pair<double, int>> runs) {
    std::vector<double> steps;
    for (const auto& [step, times] : runs) steps.insert(steps.end(), times, step);
    return steps;
}

TEST(AutoScroll, StripNearTheRightEndGrowsItsStepAndStopsAtTheContentEnd) {
    const struct {
        DeviceClass device;
        double frameOrigin, frameWidth, content;
        double lastStep;  // the clamped tick
        int hundreds;
    } cases[] = {
        // 60 + 100 + 500 = 660 after 21 ticks, then 100s up to 1760, then 58 to 1818.
        {DeviceClass::Tablet, 282, 730, 2548, 58, 11},
        // 1574: 660 + 9 x 100 = 1560, then 14.
        {DeviceClass::Phone, 161, 402, 1976, 14, 9},
        {DeviceClass::ShortPhone, 133, 340, 1976, 76, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frameWidth);
        AutoScroll scroll(ScrollAxis::Horizontal, c.device);
        const double edge = gridGeometry(c.device).autoScrollEdgeZone;
        // One unit inside the right-hand zone. On the tablet, with a zone of 40, that is 282 + 730
        // - 40 + 1 = 973.
        EXPECT_EQ(scroll.updateWithPoint(c.frameOrigin + c.frameWidth - edge + 1, c.frameOrigin, c.frameWidth),
                  Change::Start);
        EXPECT_EQ(scroll.direction(), 1);
        double offset = 0;
        const std::vector<double> steps = runTicks(scroll, offset, c.content, c.frameWidth);
        // Ticks 1 to 6 move 10, ticks 7 to 11 move 20, ticks 12 to 21 move 50, and later ones 100
        // until the rest is shorter than a full step.
        std::vector<double> expected = expectedRun({{10, 6}, {20, 5}, {50, 10}, {100, c.hundreds}});
        expected.push_back(c.lastStep);
        EXPECT_EQ(steps, expected);
        // The furthest offset puts the content's end on the frame's end: 2548 - 730 = 1818 on the
        // tablet.
        EXPECT_EQ(offset, c.content - c.frameWidth);
        EXPECT_FALSE(scroll.timerRunning());
        // The clamped tick counts too: 21 + 11 + 1 = 33 ticks on the tablet and 21 + 9 + 1 = 31 on
        // the phones.
        EXPECT_EQ(scroll.count(), static_cast<std::int64_t>(expected.size()));
    }
}

TEST(AutoScroll, TowardsTheStartStopsAtZero) {
    AutoScroll scroll(ScrollAxis::Horizontal, DeviceClass::Tablet);
    ASSERT_EQ(scroll.updateWithPoint(282 + 39, 282, 730), Change::Start);
    EXPECT_EQ(scroll.direction(), -1);
    double offset = 35;
    // 35 goes to 25, 15 and 5. The fourth tick has only 5 left, so it is cut to that and ends the
    // run at 0, not at -5.
    EXPECT_EQ(runTicks(scroll, offset, 2548, 730), (std::vector<double>{-10, -10, -10, -5}));
    EXPECT_EQ(offset, 0);
}

TEST(AutoScroll, DirectionFollowsTheEdgeZones) {
    // The tablet rows pin the border itself: a point exactly 40 from either end (282 + 40 and 282
    // + 690) is still outside the zone, half a unit further out is inside. A point beyond the
    // frame counts as the nearer edge.
    const struct {
        DeviceClass device;
        ScrollAxis axis;
        double point, origin, length;
        std::int64_t direction;
    } cases[] = {
        {DeviceClass::Tablet, ScrollAxis::Horizontal, 282 + 39.5, 282, 730, -1},
        {DeviceClass::Tablet, ScrollAxis::Horizontal, 282 + 40, 282, 730, 0},
        {DeviceClass::Tablet, ScrollAxis::Horizontal, 282 + 690, 282, 730, 0},
        {DeviceClass::Tablet, ScrollAxis::Horizontal, 282 + 690.5, 282, 730, 1},
        {DeviceClass::Tablet, ScrollAxis::Horizontal, 100, 282, 730, -1},  // left of the frame
        {DeviceClass::Phone, ScrollAxis::Horizontal, 161 + 19, 161, 402, -1},
        {DeviceClass::Phone, ScrollAxis::Horizontal, 161 + 21, 161, 402, 0},
        {DeviceClass::Phone, ScrollAxis::Horizontal, 161 + 383, 161, 402, 1},
        {DeviceClass::Phone, ScrollAxis::Vertical, 54 + 19, 54, 186, -1},
        {DeviceClass::Phone, ScrollAxis::Vertical, 54 + 100, 54, 186, 0},
        {DeviceClass::ShortPhone, ScrollAxis::Vertical, 54 + 167, 54, 186, 1},
    };
    for (const auto& c : cases) {
        // A new object for each row, so that no running timer or direction carries over from the
        // row before.
        AutoScroll scroll(c.axis, c.device);
        scroll.updateWithPoint(c.point, c.origin, c.length);
        EXPECT_EQ(scroll.direction(), c.direction) << c.point << " in " << c.origin << "+" << c.length;
        EXPECT_EQ(scroll.timerRunning(), c.direction != 0) << c.point;
    }
}

TEST(AutoScroll, ARunningTimerOnlyChangesDirectionAndStopsOutsideTheZones) {
    AutoScroll scroll(ScrollAxis::Horizontal, DeviceClass::Tablet);
    ASSERT_EQ(scroll.updateWithPoint(1000, 282, 730), Change::Start);
    double offset = 0;
    // Six steps of 10 and the first of 20 make 80, which leaves the count at 7 for the change of
    // direction below.
    for (int i = 0; i < 7; ++i) offset = scroll.onTimer(offset, 2548, 730).offset;
    EXPECT_EQ(offset, 80);
    // Back to the left edge: same timer, the count runs on (step 20).
    EXPECT_EQ(scroll.updateWithPoint(290, 282, 730), Change::None);
    EXPECT_EQ(scroll.count(), 7);
    EXPECT_EQ(scroll.onTimer(offset, 2548, 730).offset, 60);
    // 600 lies 318 into the frame, clear of both zones. The stop is reported once; the same point
    // again finds no timer to stop and answers None.
    EXPECT_EQ(scroll.updateWithPoint(600, 282, 730), Change::Stop);
    EXPECT_FALSE(scroll.timerRunning());
    EXPECT_EQ(scroll.updateWithPoint(600, 282, 730), Change::None);
    // A new start restarts the count; the drag's end clears the direction.
    EXPECT_EQ(scroll.updateWithPoint(1000, 282, 730), Change::Start);
    EXPECT_EQ(scroll.count(), 0);
    scroll.stop();
    EXPECT_EQ(scroll.direction(), 0);
    EXPECT_FALSE(scroll.timerRunning());
}

TEST(AutoScroll, ThePartColumnScrollsOnPhonesOnlyAndWithoutTheHundredStep) {
    AutoScroll tablet(ScrollAxis::Vertical, DeviceClass::Tablet);
    // Just below the top edge, in the middle, and 5 above the bottom edge at 645: a tablet column
    // starts no timer at any of them.
    for (double y : {86.0, 400.0, 640.0}) {
        EXPECT_EQ(tablet.updateWithPoint(y, 85, 560), Change::None) << y;
        EXPECT_EQ(tablet.direction(), 0);
        EXPECT_FALSE(tablet.timerRunning());
        // A tick without a running timer leaves the offset alone and does not ask for a stop
        // either, as there is nothing to stop.
        const AutoScroll::Tick tick = tablet.onTimer(0, 900, 560);
        EXPECT_EQ(tick.offset, 0);
        EXPECT_FALSE(tick.stopTimer);
    }
    AutoScroll phone(ScrollAxis::Vertical, DeviceClass::Phone);
    ASSERT_EQ(phone.updateWithPoint(54 + 180, 54, 186), Change::Start);
    double offset = 0;
    // 456 - 186 = 270: 60 + 100, then 50s to 260, then 10.
    EXPECT_EQ(runTicks(phone, offset, 456, 186), (expectedRun({{10, 6}, {20, 5}, {50, 2}, {10, 1}})));
    EXPECT_EQ(offset, 270);
    // Far from the end the column keeps 50 past tick 21.
    ASSERT_EQ(phone.updateWithPoint(54 + 180, 54, 186), Change::Start);
    offset = 0;
    // The run above ended its own timer, so this is a fresh start and the steps begin at 10 again.
    // The limit of 30 ticks (6 + 5 + 19) covers 1110, far from the clamp.
    const std::vector<double> steps = runTicks(phone, offset, 100000, 186, 30);
    EXPECT_EQ(steps, (expectedRun({{10, 6}, {20, 5}, {50, 19}})));
}

}  // namespace
}  // namespace nw::mainscreen::grid
