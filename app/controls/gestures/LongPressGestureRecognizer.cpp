/*
 * Recognises a held finger with a one-shot timer started at touch-down. If the timer fires while
 * the state is still possible, the press begins; a move beyond the allowance or a lift before that
 * stops the timer and fails it. Later moves report changed, however far they go.
 */
#include "app/controls/gestures/LongPressGestureRecognizer.h"

#include <QLineF>

namespace nw::app {

LongPressGestureRecognizer::~LongPressGestureRecognizer() { stopTimer(); }

void LongPressGestureRecognizer::stopTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void LongPressGestureRecognizer::touchesBegan(const TouchList& touches) {
    // deliverBegan has already added the new touches, so a size above 1 means another finger,
    // which must not restart the timer or shift start_.
    if (state() != GestureState::Possible || trackedTouches().size() > 1) return;
    start_ = touches.front()->globalLocation;
    QPointer<LongPressGestureRecognizer> self(this);
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kMinimumPressDuration, false, [self](dispatch::Timer&) {
        // The timer does not keep the recogniser alive, so self may be null here.
        if (!self || self->state() != GestureState::Possible || self->numberOfTouches() == 0) return;
        self->timer_.reset();
        self->setState(GestureState::Began);
    });
}

bool LongPressGestureRecognizer::canPrevent(const GestureRecognizer&) const { return true; }

void LongPressGestureRecognizer::touchesMoved(const TouchList& touches) {
    if (recognising()) {
        setState(GestureState::Changed);
    } else if (QLineF(start_, touches.front()->globalLocation).length() > kAllowableMovement) {
        stopTimer();
        setState(GestureState::Failed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchList&) {
    stopTimer();
    setState(recognising() ? GestureState::Ended : GestureState::Failed);
}

void LongPressGestureRecognizer::touchesCancelled(const TouchList&) {
    stopTimer();
    setState(recognising() ? GestureState::Cancelled : GestureState::Failed);
}

void LongPressGestureRecognizer::reset() { stopTimer(); }

}  // namespace nw::app
