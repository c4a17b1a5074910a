// The recognisers fed real input through QTest on shown offscreen widgets:
// the slide's reports and touch list for one, two and three fingers, cancel,
// taps and holds on a manual clock, and prevention between a slide, a tap and
// a scroll view's pan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointingDevice>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/gestures/LongPressGestureRecognizer.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {
namespace {

// One report of a slide: its state and the touches it listed, as "phase" letters.
struct Report {
    GestureState state;
    std::string phases;  // b began, m moved, s stationary, e ended, c cancelled
};

std::string phasesOf(const SlideGestureRecognizer& s) {
    std::string out;
    for (const auto& t : s.allTouches()) out += "bmsec"[static_cast<int>(t->phase)];
    return out;
}

class GesturesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        testing::widgetTestApp();
    }
    void SetUp() override {
        root_ = std::make_unique<QWidget>();
        root_->resize(400, 300);
        root_->show();
        device_ = testing::testTouchScreen();
    }
    void TearDown() override {
        dispatch::drainMainQueue();
        root_.reset();
    }
    SlideGestureRecognizer* slideOn(QWidget* w) {
        auto* s = new SlideGestureRecognizer([this](GestureRecognizer& r) {
            auto& slide = static_cast<SlideGestureRecognizer&>(r);
            reports_.push_back({slide.state(), phasesOf(slide)});
        });
        s->attach(w);
        return s;
    }
    std::unique_ptr<QWidget> root_;
    QPointingDevice* device_ = nullptr;
    std::vector<Report> reports_;
};

TEST_F(GesturesTest, ATapReportsBeganThenEndedWithItsTouchListedAndTheListEmptiesOnTheNextTurn) {
    SlideGestureRecognizer* slide = slideOn(root_.get());
    QTest::touchEvent(root_.get(), device_).press(0, {50, 50});
    QTest::touchEvent(root_.get(), device_).release(0, {50, 50});
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[0].state, GestureState::Began);
    EXPECT_EQ(reports_[0].phases, "b");
    EXPECT_EQ(reports_[1].state, GestureState::Ended);
    EXPECT_EQ(reports_[1].phases, "e");
    EXPECT_EQ(slide->allTouches().size(), 1u) << "kept for the report's own turn";
    dispatch::drainMainQueue();
    EXPECT_TRUE(slide->allTouches().empty());

    // The mouse counts as one touch, with its locations in the view.
    reports_.clear();
    QTest::mousePress(root_.get(), Qt::LeftButton, {}, {10, 10});
    QTest::mouseMove(root_.get(), {30, 15});
    EXPECT_EQ(slide->allTouches().front()->locationIn(root_.get()), QPointF(30, 15));
    EXPECT_EQ(slide->allTouches().front()->previousLocationIn(root_.get()), QPointF(10, 10));
    QTest::mouseRelease(root_.get(), Qt::LeftButton, {}, {30, 15});
    ASSERT_EQ(reports_.size(), 3u);
    EXPECT_EQ(reports_[1].state, GestureState::Changed);
    EXPECT_EQ(reports_[2].state, GestureState::Ended);
}

TEST_F(GesturesTest, FingerCountsAgainstTheLimitAndLiftedTouchesStayForOneReport) {
    // With a limit of one, a second finger is tracked but reports nothing.
    SlideGestureRecognizer* slide = slideOn(root_.get());
    slide->setMaximumNumberOfTouches(1);
    QTest::touchEvent(root_.get(), device_).press(0, {50, 50});
    QTest::touchEvent(root_.get(), device_).stationary(0).press(1, {150, 50});
    QTest::touchEvent(root_.get(), device_).move(0, {60, 50}).move(1, {160, 50});
    ASSERT_EQ(reports_.size(), 1u) << "two fingers over a limit of one: no changed";
    EXPECT_EQ(slide->allTouches().size(), 2u);
    QTest::touchEvent(root_.get(), device_).stationary(0).release(1, {160, 50});
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[1].state, GestureState::Changed);
    QTest::touchEvent(root_.get(), device_).release(0, {60, 50});
    dispatch::drainMainQueue();
    ASSERT_EQ(reports_.back().state, GestureState::Ended);

    // Without a limit, lifting one of three reports changed with it listed as ended.
    reports_.clear();
    slide->setMaximumNumberOfTouches(std::numeric_limits<std::uint64_t>::max());
    QTest::touchEvent(root_.get(), device_).press(0, {10, 10});
    QTest::touchEvent(root_.get(), device_).stationary(0).press(1, {20, 10});
    QTest::touchEvent(root_.get(), device_).stationary(0).stationary(1).press(2, {30, 10});
    QTest::touchEvent(root_.get(), device_).stationary(0).release(1, {20, 10}).stationary(2);
    ASSERT_EQ(reports_.size(), 4u);
    EXPECT_EQ(reports_[3].state, GestureState::Changed);
    EXPECT_EQ(reports_[3].phases.size(), 3u);
    EXPECT_EQ(reports_[3].phases[1], 'e');
    dispatch::drainMainQueue();
    QTest::touchEvent(root_.get(), device_).move(0, {12, 10}).stationary(2);
    EXPECT_EQ(reports_.back().phases.size(), 2u) << "gone by the next report";
    EXPECT_EQ(reports_.back().phases.find('e'), std::string::npos);

    // A cancel ends the slide cancelled.
    QTest::touchEvent(root_.get(), device_).release(0, {12, 10}).release(2, {30, 10});
    dispatch::drainMainQueue();
    reports_.clear();
    QTest::touchEvent(root_.get(), device_).press(0, {10, 10});
    QTouchEvent cancel(QEvent::TouchCancel, device_);
    QApplication::sendEvent(root_->windowHandle(), &cancel);
    ASSERT_EQ(reports_.size(), 2u);
    EXPECT_EQ(reports_[1].state, GestureState::Cancelled);
    EXPECT_EQ(reports_[1].phases, "c");
}

