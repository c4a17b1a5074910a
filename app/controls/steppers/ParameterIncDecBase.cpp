/*
 * Holds a clamped integer value and changes it from presses and accessibility steps. beginRepeat()
 * starts a timer whose ticks run changeValue(); the step found there goes through
 * stepFromTouchedSide() and updateCurrentValueWithValue() to the subclass's tellTarget(). The
 * subclass drives this from viewDidSlide() and must set touchedPoint_ as well, since the ticks
 * take the side from it and not from beginRepeat()'s argument.
 */
#include "app/controls/steppers/ParameterIncDecBase.h"

#include <QPointer>
#include <algorithm>

#include "app/controls/steppers/ParameterIncDecLogic.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {

ParameterIncDecBase::ParameterIncDecBase(const QRect& frame, QWidget* parent, int labelTag, int incrementTag,
                                         int decrementTag, double tabletLabelInset, double phoneLabelInset)
    : QWidget(parent) {
    setGeometry(frame);
    panel_ = LcdPanel::build(this, labelTag, incrementTag, decrementTag, tabletLabelInset, phoneLabelInset);
    slide_ = attachOneFingerSlide(this, [this] { viewDidSlide(); });
}

ParameterIncDecBase::~ParameterIncDecBase() { stopRepeat(); }

void ParameterIncDecBase::setCurrentValue(std::int64_t value) {
    // std::clamp needs ordered bounds; should the maximum lie below the minimum, the inner max
    // makes the result the minimum.
    current_ = std::clamp(value, minimum_, std::max(minimum_, maximum_));
}

void ParameterIncDecBase::updateCurrentValueWithValue(std::int64_t value) {
    setCurrentValue(value);
    tellTarget();
}

void ParameterIncDecBase::updateWithText(const std::optional<QString>& text) {
    panel_.label->setText(text ? *text : QString::number(current_));
    setAccessibleDescription(panel_.label->text());
}

int ParameterIncDecBase::touchedAreaOfPoint(QPointF point) const {
    return stepper::touchedAreaOfPoint(point.x(), width());
}

void ParameterIncDecBase::accessibilityIncrement() {
    // At the limit the target is not told, unlike a step from a press, which tells it even when
    // clamping leaves the value unchanged.
    if (current_ >= maximum_) return;
    updateCurrentValueWithValue(current_ + stepper::accessibilityStep(minimum_, maximum_));
}

void ParameterIncDecBase::accessibilityDecrement() {
    if (current_ <= minimum_) return;
    updateCurrentValueWithValue(current_ - stepper::accessibilityStep(minimum_, maximum_));
}

void ParameterIncDecBase::beginRepeat(QPointF at) {
    panel_.showSide(touchedAreaOfPoint(at));
    // Must come before count_ is set, because it zeroes the count, and a first tick that finds 0
    // ends the chain.
    stopRepeat();
    count_ = 1;
    // One repeating timer per hold: its deadlines advance by exactly 0.1 s,
    // so a late turn of the loop does not stretch the schedule, and a tick
    // left over from an earlier press cannot join a new chain.
    QPointer<ParameterIncDecBase> self(this);
    repeat_ = dispatch::scheduleTimer(dispatch::mainQueue(), stepper::kRepeatInterval, true, [self](dispatch::Timer&) {
        if (self) self->changeValue();
    });
}

void ParameterIncDecBase::stopRepeat() {
    count_ = 0;
    if (repeat_) repeat_->cancel();
    repeat_.reset();
}

void ParameterIncDecBase::stepFromTouchedSide(std::int64_t by) {
    updateCurrentValueWithValue(touchedAreaOfPoint(touchedPoint_) == 0 ? current_ - by : current_ + by);
}

bool ParameterIncDecBase::liftsAsTap() const { return count_ >= 1 && count_ < stepper::kTapStepBelowCount; }

void ParameterIncDecBase::changeValue() {
    if (count_ <= 0) return stopRepeat();
    const std::int64_t by = stepper::repeatStep(count_, maximum_ - minimum_);
    // A tick with step 0 leaves the target alone but still counts, so the hold moves on to its
    // later steps.
    if (by != 0) stepFromTouchedSide(by);
    ++count_;
}

}  // namespace nw::app
