// The start-up on the controls' real busy overlay (offscreen, over the
// delegate tests' fakes): the spinner turning on the splash until step 9,
// and the foreground case that shows the overlay at 0 and hides it 0.5 s
// after the local content was registered again.
#include <gtest/gtest.h>

#include <QImage>

#include "app/BusyOverlayIndicator.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "platform/testing/TestHome.h"
#include "support/FakeServices.h"
#include "support/WaitForScreen.h"

namespace nw::app {
namespace {

// Launches the real delegate with fakes for every service but the indicator, and looks at what the
// shared overlay view shows. The manual clock holds back main-queue work, so a test can inspect
// the splash after launch() and then let the start-up finish with drain(). The overlay view is
// shared between tests, which is why TearDown hides it and restores the device class. Work on a
// global queue does not follow the manual clock, and is waited for in real time.
class StartUpOverlay : public testing::WidgetTest {
protected:
    void TearDown() override {
        FullScreenIndicatorView::sharedView().hide();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    std::unique_ptr<AppDelegate> launch() {
        AppServices services = fakes.record();
        // Replaces the fake indicator in this copy of the record, so indicator calls reach the
        // real overlay and are missing from the fakes' log.
        services.indicator = &indicator;
        auto delegate = std::make_unique<AppDelegate>(services);
        // An ASSERT would not compile here, since it returns nothing from a function that must
        // return a delegate.
        EXPECT_TRUE(delegate->didFinishLaunching());
        return delegate;
    }
    // Counts pixels whose grey value is above 200. QRect's right and bottom lie inside the
    // rectangle, hence the inclusive bounds.
    static int brightPixels(const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(image.pixel(x, y)) > 200) ++n;
        return n;
    }
    // The order of these members matters: the fakes take their defaults file from home, so home
    // must be built before them and destroyed after them.
    nw::testing::TestHome home;
    test::FakeServices fakes{home.root() / "defaults.plist"};
    BusyOverlayIndicator indicator;
    testing::ManualMainClock time;
};

TEST_F(StartUpOverlay, TheSplashSpinsUntilTheMainScreenShows) {
    FullScreenIndicatorView& view = FullScreenIndicatorView::sharedView();
    struct Case {
        model::DeviceClass device;
        const char* shot;
        // The tablet row fits a splash of 1024 by 768: (1024 - 50) / 2 = 487 and (768 - 50) / 1.5
        // = 478.7, cut to 478. The phone row fits 568 by 320: (568 - 30) / 2 = 269 and (320 - 30)
        // / 1.4 = 207.1, cut to 207.
        QRect spinner;  // centred across, its top at (height - side) / 1.5 or / 1.4
    } const cases[] = {
            {model::DeviceClass::Tablet, "splash-launching-tablet.png", {487, 478, 50, 50}},
            {model::DeviceClass::Phone, "splash-launching-phone.png", {269, 207, 30, 30}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        // Set before the launch, because the splash is laid out while launching.
        model::setDeviceClass(c.device);
        auto delegate = launch();
        // Valid until the drain below, after which the delegate has no splash; do not use this
        // pointer or the grabbed geometry's widget past that point.
        QWidget* splash = delegate->splashView();
        ASSERT_NE(splash, nullptr);
        QWidget* spinner = view.spinner();
        ASSERT_NE(spinner, nullptr);
        EXPECT_EQ(spinner->parentWidget(), splash);
        // isVisibleTo asks whether the widget would show if the splash did, so it does not depend
        // on the window being on screen.
        EXPECT_TRUE(spinner->isVisibleTo(splash));
        EXPECT_EQ(spinner->geometry(), c.spinner);
        EXPECT_TRUE(view.spinning());
        // Nothing dims the splash: only the spinner lies on it.
        EXPECT_FALSE(view.overlay()->isVisibleTo(splash));
        const QImage shot = splash->grab().toImage();
        ASSERT_TRUE(shot.save(QString::fromStdString(testing::screenshotPath(c.shot).string())));
        // The picture fills the splash to its corners, and shows round the spinner.
        const QColor picture(0x18, 0x18, 0x1c);
        for (const QPoint p : {QPoint(2, 2), QPoint(shot.width() - 3, shot.height() - 3),
                               c.spinner.topLeft() + QPoint(1, 1)})
            EXPECT_EQ(shot.pixelColor(p), picture) << p.x() << "," << p.y();
        // At least a twentieth of the square must be bright: more than 125 of 2500 pixels on the
        // tablet, more than 45 of 900 on the phone.
        EXPECT_GT(brightPixels(shot, c.spinner), c.spinner.width() * c.spinner.height() / 20)
                << "white spokes on the picture";
        // The same square moved up by two of its heights must have no bright pixel, so the
        // brightness counted above comes from the spinner and not from the picture.
        EXPECT_EQ(brightPixels(shot, c.spinner.translated(0, -c.spinner.height() * 2)), 0);

        // Runs the start-up steps still queued, the last of which replace the splash with the main
        // screen.
        time.drain();
        EXPECT_EQ(delegate->splashView(), nullptr);
        EXPECT_FALSE(delegate->viewController()->launching());
        EXPECT_FALSE(view.shown());
        EXPECT_FALSE(view.spinning());
        // The overlay comes back whole on its next show.
        view.showOnView(delegate->viewController()->view());
        ASSERT_TRUE(view.shown());
        // The splash had borrowed the spinner; showing the overlay must put it back into its box.
        EXPECT_EQ(view.spinner()->parentWidget(), view.box());
        EXPECT_TRUE(view.overlay()->isVisibleTo(delegate->viewController()->view()));
        // Hidden while the delegate's screen still exists, as the delegate goes at the end of this
        // round.
        view.hide();
    }
}

TEST_F(StartUpOverlay, ReturningWithoutTheCloudShowsTheOverlayAtZeroAndHidesItLater) {
    auto delegate = launch();
    time.drain();
    ASSERT_TRUE(delegate->initializationFinished());
    FullScreenIndicatorView& view = FullScreenIndicatorView::sharedView();
    ASSERT_FALSE(view.shown());

    fakes.cloudUsable = false;
    // The model still believes the cloud is reachable while the file store says it is not; this
    // mismatch is the case under test.
    fakes.iCloudAccessibleValue = true;
    delegate->applicationWillEnterForeground();
    ASSERT_TRUE(view.shown());
    EXPECT_EQ(view.overlay()->parentWidget(), delegate->window()->rootView());
    EXPECT_TRUE(view.overlay()->isVisibleTo(delegate->window()->rootView()));
    EXPECT_TRUE(view.progressBar()->isVisibleTo(view.overlay()));
    EXPECT_EQ(view.progress(), 0.0f);

    // The registration runs on a global queue, so it must have happened before the clock is moved
    // on towards the hide.
    ASSERT_TRUE(test::waitForScreenCall(*delegate, "addLocalUserContentInfo"));
    // 0.45 s is just short of the 0.5 s delay and the next step reaches 0.55 s, so the two checks
    // enclose the moment of hiding.
    time.advance(0.45);
    EXPECT_TRUE(view.shown());
    time.advance(0.1);
    EXPECT_FALSE(view.shown());
    EXPECT_FALSE(view.overlay()->isVisible());
}

}  // namespace
}  // namespace nw::app
