// The application delegate's class operations, which every screen uses: the
// key window, the interface orientation, presenting alerts, the Bluetooth
// permission check, one-colour images and the flat look of segmented
// controls. They hold no state. (The instance side, the launch and the life
// cycle, comes with the start-up.) Main thread only; showAlert itself defers
// the presentation to the main queue.
#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/shell/AlertController.h"
#include "app/shell/AppServices.h"
#include "app/shell/AppWindow.h"
#include "app/shell/RootViewController.h"
#include "app/shell/SegmentedControl.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/routing/Routing.h"

class QWidget;

namespace nw::app {

// The platform's interface orientations that the app meets.
inline constexpr std::int64_t kInterfaceOrientationUnknown = 0;
inline constexpr std::int64_t kInterfaceOrientationPortrait = 1;
inline constexpr std::int64_t kInterfaceOrientationLandscapeRight = 3;

class AppDelegate {
public:
    // The crash guards in the user defaults: NO while a load runs, YES once it
    // has finished (a start that finds NO knows the last load crashed).
    static constexpr const char* kAppSettingsGuard = "app_settings_load_result";
    static constexpr const char* kProjectGuard = "project_load_result";

    // The key window, nullptr when there is none.
    static AppWindow* getKeyWindow();
    // Landscape (3) when the key window's root is wider than high, portrait
    // (1) otherwise; unknown (0) without a window.
    static std::int64_t getInterfaceOrientation();
    // Presents `alert` over `viewController` (a screen's view), or with none
    // over the key window's root, on a later pass of the main queue; with
    // neither, or when the view is gone by then, nothing is shown.
    static void showAlert(QWidget* viewController, std::unique_ptr<AlertController> alert);
    // Whether Bluetooth may be used. From system version 13.1 on, the
    // central manager's authorisation must be "allowed always" (3); any other
    // answer presents, over `viewController` at once, the alert "Bluetooth
    // Access Error" with the text of "BluetoothDisableMessage" and an "OK"
    // that does nothing, and answers false. Below 13.1: true, unchecked.
    static bool checkPermitBluetooth(QWidget* viewController);
    // A 1 x 32 image filled with `color`.
    static QImage imageWithColor(const QColor& color);
    // The flat look: blue selected tint and titles (near-white when
    // selected), tint-coloured dividers, near-white and tint backgrounds, a
    // blue border 1 wide.
    static void applyLegacySegmentCtrlView(SegmentedControl& control);

    // ---- The instance side: launch, staged start-up and life cycle ----
    // (AppDelegateInstance.inc, AppDelegateLaunch.cpp, AppDelegateLifeCycle.cpp)
#include "app/shell/AppDelegateInstance.inc"
};

}  // namespace nw::app
