/*
 * Maps a finger's position along one axis to a value from 0 to 1 and draws the track, its filled
 * part and the knob. viewDidSlide decides whether the finger holds the knob, and movable_ carries
 * that answer from one gesture event to the next. A held knob goes through updateValueWithPoint,
 * which stores the value with setValue and then tells the target. knobCentre_ is shared by the
 * drawing, the hit test and the pick-up test.
 */
#include "app/controls/knobs/CustomSlider.h"

#include <QPainter>
#include <cmath>

#include "app/controls/ControlImages.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "model/ModelManager.h"

namespace nw::app {

CustomSlider::CustomSlider(const QRect& frame, const QImage& knobImage, bool vertical, QWidget* parent)
    : QWidget(parent), vertical_(vertical), knobImage_(knobImage), knobSize_(pointSize(knobImage)) {
    setGeometry(frame);
    // Read once here, so a later change of the setting reaches this slider only through
    // setJumpable.
    jumpable_ = model::ModelManager::sharedManager().appModel().operationFader() == 0;
    // Half a knob is kept free at both ends so that the knob stays inside the view: 300 points
    // with a 40-point knob gives centres from 20 to 280.
    const double half = (vertical ? knobSize_.height() : knobSize_.width()) / 2;
    track_ = {half, (vertical ? frame.height() : frame.width()) - half, vertical};
    // A fresh slider's knob starts at value 0: at the low end
    // horizontally, at validPointMax (the bottom, value 0) vertically.
    knobCentre_ = vertical ? track_.validPointMax : track_.validPointMin;
    slide_ = attachOneFingerSlide(this, [this] { viewDidSlide(); });
    doubleTap_ = attachDoubleTap(this, [this] { viewDidDoubleTap(); });
    setAccessibleName(QStringLiteral("Slider"));
}

void CustomSlider::setMinimumValueImage(const QImage& minimum, const QImage& maximum, QPointF origin) {
    minImage_ = minimum;
    maxImage_ = maximum;
    // Both track images are drawn into this one frame, sized by the maximum image.
    trackFrame_ = QRectF(origin, pointSize(maximum));
    update();
}

QRectF CustomSlider::knobFrame() const {
    if (vertical_)
        return {(width() - knobSize_.width()) / 2, knobCentre_ - knobSize_.height() / 2, knobSize_.width(),
                knobSize_.height()};
    return {knobCentre_ - knobSize_.width() / 2, (height() - knobSize_.height()) / 2, knobSize_.width(),
            knobSize_.height()};
}

void CustomSlider::setValue(double value) {
    value_ = clampUnit(value);
    double c = track_.centreForValue(value_);
    // A vertical knob moves by whole points, raised, as the platform's
    // transform was.
    if (vertical_) c = knobCentre_ + std::ceil(c - knobCentre_);
    knobCentre_ = c;
    update();
}

void CustomSlider::tellTarget() {
    if (action_) action_(*this);
}

void CustomSlider::updateValueWithPoint(QPointF point) {
    // A point beyond the track gives a value outside 0 to 1, which setValue clamps.
    setValue(track_.valueForPoint(axis(point)));
    tellTarget();
}

void CustomSlider::setPreventableRecognizer(GestureRecognizer* recognizer) {
    slide_->addPreventableRecognizer(recognizer);
}

void CustomSlider::accessibilityIncrement() {
    if (value_ == 1) return;
    setValue(value_ + 0.02);
    tellTarget();
}

void CustomSlider::accessibilityDecrement() {
    if (value_ == 0) return;
    setValue(value_ - 0.02);
    tellTarget();
}

void CustomSlider::viewDidDoubleTap() {
    setValue(defaultValue_);
    tellTarget();
}

void CustomSlider::viewDidSlide() {
    if (slide_->allTouches().empty()) return;
    const QPointF at = slide_->allTouches().front()->locationIn(this);
    switch (slide_->state()) {
    case GestureState::Began:
        if (jumpable_) {
            // The delegate hears the start before the target hears the first value.
            if (delegate_) delegate_->customSliderWillStartMoving(*this);
            updateValueWithPoint(at);
            movable_ = true;
        } else {
            // A touch on the knob picks it up at once, but the value stays put until the finger
            // moves.
            movable_ = knobFrame().contains(at);
            if (movable_ && delegate_) delegate_->customSliderWillStartMoving(*this);
            // Remembers which side of the knob the finger began on, since that decides the
            // direction in which it must reach the centre.
            waitingForIncrease_ = vertical_ ? at.y() > knobCentre_ : at.x() < knobCentre_;
        }
        break;
    case GestureState::Changed:
        if (movable_) {
            updateValueWithPoint(at);
        } else if (!jumpable_) {
            const double t = axis(at);
            // Up the scale is rightwards, or upwards (smaller y) when vertical.
            const bool reached = vertical_ ? (waitingForIncrease_ ? t <= knobCentre_ : t >= knobCentre_)
                                           : (waitingForIncrease_ ? t >= knobCentre_ : t <= knobCentre_);
            // With the centre at 150 and a touch at 50, moving to 149 does nothing. A jump to 215
            // counts as reached although it skipped 150, and gives (215 - 20) / 260 = 0.75.
            if (reached) {
                movable_ = true;
                if (delegate_) delegate_->customSliderWillStartMoving(*this);
                updateValueWithPoint(at);
            }
        }
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        // A pick-up drag that never reached the knob sent no start, so it sends no end either.
        if (movable_ && delegate_) delegate_->customSliderDidEndMoving(*this);
        movable_ = false;
        break;
    default:
        break;
    }
}

void CustomSlider::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!minImage_.isNull()) p.drawImage(trackFrame_, minImage_);
    if (!maxImage_.isNull()) {
        // The filled part of the track, cut between the minimum end and the knob.
        if (vertical_) {
            // The clamp covers a knob centre lying outside the track images, where the filled
            // length would be negative or longer than the frame.
            const double filled = std::clamp(trackFrame_.bottom() - knobCentre_, 0.0, trackFrame_.height());
            const QRectF src(0, maxImage_.height() - filled, maxImage_.width(), filled);
            p.drawImage(QRectF(trackFrame_.left(), trackFrame_.bottom() - filled, trackFrame_.width(), filled),
                        maxImage_, src);
        } else {
            const double filled = std::clamp(knobCentre_ - trackFrame_.left(), 0.0, trackFrame_.width());
            p.drawImage(QRectF(trackFrame_.left(), trackFrame_.top(), filled, trackFrame_.height()), maxImage_,
                        QRectF(0, 0, filled, maxImage_.height()));
        }
    }
    // Drawn last so that the knob lies over both track images.
    if (!knobImage_.isNull()) p.drawImage(knobFrame(), knobImage_);
}

}  // namespace nw::app
