// The scroll view over the chord list, driven with QTest touches and the
// mouse on a manual clock: the pinch's 2-point dead zone and its direction,
// Ctrl+wheel zoom, touch and hold on the chord-set frame's ends and body
// (the minimum width when an end is dragged past the other), the edge
// auto-scroll steps, and the locator slide along the header band.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <QTest>
#include <cmath>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/views/ACAChordListScrollView.h"
#include "chordassist/views/tests/HandMadeRecord.h"
#include "model/AppUtility.h"

namespace nw::chordassist {
namespace {

// Stores the callbacks' arguments in order of arrival and reacts to none of them. Nothing is
// written back to the record, so after a drag the view's frame and the record differ until a test
// rebuilds the frame.
class Recorder : public ACAChordListScrollViewDelegate {
public:
    std::vector<double> scales;
    // The position is a fraction of the content width; updating tells whether the player should
    // jump there.
    struct Locator {
        double position;
        bool updating;
    };
    std::vector<Locator> locators;
    // Both values are fractions of the content width. A value of -1 means the drag left that one
    // as it was.
    struct Change {
        double position, width;
    };
    std::vector<Change> changes;
    void didUpdateWithScale(ACAChordListScrollView&, double f) override { scales.push_back(f); }
    void didChangeLocatorPositionUpdatingPlaybackTime(ACAChordListScrollView&, double p, bool u) override {
        locators.push_back({p, u});
    }
    void didChangeChordSetWithPositionWidth(ACAChordListScrollView&, double p, double w) override {
        changes.push_back({p, w});
    }
};

class ACAChordListScrollViewTest : public app::testing::WidgetTest {
protected:
    // The view is a child of window_, which deletes it, so the fixture holds a plain pointer.
    ACAChordListScrollViewTest() {
        window_.resize(980, 318);
        view_ = new ACAChordListScrollView(&window_);
        view_->setGeometry(0, 0, 980, 318);
        view_->setDelegate(&recorder_);
        window_.show();
    }
    // The device class is shared by the whole process, so it goes back to tablet for whichever
    // test runs next.
    ~ACAChordListScrollViewTest() override { model::setDeviceClass(model::DeviceClass::Tablet); }

    // A song of 200 beats, content 10x the view; chord set 0 over bars 8..11.
    void loadSong() {
        // The frame is placed in content points, so the content size and the selected set are in
        // place before the frame is updated. Bars 8..11 are beats 32 to 48, which puts the frame
        // at about x 1588.5 to 2370.6 of 9800.
        made_.beats = 200;
        record_ = made_.make();
        testing::setChordSet(record_, 0, true, 8, 4);
        view_->setContentSize(QSizeF(9800, 318));
        view_->setSelectedChordSetIndex(0);
        view_->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record_, made_.numberOfSamples());
    }
    // Turns a content position into a view position. With offset 1288.5, content x 1588.5 becomes
    // 300. Rounding to a whole pixel can move the touch by up to half a point, which the wider
    // tolerances below allow for.
    QPoint inView(double contentX, int y) const { return QPoint(int(std::lround(contentX - view_->contentOffset().x())), y); }
    // Presses and lets 0.55 s pass without a move, so that the press has become a hold on return.
    // The caller must release the button itself.
    void hold(QPoint p) {
        QTest::mousePress(view_, Qt::LeftButton, {}, p);
        time_.advance(0.55);
    }