TEST_F(GesturesTest, TapsAndHoldsCountOnTheInjectedClock) {
    platform::ManualClock clock(100);
    platform::ScopedClock scoped(clock);
    int singles = 0, doubles = 0;
    std::vector<GestureState> holds;
    auto* single = new TapGestureRecognizer([&](GestureRecognizer&) { ++singles; });
    single->attach(root_.get());
    auto* twice = new TapGestureRecognizer([&](GestureRecognizer&) { ++doubles; });
    twice->setNumberOfTapsRequired(2);
    twice->attach(root_.get());
    auto* hold = new LongPressGestureRecognizer([&](GestureRecognizer& r) { holds.push_back(r.state()); });
    hold->attach(root_.get());

    QTest::mouseClick(root_.get(), Qt::LeftButton, {}, {50, 50});
    clock.advance(0.2);
    dispatch::drainMainQueue();
    QTest::mouseClick(root_.get(), Qt::LeftButton, {}, {52, 50});
    EXPECT_EQ(singles, 2) << "a single tap does not wait for the double tap";
    EXPECT_EQ(doubles, 1);
    // Taps too far apart in time are two first taps.
    clock.advance(0.2);
    QTest::mouseClick(root_.get(), Qt::LeftButton, {}, {50, 50});
    clock.advance(0.5);
    dispatch::drainMainQueue();
    QTest::mouseClick(root_.get(), Qt::LeftButton, {}, {50, 50});
    EXPECT_EQ(doubles, 1);
    // A tap that travels is no tap.
    QTest::mousePress(root_.get(), Qt::LeftButton, {}, {50, 50});
    QTest::mouseMove(root_.get(), {70, 50});
    QTest::mouseRelease(root_.get(), Qt::LeftButton, {}, {70, 50});
    EXPECT_EQ(singles, 4);
    EXPECT_TRUE(holds.empty());

    // A hold begins at 0.5 s, not before.
    clock.advance(1);
    dispatch::drainMainQueue();
    QTest::mousePress(root_.get(), Qt::LeftButton, {}, {50, 50});
    clock.advance(0.49);
    dispatch::drainMainQueue();
    EXPECT_TRUE(holds.empty());
    clock.advance(0.01);
    dispatch::drainMainQueue();
    ASSERT_EQ(holds.size(), 1u);
    EXPECT_EQ(holds[0], GestureState::Began);
    QTest::mouseMove(root_.get(), {80, 50});
    QTest::mouseRelease(root_.get(), Qt::LeftButton, {}, {80, 50});
    EXPECT_EQ(holds, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Ended}));
    EXPECT_EQ(singles, 4) << "a hold that moved is no tap";
}

// A hold that has begun keeps its touch: the scroll view under it does not
// pan away with the finger, and the hold follows the moves to its end.
// Before the hold begins, the pan still wins a quick drag.
TEST_F(GesturesTest, AHeldItemIsDraggedAcrossAScrollViewWithoutScrollingIt) {
    platform::ManualClock clock(100);
    platform::ScopedClock scoped(clock);
    auto* scroll = new ScrollView(root_.get());
    scroll->setGeometry(0, 0, 400, 300);
    scroll->setContentSize({4000, 300});
    auto* cell = new QWidget(scroll->contentView());
    cell->setGeometry(100, 100, 60, 60);
    cell->show();
    scroll->show();
    std::vector<GestureState> holds;
    auto* hold = new LongPressGestureRecognizer([&](GestureRecognizer& r) { holds.push_back(r.state()); });
    hold->attach(cell);

    QTest::mousePress(cell, Qt::LeftButton, {}, {30, 30});
    clock.advance(0.6);
    dispatch::drainMainQueue();
    for (const int x : {60, 120, 200}) QTest::mouseMove(root_.get(), {x, 130});
    QTest::mouseRelease(root_.get(), Qt::LeftButton, {}, {200, 130});
    EXPECT_EQ(holds, (std::vector<GestureState>{GestureState::Began, GestureState::Changed, GestureState::Changed,
                                                GestureState::Changed, GestureState::Ended}));
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 0));

    holds.clear();
    clock.advance(1);
    dispatch::drainMainQueue();
    QTest::mousePress(cell, Qt::LeftButton, {}, {30, 30});
    QTest::mouseMove(root_.get(), {100, 130});
    QTest::mouseMove(root_.get(), {60, 130});
    QTest::mouseRelease(root_.get(), Qt::LeftButton, {}, {60, 130});
    EXPECT_TRUE(holds.empty());
    EXPECT_GT(scroll->contentOffset().x(), 0);
}

