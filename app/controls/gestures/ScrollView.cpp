/*
 * Turns finger travel into a content offset. The pan recogniser tracks a start and a current
 * point, and its action calls didPan, which saves the offset at began and recomputes it from the
 * total translation at each changed. Drags are clamped to the content, whereas setContentOffset
 * takes its argument unclamped.
 */
#include "app/controls/gestures/ScrollView.h"

#include <QLineF>
#include <algorithm>

namespace nw::app {

QPointF PanGestureRecognizer::translation() const { return current_ - start_; }

bool PanGestureRecognizer::canPrevent(const GestureRecognizer&) const { return true; }

void PanGestureRecognizer::touchesBegan(const TouchList& touches) {
    if (trackedTouches().size() > 1) return;
    start_ = current_ = touches.front()->globalLocation;
}

void PanGestureRecognizer::touchesMoved(const TouchList& touches) {
    current_ = touches.front()->globalLocation;
    if (state() == GestureState::Possible) {
        if (QLineF(start_, current_).length() > kStartDistance) {
            // With a start at y 0 and a move to y 12, the pan begins with translation 0; a further
            // move to y 20 gives 8.
            start_ = current_;  // scrolling starts from here, without a jump
            setState(GestureState::Began);
        }
    } else {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchList&) {
    setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Ended);
}

void PanGestureRecognizer::touchesCancelled(const TouchList&) {
    setState(state() == GestureState::Possible ? GestureState::Failed : GestureState::Cancelled);
}

ScrollView::ScrollView(QWidget* parent) : QWidget(parent), content_(new QWidget(this)) {
    pan_ = new PanGestureRecognizer([this](GestureRecognizer&) { didPan(); });
    pan_->attach(this);
}

QPointF ScrollView::clamped(QPointF offset) const {
    // The floor of 0 keeps the clamp bounds in order when the content is smaller than the view:
    // content 800 high in a view of 500 gives 300, content 300 high gives 0.
    const double maxX = std::max(0.0, contentSize_.width() - width());
    const double maxY = std::max(0.0, contentSize_.height() - height());
    return {std::clamp(offset.x(), 0.0, maxX), std::clamp(offset.y(), 0.0, maxY)};
}

void ScrollView::setContentOffset(QPointF offset) {
    if (offset == offset_) return;
    offset_ = offset;
    content_->move(-offset.toPoint());
    if (changed_) changed_(*this);
}

void ScrollView::setContentSize(QSizeF size) {
    contentSize_ = size;
    content_->resize(size.toSize());
}

void ScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

void ScrollView::didPan() {
    switch (pan_->state()) {
    case GestureState::Began:
        panStartOffset_ = offset_;
        break;
    case GestureState::Changed:
        // Computed from the saved offset, not the current one, so clamped steps do not add up.
        // From offset 100, a finger 30 further down gives 70.
        if (scrollEnabled_) setContentOffset(clamped(panStartOffset_ - pan_->translation()));
        break;
    default:
        break;
    }
}

}  // namespace nw::app