    // Declared before the widgets, so the manual clock is in place when the view is built and is
    // destroyed after it.
    app::testing::ManualMainClock time_;
    QWidget window_;
    ACAChordListScrollView* view_;
    Recorder recorder_;
    testing::HandMadeRecord made_;
    plist::Dictionary record_;
};

// Runs a full pinch per case and compares the zoom steps with the change in finger distance per
// tick. A change of 2 points must give no step, while 3 points must.
TEST_F(ACAChordListScrollViewTest, APinchOfTwoPointsOrLessDoesNotZoom) {
    view_->setContentSize(QSizeF(9800, 318));
    struct Case {
        int step1, step2;  // x travel of each finger per 0.05 s (positive: apart)
        int sign;          // 0: no zoom step
    };
    // Both steps are x offsets, so the left finger parts with a negative step and the right one
    // with a positive step. {-2, 1} widens the gap by 3 and zooms in; {2, -1} narrows it by 3 and
    // zooms out.
    const Case cases[] = {{-1, 1, 0}, {-2, 0, 0}, {0, 0, 0}, {-2, 1, 1}, {-10, 10, 1}, {5, -5, -1}, {2, -1, -1}};
    for (const Case& c : cases) {
        // The recorder is shared by the cases, so the scales of the last pinch have to go first.
        recorder_.scales.clear();
        auto* screen = app::testing::testTouchScreen();
        QPoint p1(400, 150), p2(600, 150);
        // The touch sequence is sent when this temporary is destroyed at the end of the statement,
        // so both presses arrive together and the state can be checked on the next line.
        QTest::touchEvent(view_, screen).press(0, p1).press(1, p2);
        EXPECT_EQ(view_->activeGesture(), ACAChordListScrollView::Gesture::Pinch);
        EXPECT_FALSE(view_->isScrollEnabled());
        // The first tick after the touch only samples; the moves then fall
        // between ticks, one per tick.
        time_.advance(0.075);
        // The moves come at 0.075 s, 0.125 s and so on, and the ticks at 0.1 s, 0.15 s and so on.
        // Six rounds therefore give six ticks that each see one move.
        for (int tick = 0; tick < 6; ++tick) {
            p1 += QPoint(c.step1, 0);
            p2 += QPoint(c.step2, 0);
            QTest::touchEvent(view_, screen).move(0, p1).move(1, p2);
            time_.advance(0.05);
        }
        QTest::touchEvent(view_, screen).release(0, p1).release(1, p2);
        ASSERT_FALSE(recorder_.scales.empty());
        EXPECT_EQ(recorder_.scales.back(), 1.0) << "the pinch's end";
        // The last value is the 1.0 that marks the end of the pinch, not a zoom step, so it is
        // left out. The check above makes sure there is one to leave out.
        const std::vector<double> steps(recorder_.scales.begin(), recorder_.scales.end() - 1);
        const double travel = std::abs(c.step1) + std::abs(c.step2);
        if (c.sign == 0) {
            EXPECT_TRUE(steps.empty()) << c.step1 << "," << c.step2 << " zoomed";
        } else {
            ASSERT_EQ(steps.size(), 6u) << c.step1 << "," << c.step2;
            // The factor is 1 plus or minus twice the travel over 500. {-10, 10} travels 20 and
            // gives 1.08, {5, -5} travels 10 and gives 0.96, and {-2, 1} travels 3 and gives
            // 1.012.
            for (double f : steps) EXPECT_NEAR(f, 1 + 2 * c.sign * travel / 500, 1e-9);
        }
        EXPECT_FALSE(view_->isGestured());
        EXPECT_TRUE(view_->isScrollEnabled());
    }
}

TEST_F(ACAChordListScrollViewTest, CtrlWheelZoomsAndEndsLikeAPinch) {
    // The pixel delta is empty, so the turn is carried by the angle delta, where 120 is one notch
    // of a common wheel.
    QWheelEvent in(QPointF(500, 150), view_->mapToGlobal(QPointF(500, 150)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_, &in);
    QWheelEvent out(QPointF(500, 150), view_->mapToGlobal(QPointF(500, 150)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_, &out);
    // Each notch reports its zoom step and then 1.0 as the end, so two notches give four values.
    ASSERT_EQ(recorder_.scales.size(), 4u);
    EXPECT_GT(recorder_.scales[0], 1.0);
    EXPECT_EQ(recorder_.scales[1], 1.0);
    EXPECT_LT(recorder_.scales[2], 1.0);
    EXPECT_EQ(recorder_.scales[3], 1.0);
}

TEST_F(ACAChordListScrollViewTest, DraggingAnEndPastTheOtherLeavesTheMinimumWidth) {
    loadSong();
    const QRectF original = view_->chordSetFrame();
    ASSERT_FALSE(view_->isChordSetFrameHidden());
    const double CW = view_->contentSize().width();
    const double N = double(made_.numberOfSamples());
    // Four beats to a bar: bar 8 starts at beat 32, and the frame ends where bar 12 would start,
    // at beat 48.
    EXPECT_NEAR(original.x(), double(made_.beatSample(32)) / N * CW, 1e-9);
    EXPECT_NEAR(original.right(), double(made_.beatSample(48)) / N * CW, 1e-9);
    const double w0 = view_->minimumFrameWidth();
    ASSERT_EQ(w0, 116);

    // The left grip, dragged 300 points past the right end.
    hold(inView(original.x() + 20, 260));
    // The press lies 20 points inside the left edge and is taken as the left end, not the body.
    ASSERT_EQ(view_->frameTouchState(), FrameTouchState::LeftEnd);
    QTest::mouseMove(view_, inView(original.right() + 300, 260));
    EXPECT_DOUBLE_EQ(view_->chordSetFrame().width(), w0);
    // The right edge is the anchor here, so the frame shrinks towards it and stops at the minimum
    // width instead of turning inside out.
    EXPECT_NEAR(view_->chordSetFrame().right(), original.right(), 1.0);
    QTest::mouseRelease(view_, Qt::LeftButton, {}, inView(original.right() + 300, 260));
    // The move reported nothing; the one change comes with the release.
    ASSERT_EQ(recorder_.changes.size(), 1u);
    // The new start is the right edge less 116 points, about 2254.6 of 9800. The slack of one
    // point is divided by the content width, as the positions are fractions.
    EXPECT_NEAR(recorder_.changes[0].position, (original.right() - w0) / CW, 1.0 / CW);
    EXPECT_NEAR(recorder_.changes[0].width, w0 / CW, 1e-9);
    EXPECT_EQ(view_->frameTouchState(), FrameTouchState::None);
    EXPECT_FALSE(view_->isGestured());

    // The right grip, dragged past the left end: the start stays.
    view_->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record_, made_.numberOfSamples());
    // The update before this press puts the frame back where the record has it, so the edges in
    // original are valid again.
    hold(inView(original.right() - 20, 260));
    ASSERT_EQ(view_->frameTouchState(), FrameTouchState::RightEnd);
    QTest::mouseMove(view_, inView(original.x() - 100, 260));
    EXPECT_DOUBLE_EQ(view_->chordSetFrame().width(), w0);
    EXPECT_DOUBLE_EQ(view_->chordSetFrame().x(), original.x());
    QTest::mouseRelease(view_, Qt::LeftButton, {}, inView(original.x() - 100, 260));
    ASSERT_EQ(recorder_.changes.size(), 2u);
    // The start did not move, so the right grip reports just a width.
    EXPECT_EQ(recorder_.changes[1].position, -1);
    EXPECT_NEAR(recorder_.changes[1].width, w0 / CW, 1e-9);

    // The body moves whole; a short move keeps the width.
    view_->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record_, made_.numberOfSamples());
    hold(inView(original.center().x(), 100));
    ASSERT_EQ(view_->frameTouchState(), FrameTouchState::Body);
    QTest::mouseMove(view_, inView(original.center().x() + 37, 100));
    // Both touch points are rounded to pixels, but 37 is whole, so they round alike and the frame
    // moves by exactly 37 points.
    EXPECT_DOUBLE_EQ(view_->chordSetFrame().x(), original.x() + 37);
    EXPECT_DOUBLE_EQ(view_->chordSetFrame().width(), original.width());
    QTest::mouseRelease(view_, Qt::LeftButton, {}, inView(original.center().x() + 37, 100));
    EXPECT_EQ(recorder_.changes[2].width, -1);
    EXPECT_NEAR(recorder_.changes[2].position, (original.x() + 37) / CW, 1e-9);
}

TEST_F(ACAChordListScrollViewTest, HoldingTheBodyAtTheEdgeAutoScrollsAndCarriesTheFrame) {
    loadSong();
    // Brings the frame into the window with its left edge 300 points in, which puts its centre
    // near x 691 and lets the hold land on visible content.
    view_->setContentOffset(QPointF(view_->chordSetFrame().x() - 300, 0));
    const QRectF original = view_->chordSetFrame();
    hold(inView(original.center().x(), 100));
    ASSERT_EQ(view_->frameTouchState(), FrameTouchState::Body);
    // Five points from the right edge of the 980-wide view, close enough to start the auto-scroll.
    const QPoint edge(975, 100);
    QTest::mouseMove(view_, edge);
    ASSERT_TRUE(view_->isAutoScrolling());
    const double start = view_->contentOffset().x();
    // 10 points for ticks 0-5, 20 for 6-10, 50 for 11-20.
    const double steps[] = {10, 10, 10, 10, 10, 10, 20, 20, 20, 20, 20, 50};
    // Adds up the steps so that each tick is checked by itself. The twelve steps come to 60 + 100
    // + 50 = 210 points.
    double expected = start;
    for (double step : steps) {
        time_.advance(0.1);
        expected += step;
        ASSERT_NEAR(view_->contentOffset().x(), expected, 1e-9);
        // The frame stays under the finger in the content.
        ASSERT_NEAR(view_->chordSetFrame().center().x(), edge.x() + view_->contentOffset().x(), 1.0);
    }
    // Leaving the edge stops the scroll at once. The 0.3 s that follow would have held three more
    // ticks.
    QTest::mouseMove(view_, QPoint(500, 100));
    EXPECT_FALSE(view_->isAutoScrolling());
    time_.advance(0.3);
    EXPECT_NEAR(view_->contentOffset().x(), expected, 1e-9);
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(500, 100));
}

