// The integer stepper on an LCD face: the left third steps down, the right
// third up (a tap one step, a hold repeating with acceleration), the middle
// third's double tap restores the default, and a finger sliding in any
// direction changes the value by the distance. The owner is told of every
// change through the target action and decides the shown text
// (updateWithText). Main thread only.
#pragma once

#include <QPointF>
#include <QPointer>
#include <functional>

#include "app/controls/steppers/ParameterIncDecBase.h"
#include "app/controls/gestures/ScrollView.h"

namespace nw::app {

class TapGestureRecognizer;

class ParameterIncDecView : public ParameterIncDecBase {
public:
    static constexpr int kLabelTag = 10300, kIncrementTag = 10301, kDecrementTag = 10302;

    explicit ParameterIncDecView(const QRect& frame, QWidget* parent = nullptr);

    void setTarget(std::function<void(ParameterIncDecView&)> action) { action_ = std::move(action); }
    std::int64_t defaultValue() const { return default_; }
    void setDefaultValue(std::int64_t v) { default_ = v; }
    bool enabled() const { return enabled_; }
    // Switches the recognisers with it.
    void setEnabled(bool enabled);
    // Its scrolling is off while a finger is on the stepper.
    void setPreventableScrollView(ScrollView* view) { preventableScrollView_ = view; }

protected:
    void tellTarget() override;
    void viewDidSlide() override;

private:
    void viewDidDoubleTap();

    bool sliding_ = false;
    QPointF basingPoint_;
    std::int64_t default_ = 0;
    bool enabled_ = true;
    QPointer<ScrollView> preventableScrollView_;
    std::function<void(ParameterIncDecView&)> action_;
    TapGestureRecognizer* doubleTap_;
};

}  // namespace nw::app
