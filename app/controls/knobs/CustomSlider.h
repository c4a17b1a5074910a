// The image fader: a knob image on a straight track, horizontal or vertical,
// value 0..1. A jumping slider moves the knob to the touch; a pick-up slider
// waits until the finger reaches the knob's centre. Changes go to the target
// action (the control its one argument); the start and end of a drag to the
// optional delegate. setValue clamps and tells nobody. Main thread only.
#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>

#include "app/controls/knobs/KnobSliderLogic.h"
#include "app/shell/Accessibility.h"

namespace nw::app {

class CustomSlider;
class GestureRecognizer;
class SlideGestureRecognizer;
class TapGestureRecognizer;

class CustomSliderDelegate {
public:
    virtual ~CustomSliderDelegate() = default;
    virtual void customSliderWillStartMoving(CustomSlider&) {}
    virtual void customSliderDidEndMoving(CustomSlider&) {}
};

class CustomSlider : public QWidget, public AccessibilityAdjustable {
public:
    CustomSlider(const QRect& frame, const QImage& knobImage, bool vertical, QWidget* parent = nullptr);

    void setMinimumValueImage(const QImage& minimum, const QImage& maximum, QPointF origin);
    void setValue(double value);
    double value() const { return value_; }
    double defaultValue() const { return defaultValue_; }
    void setDefaultValue(double value) { defaultValue_ = value; }
    void updateValueWithPoint(QPointF point);

    void setTarget(std::function<void(CustomSlider&)> action) { action_ = std::move(action); }
    void setDelegate(CustomSliderDelegate* delegate) { delegate_ = delegate; }
    bool jumpable() const { return jumpable_; }
    void setJumpable(bool jumpable) { jumpable_ = jumpable; }
    void setPreventableRecognizer(GestureRecognizer* recognizer);

    void accessibilityIncrement() override;
    void accessibilityDecrement() override;

    // The knob's frame as drawn, in the slider's coordinates.
    QRectF knobFrame() const;
    const SliderTrack& track() const { return track_; }
    SlideGestureRecognizer* slideRecognizer() const { return slide_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void viewDidSlide();
    void viewDidDoubleTap();
    void tellTarget();
    double axis(QPointF p) const { return vertical_ ? p.y() : p.x(); }

    bool vertical_;
    bool jumpable_;
    bool movable_ = false;
    bool waitingForIncrease_ = false;
    double value_ = 0, defaultValue_ = 0;
    QImage knobImage_;
    QSizeF knobSize_;
    SliderTrack track_;
    double knobCentre_;  // along the axis
    QImage minImage_, maxImage_;
    QRectF trackFrame_;
    CustomSliderDelegate* delegate_ = nullptr;
    std::function<void(CustomSlider&)> action_;
    SlideGestureRecognizer* slide_;
    TapGestureRecognizer* doubleTap_;
};

}  // namespace nw::app
