// The shared widget-test application: offscreen, DejaVu Sans, one pixel per
// point, this thread the main queue's; the screenshot folder the build made;
// and the manual clock that runs main-queue timers step by step.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QTouchEvent>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app::testing {
namespace {

// Checks the ground the other widget tests stand on: the shared application, the touch device, the
// screenshot folder and the hand-driven clock. A failure here points to the test environment, for
// instance a missing font, before it shows up as odd pixels elsewhere. The clock test moves time
// by hand and counts callbacks, so it needs no real waiting.
class WidgetTestAppTest : public WidgetTest {};

TEST_F(WidgetTestAppTest, OneOffscreenApplicationAtOnePixelPerPoint) {
    QApplication& app = widgetTestApp();
    EXPECT_EQ(&app, &widgetTestApp()) << "one application per process";
    EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), "DejaVu Sans") << "fonts-dejavu-core is needed";
    EXPECT_DOUBLE_EQ(app.devicePixelRatio(), 1.0);
    QWidget w;
    w.resize(120, 40);
    EXPECT_EQ(w.grab().size(), QSize(120, 40)) << "a grab is one pixel per point";
    EXPECT_TRUE(dispatch::isMainThread());
}

// A widget that keeps the touch points it is given.
class TouchLog : public QWidget {
public:
    // Without this attribute Qt does not deliver touch events to the widget.
    TouchLog() { setAttribute(Qt::WA_AcceptTouchEvents); }
    std::vector<std::size_t> pointsPerEvent;
    bool event(QEvent* e) override {
        // The type is checked before the cast below, which is valid for touch events and not for
        // other kinds.
        if (e->type() == QEvent::TouchBegin || e->type() == QEvent::TouchUpdate || e->type() == QEvent::TouchEnd) {
            pointsPerEvent.push_back(static_cast<QTouchEvent*>(e)->points().size());
            // An unaccepted TouchBegin would make Qt withhold the updates and the end that follow
            // it.
            e->accept();
            return true;
        }
        return QWidget::event(e);
    }
};

TEST_F(WidgetTestAppTest, SeveralFingersReachAWidgetThroughTheTestTouchScreen) {
    TouchLog w;
    w.resize(200, 100);
    w.show();  // offscreen: touch events go to shown widgets only
    // The same device each time, so that consecutive events belong to one touch sequence.
    EXPECT_EQ(testTouchScreen(), testTouchScreen());
    // The temporary sequence sends its event when it is destroyed at the end of the statement, so
    // each of these three statements is one event with two points.
    QTest::touchEvent(&w, testTouchScreen()).press(0, QPoint(10, 10)).press(1, QPoint(100, 50));
    // The resting finger has to be named as stationary, to keep it among the points of this event.
    QTest::touchEvent(&w, testTouchScreen()).move(0, QPoint(20, 10)).stationary(1);
    QTest::touchEvent(&w, testTouchScreen()).release(0, QPoint(20, 10)).release(1, QPoint(100, 50));
    EXPECT_EQ(w.pointsPerEvent, (std::vector<std::size_t>{2, 2, 2}));
}

TEST_F(WidgetTestAppTest, ScreenshotsGoIntoTheBuildsFolder) {
    const auto path = screenshotPath("probe-case-tablet.png");
    EXPECT_EQ(path.filename(), "probe-case-tablet.png");
    // The folder must already exist, since QImage::save does not create one.
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path())) << path.parent_path();
    EXPECT_EQ(path.parent_path().filename(), "screenshots");
}

TEST_F(WidgetTestAppTest, ManualClockFiresRepeatingTimersOncePerInterval) {
    // Made before the timers, so that they are scheduled against this clock.
    ManualMainClock time;
    std::vector<double> fired;
    // The handle is kept because the test cancels the timer through it later.
    auto timer = dispatch::scheduleTimer(dispatch::mainQueue(), 0.1, true,
                                         [&](dispatch::Timer&) { fired.push_back(time.now()); });
    bool later = false;
    dispatch::mainQueue()->after(0.5, [&] { later = true; });
    time.advance(0.45);
    EXPECT_EQ(fired.size(), 4u) << "0.1, 0.2, 0.3, 0.4";
    EXPECT_FALSE(later);
    // Brings the total to 0.5 s, where the fifth tick and the delayed block both fall due.
    time.advance(0.05);
    EXPECT_TRUE(later) << "the delayed perform is due at 0.5 s";
    EXPECT_EQ(fired.size(), 5u);
    timer->cancel();
    // Uncancelled, the timer would have fired about ten more times in this second.
    time.advance(1.0);
    EXPECT_EQ(fired.size(), 5u);
}

}  // namespace
}  // namespace nw::app::testing
