/*
 * Turns touches on the stepper into clamped value changes. Began starts a repeating timer whose
 * ticks step through changeValue, Changed may swap that hold for a slide, and Ended settles a
 * short press as one step and cleans up. count_ links these paths: 0 means that no hold runs,
 * otherwise it is the number of the next tick. Changes made by touch or accessibility go through
 * updateCurrentValueWithValue, which clamps and tells the target; the label changes only in
 * updateWithText.
 */
#include "app/controls/AdjustableAccessibility.h"
#include "app/controls/ParameterIncDecView.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

#include "app/controls/ParameterIncDecLogic.h"
#include "app/controls/gestures/ScrollView.h"
#include "app/controls/gestures/SlideGestureRecognizer.h"
#include "app/controls/gestures/TapGestureRecognizer.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::app {

ParameterIncDecView::ParameterIncDecView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    panel_ = LcdPanel::build(this, kLabelTag, kIncrementTag, kDecrementTag, 10, 8);
    slide_ = new SlideGestureRecognizer([this](GestureRecognizer&) { viewDidSlide(); });
    slide_->setMaximumNumberOfTouches(1);
    slide_->attach(this);
    doubleTap_ = new TapGestureRecognizer([this](GestureRecognizer&) { viewDidDoubleTap(); });
    doubleTap_->setNumberOfTapsRequired(2);
    doubleTap_->attach(this);
    registerAdjustable(this, {QAccessible::SpinBox, [this] { accessibilityIncrement(); }, [this] { accessibilityDecrement(); }});
    setAccessibleName(QStringLiteral("Stepper"));
}

ParameterIncDecView::~ParameterIncDecView() { stopRepeat(); }

// The inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow: with minimum 10 and maximum 5, every value becomes 10.
void ParameterIncDecView::setCurrentValue(std::int64_t value) { current_ = std::clamp(value, minimum_, std::max(minimum_, maximum_)); }

void ParameterIncDecView::updateCurrentValueWithValue(std::int64_t value) {
    setCurrentValue(value);
    // Told also when the clamped value did not change (a tick at the maximum).
    if (action_) action_(*this);
}

// Without a text the plain number is shown. The shown text is also the accessible description,
// which AdjustableAccessible gives as the control's value.
void ParameterIncDecView::updateWithText(const std::optional<QString>& text) {
    panel_.label->setText(text ? *text : QString::number(current_));
    setAccessibleDescription(panel_.label->text());
}

// Hides QWidget::setEnabled, which is not virtual: only the two recognizers are switched, the
// widget's own enabled state stays as it is.
void ParameterIncDecView::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    slide_->setEnabled(enabled);
    doubleTap_->setEnabled(enabled);
}

int ParameterIncDecView::touchedAreaOfPoint(QPointF point) const {
    return stepper::touchedAreaOfPoint(point.x(), width());
}

void ParameterIncDecView::accessibilityIncrement() {
    // Returns before the update at the maximum, so unlike a tick of a hold it does not tell the
    // target again.
    if (current_ >= maximum_) return;
    updateCurrentValueWithValue(current_ + stepper::accessibilityStep(minimum_, maximum_));
}

void ParameterIncDecView::accessibilityDecrement() {
    if (current_ <= minimum_) return;
    updateCurrentValueWithValue(current_ - stepper::accessibilityStep(minimum_, maximum_));
}

void ParameterIncDecView::step(std::int64_t by) {
    // The side comes from where the finger went down, not from where it is now, so drifting within
    // the slide threshold does not turn the direction.
    updateCurrentValueWithValue(touchedAreaOfPoint(touchedPoint_) == 0 ? current_ - by : current_ + by);
}

void ParameterIncDecView::stopRepeat() {
    // Clearing count_ is also what keeps Ended from adding a tap step after a slide.
    count_ = 0;
    if (repeat_) repeat_->cancel();
    repeat_.reset();
}

void ParameterIncDecView::changeValue() {
    if (count_ <= 0) return stopRepeat();
    const std::int64_t by = stepper::repeatStep(count_, maximum_ - minimum_);
    // A step of 0 leaves the target untold, but the tick still counts, because repeatStep works
    // from the count.
    if (by != 0) step(by);
    ++count_;
}

void ParameterIncDecView::viewDidSlide() {
    if (slide_->allTouches().empty()) return;
    const QPointF at = slide_->allTouches().front()->locationIn(this);
    const bool phone = model::isPhone();
    switch (slide_->state()) {
    case GestureState::Began: {
        if (preventableScrollView_) preventableScrollView_->setScrollEnabled(false);
        sliding_ = false;
        touchedPoint_ = at;
        const int area = touchedAreaOfPoint(at);
        // The middle third starts no hold and so leads to no tap step, yet a slide may still begin
        // there.
        if (area == 1) break;
        panel_.showSide(area);
        stopRepeat();
        count_ = 1;
        // One repeating timer per hold: its deadlines advance by exactly
        // 0.1 s, so a late turn of the loop does not stretch the schedule.
        QPointer<ParameterIncDecView> self(this);
        repeat_ = dispatch::scheduleTimer(dispatch::mainQueue(), stepper::kRepeatInterval, true,
                                          [self](dispatch::Timer&) {
                                              if (self) self->changeValue();
                                          });
        break;
    }
    case GestureState::Changed:
        if (!sliding_) {
            const double threshold = stepper::slideThreshold(phone);
            if (std::abs(at.x() - touchedPoint_.x()) > threshold || std::abs(at.y() - touchedPoint_.y()) > threshold) {
                stopRepeat();
                // Basing the slide on the present point leaves out the distance it took to cross
                // the threshold, so the value does not jump as the slide begins.
                basingPoint_ = at;
                sliding_ = true;
            }
        } else {
            const double rate = stepper::slideRate(minimum_, maximum_, phone);
            // Widget y grows downwards, so its difference is taken the other way round: right and
            // up are both passed as positive distances.
            const std::int64_t delta = stepper::slideDelta(rate, at.x() - basingPoint_.x(), basingPoint_.y() - at.y());
            if (delta != 0) {
                panel_.showSide(delta > 0 ? 2 : 0);
                updateCurrentValueWithValue(current_ + delta);
                // Moved only once a delta came out, so that slow movement yielding 0 adds up over
                // several events instead of being lost.
                basingPoint_ = at;
            }
        }
        break;
    case GestureState::Ended:
    case GestureState::Cancelled:
        if (preventableScrollView_) preventableScrollView_->setScrollEnabled(true);
        // Lifted before the 4th tick: one step. Held into the 5th tick's
        // window (0.4 to 0.5 s) the press changes nothing at all.
        if (count_ >= 1 && count_ < stepper::kTapStepBelowCount) step(1);
        panel_.showSide(1);
        basingPoint_ = {};
        // Has to follow the tap test above, which still needs count_.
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
