// The scroll view's input: the pinch sampled on its timer, Ctrl+wheel zoom,
// the edge auto-scroll, the header slide, and the one-pointer paths (slide,
// pan, touch and hold) from the mouse and from touches. Main thread only.
#include <QMouseEvent>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/controls/gestures/LongPressGestureRecognizer.h"
#include "app/controls/gestures/ScrollView.h"
#include "chordassist/views/ACAChordListScrollView.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::chordassist {

namespace {

constexpr double kPinchInterval = 0.05;
constexpr double kAutoScrollInterval = 0.1;
// Distance from either side, in points, at which a held or sliding pointer starts the auto-scroll;
// a pointer exactly 20 points in still counts.
constexpr double kAutoScrollEdge = 20;
// The hold fires after the app's touch-and-hold duration; a press that
// travels further than a pan's start distance before that pans instead.
constexpr double kLongPressDuration = app::LongPressGestureRecognizer::kMinimumPressDuration;
constexpr double kPanSlop = app::PanGestureRecognizer::kStartDistance;

}  // namespace

// ---- pinch ----

void ACAChordListScrollView::pinchBegan() {
    // While this is false, a plain wheel or pan can't move the content; pinchEnded sets it back.
    scrollEnabled_ = false;
    activeGesture_ = Gesture::Pinch;
    // Zero stands for "no sample yet": the first tick then only stores the finger positions and
    // reports no zoom.
    previousPinchInfo_.scale = 0;
    pinchScale_ = 1;
    pinchVelocity_ = 0;
    if (pinchGestureTimer_) pinchGestureTimer_->cancel();
    pinchGestureTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kPinchInterval, true,
                                                 [this](dispatch::Timer&) { onPinchGestureTimer(); });
}

// Turns the fingers' horizontal travel since the last tick into a zoom factor. If one finger moved
// 6 points and the other 4, the travel is 10, the step 10 / 500 = 0.02 and the factor 1.04, or
// 0.96 when the fingers are closing.
void ACAChordListScrollView::onPinchGestureTimer() {
    if (pinchTouchCount_ < 2) return;
    // Only the fingers' travel between ticks counts, so the view's own
    // coordinates do (in whole points).
    const QPointF p1 = pinchPoints_[0].toPoint();
    const QPointF p2 = pinchPoints_[1].toPoint();
    if (previousPinchInfo_.scale != 0) {
        const double travel = std::min(500.0, std::abs(p1.x() - previousPinchInfo_.pointOfTouch1.x()) +
                                                  std::abs(p2.x() - previousPinchInfo_.pointOfTouch2.x()));
        // Jitter of up to 2 points reports nothing, but the sample below still moves on, so slow
        // drift doesn't add up over ticks. It also keeps the factor off exactly 1, which the
        // delegate takes as the end of the pinch.
        if (travel > 2) {
            const double step = travel / 500 * (pinchVelocity_ < 0 ? -1.0 : 1.0);
            const double factor = 1 + 2 * step;
            if (factor != 1 && delegate_) delegate_->didUpdateWithScale(*this, factor);
        }
    }
    previousPinchInfo_ = {p1, p2, pinchScale_};
}

// The gesture state is cleared before the delegate hears the closing factor of 1, so isGestured()
// is already false inside that callback.
void ACAChordListScrollView::pinchEnded() {
    scrollEnabled_ = true;
    if (pinchGestureTimer_) pinchGestureTimer_->cancel();
    pinchGestureTimer_.reset();
    activeGesture_ = Gesture::None;
    pinchTouchCount_ = 0;
    if (delegate_) delegate_->didUpdateWithScale(*this, 1.0);
}

// ---- auto-scroll at the edges ----

void ACAChordListScrollView::updateAutoScrollState(Phase phase) {
    // A hold that grabbed no part of the frame has nothing to carry along, so it doesn't scroll.
    const bool holding = activeGesture_ == Gesture::LongPress && frameTouchState_ != FrameTouchState::None;
    const bool sliding = activeGesture_ == Gesture::Slide;
    if (phase == Phase::Ended || !(holding || sliding) || contentSize_.width() <= width()) {
        stopAutoScroll();
        return;
    }
    const double x = lastTouchPoint_.x();
    const bool inEdge = x <= kAutoScrollEdge || x >= width() - kAutoScrollEdge;
    if (!inEdge) {
        stopAutoScroll();
        return;
    }
    if (!isAutoScrolling())
        autoScrollTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kAutoScrollInterval, true,
                                                   [this](dispatch::Timer&) { onAutoScrollTimer(); });
    // The count restarts on each call made with the pointer in the edge band, so the speed builds
    // up only while the pointer rests there. A timer already running is kept.
    autoScrollCount_ = 0;
}

void ACAChordListScrollView::stopAutoScroll() {
    if (autoScrollTimer_) autoScrollTimer_->cancel();
    autoScrollTimer_.reset();
}