TEST_F(GesturesTest, ASlideBlocksItsPreventableRecognizersAndCoexistsWithAnIgnorablePan) {
    auto* scroll = new ScrollView(root_.get());
    scroll->setGeometry(0, 0, 400, 300);
    scroll->setContentSize({400, 3000});
    auto* control = new QWidget(scroll->contentView());
    control->setGeometry(0, 0, 400, 300);
    control->show();
    scroll->show();
    int taps = 0;
    auto* tap = new TapGestureRecognizer([&](GestureRecognizer&) { ++taps; });
    tap->attach(control);
    SlideGestureRecognizer* slide = slideOn(control);

    // Unlisted: the tap works beside the slide, and the pan, once it starts,
    // cancels the slide.
    QTest::mouseClick(control, Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(taps, 1);
    reports_.clear();
    QTest::mousePress(control, Qt::LeftButton, {}, {100, 200});
    QTest::mouseMove(control, {100, 150});
    QTest::mouseMove(control, {100, 100});
    QTest::mouseRelease(control, Qt::LeftButton, {}, {100, 100});
    ASSERT_FALSE(reports_.empty());
    EXPECT_EQ(reports_.back().state, GestureState::Cancelled);
    EXPECT_GT(scroll->contentOffset().y(), 0);
    dispatch::drainMainQueue();

    // Listed: the tap stays silent during a slide and the pan keeps scrolling
    // beside the slide, which sees its end.
    slide->addPreventableRecognizer(tap);
    slide->addPreventableRecognizer(tap);  // once only
    slide->addPreventionIgnorableRecognizer(scroll->panGestureRecognizer());
    EXPECT_TRUE(slide->canPrevent(*tap));
    EXPECT_FALSE(slide->canBePreventedBy(*scroll->panGestureRecognizer()));
    scroll->setContentOffset({0, 0});
    reports_.clear();
    QTest::mouseClick(control, Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(taps, 1);
    QTest::mousePress(control, Qt::LeftButton, {}, {100, 200});
    QTest::mouseMove(control, {100, 150});
    QTest::mouseMove(control, {100, 100});
    QTest::mouseRelease(control, Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(reports_.back().state, GestureState::Ended);
    EXPECT_GT(scroll->contentOffset().y(), 0);

    // Removing from a list, even a missing one, is safe; off a list the tap works again.
    slide->removePreventableRecognizer(tap);
    slide->removePreventableRecognizer(nullptr);
    QTest::mouseClick(control, Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(taps, 2);
}

TEST_F(GesturesTest, AScrollViewReportsRealOffsetChangesAndStopsWhenScrollingIsOff) {
    auto* scroll = new ScrollView(root_.get());
    scroll->setGeometry(0, 0, 400, 300);
    scroll->setContentSize({400, 1000});
    scroll->show();
    int changes = 0;
    scroll->setContentOffsetChanged([&](ScrollView&) { ++changes; });
    scroll->setContentOffset({0, 100});
    scroll->setContentOffset({0, 100});
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(scroll->contentView()->y(), -100);
    // Dragged far past the end it stops at the last page.
    QTest::mousePress(scroll, Qt::LeftButton, {}, {100, 290});
    QTest::mouseMove(scroll, {100, 250});
    QTest::mouseMove(scroll, {100, -2000});
    QTest::mouseRelease(scroll, Qt::LeftButton, {}, {100, -2000});
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 700));
    scroll->setScrollEnabled(false);
    QTest::mousePress(scroll, Qt::LeftButton, {}, {100, 10});
    QTest::mouseMove(scroll, {100, 60});
    QTest::mouseMove(scroll, {100, 200});
    QTest::mouseRelease(scroll, Qt::LeftButton, {}, {100, 200});
    EXPECT_EQ(scroll->contentOffset(), QPointF(0, 700));
}

}  // namespace
}  // namespace nw::app
