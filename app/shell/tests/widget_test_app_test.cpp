// The shared widget-test application: offscreen, DejaVu Sans, one pixel per
// point, this thread the main queue's; the screenshot folder the build made;
// and the manual clock that runs main-queue timers step by step.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app::testing {
namespace {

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

TEST_F(WidgetTestAppTest, ScreenshotsGoIntoTheBuildsFolder) {
    const auto path = screenshotPath("probe-case-tablet.png");
    EXPECT_EQ(path.filename(), "probe-case-tablet.png");
    EXPECT_TRUE(std::filesystem::is_directory(path.parent_path())) << path.parent_path();
    EXPECT_EQ(path.parent_path().filename(), "screenshots");
}

TEST_F(WidgetTestAppTest, ManualClockFiresRepeatingTimersOncePerInterval) {
    ManualMainClock time;
    std::vector<double> fired;
    auto timer = dispatch::scheduleTimer(dispatch::mainQueue(), 0.1, true,
                                         [&](dispatch::Timer&) { fired.push_back(time.now()); });
    bool later = false;
    dispatch::mainQueue()->after(0.5, [&] { later = true; });
    time.advance(0.45);
    EXPECT_EQ(fired.size(), 4u) << "0.1, 0.2, 0.3, 0.4";
    EXPECT_FALSE(later);
    time.advance(0.05);
    EXPECT_TRUE(later) << "the delayed perform is due at 0.5 s";
    EXPECT_EQ(fired.size(), 5u);
    timer->cancel();
    time.advance(1.0);
    EXPECT_EQ(fired.size(), 5u);
}

}  // namespace
}  // namespace nw::app::testing
