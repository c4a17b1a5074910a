/*
 * Connects widgets to Qt's accessibility layer in two ways. A factory gives widgets that implement
 * AccessibilityAdjustable a slider interface, whose increase and decrease actions call back into
 * the control. Screen changes go out as Qt accessibility events and then to one process-wide hook,
 * where setting a new hook replaces the last.
 */
#include "app/shell/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "app/shell/AppWindow.h"

namespace nw::app {

namespace {
Accessibility::ScreenChangedHook& screenChangedHook() {
    static Accessibility::ScreenChangedHook hook;
    return hook;
}
}  // namespace

namespace {

// What assistive technology sees of an adjustable control: a slider whose
// increase and decrease actions reach the control.
class AdjustableAccessible : public QAccessibleWidget {
public:
    AdjustableAccessible(QWidget* widget, AccessibilityAdjustable* adjustable)
        : QAccessibleWidget(widget, QAccessible::Slider), adjustable_(adjustable) {}
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::increaseAction()
                                                << QAccessibleActionInterface::decreaseAction();
    }
    void doAction(const QString& action) override {
        if (action == QAccessibleActionInterface::increaseAction()) {
            adjustable_->accessibilityIncrement();
        } else if (action == QAccessibleActionInterface::decreaseAction()) {
            adjustable_->accessibilityDecrement();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

private:
    // The same object as the widget, seen through its other base, so it is not owned here.
    AccessibilityAdjustable* adjustable_;
};

QAccessibleInterface* adjustableFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    auto* adjustable = dynamic_cast<AccessibilityAdjustable*>(object);
    // Null passes the object on to Qt's other factories, so ordinary widgets keep their usual
    // interface.
    if (!widget || !adjustable) return nullptr;
    return new AdjustableAccessible(widget, adjustable);
}

}  // namespace

void Accessibility::installAdjustableActions() {
    // The static's initialiser runs once, so repeated calls install the factory a single time.
    static const bool installed = [] {
        QAccessible::installFactory(adjustableFactory);
        return true;
    }();
    (void)installed;
}

void Accessibility::setScreenChangedHook(ScreenChangedHook hook) { screenChangedHook() = std::move(hook); }

void Accessibility::postScreenChanged(QWidget* target) {
    if (target) {
        QAccessibleEvent event(target, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    } else if (AppWindow* window = AppWindow::keyWindow()) {
        QAccessibleEvent event(window->rootView(), QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
    // Runs even when there was neither target nor key window and so no event; the hook then gets
    // null.
    if (screenChangedHook()) screenChangedHook()(target);
}

}  // namespace nw::app