TEST_F(ACAChordListScrollViewTest, AnAnimatedScrollEasesThereAndAPressStopsIt) {
    // Adds a scroll count to the recorder, which already implements the callbacks the delegate
    // needs.
    struct Counter : Recorder {
        int scrolls = 0;
        void scrollViewDidScroll(ACAChordListScrollView&) override { ++scrolls; }
    } counter;
    view_->setDelegate(&counter);
    view_->setContentSize(QSizeF(9800, 318));
    view_->setContentOffset(QPointF(2000, 0), true);
    // Starting the animation moves nothing yet; the offset changes as the clock runs.
    EXPECT_EQ(view_->contentOffset().x(), 0);
    std::vector<double> seen;
    // Six readings cover 0.3 s, and the target is reached 0.05 s later. The third reading, at 0.15
    // s, is close to half way in time.
    for (int i = 0; i < 6; ++i) {
        time_.advance(0.05);
        seen.push_back(view_->contentOffset().x());
    }
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_GT(seen.front(), 0);
    EXPECT_LT(seen[2], 2000);
    EXPECT_GT(seen[2], 1000) << "eases out: more than half way at half time";
    time_.advance(0.05);
    EXPECT_EQ(view_->contentOffset().x(), 2000);
    EXPECT_FALSE(view_->isAnimatingScroll());
    EXPECT_GE(counter.scrolls, 6);

    view_->setContentOffset(QPointF(99999, 0), true);  // clamped to the end
    time_.advance(0.1);
    // The press comes 0.1 s into the animation, so the offset must stay between the start at 2000
    // and the end at 9800 - 980 = 8820.
    QTest::mousePress(view_, Qt::LeftButton, {}, QPoint(500, 200));
    const double stopped = view_->contentOffset().x();
    EXPECT_GT(stopped, 2000);
    EXPECT_LT(stopped, 8820);
    // Longer than a whole animation, so one still running would have reached 8820 by now.
    time_.advance(0.4);
    EXPECT_EQ(view_->contentOffset().x(), stopped);
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(500, 200));
    view_->setContentOffset(QPointF(99999, 0), true);
    time_.advance(0.4);
    EXPECT_EQ(view_->contentOffset().x(), 8820);
    // The counter is local to this test while the view lives on in the fixture, so the view must
    // not keep a pointer to it.
    view_->setDelegate(&recorder_);
}

