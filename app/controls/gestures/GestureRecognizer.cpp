/*
 * Holds the state and tracked touches of one recogniser, between the dispatcher's deliver calls
 * and the hooks a kind overrides. A deliver call on an active recogniser updates lastGlobal_ and
 * runs the hook, which may move the state through setState and so fire the action. Ended and
 * cancelled touches leave touches_ only after the hook, and resetIfFinished needs that list empty
 * before it returns a finished recogniser to possible.
 */
#include "app/controls/gestures/GestureRecognizer.h"

#include <algorithm>

#include "app/controls/gestures/GestureDispatcher.h"

namespace nw::app {

GestureRecognizer::GestureRecognizer(Action action) : action_(std::move(action)) {}

GestureRecognizer::~GestureRecognizer() { GestureDispatcher::shared().remove(this); }

void GestureRecognizer::attach(QWidget* view) {
    view_ = view;
    setParent(view);
    GestureDispatcher::shared().add(this);
}

void GestureRecognizer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    if (!enabled) {
        GestureDispatcher::shared().forget(*this);
        // Reported while enabled_ is still true and touches_ still filled, so the action can read
        // the last location and touch count.
        if (state_ == GestureState::Began || state_ == GestureState::Changed) setState(GestureState::Cancelled);
        touches_.clear();
        enabled_ = false;
        state_ = GestureState::Possible;
        reset();
        return;
    }
    enabled_ = true;
}

bool GestureRecognizer::canPrevent(const GestureRecognizer&) const { return false; }
bool GestureRecognizer::canBePreventedBy(const GestureRecognizer&) const { return true; }

QPointF GestureRecognizer::locationIn(const QWidget* in) const {
    if (!touches_.empty()) return touches_.front()->locationIn(in);
    return in ? in->mapFromGlobal(lastGlobal_) : lastGlobal_;
}

void GestureRecognizer::setState(GestureState state) {
    const GestureState old = state_;
    state_ = state;
    // Only the step out of possible settles prevention, so began, changed, ended settles once. It
    // comes before the action, which therefore runs with the rivals already dealt with.
    if (old == GestureState::Possible && (state == GestureState::Began || state == GestureState::Ended))
        GestureDispatcher::shared().settlePrevention(*this);
    if (state == GestureState::Possible || state == GestureState::Failed) return;
    if (action_) action_(*this);
}

void GestureRecognizer::deliverBegan(const TouchList& touches) {
    if (!isActive()) return;
    for (const auto& t : touches) touches_.push_back(t);
    if (!touches.empty()) lastGlobal_ = touches.back()->globalLocation;
    touchesBegan(touches);
}

void GestureRecognizer::deliverMoved(const TouchList& touches) {
    if (!isActive()) return;
    if (!touches.empty()) lastGlobal_ = touches.back()->globalLocation;
    touchesMoved(touches);
}

void GestureRecognizer::deliverEnded(const TouchList& touches) {
    if (isActive()) {
        if (!touches.empty()) lastGlobal_ = touches.back()->globalLocation;
        touchesEnded(touches);
    }
    // Outside the check on purpose: a failed recogniser must also let go of its touches, or
    // resetIfFinished would never find the list empty.
    removeFinishedTouches(touches);
}

void GestureRecognizer::deliverCancelled(const TouchList& touches) {
    if (isActive()) {
        if (!touches.empty()) lastGlobal_ = touches.back()->globalLocation;
        touchesCancelled(touches);
    }
    removeFinishedTouches(touches);
}

void GestureRecognizer::removeFinishedTouches(const TouchList& touches) {
    for (const auto& t : touches) touches_.erase(std::remove(touches_.begin(), touches_.end(), t), touches_.end());
}

void GestureRecognizer::resetIfFinished() {
    const bool over =
        state_ == GestureState::Ended || state_ == GestureState::Cancelled || state_ == GestureState::Failed;
    if (!over || !touches_.empty()) return;
    state_ = GestureState::Possible;
    reset();
}

void GestureRecognizer::preventByOther() {
    // It follows none of its touches any more, so it goes back to possible at
    // the end of this event.
    touches_.clear();
    // Failing is silent, so the state is set directly, while a begun recogniser goes through
    // setState to let its action hear the cancel. Finished states stay as they are.
    if (state_ == GestureState::Possible) {
        state_ = GestureState::Failed;
    } else if (state_ == GestureState::Began || state_ == GestureState::Changed) {
        setState(GestureState::Cancelled);
    }
}

}  // namespace nw::app
