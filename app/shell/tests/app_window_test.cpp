// The one window: its root in points by the device class, the key window
// while it lives, never shown by being made, and closing it ends the loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"

namespace nw::app {
namespace {

// Builds AppWindow objects on the stack and checks their size, the key window and how the event
// loop ends. The device class is shared by the whole process and read when a window is made, so
// each case sets it first and the teardown puts Tablet back for the next test. The key window is
// shared too, which is why the tests keep window lifetimes in tight scopes.
class AppWindowTest : public testing::WidgetTest {
protected:
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
};

TEST_F(AppWindowTest, RootIsSizedInPointsByTheDeviceClass) {
    struct Case {
        model::DeviceClass device;
        QSize root;
    } const cases[] = {{model::DeviceClass::Tablet, {1024, 768}},
                       {model::DeviceClass::Phone, {568, 320}},
                       {model::DeviceClass::ShortPhone, {480, 320}}};
    for (const Case& c : cases) {
        model::setDeviceClass(c.device);
        AppWindow window;
        EXPECT_EQ(window.rootView()->geometry(), QRect(QPoint(0, 0), c.root)) << static_cast<int>(c.device);
        EXPECT_EQ(window.size(), c.root);
        // A grabbed pixmap counts device pixels, so this equals the size in points only at a
        // device pixel ratio of 1.
        EXPECT_EQ(window.rootView()->grab().size(), c.root);
        EXPECT_FALSE(window.isVisible()) << "making a window does not show it";
    }
}

TEST_F(AppWindowTest, TheFirstWindowIsKeyUntilItGoes) {
    EXPECT_EQ(AppWindow::keyWindow(), nullptr);
    {
        AppWindow first;
        EXPECT_EQ(AppWindow::keyWindow(), &first);
        {
            AppWindow second;
            EXPECT_EQ(AppWindow::keyWindow(), &first) << "a later window is not key by being made";
            second.makeKey();
            EXPECT_EQ(AppWindow::keyWindow(), &second);
        }
        // The first window is still alive here, yet key status does not fall back to it when the
        // second one goes.
        EXPECT_EQ(AppWindow::keyWindow(), nullptr) << "no dangling key window";
    }
    EXPECT_EQ(AppWindow::keyWindow(), nullptr);
}

TEST_F(AppWindowTest, ClosingTheWindowEndsTheLoop) {
    AppWindow window;
    window.show();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // Both a normal quit and the watchdog's quit make exec() return 0, so this flag is what tells
    // them apart.
    bool watchdogFired = false;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        watchdogFired = true;
        QCoreApplication::quit();
    });
    watchdog.start(5000);
    // A zero timer fires only once the loop runs. Closing before exec() would ask a loop that has
    // not started to quit, and the wait would then last until the watchdog.
    QTimer::singleShot(0, &window, [&] { window.close(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(watchdogFired) << "the last window closing quits the application's loop";
    EXPECT_EQ(AppWindow::keyWindow(), &window) << "closed, not gone";
}

}  // namespace
}  // namespace nw::app
