// The rotary knob: one image (shrunk to fit a knob smaller than it) turned
// through 280 degrees for values 0..1, operated by circular dragging (the
// touch's angle around the centre) or, when linear, by vertical dragging. Changes go to the target action; the start and
// end of a drag to the optional delegate; a double tap restores the default.
// Main thread only.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "app/shell/Accessibility.h"

namespace nw::app {

class CustomKnob;
class GestureRecognizer;
class SlideGestureRecognizer;
class TapGestureRecognizer;

class CustomKnobDelegate {
public:
    virtual ~CustomKnobDelegate() = default;
    virtual void customKnobWillStartMoving(CustomKnob&) {}
    virtual void customKnobDidEndMoving(CustomKnob&) {}
};

class CustomKnob : public QWidget, public AccessibilityAdjustable {
public:
    CustomKnob(const QRect& frame, const QImage& image, QWidget* parent = nullptr);

    void setValue(double value);
    void updateValueWithValue(double value);
    double value() const { return value_; }
    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value) { defaultValue_ = value; }
    bool linear() const { return linear_; }
    void setLinear(bool linear) { linear_ = linear; }
    // Degrees the image is turned by (positive clockwise).
    double rotation() const;

    void setTarget(std::function<void(CustomKnob&)> action) { action_ = std::move(action); }
    void setDelegate(CustomKnobDelegate* delegate) { delegate_ = delegate; }
    void setPreventableRecognizer(GestureRecognizer* recognizer);

    void accessibilityIncrement() override;
    void accessibilityDecrement() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void viewDidSlide();
    void viewDidDoubleTap();

    bool linear_ = false;
    double value_ = 0, defaultValue_ = 0;
    QImage image_;
    CustomKnobDelegate* delegate_ = nullptr;
    std::function<void(CustomKnob&)> action_;
    SlideGestureRecognizer* slide_;
    TapGestureRecognizer* doubleTap_;
};

}  // namespace nw::app
