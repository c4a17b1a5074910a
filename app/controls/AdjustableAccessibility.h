// Qt's accessibility for the adjustable controls (slider, knob, steppers,
// pull-down menu): assistive technology's increase and decrease actions call
// the control's own accessibilityIncrement / accessibilityDecrement, and its
// value is the text the control shows. A control registers itself once it is
// built, before anything asks for its interface (Qt keeps the first one it
// makes); the entry goes with the control. Main thread only.
#pragma once

#include <QAccessible>
#include <functional>

class QWidget;

namespace nw::app {

struct AdjustableActions {
    QAccessible::Role role = QAccessible::Slider;
    std::function<void()> increment;
    std::function<void()> decrement;
};

void registerAdjustable(QWidget* control, AdjustableActions actions);

}  // namespace nw::app
