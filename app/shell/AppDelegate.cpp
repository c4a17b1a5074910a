/*
 * Class-wide helpers that work on the current key window or on the view passed in. Alerts reach
 * the screen in two ways: showAlert queues one and must cover a host that disappears meanwhile,
 * while checkPermitBluetooth presents its own at once. The segmented control styling builds its
 * backgrounds and dividers from imageWithColor.
 */
#include "app/shell/AppDelegate.h"

#include <QPointer>
#include <QWidget>
#include <utility>

#include "app/shell/Localization.h"
#include "platform/bluetooth/Bluetooth.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {

namespace {
const QColor kLegacyBlue = QColor::fromRgbF(0.0f, 116.0f / 255.0f, 249.0f / 255.0f, 1.0f);
const QColor kNearWhite = QColor::fromRgbF(254.0f / 255.0f, 1.0f, 254.0f / 255.0f, 1.0f);
}  // namespace

AppWindow* AppDelegate::getKeyWindow() { return AppWindow::keyWindow(); }

std::int64_t AppDelegate::getInterfaceOrientation() {
    const AppWindow* window = AppWindow::keyWindow();
    if (!window) return kInterfaceOrientationUnknown;
    const QWidget* root = window->rootView();
    // A square root counts as portrait, since only a strictly greater width gives landscape.
    return root->width() > root->height() ? kInterfaceOrientationLandscapeRight : kInterfaceOrientationPortrait;
}

void AppDelegate::showAlert(QWidget* viewController, std::unique_ptr<AlertController> alert) {
    if (!alert) return;
    QWidget* host = viewController;
    if (!host) {
        AppWindow* window = AppWindow::keyWindow();
        if (!window) return;  // nothing to present on: the alert goes
        host = window->rootView();
    }
    // The host may be gone by the time the main queue gets here; the alert
    // is held until then and deleted with the block when it is not shown.
    struct Pending {
        AlertController* alert = nullptr;
        Pending() = default;
        Pending(const Pending&) = delete;
        Pending& operator=(const Pending&) = delete;
        ~Pending() { delete alert; }
    };
    // Copies of the block share this one holder, so the alert has a single owner while it waits.
    // QPointer turns null if the host is destroyed first; the block then returns early and the
    // holder deletes the alert.
    auto pending = std::make_shared<Pending>();
    pending->alert = alert.release();
    QPointer<QWidget> target(host);
    dispatch::mainQueue()->async([target, pending] {
        if (!target) return;
        // Emptying the holder before presenting keeps its destructor from deleting an alert that
        // the host now owns.
        AlertController* shown = std::exchange(pending->alert, nullptr);
        shown->presentOn(target);  // the host owns it from here
    });
}

// With a null view the refusal is still returned, just without an alert. Version 13.0 passes
// unchecked; 13.1 itself goes on to the authorisation test.
bool AppDelegate::checkPermitBluetooth(QWidget* viewController) {
    using namespace platform::bluetooth;
    if (isVersionBelow(systemVersion(), "13.1")) return true;
    if (centralManagerAuthorization() == Authorization::AllowedAlways) return true;
    if (viewController) {
        auto* alert = new AlertController("Bluetooth Access Error", localizedString("BluetoothDisableMessage"),
                                          AlertController::Style::Alert);
        alert->addAction({"OK", AlertAction::Style::Default, nullptr});
        alert->presentOn(viewController);
    }
    return false;
}

QImage AppDelegate::imageWithColor(const QColor& color) {
    QImage image(1, 32, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

void AppDelegate::applyLegacySegmentCtrlView(SegmentedControl& control) {
    using State = SegmentedControl::State;
    control.setSelectedSegmentTintColor(kLegacyBlue);
    control.setTitleColor(kLegacyBlue, State::Normal);
    control.setTitleColor(kNearWhite, State::Selected);
    // Dividers and the selected background follow the control's own tint, not the fixed blue used
    // for titles and border.
    const QImage divider = imageWithColor(control.tintColor());
    // Covers the four left and right pairs with one image, so the divider looks the same whichever
    // neighbour is selected.
    for (State left : {State::Normal, State::Selected})
        for (State right : {State::Normal, State::Selected}) control.setDividerImage(divider, left, right);
    control.setBackgroundImage(imageWithColor(kNearWhite), State::Normal);
    control.setBackgroundImage(imageWithColor(control.tintColor()), State::Selected);
    control.setBorderColor(kLegacyBlue);
    control.setBorderWidth(1);
}

}  // namespace nw::app
