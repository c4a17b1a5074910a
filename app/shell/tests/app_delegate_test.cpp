// The application delegate's class operations on real widgets: the key
// window and orientation, alerts presented on a later main-queue pass (or
// not at all), the Bluetooth permission check with its alert, one-colour
// images and the flat segmented-control look, read back and as drawn.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "app/shell/AppDelegate.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppUtility.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {
namespace {

using platform::bluetooth::Authorization;

// Calls AppDelegate's static operations directly, with no delegate launched, and looks at the
// widgets they leave behind. An AppWindow alive in the test is the key window, and the orientation
// and alerts without a view of their own depend on it. showAlert takes over the alert and only
// queues its presentation, so tests drain the main queue before they look. Closed alerts go
// through Qt's deferred deletion, which is flushed by hand since no event loop runs here.
class AppDelegateTest : public testing::WidgetTest {
protected:
    // Queued blocks run first, because they may still post deletions; the deletions are then
    // carried out, and the base class checks last, so images asked for along the way are covered
    // too.
    void TearDown() override {
        model::setDeviceClass(model::DeviceClass::Tablet);
        dispatch::drainMainQueue();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        WidgetTest::TearDown();
    }
    // Direct children only, so an alert on a screen inside the root is not counted as the root's
    // own.
    static QList<AlertController*> alertsOn(const QWidget* host) {
        return host->findChildren<AlertController*>(QString(), Qt::FindDirectChildrenOnly);
    }
    static std::unique_ptr<AlertController> makeAlert(const char* title) {
        return std::make_unique<AlertController>(title, "text", AlertController::Style::Alert);
    }
};

TEST_F(AppDelegateTest, KeyWindowAndOrientation) {
    // No window exists yet, which is the one state in which the orientation is unknown.
    EXPECT_EQ(AppDelegate::getKeyWindow(), nullptr);
    EXPECT_EQ(AppDelegate::getInterfaceOrientation(), kInterfaceOrientationUnknown);
    for (const auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone, model::DeviceClass::ShortPhone}) {
        model::setDeviceClass(device);
        AppWindow window;
        EXPECT_EQ(AppDelegate::getKeyWindow(), &window);
        EXPECT_EQ(AppDelegate::getInterfaceOrientation(), kInterfaceOrientationLandscapeRight)
            << static_cast<int>(device);
        // The orientation follows the root view's present size and not the device class: at 320 by
        // 568 the same window turns portrait.
        window.rootView()->resize(320, 568);
        EXPECT_EQ(AppDelegate::getInterfaceOrientation(), kInterfaceOrientationPortrait);
        window.rootView()->resize(400, 400);
        EXPECT_EQ(AppDelegate::getInterfaceOrientation(), kInterfaceOrientationPortrait) << "square is not wider";
    }
}

TEST_F(AppDelegateTest, AnAlertAppearsOnlyAfterTheMainQueueDrains) {
    AppWindow window;
    QWidget* root = window.rootView();
    // Without a view the alert goes to the root view of the key window.
    AppDelegate::showAlert(nullptr, makeAlert("on the root"));
    EXPECT_TRUE(alertsOn(root).isEmpty()) << "presented asynchronously";
    dispatch::drainMainQueue();
    ASSERT_EQ(alertsOn(root).size(), 1);
    AlertController* alert = alertsOn(root).front();
    EXPECT_EQ(alert->title(), "on the root");
    EXPECT_TRUE(alert->isVisibleTo(root));
    EXPECT_EQ(alert->geometry(), root->rect()) << "it covers the whole root";
    EXPECT_EQ(root->children().back(), alert) << "in front of everything";

    // Over a screen's own view.
    QWidget screen(root);
    screen.setGeometry(0, 0, 300, 200);
    AppDelegate::showAlert(&screen, makeAlert("on the screen"));
    dispatch::drainMainQueue();
    ASSERT_EQ(alertsOn(&screen).size(), 1);
    EXPECT_EQ(alertsOn(&screen).front()->geometry(), QRect(0, 0, 300, 200));
}