void ACAChordListScrollView::onAutoScrollTimer() {
    const std::int64_t n = autoScrollCount_;
    // Ticks 0 to 5 move 10 points each, 6 to 10 move 20, 11 to 20 move 50, and later ones 100. At
    // ten ticks a second the first 0.6 s covers 60 points.
    const double step = n <= 5 ? 10 : n <= 10 ? 20 : n <= 20 ? 50 : 100;
    const double direction = lastTouchPoint_.x() < width() / 2 ? -1.0 : 1.0;
    const double maxX = std::max(0.0, contentSize_.width() - width());
    const double x = std::clamp(contentOffset_.x() + direction * step, 0.0, maxX);
    setContentOffset(QPointF(x, 0));
    // At either end the timer stops, but the rest of this tick still runs so that the frame or
    // locator follows the last movement.
    if (x <= 0 || x >= maxX) stopAutoScroll();
    if (activeGesture_ == Gesture::LongPress) {
        updateChordSetFrameIfTouching();
    } else if (activeGesture_ == Gesture::Slide && contentSize_.width() > 0) {
        // The pointer is still but the content has moved under it, so the fraction is worked out
        // again from the new offset: pointer 390, offset 610 and width 2000 give 0.5.
        touchingLocatorPosition_ = (lastTouchPoint_.x() + contentOffset_.x()) / contentSize_.width();
        if (delegate_) delegate_->didChangeLocatorPositionUpdatingPlaybackTime(*this, touchingLocatorPosition_, false);
    }
    ++autoScrollCount_;
}

// ---- the locator slide along the header band ----

void ACAChordListScrollView::slide(Phase phase, QPointF point) {
    lastTouchPoint_ = point;
    const double CW = contentSize_.width();
    const double position = CW > 0 ? (point.x() + contentOffset_.x()) / CW : 0.0;
    if (phase == Phase::Began) {
        // Only a press in the header band claims the gesture. singlePointPressed looks at
        // activeGesture_ afterwards to decide whether to start the hold timer.
        if (point.y() <= headerHeight()) {
            activeGesture_ = Gesture::Slide;
            touchingLocatorPosition_ = position;
            if (delegate_) delegate_->didChangeLocatorPositionUpdatingPlaybackTime(*this, position, false);
        }
    } else if (activeGesture_ == Gesture::Slide) {
        if (phase == Phase::Changed) {
            touchingLocatorPosition_ = position;
            if (delegate_) delegate_->didChangeLocatorPositionUpdatingPlaybackTime(*this, position, false);
        } else {
            // The closing report repeats the last position set by a move or an auto-scroll tick,
            // not the release point. It is saved first because the field goes back to -1 before
            // the delegate is called.
            const double last = touchingLocatorPosition_;
            touchingLocatorPosition_ = -1;
            if (delegate_) delegate_->didChangeLocatorPositionUpdatingPlaybackTime(*this, last, true);
        }
    }
    updateAutoScrollState(phase);
    // Cleared last, so isGestured() is still true during the closing report.
    if (phase == Phase::Ended && activeGesture_ == Gesture::Slide) activeGesture_ = Gesture::None;
}

// ---- one pointer: slide, pan or touch and hold ----

void ACAChordListScrollView::singlePointPressed(QPointF point) {
    // A press that arrives during a running gesture is ignored.
    if (activeGesture_ != Gesture::None) return;
    stopScrollAnimation();  // a finger stops a moving list
    pressPoint_ = point;
    lastTouchPoint_ = point;
    pressActive_ = true;
    tracking_ = true;
    slide(Phase::Began, point);
    if (activeGesture_ == Gesture::Slide) return;
    if (longPressTimer_) longPressTimer_->cancel();
    longPressTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kLongPressDuration, false,
                                              [this](dispatch::Timer&) {
                                                  // The press may have ended or become another gesture
                                                  // by the time the timer fires. Moves within the slop
                                                  // don't update lastTouchPoint_, so the hold begins
                                                  // at the press point.
                                                  if (!pressActive_ || activeGesture_ != Gesture::None) return;
                                                  touchAndHold(Phase::Began, lastTouchPoint_);
                                              });
}

void ACAChordListScrollView::singlePointMoved(QPointF point) {
    if (!pressActive_) return;
    const QPointF previous = lastTouchPoint_;
    switch (activeGesture_) {
        case Gesture::Slide: slide(Phase::Changed, point); return;
        case Gesture::LongPress: touchAndHold(Phase::Changed, point); return;
        case Gesture::Pinch: return;
        case Gesture::None:
            // Travel past the slop on either axis starts a pan, although only the horizontal part
            // scrolls. On that first move the previous point is still the press point, so the
            // content catches up with the whole travel at once.
            if (std::abs(point.x() - pressPoint_.x()) <= kPanSlop && std::abs(point.y() - pressPoint_.y()) <= kPanSlop)
                return;
            if (longPressTimer_) longPressTimer_->cancel();
            activeGesture_ = Gesture::Pan;
            dragging_ = true;
            break;
        case Gesture::Pan: break;
    }
    lastTouchPoint_ = point;
    if (scrollEnabled_) setContentOffset(contentOffset_ - QPointF(point.x() - previous.x(), 0));
}

