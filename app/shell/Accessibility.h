// What the screens tell assistive technology. postScreenChanged is the
// platform's "screen changed" notice: the screen under the user changed (an
// overlay opened or closed), with the element to move to, or none. Qt hears
// it as a focus event on the target (or a reorder of the key window's root
// when there is none); tests observe it through the hook.
//
// An adjustable control (a stepper, a slider, a knob) also derives from
// AccessibilityAdjustable: assistive technology's increase and decrease
// actions on it (Qt's QAccessibleActionInterface) call its
// accessibilityIncrement / accessibilityDecrement, once
// installAdjustableActions() has run (the app's start and widgetTestApp() do).
// Main thread only.
#pragma once

#include <functional>

class QWidget;

namespace nw::app {

class AccessibilityAdjustable {
public:
    virtual ~AccessibilityAdjustable() = default;
    virtual void accessibilityIncrement() = 0;
    virtual void accessibilityDecrement() = 0;
};

class Accessibility {
public:
    // Makes Qt's accessibility answer for adjustable controls. Once per
    // process is enough; later calls do nothing.
    static void installAdjustableActions();

    static void postScreenChanged(QWidget* target);

    // Called with the target (nullptr for none) of every notice. nullptr
    // removes the hook.
    using ScreenChangedHook = std::function<void(QWidget* target)>;
    static void setScreenChangedHook(ScreenChangedHook hook);
};

}  // namespace nw::app
