#include "app/shell/Accessibility.h"

#include <QAccessible>
#include <QWidget>

#include "app/shell/AppWindow.h"

namespace nw::app {

namespace {
Accessibility::ScreenChangedHook& screenChangedHook() {
    static Accessibility::ScreenChangedHook hook;
    return hook;
}
}  // namespace

void Accessibility::setScreenChangedHook(ScreenChangedHook hook) { screenChangedHook() = std::move(hook); }

void Accessibility::postScreenChanged(QWidget* target) {
    if (target) {
        QAccessibleEvent event(target, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    } else if (AppWindow* window = AppWindow::keyWindow()) {
        QAccessibleEvent event(window->rootView(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    if (screenChangedHook()) screenChangedHook()(target);
}

}  // namespace nw::app
