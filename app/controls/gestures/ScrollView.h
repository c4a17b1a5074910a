// A scrolling view: a content widget moved by the content offset, a content
// size, scrolling on or off, and its own pan recogniser, which begins after
// 10 points of travel and, as the platform's does, blocks the recognisers
// that allow it. The offset change report fires on real changes only.
// Main thread only.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <QWidget>
#include <functional>

#include "app/controls/gestures/GestureRecognizer.h"

namespace nw::app {

class PanGestureRecognizer : public GestureRecognizer {
public:
    using GestureRecognizer::GestureRecognizer;
    static constexpr double kStartDistance = 10.0;
    // Travel of the finger since the pan began, in global points.
    QPointF translation() const;
    bool canPrevent(const GestureRecognizer& other) const override;

protected:
    void touchesBegan(const TouchList& touches) override;
    void touchesMoved(const TouchList& touches) override;
    void touchesEnded(const TouchList& touches) override;
    void touchesCancelled(const TouchList& touches) override;

private:
    QPointF start_;
    QPointF current_;
};

class ScrollView : public QWidget {
public:
    explicit ScrollView(QWidget* parent = nullptr);

    // Children to be scrolled go into the content widget.
    QWidget* contentView() const { return content_; }

    QPointF contentOffset() const { return offset_; }
    void setContentOffset(QPointF offset);
    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(QSizeF size);

    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled);

    PanGestureRecognizer* panGestureRecognizer() const { return pan_; }

    void setContentOffsetChanged(std::function<void(ScrollView&)> changed) { changed_ = std::move(changed); }
    const std::function<void(ScrollView&)>& contentOffsetChanged() const { return changed_; }

private:
    void didPan();
    QPointF clamped(QPointF offset) const;

    QWidget* content_;
    PanGestureRecognizer* pan_;
    QPointF offset_;
    QPointF panStartOffset_;
    QSizeF contentSize_;
    bool scrollEnabled_ = true;
    std::function<void(ScrollView&)> changed_;
};

}  // namespace nw::app
