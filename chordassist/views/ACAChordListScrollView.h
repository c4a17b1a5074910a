// The transparent scroll view over the chord list: it holds the content
// width and offset the chord list draws by, turns a two-finger pinch (or
// Ctrl+wheel on a desktop) into zoom steps, lets one finger slide along the
// header band to move the play position, and shows the selected chord set as
// a frame whose ends and body are dragged after a touch and hold, with
// auto-scroll at the edges. Timers run on the main queue on the injectable
// clock. Main thread only.
#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <cstdint>
#include <memory>

#include "platform/foundation/PropertyList.h"

class QLabel;
class QTouchEvent;

namespace nw::dispatch {
class Timer;
}

namespace nw::chordassist {

class ACAChordListScrollView;

class ACAChordListScrollViewDelegate {
public:
    virtual ~ACAChordListScrollViewDelegate() = default;
    // Multiply the zoom by the factor; exactly 1 ends a pinch.
    virtual void didUpdateWithScale(ACAChordListScrollView&, double factor) = 0;
    virtual void didChangeLocatorPositionUpdatingPlaybackTime(ACAChordListScrollView&, double position,
                                                              bool updatingPlaybackTime) = 0;
    // Fractions of the content width, -1 for what did not change.
    virtual void didChangeChordSetWithPositionWidth(ACAChordListScrollView&, double position, double width) = 0;
    // The content offset changed (scrolling, zoom, auto-scroll).
    virtual void scrollViewDidScroll(ACAChordListScrollView&) {}
};

// What the frame's hold grabbed.
enum class FrameTouchState : std::int64_t { None = 0, LeftEnd = 1, RightEnd = 2, Body = 3 };

class ACAChordListScrollView : public QWidget {
public:
    enum class Gesture { None, Pinch, LongPress, Slide, Pan };

    explicit ACAChordListScrollView(QWidget* parent = nullptr);
    ~ACAChordListScrollView() override;

    ACAChordListScrollViewDelegate* delegate() const { return delegate_; }
    void setDelegate(ACAChordListScrollViewDelegate* delegate) { delegate_ = delegate; }

    // The scrolling model.
    QSizeF contentSize() const { return contentSize_; }
    void setContentSize(QSizeF size);
    QPointF contentOffset() const { return contentOffset_; }
    // Clamped to 0..content width - view width. Animated: eases there over
    // 0.3 s on a main-queue timer; a later jump or a press stops it.
    void setContentOffset(QPointF offset, bool animated = false);
    // Both at once, with one scroll report at most (a zoom step): the offset
    // is clamped to the new width and any animation stops.
    void setContentSizeAndOffset(QSizeF size, QPointF offset);
    bool isAnimatingScroll() const;
    bool isDragging() const { return dragging_; }
    bool isTracking() const { return tracking_; }
    bool isScrollEnabled() const { return scrollEnabled_; }

    std::int64_t selectedChordSetIndex() const { return selectedChordSetIndex_; }
    void setSelectedChordSetIndex(std::int64_t index);
    double touchingLocatorPosition() const { return touchingLocatorPosition_; }
    void updateChordSetFrameWithAnalyzedDataNumberOfSamples(const plist::Dictionary& analyzedData,
                                                            std::int64_t numberOfSamples);
    bool isGestured() const { return activeGesture_ != Gesture::None; }
    Gesture activeGesture() const { return activeGesture_; }
    void resetGestures();

    // For tests and the screen: the frame in content coordinates, its state.
    QRectF chordSetFrame() const { return frameRect_; }
    bool isChordSetFrameHidden() const;
    FrameTouchState frameTouchState() const { return frameTouchState_; }
    bool isAutoScrolling() const;
    double minimumFrameWidth() const;
    QLabel* numberLabelLeft() const { return numberLabelLeft_; }
    QLabel* numberLabelRight() const { return numberLabelRight_; }

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Phase { Began, Changed, Ended };
    void touchAndHold(Phase phase, QPointF point);
    void slide(Phase phase, QPointF point);
    void pinchBegan();
    void pinchEnded();
    void onPinchGestureTimer();
    void updateChordSetFrameIfTouching();
    void updateAutoScrollState(Phase phase);
    void onAutoScrollTimer();
    void stopAutoScroll();
    void applyContentOffset(QPointF offset);
    void stopScrollAnimation();
    void placeFrame();
    void placeLabels();
    void handleTouch(QTouchEvent* event);
    void singlePointPressed(QPointF point);
    void singlePointMoved(QPointF point);
    void singlePointReleased(QPointF point);
    double headerHeight() const;

    ACAChordListScrollViewDelegate* delegate_ = nullptr;
    QSizeF contentSize_;
    QPointF contentOffset_;
    bool dragging_ = false;
    bool tracking_ = false;
    bool scrollEnabled_ = true;

    Gesture activeGesture_ = Gesture::None;
    double touchPointX_ = 0;
    QRectF originalFrame_;
    FrameTouchState frameTouchState_ = FrameTouchState::None;
    QRectF frameRect_;  // in content coordinates
    QWidget* chordSetFrame_;
    QWidget* highlightView_;
    QLabel* numberLabelLeft_;
    QLabel* numberLabelRight_;
    std::shared_ptr<dispatch::Timer> pinchGestureTimer_;
    struct PinchGestureInfo {
        QPointF pointOfTouch1, pointOfTouch2;
        double scale = 0;
    } previousPinchInfo_;
    QPointF pinchPoints_[2];
    int pinchTouchCount_ = 0;
    double pinchScale_ = 1, pinchVelocity_ = 0, pinchStartDistance_ = 0;
    std::shared_ptr<dispatch::Timer> autoScrollTimer_;
    std::int64_t autoScrollCount_ = 0;
    QPointF lastTouchPoint_;  // in the view
    std::int64_t selectedChordSetIndex_ = -1;
    double touchingLocatorPosition_ = -1;
    // Press bookkeeping for the one-finger paths.
    QPointF pressPoint_;
    double pressTime_ = 0;
    bool pressActive_ = false;
    std::shared_ptr<dispatch::Timer> longPressTimer_;
    std::shared_ptr<dispatch::Timer> scrollAnimationTimer_;
    QPointF scrollAnimationFrom_, scrollAnimationTo_;
    double scrollAnimationStart_ = 0;
};

}  // namespace nw::chordassist
