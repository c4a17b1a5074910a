// The app's one window. Its root view is sized in points (one point is one
// pixel) by the device class: tablet 1024 x 768, phone 568 x 320, short phone
// 480 x 320. Screens are children of the root; the pop-ups and overlays
// (dialogs, balloons, the busy overlay, lists, alerts) are child widgets laid
// over it, never windows of their own and never exec()'d.
// Main thread only.
#pragma once

#include <QSize>
#include <QWidget>

namespace nw::app {

class AppWindow : public QWidget {
public:
    // The first window made becomes the key window; creating one does not
    // show it (tests build screens on a window that never reaches a display).
    AppWindow();
    ~AppWindow() override;
    AppWindow(const AppWindow&) = delete;
    AppWindow& operator=(const AppWindow&) = delete;

    // The key window, nullptr when there is none.
    static AppWindow* keyWindow();
    // Makes this window the key window.
    void makeKey();

    QWidget* rootView() const { return root_; }

    // The root's size for the current device class.
    static QSize rootSizeForDeviceClass();

private:
    QWidget* root_;
};

}  // namespace nw::app