TEST_F(AppDelegateTest, WithNothingToPresentOnNoAlertIsShownAndNoneLeaks) {
    // No view and no key window: nothing happens, and the alert goes.
    auto noWindow = makeAlert("nowhere");
    // A QPointer turns null when its object is destroyed, so it can still be asked after the
    // unique_ptr has been handed over.
    QPointer<AlertController> watched(noWindow.get());
    AppDelegate::showAlert(nullptr, std::move(noWindow));
    dispatch::drainMainQueue();
    EXPECT_TRUE(watched.isNull());
    // The view goes before the main queue gets there.
    auto* screen = new QWidget;
    auto late = makeAlert("too late");
    QPointer<AlertController> lateWatched(late.get());
    AppDelegate::showAlert(screen, std::move(late));
    // The presentation is already queued for this view. Draining after the delete shows that the
    // queued block notices the view is gone and still frees the alert.
    delete screen;
    dispatch::drainMainQueue();
    EXPECT_TRUE(lateWatched.isNull());
}

TEST_F(AppDelegateTest, ChoosingAnActionClosesTheAlertThenRunsItsHandler) {
    AppWindow window;
    struct Case {
        const char* how;
        bool escape;
        int expectedOk, expectedCancel;
    } const cases[] = {{"OK clicked", false, 1, 0}, {"Escape", true, 0, 1}};
    for (const Case& c : cases) {
        int ok = 0, cancel = 0;
        bool closedFirst = false;
        auto alert = makeAlert(c.how);
        QPointer<AlertController> watched(alert.get());
        alert->addAction({"OK", AlertAction::Style::Default, [&] {
                              // The alert's state is noted inside the handler. Looking after the
                              // click could not tell whether it closed before or after the handler
                              // ran.
                              ++ok;
                              closedFirst = !watched->isPresented() && watched->isHidden();
                          }});
        alert->addAction({"Cancel", AlertAction::Style::Cancel, [&] { ++cancel; }});
        AppDelegate::showAlert(nullptr, std::move(alert));
        dispatch::drainMainQueue();
        ASSERT_FALSE(watched.isNull());
        if (c.escape) {
            // Escape stands for the action of the Cancel style, so here cancel counts 1 and ok
            // stays 0.
            QTest::keyClick(watched.data(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(watched->buttonOfAction(0), Qt::LeftButton);
            EXPECT_TRUE(closedFirst) << "the handler runs once the alert is off screen";
        }
        EXPECT_EQ(ok, c.expectedOk) << c.how;
        EXPECT_EQ(cancel, c.expectedCancel) << c.how;
        // A closed alert is deleted by a deferred event, so it has to be delivered before the
        // pointer can be expected to be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(watched.isNull()) << c.how;
    }
}

TEST_F(AppDelegateTest, BluetoothPermission) {
    // The table pins down where the authorisation starts to count: NotDetermined is refused at
    // "13.1" but permitted at "13.0", and Denied passes at "12", a version without a minor part.
    // AllowedAlways passes with the layer's own version.
    struct Case {
        std::optional<Authorization> authorization;  // nullopt: the layer's own answer
        std::optional<std::string> version;
        bool permitted;
        bool alert;
    } const cases[] = {
        {Authorization::AllowedAlways, std::nullopt, true, false},
        {std::nullopt, std::nullopt, false, true},  // this platform: never authorised
        {Authorization::NotDetermined, "13.1", false, true},
        {Authorization::Denied, "14.2", false, true},
        {Authorization::Restricted, "13.1", false, true},
        {Authorization::NotDetermined, "13.0", true, false},
        {Authorization::Denied, "12", true, false},
    };
    AppWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.authorization ? static_cast<int>(*c.authorization) : -1);
        SCOPED_TRACE(c.version.value_or("layer's version"));
        // The answers hold for this round only; the next round's object sets its own.
        platform::bluetooth::ScopedBluetoothAnswers answers(c.authorization, c.version);
        // A new view each round, so the alert of the case before is gone with its parent and the
        // count starts at zero.
        QWidget screen(window.rootView());
        EXPECT_EQ(AppDelegate::checkPermitBluetooth(&screen), c.permitted);
        // No drain comes before this, unlike with showAlert: the check presents its alert before
        // it returns.
        const auto alerts = alertsOn(&screen);
        ASSERT_EQ(alerts.size(), c.alert ? 1 : 0) << "the alert is shown at once, on the given view";
        if (!c.alert) continue;
        const AlertController* alert = alerts.front();
        EXPECT_EQ(alert->title(), "Bluetooth Access Error");
        EXPECT_EQ(alert->message(), localizedString("BluetoothDisableMessage"));
        // The line above looks the text up on both sides and would hold for a missing key too;
        // this one shows that the key has a text.
        EXPECT_TRUE(hasLocalizedString("BluetoothDisableMessage"));
        EXPECT_EQ(alert->preferredStyle(), AlertController::Style::Alert);
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, "OK");
        EXPECT_FALSE(alert->actions()[0].handler) << "OK does nothing but close";
        EXPECT_EQ(alert->findChild<QLabel*>("alertTitle")->text(), "Bluetooth Access Error");
        EXPECT_TRUE(alert->isVisibleTo(&screen));
    }
    // Refused without a view to show the alert on: still NO.
    platform::bluetooth::ScopedBluetoothAnswers denied(Authorization::Denied, "13.1");
    // The window is still open, yet a null view does not fall back to its root here, as it does
    // with showAlert.
    EXPECT_FALSE(AppDelegate::checkPermitBluetooth(nullptr));
    EXPECT_TRUE(alertsOn(window.rootView()).isEmpty());
}

