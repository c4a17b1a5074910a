/*
 * Turns one touch on the control into either steps or a slide. A touch that begins on a side
 * starts the repeat; travel past the threshold stops it for the rest of that touch, and distance
 * then drives the value. touchedPoint_ keeps where the touch began, while basingPoint_ keeps the
 * position up to which travel has already been turned into value.
 */
#include "app/controls/steppers/ParameterIncDecView.h"

#include <cmath>

#include "app/controls/steppers/ParameterIncDecLogic.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "model/AppUtility.h"

namespace nw::app {

ParameterIncDecView::ParameterIncDecView(const QRect& frame, QWidget* parent)
    : ParameterIncDecBase(frame, parent, kLabelTag, kIncrementTag, kDecrementTag, 10, 8) {
    doubleTap_ = attachDoubleTap(this, [this] { viewDidDoubleTap(); });
    setAccessibleName(QStringLiteral("Stepper"));
}

void ParameterIncDecView::tellTarget() {
    // Calling an empty std::function would throw, so a stepper without a target stays silent.
    if (action_) action_(*this);
}

void ParameterIncDecView::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    slide_->setEnabled(enabled);
    doubleTap_->setEnabled(enabled);
}

void ParameterIncDecView::viewDidSlide() {
    if (slide_->allTouches().empty()) return;
    const QPointF at = slide_->allTouches().front()->locationIn(this);
    const bool phone = model::isPhone();
    switch (slide_->state()) {
    case GestureState::Began:
        if (preventableScrollView_) preventableScrollView_->setScrollEnabled(false);
        sliding_ = false;
        touchedPoint_ = at;
        if (touchedAreaOfPoint(at) != 1) beginRepeat(at);
        break;
    case GestureState::Changed:
        if (!sliding_) {
            const double threshold = stepper::slideThreshold(phone);
            // Each axis is tested alone: on a phone, 9 points right and 9 up is still no slide.
            // The event that crosses the threshold only sets the base and changes no value.
            if (std::abs(at.x() - touchedPoint_.x()) > threshold || std::abs(at.y() - touchedPoint_.y()) > threshold) {
                stopRepeat();
                basingPoint_ = at;
                sliding_ = true;
            }
        } else {
            const double rate = stepper::slideRate(minimumValue(), maximumValue(), phone);
            const std::int64_t delta = stepper::slideDelta(rate, at.x() - basingPoint_.x(), basingPoint_.y() - at.y());
            // The base moves only when the value does, so slow travel adds up: over 0-127 on a
            // phone, 1-point moves give nothing until the 4th (4 x 0.254 = 1.016). The leftover
            // 0.016 is dropped, so 250 such moves yield 62, while one move of 250 yields 63.
            if (delta != 0) {
                panel_.showSide(delta > 0 ? 2 : 0);
                updateCurrentValueWithValue(currentValue() + delta);
                basingPoint_ = at;
            }
        }
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        if (preventableScrollView_) preventableScrollView_->setScrollEnabled(true);
        if (liftsAsTap()) stepFromTouchedSide(1);
        panel_.showSide(1);
        basingPoint_ = {};
        stopRepeat();
        sliding_ = false;
        break;
    default:
        break;
    }
}

void ParameterIncDecView::viewDidDoubleTap() {
    if (touchedAreaOfPoint(doubleTap_->locationIn(this)) == 1) updateCurrentValueWithValue(default_);
}

}  // namespace nw::app
