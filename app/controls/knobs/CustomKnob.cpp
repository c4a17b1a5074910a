/*
 * Turns touches into a value from 0 to 1 and draws the image rotated to match. The slide and
 * double-tap recognizers call viewDidSlide and viewDidDoubleTap, which store the value through
 * setValue and then run the action. setValue alone clamps and repaints without running the action.
 */
#include "app/controls/knobs/CustomKnob.h"

#include <algorithm>

#include <QPainter>

#include "app/controls/ControlImages.h"
#include "app/controls/knobs/KnobSliderLogic.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "model/AppUtility.h"

namespace nw::app {

CustomKnob::CustomKnob(const QRect& frame, const QImage& image, QWidget* parent) : QWidget(parent), image_(image) {
    setGeometry(frame);
    slide_ = attachOneFingerSlide(this, [this] { viewDidSlide(); });
    doubleTap_ = attachDoubleTap(this, [this] { viewDidDoubleTap(); });
    setAccessibleName(QStringLiteral("Knob"));
}

double CustomKnob::rotation() const { return KnobGeometry::rotationForValue(value_); }

void CustomKnob::setValue(double value) {
    value_ = clampUnit(value);
    update();
}

void CustomKnob::updateValueWithValue(double value) {
    setValue(value);
    if (action_) action_(*this);
}

void CustomKnob::setPreventableRecognizer(GestureRecognizer* recognizer) {
    slide_->addPreventableRecognizer(recognizer);
}

void CustomKnob::accessibilityIncrement() {
    // The exact comparison works because clamping stores exactly 1: from 0.99 a step gives 1.01,
    // stored as 1, and the next step does nothing.
    if (value_ != 1) updateValueWithValue(value_ + 0.02);
}

void CustomKnob::accessibilityDecrement() {
    if (value_ != 0) updateValueWithValue(value_ - 0.02);
}

void CustomKnob::viewDidDoubleTap() {
    setValue(defaultValue_);
    if (action_) action_(*this);
}

void CustomKnob::viewDidSlide() {
    if (slide_->allTouches().empty()) return;
    const auto& touch = *slide_->allTouches().front();
    switch (slide_->state()) {
    case GestureState::Began:
        if (delegate_) delegate_->customKnobWillStartMoving(*this);
        break;
    case GestureState::Changed:
        if (linear_) {
            // Each move adds to the clamped value, so overshoot is not remembered: at 1, dragging
            // further up changes nothing, and 20 points back down on a tablet gives 0.9.
            const double delta =
                KnobGeometry::linearDelta(touch.previousLocationIn(this).y(), touch.locationIn(this).y(), model::isPhone());
            updateValueWithValue(value_ + delta);
        } else {
            const QPointF at = touch.locationIn(this);
            // The touch's angle sets the value outright; the current value only decides which end
            // wins in the gap.
            updateValueWithValue(KnobGeometry::circularValue(at.x(), at.y(), width(), height(), value_));
        }
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        if (delegate_) delegate_->customKnobDidEndMoving(*this);
        break;
    default:
        break;
    }
}

void CustomKnob::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The image at its point size, shrunk to fit a smaller knob whole.
    QSizeF s = pointSize(image_);
    // A 60-point image in a 30-point knob is scaled by 0.5. The 1.0 keeps a small image from
    // growing, and the isEmpty test avoids dividing by zero.
    if (!s.isEmpty()) s *= std::min({1.0, width() / s.width(), height() / s.height()});
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(rotation());
    p.drawImage(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), image_);
}

}  // namespace nw::app