TEST_F(AppDelegateTest, ImageWithColorIsOneByThirtyTwo) {
    // The second colour is half transparent, so the test also shows that the alpha value of 128
    // survives.
    for (const QColor& color : {QColor(0, 116, 249), QColor(10, 20, 30, 128)}) {
        const QImage image = AppDelegate::imageWithColor(color);
        ASSERT_EQ(image.size(), QSize(1, 32));
        for (int y = 0; y < 32; ++y) ASSERT_EQ(image.pixelColor(0, y), color) << y;
    }
}

TEST_F(AppDelegateTest, LegacySegmentLookReadsBackAndDraws) {
    using State = SegmentedControl::State;
    const QColor blue = QColor::fromRgbF(0.0f, 116.0f / 255.0f, 249.0f / 255.0f, 1.0f);
    const QColor nearWhite = QColor::fromRgbF(254.0f / 255.0f, 1.0f, 254.0f / 255.0f, 1.0f);
    SegmentedControl control({"One", "Two", "Three"});
    control.resize(300, 30);
    // A tint unlike the fixed blue shows which parts take it: the dividers and the selected
    // background do, while the titles and the border do not. It is set first, because the images
    // are made from the tint when the look is applied.
    control.setTintColor(QColor(200, 40, 40));
    AppDelegate::applyLegacySegmentCtrlView(control);
    EXPECT_EQ(control.selectedSegmentTintColor(), blue);
    EXPECT_EQ(control.titleColor(State::Normal), blue);
    EXPECT_EQ(control.titleColor(State::Selected), nearWhite);
    EXPECT_EQ(control.borderColor(), blue);
    EXPECT_EQ(control.borderWidth(), 1);
    // All four pairs of neighbouring states, since the divider image is kept for each pair.
    for (State left : {State::Normal, State::Selected})
        for (State right : {State::Normal, State::Selected})
            EXPECT_EQ(control.dividerImage(left, right).pixelColor(0, 0), QColor(200, 40, 40)) << "the tint colour";
    EXPECT_EQ(control.backgroundImage(State::Normal).pixelColor(0, 5), nearWhite);
    EXPECT_EQ(control.backgroundImage(State::Selected).pixelColor(0, 5), QColor(200, 40, 40));
    EXPECT_EQ(control.backgroundImage(State::Selected).size(), QSize(1, 32));

    // As drawn: segment 0 selected, then a click selects segment 2.
    int told = 0;
    control.setValueChangedAction([&](SegmentedControl&) { ++told; });
    // Three segments in 300 pixels are 100 wide each: x 20 lies in the first, 120 in the second,
    // 250 in the third, and 100 on the divider. Row 5 is clear of the border, which is 1 pixel
    // wide at row 0.
    QImage drawn = control.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(20, 5), QColor(200, 40, 40)) << "selected background";
    EXPECT_EQ(drawn.pixelColor(120, 5), nearWhite) << "normal background";
    EXPECT_EQ(drawn.pixelColor(100, 5), QColor(200, 40, 40)) << "the divider";
    EXPECT_EQ(drawn.pixelColor(150, 0), blue) << "the border";
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(250, 15));
    EXPECT_EQ(control.selectedSegmentIndex(), 2);
    EXPECT_EQ(told, 1);
    QTest::mouseClick(&control, Qt::LeftButton, {}, QPoint(250, 15));
    EXPECT_EQ(told, 1) << "the selected segment again changes nothing";
    // The earlier image is a copy and does not follow the control, so it is drawn again after the
    // click.
    drawn = control.grab().toImage();
    EXPECT_EQ(drawn.pixelColor(250, 5), QColor(200, 40, 40));
    EXPECT_EQ(drawn.pixelColor(20, 5), nearWhite);
}

}  // namespace
}  // namespace nw::app