TEST_F(ACAChordListScrollViewTest, FramePlacementAtTheSongsEnds) {
    view_->setContentSize(QSizeF(9800, 318));
    view_->setSelectedChordSetIndex(0);
    const double CW = 9800;
    testing::HandMadeRecord made;  // 64 beats, 16 bars
    const double N = double(made.numberOfSamples());
    struct Case {
        const char* what;
        std::int64_t shift, position, length;
        double x, width;
    };
    // A shift moves the bar lines by whole beats. At -2, bar 0 falls on beat -2, before the song,
    // so the frame starts 58 points outside the content; its end, bar 2, falls on beat 6. At 5,
    // bar 12 falls on beat 53, and the end, bar 15, on beat 65, past the last beat 63, so the
    // frame reaches 58 points beyond the content. When the start itself is past the last beat, the
    // frame has no width and sits at -118.
    const Case cases[] = {
        {"inside", 0, 2, 2, double(made.beatSample(8)) / N * CW,
         double(made.beatSample(16) - made.beatSample(8)) / N * CW},
        {"to the song's end", 0, 14, 4, double(made.beatSample(56)) / N * CW, CW - double(made.beatSample(56)) / N * CW},
        {"start before the first beat", -2, 0, 2, -58, double(made.beatSample(6)) / N * CW + 58},
        {"end past the last beat", 5, 12, 3, double(made.beatSample(53)) / N * CW,
         CW - double(made.beatSample(53)) / N * CW + 58},
        {"start past the last beat", 5, 15, 1, -118, 0},
    };
    for (const Case& c : cases) {
        // The shift is written into the record by make(), so the record is rebuilt for each case.
        // That also resets the chord sets, so the set is filled in afterwards.
        made.beatShift = c.shift;
        plist::Dictionary record = made.make();
        testing::setChordSet(record, 0, true, c.position, c.length);
        view_->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record, made.numberOfSamples());
        EXPECT_NEAR(view_->chordSetFrame().x(), c.x, 1e-9) << c.what;
        EXPECT_NEAR(view_->chordSetFrame().width(), c.width, 1e-9) << c.what;
        // The frame starts below the 30-point header band and fills the rest of the height.
        EXPECT_EQ(view_->chordSetFrame().y(), 30) << c.what;
        EXPECT_EQ(view_->chordSetFrame().height(), 318 - 30) << c.what;
    }
    EXPECT_EQ(view_->numberLabelLeft()->text(), "1");
    // A frame at least as wide as its image has labels 50 wide in 26 points;
    // a narrower one shrinks them by the ratio.
    made.beatShift = 0;
    plist::Dictionary record = made.make();
    testing::setChordSet(record, 0, true, 2, 2);
    view_->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record, made.numberOfSamples());
    EXPECT_EQ(view_->numberLabelLeft()->width(), 50);
    EXPECT_EQ(view_->numberLabelLeft()->font().pixelSize(), 26);
    // One bar is 88200 of 1422225 samples, about 60.8 of 980 points. Against the image width of
    // 118 that is a ratio near 0.515, so the labels are about 25.8 wide and the font size is cut
    // down from 13.4 to 13.
    testing::setChordSet(record, 0, true, 3, 1);
    view_->setContentSize(QSizeF(980, 318));
    view_->updateChordSetFrameWithAnalyzedDataNumberOfSamples(record, made.numberOfSamples());
    const double k = view_->chordSetFrame().width() / 118;
    ASSERT_LT(k, 1);
    EXPECT_NEAR(view_->numberLabelLeft()->width(), k * 50, 1.0);
    EXPECT_EQ(view_->numberLabelLeft()->font().pixelSize(), int(k * 26));
    EXPECT_EQ(view_->numberLabelRight()->font().pixelSize(), int(k * 26));
    // QRect::right() is one less than x plus width, hence the + 1. The right label keeps the same
    // margin as the left one.
    EXPECT_NEAR(view_->numberLabelRight()->geometry().right() + 1,
                view_->chordSetFrame().width() - view_->numberLabelLeft()->x(), 1.0);
    // The labels show the set's index plus one.
    view_->setSelectedChordSetIndex(4);
    EXPECT_EQ(view_->numberLabelRight()->text(), "5");
}

