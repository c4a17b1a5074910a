/*
 * Reports a drag by counting the touches that are still down. Each delivery changes or reads
 * allTouches_, and the live count, tested against the minimum and maximum, decides whether changed
 * is sent. When the last finger goes, the slide ends or is cancelled, and finished touches are
 * cleared later by a main-queue task. The two recogniser lists answer the prevention questions
 * asked through canPrevent and canBePreventedBy.
 */
#include "app/controls/gestures/SlideGestureRecognizer.h"

#include <algorithm>

#include "platform/dispatch/Dispatch.h"

namespace nw::app {

namespace {

using List = std::vector<QPointer<GestureRecognizer>>;

void addOnce(std::unique_ptr<List>& list, GestureRecognizer* r) {
    if (!r) return;
    if (!list) list = std::make_unique<List>();
    if (std::find(list->begin(), list->end(), r) == list->end()) list->emplace_back(r);
}

void removeFrom(std::unique_ptr<List>& list, GestureRecognizer* r) {
    if (!list || list->empty()) return;
    list->erase(std::remove(list->begin(), list->end(), r), list->end());
}

// A list that was never created holds nothing, so by default a slide blocks no other recogniser
// and can be blocked by any.
bool holds(const std::unique_ptr<List>& list, const GestureRecognizer& r) {
    return list && std::find(list->begin(), list->end(), &r) != list->end();
}

}  // namespace

void SlideGestureRecognizer::addPreventableRecognizer(GestureRecognizer* r) { addOnce(preventable_, r); }
void SlideGestureRecognizer::removePreventableRecognizer(GestureRecognizer* r) { removeFrom(preventable_, r); }
void SlideGestureRecognizer::addPreventionIgnorableRecognizer(GestureRecognizer* r) { addOnce(ignorable_, r); }
void SlideGestureRecognizer::removePreventionIgnorableRecognizer(GestureRecognizer* r) {
    removeFrom(ignorable_, r);
}

bool SlideGestureRecognizer::canPrevent(const GestureRecognizer& other) const { return holds(preventable_, other); }

bool SlideGestureRecognizer::canBePreventedBy(const GestureRecognizer& other) const {
    return !holds(ignorable_, other);
}

void SlideGestureRecognizer::updateTouchInfo() {
    allTouches_.erase(std::remove_if(allTouches_.begin(), allTouches_.end(),
                                     [](const std::shared_ptr<Touch>& t) { return t->isFinished(); }),
                      allTouches_.end());
}

void SlideGestureRecognizer::removeAllTouchInfo() { allTouches_.clear(); }

// Counts by phase, not by list size, because finished touches remain in allTouches_ until the
// cleanup runs.
std::uint64_t SlideGestureRecognizer::liveCount() const {
    return static_cast<std::uint64_t>(std::count_if(allTouches_.begin(), allTouches_.end(),
                                                    [](const std::shared_ptr<Touch>& t) { return !t->isFinished(); }));
}

void SlideGestureRecognizer::touchesBegan(const TouchList& touches) {
    // Stored before the state moves, so the action already finds the new touches in allTouches.
    for (const auto& t : touches) allTouches_.push_back(t);
    // The first touch begins the slide whatever the minimum is; the range only governs the changed
    // reports that follow.
    if (state() == GestureState::Possible) {
        setState(GestureState::Began);
    } else if (inRange(liveCount())) {
        setState(GestureState::Changed);
    }
}

void SlideGestureRecognizer::touchesMoved(const TouchList&) {
    if (inRange(liveCount())) setState(GestureState::Changed);
}

void SlideGestureRecognizer::touchesEnded(const TouchList&) { finish(false); }
void SlideGestureRecognizer::touchesCancelled(const TouchList&) { finish(true); }

void SlideGestureRecognizer::finish(bool cancelled) {
    // The ending touches already carry their ended or cancelled phase, so the
    // live count is what remains after them.
    const std::uint64_t remaining = liveCount();
    // With a range of 1 to 1 and two fingers down, lifting one leaves 1, so changed is sent and
    // the slide goes on. With a minimum of 2 the same lift sends nothing and only schedules the
    // cleanup. Lifting the last finger leaves 0, below either minimum, and finishes the slide.
    if (inRange(remaining)) {
        setState(GestureState::Changed);
        if (remaining >= 1) scheduleCleanup(false);
    } else if (remaining >= 1) {
        scheduleCleanup(false);
    } else {
        setState(cancelled ? GestureState::Cancelled : GestureState::Ended);
        scheduleCleanup(true);
    }
}

void SlideGestureRecognizer::scheduleCleanup(bool all) {
    // After a zero delay, so the handler of the report just sent still finds
    // the ending touches in allTouches.
    QPointer<SlideGestureRecognizer> self(this);
    // The task can outlive the recogniser, hence the guarded pointer.
    dispatch::mainQueue()->after(0.0, [self, all] {
        if (!self) return;
        if (all)
            self->removeAllTouchInfo();
        else
            self->updateTouchInfo();
    });
}

SlideGestureRecognizer* attachOneFingerSlide(QWidget* view, std::function<void()> slid) {
    auto* slide = new SlideGestureRecognizer([slid = std::move(slid)](GestureRecognizer&) { slid(); });
    // A second finger raises the live count to 2, out of range, so slid is not called for moves
    // until one of them lifts.
    slide->setMaximumNumberOfTouches(1);
    // Attaching makes the view the parent, so the view owns the returned pointer.
    slide->attach(view);
    return slide;
}

}  // namespace nw::app