void ACAChordListScrollView::singlePointReleased(QPointF point) {
    if (longPressTimer_) longPressTimer_->cancel();
    // A pinch clears pressActive_, so the release of a finger left over from it ends here.
    if (!pressActive_) return;
    pressActive_ = false;
    switch (activeGesture_) {
        case Gesture::Slide: slide(Phase::Ended, point); break;
        case Gesture::LongPress: touchAndHold(Phase::Ended, point); break;
        case Gesture::Pan: activeGesture_ = Gesture::None; break;
        default: break;
    }
    dragging_ = tracking_ = false;
}

void ACAChordListScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) singlePointPressed(event->position());
}
void ACAChordListScrollView::mouseMoveEvent(QMouseEvent* event) {
    // Qt reports no single button for a move, so the set of held buttons is tested instead.
    if (event->buttons() & Qt::LeftButton) singlePointMoved(event->position());
}
void ACAChordListScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) singlePointReleased(event->position());
}

// Ctrl+wheel zooms as a pinch does (one step, then the end); a plain wheel
// scrolls.
void ACAChordListScrollView::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    if (event->modifiers() & Qt::ControlModifier) {
        // A zero vertical delta would give a factor of 1, which means the end of a zoom, so it is
        // dropped here.
        if (activeGesture_ != Gesture::None || delta.y() == 0 || !delegate_) return;
        // One notch of 120 gives a step of 0.05 and a factor of 1.1, or 0.9 the other way; five
        // notches or more in one event stop at 1.5 or 0.5.
        const double step = std::clamp(delta.y() / 120.0 * 0.05, -0.25, 0.25);
        delegate_->didUpdateWithScale(*this, 1 + 2 * step);
        delegate_->didUpdateWithScale(*this, 1.0);
        event->accept();
        return;
    }
    // Horizontal movement wins when there is some. A notch of 120 scrolls 60 points.
    const int d = delta.x() != 0 ? delta.x() : delta.y();
    if (scrollEnabled_) setContentOffset(contentOffset_ - QPointF(d / 2.0, 0));
    event->accept();
}

void ACAChordListScrollView::handleTouch(QTouchEvent* event) {
    const auto& points = event->points();
    int down = 0;
    for (const auto& p : points)
        if (p.state() != QEventPoint::Released) ++down;
    // A second finger turns an undecided press or a pan into a pinch, but leaves a slide or a hold
    // alone. Once a pinch runs, its events stay in this branch until it ends.
    if (activeGesture_ == Gesture::Pinch || (down >= 2 && (activeGesture_ == Gesture::None ||
                                                            activeGesture_ == Gesture::Pan))) {
        if (activeGesture_ != Gesture::Pinch) {
            if (longPressTimer_) longPressTimer_->cancel();
            // Ends the one-finger press without a release, so a finger that stays down after the
            // pinch moves nothing until it is pressed again.
            pressActive_ = false;
            dragging_ = tracking_ = false;
            pinchStartDistance_ = 0;
            pinchBegan();
        }
        if (down < 2 || event->type() == QEvent::TouchEnd || event->type() == QEvent::TouchCancel) {
            pinchEnded();
            return;
        }
        bool newTouch = false;
        for (const auto& p : points)
            if (p.state() == QEventPoint::Pressed) newTouch = true;
        // A new finger clears the sample, so the next tick only samples.
        if (newTouch) previousPinchInfo_.scale = 0;
        // At least two fingers are down at this point, so both indexes exist; any further finger
        // has no say in the zoom.
        pinchPoints_[0] = points[0].position();
        pinchPoints_[1] = points[1].position();
        pinchTouchCount_ = down;
        const double distance = std::hypot(pinchPoints_[1].x() - pinchPoints_[0].x(),
                                           pinchPoints_[1].y() - pinchPoints_[0].y());
        // Taken on the pinch's first event and kept at 1 or more, so the division below can't be
        // by zero.
        if (pinchStartDistance_ <= 0) pinchStartDistance_ = std::max(1.0, distance);
        const double scale = distance / pinchStartDistance_;
        // Holds the last change in scale rather than a speed over time; the timer reads only its
        // sign. An unchanged scale leaves it alone, so the direction outlasts a pause.
        if (scale != pinchScale_) pinchVelocity_ = scale - pinchScale_;
        pinchScale_ = scale;
        return;
    }
    if (points.size() != 1) return;
    const QPointF p = points.front().position();
    switch (points.front().state()) {
        case QEventPoint::Pressed: singlePointPressed(p); break;
        case QEventPoint::Updated: singlePointMoved(p); break;
        case QEventPoint::Released: singlePointReleased(p); break;
        default: break;
    }
    // A cancelled touch may carry no released point, so the press is closed at the last known
    // position. If the release was already handled, this does nothing.
    if (event->type() == QEvent::TouchCancel) singlePointReleased(lastTouchPoint_);
}

bool ACAChordListScrollView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            handleTouch(static_cast<QTouchEvent*>(event));
            event->accept();
            // Qt sends the updates and the end of a touch only to a widget that accepted its
            // beginning.
            return true;
        default: return QWidget::event(event);
    }
}

}  // namespace nw::chordassist