TEST_F(ACAChordListScrollViewTest, WithoutASelectedSetAHoldDoesNothingAndADragScrolls) {
    loadSong();
    // Deselecting hides the frame at once, without another update from the record.
    view_->setSelectedChordSetIndex(-1);
    EXPECT_TRUE(view_->isChordSetFrameHidden());
    view_->setContentOffset(QPointF(1000, 0));
    hold(QPoint(500, 200));
    EXPECT_EQ(view_->frameTouchState(), FrameTouchState::None);
    EXPECT_FALSE(view_->isGestured());
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(500, 200));
    QTest::mousePress(view_, Qt::LeftButton, {}, QPoint(500, 200));
    QTest::mouseMove(view_, QPoint(520, 200));
    QTest::mouseMove(view_, QPoint(560, 200));
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(560, 200));
    // The finger moves 60 points right, so the content goes back by 60, from 1000 to 940. The
    // travel counts from the press, with the first short move included.
    EXPECT_EQ(view_->contentOffset().x(), 1000 - 60 + 0);
    EXPECT_TRUE(recorder_.changes.empty());
    EXPECT_TRUE(recorder_.locators.empty());
}

TEST_F(ACAChordListScrollViewTest, TheHeaderSlideMovesTheLocatorAndJumpsAtItsEnd) {
    loadSong();
    view_->setContentOffset(QPointF(980, 0));
    // Height 12 lies in the header band, so the press starts a slide at once, without a hold. The
    // position is (980 + 490) / 9800 = 0.15.
    QTest::mousePress(view_, Qt::LeftButton, {}, QPoint(490, 12));
    ASSERT_EQ(view_->activeGesture(), ACAChordListScrollView::Gesture::Slide);
    EXPECT_DOUBLE_EQ(view_->touchingLocatorPosition(), (980 + 490) / 9800.0);
    QTest::mouseMove(view_, QPoint(196, 40));  // leaving the band keeps the slide
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(196, 40));
    // One report each for the press, the move and the release. The release repeats the last
    // position, 0.12, and is the one that asks the player to jump.
    ASSERT_EQ(recorder_.locators.size(), 3u);
    EXPECT_FALSE(recorder_.locators[0].updating);
    EXPECT_DOUBLE_EQ(recorder_.locators[1].position, (980 + 196) / 9800.0);
    EXPECT_FALSE(recorder_.locators[1].updating);
    EXPECT_DOUBLE_EQ(recorder_.locators[2].position, (980 + 196) / 9800.0);
    EXPECT_TRUE(recorder_.locators[2].updating);
    // A position of -1 means that no slide is going on.
    EXPECT_EQ(view_->touchingLocatorPosition(), -1);
    EXPECT_EQ(view_->contentOffset().x(), 980) << "a slide does not scroll";

    // Sliding into the right edge zone scrolls and reports the position under
    // the finger at each tick, without moving the player.
    recorder_.locators.clear();
    QTest::mousePress(view_, Qt::LeftButton, {}, QPoint(500, 12));
    QTest::mouseMove(view_, QPoint(970, 12));
    ASSERT_TRUE(view_->isAutoScrolling());
    // Three ticks of 10 points fit into 0.35 s. With the press and the move that makes five
    // reports, the last one taken at offset 1010.
    time_.advance(0.35);
    EXPECT_EQ(view_->contentOffset().x(), 980 + 30);
    ASSERT_EQ(recorder_.locators.size(), 5u);
    EXPECT_DOUBLE_EQ(recorder_.locators.back().position, (970 + 1010) / 9800.0);
    EXPECT_FALSE(recorder_.locators.back().updating);
    QTest::mouseRelease(view_, Qt::LeftButton, {}, QPoint(970, 12));
    EXPECT_FALSE(view_->isAutoScrolling());
    EXPECT_TRUE(recorder_.locators.back().updating);
}

}  // namespace
}  // namespace nw::chordassist
