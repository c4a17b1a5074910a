/*
 * Counts short, nearly still touches of one finger until the required number is reached, then
 * reports ended. Between taps the state stays possible and a timer limits the wait. Too much
 * movement, a second finger, a cancel or a timeout fails the attempt, and reset clears the count.
 */
#include "app/controls/gestures/TapGestureRecognizer.h"

#include <QLineF>

namespace nw::app {

TapGestureRecognizer::~TapGestureRecognizer() {
    if (nextTapTimer_) nextTapTimer_->cancel();
}

void TapGestureRecognizer::fail() {
    if (nextTapTimer_) nextTapTimer_->cancel();
    nextTapTimer_.reset();
    setState(GestureState::Failed);
}

void TapGestureRecognizer::touchesBegan(const TouchList& touches) {
    if (trackedTouches().size() > 1) return fail();  // taps of one finger only
    if (nextTapTimer_) nextTapTimer_->cancel();
    nextTapTimer_.reset();
    start_ = touches.front()->globalLocation;
}

void TapGestureRecognizer::touchesMoved(const TouchList& touches) {
    if (QLineF(start_, touches.front()->globalLocation).length() > kAllowableMovement) fail();
}

void TapGestureRecognizer::touchesEnded(const TouchList& touches) {
    // Checked again at the lift, whose position may lie beyond the last reported move.
    if (QLineF(start_, touches.front()->globalLocation).length() > kAllowableMovement) return fail();
    // With two taps required, the first lift makes the count 1 and starts the timer; the second
    // makes it 2 and ends the gesture.
    if (++taps_ >= tapsRequired_) {
        setState(GestureState::Ended);
        return;
    }
    // Waits for the next tap; none in time fails the recognition.
    QPointer<TapGestureRecognizer> self(this);
    nextTapTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kTapInterval, false, [self](dispatch::Timer&) {
        if (!self || self->state() != GestureState::Possible || self->numberOfTouches() > 0) return;
        self->fail();
        // No touch is down when the wait runs out, so the reset is done here, making the next
        // touch count as a first tap.
        self->resetIfFinished();
    });
}

void TapGestureRecognizer::touchesCancelled(const TouchList&) { fail(); }

void TapGestureRecognizer::reset() {
    taps_ = 0;
    if (nextTapTimer_) nextTapTimer_->cancel();
    nextTapTimer_.reset();
}

TapGestureRecognizer* attachDoubleTap(QWidget* view, std::function<void()> tapped) {
    auto* tap = new TapGestureRecognizer([tapped = std::move(tapped)](GestureRecognizer&) { tapped(); });
    tap->setNumberOfTapsRequired(2);
    tap->attach(view);
    return tap;
}

}  // namespace nw::app
