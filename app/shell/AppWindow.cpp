/*
 * Builds a fixed-size window with a black root view that fills it, and keeps track of the key
 * window. One static pointer, shared by all windows, holds the key window; the constructor,
 * makeKey() and the destructor keep it current.
 */
#include "app/shell/AppWindow.h"

#include "model/AppUtility.h"

namespace nw::app {

namespace {
AppWindow*& keyWindowSlot() {
    static AppWindow* key = nullptr;
    return key;
}
}  // namespace

AppWindow::AppWindow() : root_(new QWidget(this)) {
    const QSize size = rootSizeForDeviceClass();
    setFixedSize(size);
    root_->setGeometry(0, 0, size.width(), size.height());
    root_->setObjectName("rootView");
    root_->setAutoFillBackground(true);
    QPalette palette = root_->palette();
    palette.setColor(QPalette::Window, Qt::black);
    root_->setPalette(palette);
    setWindowTitle("Noteweave");
    if (!keyWindowSlot()) keyWindowSlot() = this;
}

AppWindow::~AppWindow() {
    // Only the key window clears the pointer. No other window is promoted, so keyWindow() answers
    // null until makeKey() or a new window.
    if (keyWindowSlot() == this) keyWindowSlot() = nullptr;
}

AppWindow* AppWindow::keyWindow() { return keyWindowSlot(); }

void AppWindow::makeKey() { keyWindowSlot() = this; }

QSize AppWindow::rootSizeForDeviceClass() {
    switch (model::deviceClass()) {
        case model::DeviceClass::Tablet: return {1024, 768};
        case model::DeviceClass::Phone: return {568, 320};
        case model::DeviceClass::ShortPhone: return {480, 320};
    }
    return {1024, 768};
}

}  // namespace nw::app
