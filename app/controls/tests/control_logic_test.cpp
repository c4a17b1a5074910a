// The controls' plain logic without widgets: the stepper's repeat schedule and
// slide arithmetic, the knob's angle and the slider's mapping, the scroll
// bar's thumb, the pull-down list's frame, the file-name rule, the value
// list's indexes and the dialog's result dispatch.
#include <gtest/gtest.h>

#include <QString>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/controls/FileNameRule.h"
#include "app/controls/KnobSliderLogic.h"
#include "app/controls/ModalDialogHandlers.h"
#include "app/controls/ParameterIncDecLogic.h"
#include "app/controls/PulldownListFrame.h"
#include "app/controls/ScrollbarLayout.h"
#include "app/controls/ValueListIndex.h"

namespace nw::app {
namespace {

// Each test feeds a table of inputs to pure functions or small value types and compares the
// results with figures worked out by hand, so no widget or event loop is needed. The tests share
// no state and can run in any order. Only the dialog handlers change as they are used: running one
// empties the set, so that test arms it again before each further call.
TEST(StepperLogic, HoldingAcceleratesOnTheScheduleAndSlidesTruncateEachAxis) {
    // Value after each tick held from 0, ticks every 0.1 s from touch-down.
    struct Held {
        std::int64_t range, ticks, want;
    };
    // The wanted values are running totals, so a single step is the difference of two rows. With
    // range 999 the total goes from 99 after 29 ticks to 118 after 30, so tick 30 adds 19; with
    // range 127 it goes from 19 after 29 ticks to 23 after 31. A wider range thus speeds up more
    // in the late ticks.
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
    // The width is cut into thirds, and a boundary belongs to the area on its right: 99.9 is area
    // 0 and 100 is area 1. Points outside the first two thirds, even -1 on the left, fall to area
    // 2.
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
    // On the phone 250 points give 63 and 4 points give 1, so the rate lies between 0.252 and
    // 0.256 a point. A slide of 2 and 2 gives about 0.5 on each axis, hence 0 + 0, though the sum
    // would pass 1. Truncation goes towards zero: -4 gives -1, where rounding down would give -2.
    for (const Slide s : {Slide{phone, 250, 0, 63}, Slide{phone, 0, 250, 63}, Slide{tablet, 250, 0, 31},
                          Slide{phone, 3, 0, 0}, Slide{phone, 4, 0, 1}, Slide{phone, -4, 0, -1},
                          Slide{phone, 2, 2, 0} /* each term truncates on its own */, Slide{phone, 4, -4, 0}}) {
        EXPECT_EQ(stepper::slideDelta(s.rate, s.dx, s.dy), s.want) << s.rate << " " << s.dx << " " << s.dy;
    }
    EXPECT_EQ(stepper::slideThreshold(true), 10);
    EXPECT_EQ(stepper::slideThreshold(false), 20);

    // The step is a fiftieth of the range, truncated but at least 1: 127 / 50 gives 2, 49 / 50 is
    // raised to 1, and -500 to 499 spans 999, which gives 19.
    EXPECT_EQ(stepper::accessibilityStep(0, 127), 2);
    EXPECT_EQ(stepper::accessibilityStep(0, 50), 1);
    EXPECT_EQ(stepper::accessibilityStep(0, 49), 1);
    EXPECT_EQ(stepper::accessibilityStep(-500, 499), 19);
}

TEST(KnobSliderLogic, TheKnobsAngleTableAndTheSlidersTrack) {
    // A 100 x 100 knob: centre (50, 50), y growing downwards.
    struct Circ {
        const char* where;
        double x, y, current, want;
    };
    // The value runs over 280 degrees, from -140 to 140 with 0 straight up. A point to the right
    // is at 90 degrees, so (90 + 140) / 280 = 230 / 280. In the 80-degree gap at the bottom the
    // current value picks the nearer end: straight below gives 0 from 0.3 and 1 from 0.7. The
    // point (80, 90) is at about 143 degrees, inside the gap, so from 0.2 it gives 0.
    for (const Circ c : {Circ{"right", 90, 50, 0.3, 230.0 / 280}, Circ{"above", 50, 10, 0.3, 0.5},
                         Circ{"left", 10, 50, 0.3, 50.0 / 280}, Circ{"below from 0.3", 50, 90, 0.3, 0},
                         Circ{"below from 0.7", 50, 90, 0.7, 1}, Circ{"just past the zero mark", 50 - 30 * std::cos(0.87), 50 + 30 * std::sin(0.87), 0.9, 0},
                         Circ{"just past the top end", 80, 90, 0.2, 0}}) {
        EXPECT_NEAR(KnobGeometry::circularValue(c.x, c.y, 100, 100, c.current), c.want, 0.001) << c.where;
    }
    EXPECT_DOUBLE_EQ(KnobGeometry::linearDelta(300, 200, false), 0.5);
    EXPECT_DOUBLE_EQ(KnobGeometry::linearDelta(300, 200, true), 1.0);
    EXPECT_DOUBLE_EQ(KnobGeometry::rotationForValue(0), -140);
    EXPECT_DOUBLE_EQ(KnobGeometry::rotationForValue(1), 140);

    // A slider 300 wide with a 40-point knob.
    const SliderTrack h{20, 280, false};
    EXPECT_DOUBLE_EQ(h.valueForPoint(150), 0.5);
    EXPECT_DOUBLE_EQ(h.valueForPoint(20), 0);
    EXPECT_DOUBLE_EQ(h.valueForPoint(0), -20.0 / 260) << "unclamped; setValue clamps";
    EXPECT_DOUBLE_EQ(h.centreForValue(0.5), 150);
    EXPECT_DOUBLE_EQ(h.centreForValue(1.5), 280);
    const SliderTrack v{20, 280, true};
    EXPECT_DOUBLE_EQ(v.valueForPoint(20), 1) << "value 1 at the top";
    EXPECT_DOUBLE_EQ(v.centreForValue(1), 20);
    // A vertical track counts from the bottom: 280 - 0.25 * 260 = 215.
    EXPECT_DOUBLE_EQ(v.centreForValue(0.25), 215);
    // No wider than its knob: no travel, no division by zero.
    const SliderTrack flat{20, 20, false};
    EXPECT_EQ(flat.valueForPoint(25), 0);
    EXPECT_EQ(flat.centreForValue(0.7), 20);
    EXPECT_EQ(clampUnit(1.5), 1);
    EXPECT_EQ(clampUnit(-0.2), 0);
}

TEST(ScrollbarLayout, TheThumbMirrorsTheTargetAndATouchScrollsWithinLimits) {
    const ScrollbarLayout pieces{10, 20, 10};  // minimum 40
    struct Case {
        double content, offset, wantPosition, wantSize;
    };
    // Position and size are the bar's length times the share of the content. For content 2500 at
    // offset 1000 that is 500 * 1000 / 2500 = 200 and 500 * 500 / 2500 = 100. For content 25000
    // the size would be 10, so it is raised to 40, and the position moves back from 490 to 460 to
    // end at 500. Content of 0 must give a full thumb, not the NaN of 0 / 0.
    for (const Case c : {Case{2500, 0, 0, 100}, Case{2500, 1000, 200, 100}, Case{2500, 2000, 400, 100},
                         Case{25000, 24500, 460, 40} /* enlarged, flush at the end */, Case{0, 0, 0, 500},
                         Case{300, 0, 0, 500} /* shorter than the frame: full thumb */}) {
        const double p = ScrollbarLayout::barPosition(500, c.offset, c.content);
        const double s = ScrollbarLayout::barSize(500, 500, c.content);
        const auto t = pieces.layout(p, s, 500);
        EXPECT_DOUBLE_EQ(t.position, c.wantPosition) << c.content << " at " << c.offset;
        EXPECT_DOUBLE_EQ(t.size, c.wantSize) << c.content << " at " << c.offset;
        EXPECT_DOUBLE_EQ(t.start[4] + t.length[4], t.position + t.size) << "the pieces end to end fill the thumb";
        EXPECT_FALSE(std::isnan(t.position) || std::isnan(t.size));
    }
    const auto t = pieces.layout(0, 100, 500);
    // The three fixed pieces take 40 of the 100 points, and the two stretching pieces between them
    // share the other 60 evenly.
    EXPECT_EQ(t.start, (std::array<double, 5>{0, 10, 40, 60, 90}));
    EXPECT_EQ(t.length, (std::array<double, 5>{10, 30, 20, 30, 10}));

    struct Drag {
        double t, barOffset, content, want;
    };
    // barOffset is taken off the touch first: (300 - 50) / 500 * 2500 = 1250. The result is kept
    // between 0 and content less frame, so a touch at 600 stops at 2500 - 500 = 2000.
    for (const Drag d : {Drag{300, 50, 2500, 1250}, Drag{600, 50, 2500, 2000}, Drag{-100, 50, 2500, 0},
                         Drag{300, 50, 0, 0}, Drag{300, 50, 300, 0} /* shorter than the frame */}) {
        EXPECT_DOUBLE_EQ(ScrollbarLayout::offsetForTouch(d.t, d.barOffset, 500, d.content, 500), d.want) << d.t;
    }
    EXPECT_EQ(ScrollbarLayout::offsetForTouch(10, 0, 0, 2500, 500), 0) << "a bar of no length scrolls nothing";
}

TEST(PulldownListFrame, OpensDownOrUpByTheRoomAndTheRowCount) {
    struct Case {
        const char* what;
        bool phone, down;
        QPointF at;
        double menuW, background;
        int rows;
        QRectF want;
    };
    // Rows are 40 high, or 32 on the phone. Opening up, five rows end at 96 + 200 = 296, 4 points
    // above the menu, while on the phone 104 + 96 = 200 touches it. Twenty rows would need 800
    // points and are cut to the room: 340 + 408 = 748 leaves 20 below, and upwards the list starts
    // at 16. A menu 40 wide still gets a list 60 wide.
    for (const Case& c : {
             Case{"5 down", false, true, {100, 300}, 200, 768, 5, {100, 340, 200, 200}},
             Case{"5 up", false, false, {100, 300}, 200, 768, 5, {100, 96, 200, 200}},
             Case{"20 down fills the room", false, true, {100, 300}, 200, 768, 20, {100, 340, 200, 408}},
             Case{"20 up fills the room", false, false, {100, 300}, 200, 768, 20, {100, 16, 200, 284}},
             Case{"narrow menu", false, true, {100, 300}, 40, 768, 5, {100, 340, 60, 200}},
             Case{"phone 3 down", true, true, {50, 100}, 100, 320, 3, {50, 140, 100, 96}},
             Case{"phone 3 up touches the menu", true, false, {50, 200}, 100, 320, 3, {50, 104, 100, 96}},
             Case{"no rows", false, true, {100, 300}, 200, 768, 0, {100, 340, 200, 0}},
         }) {
        PulldownListFrame f;
        f.menuOnScreen = c.at;
        f.menuWidth = c.menuW;
        f.menuHeight = c.phone ? 40 : 40;
        f.backgroundHeight = c.background;
        f.rowCount = c.rows;
        f.phone = c.phone;
        f.pullingDown = c.down;
        EXPECT_EQ(f.frame(), c.want) << c.what;
    }
}

TEST(FileNameRule, TheNameTableWithAndWithoutTheCantorRule) {
    using C = FileNameRule::Colour;
    struct Case {
        QString name;
        bool cantor, acceptable;
        C colour;
    };
    // 46 characters is the longest name the cantor rule accepts; one more turns it red. Without
    // that rule 50 characters and a slash pass, but an empty name or a leading dot is refused
    // either way, and the colour is left alone.
    const QString max46(46, QLatin1Char('n'));
    for (const Case& c : {
             Case{"a?b", true, false, C::Red},
             Case{max46, true, true, C::Black},
             Case{max46 + "n", true, false, C::Red},
             Case{QString(QChar(0x00A5)), true, false, C::Red},
             Case{QString(QChar(0x00E9)), true, true, C::Black},
             Case{QString(QChar(0x00E5)), true, true, C::Black},
             Case{QString(QChar(0x00B0)), true, true, C::Black},
             Case{QString(QChar(0x0101)), true, false, C::Red},
             Case{QString::fromUtf8("\xF0\x9F\x8E\xB5"), true, false, C::Red},  // beyond the basic plane
             Case{"a\\b", true, false, C::Red},
             Case{"a|b", true, false, C::Red},
             Case{"", true, false, C::Red},
             Case{".hidden", true, false, C::Red},
             Case{"a/b", false, true, C::Unchanged},
             Case{max46 + "nnnn", false, true, C::Unchanged},
             Case{"", false, false, C::Unchanged},
             Case{".x", false, false, C::Unchanged},
         }) {
        const auto v = FileNameRule::check(c.name, c.cantor);
        EXPECT_EQ(v.acceptable, c.acceptable) << c.name.toStdString() << " cantor " << c.cantor;
        EXPECT_EQ(v.colour, c.colour) << c.name.toStdString() << " cantor " << c.cantor;
    }
}

TEST(ValueListIndex, AbsoluteIndexesAcrossCategoriesAndMissingRows) {
    const ValueListIndex list{{3, 0, 5}};
    using P = ValueListIndex::Path;
    struct Case {
        std::int64_t index;
        std::optional<P> want;
    };
    // The counts are 3, 0 and 5, so indexes 0 to 7 exist. Index 3 skips the empty category and
    // lands on row 0 of category 2; index 7 is row 7 - 3 = 4 there. Index 8 is past the end and
    // falls back to the first row, while a negative index gives no path.
    for (const Case& c : {Case{0, P{0, 0}}, Case{2, P{0, 2}}, Case{3, P{2, 0}}, Case{4, P{2, 1}}, Case{7, P{2, 4}},
                         Case{8, P{0, 0}}, Case{-1, std::nullopt}}) {
        EXPECT_EQ(list.pathForAbsoluteIndex(c.index), c.want) << c.index;
        // Index 8 is left out of the way back, because its fallback path {0, 0} has the absolute
        // index 0.
        if (c.want && c.index < 8) {
            EXPECT_EQ(list.absoluteIndex(c.want), c.index);
        }
    }
    EXPECT_EQ(list.absoluteIndex(std::nullopt), 0);
    // Past the end of a list without a row 0 of category 0: nothing to select.
    EXPECT_EQ((ValueListIndex{{}}).pathForAbsoluteIndex(0), std::nullopt);
    EXPECT_EQ((ValueListIndex{{0}}).pathForAbsoluteIndex(0), std::nullopt);
    EXPECT_EQ((ValueListIndex{{0, 2}}).pathForAbsoluteIndex(5), std::nullopt);
    EXPECT_EQ((ValueListIndex{{0, 2}}).pathForAbsoluteIndex(1), (P{1, 1}));
}

TEST(ModalDialogHandlers, OkCancelAndEscapeGiveEachTypesResults) {
    using T = ModalDialogType;
    std::vector<std::string> heard;
    // Sets just the handler that belongs to the type. The handlers hold a reference to heard,
    // which is declared earlier and so outlives them.
    auto arm = [&](T type) {
        ModalDialogHandlers h;
        switch (type) {
        case T::ModalDialogTypeMessage:
            h.completion = [&] { heard.push_back("completion"); };
            break;
        case T::ModalDialogTypeConfirmation:
            h.confirmationResult = [&](bool c) { heard.push_back(c ? "YES" : "NO"); };
            break;
        case T::ModalDialogTypeCheckableConfirmation:
            h.checkableConfirmationResult = [&](bool c, bool k) {
                heard.push_back(std::string(c ? "YES" : "NO") + (k ? " checked" : " unchecked"));
            };
            break;
        default:
            h.fileNameResult = [&](bool c, std::optional<QString> n) {
                heard.push_back(std::string(c ? "YES" : "NO") + (n ? " " + n->toStdString() : " none"));
            };
        }
        return h;
    };
    struct Case {
        T type;
        const char *ok, *cancel;
    };
    const ModalDialogHandlers::Values values{true, "song"};
    // The bool handed to a handler is true for cancel, not for ok, hence "NO" in the ok column.
    // Cancelling a file-name dialog passes no name even though the values hold "song".
    for (const Case c : {Case{T::ModalDialogTypeMessage, "completion", ""},
                         Case{T::ModalDialogTypeConfirmation, "NO", "YES"},
                         Case{T::ModalDialogTypeCheckableConfirmation, "NO checked", "YES checked"},
                         Case{T::ModalDialogTypeFileName, "NO song", "YES none"}}) {
        heard.clear();
        auto h = arm(c.type);
        EXPECT_EQ(h.ok(values), true);
        EXPECT_FALSE(h.anySet()) << "a handler runs once";
        h = arm(c.type);
        // A message has nothing to run on cancel, so the call returns false; the empty string in
        // the table stands for that.
        EXPECT_EQ(h.cancel(values), *c.cancel != '\0');
        std::vector<std::string> want{c.ok};
        if (*c.cancel) want.push_back(c.cancel);
        EXPECT_EQ(heard, want) << static_cast<int>(c.type);
    }
    // Slot order: the completion before a confirmation.
    heard.clear();
    ModalDialogHandlers both = arm(T::ModalDialogTypeMessage);
    both.confirmationResult = [&](bool) { heard.push_back("confirmation"); };
    both.ok(values);
    // With both handlers set only the first slot runs; the confirmation is not called as well.
    EXPECT_EQ(heard, (std::vector<std::string>{"completion"}));
    ModalDialogHandlers none;
    EXPECT_FALSE(none.ok(values));

    using E = ModalDialogHandlers::Escape;
    for (int t = 0; t <= 9; ++t) {
        // Escape counts as ok for the types numbered 0 and 8 and as cancel for the other numbers
        // up to 9.
        const E want = (t == 0 || t == 8) ? E::Ok : E::Cancel;
        EXPECT_EQ(ModalDialogHandlers::escapeFor(static_cast<T>(t)), want) << t;
    }
}

}  // namespace
}  // namespace nw::app
