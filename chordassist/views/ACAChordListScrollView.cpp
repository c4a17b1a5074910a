#include "chordassist/views/ACAChordListScrollView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QtWidgets/qdrawutil.h>
#include <algorithm>
#include <cmath>

#include "app/shell/BundleImage.h"
#include "chordassist/store/AnalyzedData.h"
#include "model/AppUtility.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::chordassist {

namespace {

constexpr double kPinchInterval = 0.05;
constexpr double kAutoScrollInterval = 0.1;
constexpr double kAutoScrollEdge = 20;
// The platform's default touch-and-hold duration.
constexpr double kLongPressDuration = 0.5;
// A press that travels further than this before the hold fires pans instead.
constexpr double kPanSlop = 10;

struct FrameArt {
    const char* imageName;
    QMargins capInsets;  // left, top, right, bottom
    double headerHeight;
    double gripWidth;
    double gripHeight;  // 0: the frame's height
    double labelWidth, labelFont, labelHeight, labelBottom;
};

FrameArt frameArt() {
    if (model::isPhone()) return {"nw_bg_ACA_frame_52_2_52.png", QMargins(26, 10, 26, 30), 20, 26, 0, 20, 10, 12, 2};
    return {"nw_bg_ACA_frame_58_2_58.png", QMargins(58, 20, 58, 160), 30, 60, 150, 50, 26, 36, 54};
}

// The chord-set frame: its image stretched between the caps.
class FrameImageView : public QWidget {
public:
    explicit FrameImageView(QWidget* parent) : QWidget(parent), image_(app::BundleImage::named(frameArt().imageName)) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    double naturalWidth() const {
        const FrameArt art = frameArt();
        return image_.isNull() ? art.capInsets.left() + art.capInsets.right() + 2 : image_.width();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (image_.isNull()) return;
        const QMargins m = frameArt().capInsets;
        qDrawBorderPixmap(&p, rect(), m, QPixmap::fromImage(image_));
    }

private:
    QImage image_;
};

}  // namespace

ACAChordListScrollView::ACAChordListScrollView(QWidget* parent)
    : QWidget(parent),
      chordSetFrame_(new FrameImageView(this)),
      highlightView_(new QWidget(chordSetFrame_)),
      numberLabelLeft_(new QLabel(chordSetFrame_)),
      numberLabelRight_(new QLabel(chordSetFrame_)) {
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    highlightView_->setAutoFillBackground(true);
    QPalette pal = highlightView_->palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 255, 128));
    highlightView_->setPalette(pal);
    highlightView_->hide();
    highlightView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    for (QLabel* label : {numberLabelLeft_, numberLabelRight_}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet("color: black; background: transparent;");
        label->setAccessibleName(QString());
    }
    chordSetFrame_->hide();
}

ACAChordListScrollView::~ACAChordListScrollView() {
    if (pinchGestureTimer_) pinchGestureTimer_->cancel();
    if (autoScrollTimer_) autoScrollTimer_->cancel();
    if (longPressTimer_) longPressTimer_->cancel();
}

double ACAChordListScrollView::headerHeight() const { return frameArt().headerHeight; }

double ACAChordListScrollView::minimumFrameWidth() const {
    const QMargins m = frameArt().capInsets;
    return m.left() + m.right();
}

bool ACAChordListScrollView::isChordSetFrameHidden() const { return chordSetFrame_->isHidden(); }
bool ACAChordListScrollView::isAutoScrolling() const { return autoScrollTimer_ && autoScrollTimer_->isValid(); }

void ACAChordListScrollView::setContentSize(QSizeF size) {
    contentSize_ = size;
    setContentOffset(contentOffset_);
}

void ACAChordListScrollView::setContentOffset(QPointF offset, bool /*animated: jumps*/) {
    const double maxX = std::max(0.0, contentSize_.width() - width());
    offset.setX(std::clamp(offset.x(), 0.0, maxX));
    offset.setY(0);
    const bool changed = offset != contentOffset_;
    contentOffset_ = offset;
    placeFrame();
    if (changed && delegate_) delegate_->scrollViewDidScroll(*this);
}

void ACAChordListScrollView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeFrame();
}

void ACAChordListScrollView::setSelectedChordSetIndex(std::int64_t index) {
    if (index == selectedChordSetIndex_) return;
    selectedChordSetIndex_ = index;
    if (index < 0) chordSetFrame_->hide();
    numberLabelLeft_->setText(QString::number(index + 1));
    numberLabelRight_->setText(QString::number(index + 1));
}

void ACAChordListScrollView::updateChordSetFrameWithAnalyzedDataNumberOfSamples(
    const plist::Dictionary& analyzedData, std::int64_t numberOfSamples) {
    if (selectedChordSetIndex_ < 0 || numberOfSamples <= 0) return;
    auto it = analyzedData.find(store::kChordSetKey);
    const plist::Array* sets = it == analyzedData.end() ? nullptr : it->second.asArray();
    if (!sets || selectedChordSetIndex_ >= static_cast<std::int64_t>(sets->size())) return;
    const plist::Dictionary* set = (*sets)[static_cast<std::size_t>(selectedChordSetIndex_)].asDictionary();
    if (!set) return;
    auto number = [set](const char* key) -> std::int64_t {
        auto f = set->find(key);
        if (f == set->end()) return 0;
        if (const auto* i = f->second.asInteger()) return *i;
        if (const auto* r = f->second.asReal()) return static_cast<std::int64_t>(*r);
        return 0;
    };
    const std::int64_t p = number("position");
    const std::int64_t n = number("length");
    const plist::Array* measures = store::measureDataInAnalyzedData(analyzedData);
    const std::int64_t count = measures ? static_cast<std::int64_t>(measures->size()) : 0;
    if (p < 0 || p >= count) return;
    const double CW = contentSize_.width();
    const double N = static_cast<double>(numberOfSamples);
    const std::int64_t start = store::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(p), analyzedData);
    const std::int64_t end = p + n < count
                                 ? store::shiftedSampleOfMeasureAtIndex(static_cast<std::uint64_t>(p + n), analyzedData)
                                 : numberOfSamples;
    const QMargins caps = frameArt().capInsets;
    const double imageWidth = static_cast<FrameImageView*>(chordSetFrame_)->naturalWidth();
    double x, w;
    if (start == store::kShiftedPastLastBeat || (start == store::kShiftedBeforeFirstBeat &&
                                                 end == store::kShiftedBeforeFirstBeat)) {
        x = -imageWidth;
        w = 0;
    } else if (start == store::kShiftedBeforeFirstBeat) {
        x = -caps.left();
        w = static_cast<double>(end) / N * CW + caps.left();
    } else {
        x = static_cast<double>(start) / N * CW;
        w = end == store::kShiftedPastLastBeat ? CW - x + caps.right() : static_cast<double>(end) / N * CW - x;
    }
    frameRect_ = QRectF(x, headerHeight(), w, height() - headerHeight());
    frameHidden_ = false;
    placeFrame();
    chordSetFrame_->show();
}

void ACAChordListScrollView::placeFrame() {
    if (selectedChordSetIndex_ < 0) {
        chordSetFrame_->hide();
        return;
    }
    chordSetFrame_->setGeometry(frameRect_.translated(-contentOffset_.x(), 0).toRect());
    highlightView_->setGeometry(0, 0, chordSetFrame_->width(), chordSetFrame_->height());
    placeLabels();
}

void ACAChordListScrollView::placeLabels() {
    const FrameArt art = frameArt();
    const double imageWidth = static_cast<FrameImageView*>(chordSetFrame_)->naturalWidth();
    const double k = frameRect_.width() < imageWidth && imageWidth > 0 ? frameRect_.width() / imageWidth : 1.0;
    QFont font = numberLabelLeft_->font();
    font.setBold(true);
    font.setPixelSize(std::max(1, static_cast<int>(k * art.labelFont)));
    const double lw = k * art.labelWidth;
    const double left = (k * art.capInsets.left() - lw) / 2;
    const double y = frameRect_.height() - art.labelBottom - art.labelHeight;
    numberLabelLeft_->setFont(font);
    numberLabelRight_->setFont(font);
    numberLabelLeft_->setGeometry(QRectF(left, y, lw, art.labelHeight).toRect());
    numberLabelRight_->setGeometry(QRectF(frameRect_.width() - left - lw, y, lw, art.labelHeight).toRect());
}

void ACAChordListScrollView::resetGestures() {
    if (longPressTimer_) longPressTimer_->cancel();
    if (activeGesture_ == Gesture::Pinch) pinchEnded();
    if (activeGesture_ == Gesture::LongPress) touchAndHold(Phase::Ended, lastTouchPoint_);
    if (activeGesture_ == Gesture::Slide) slide(Phase::Ended, lastTouchPoint_);
    activeGesture_ = Gesture::None;
    pressActive_ = false;
    dragging_ = tracking_ = false;
    stopAutoScroll();
}

// ---- touch and hold on the frame ----

void ACAChordListScrollView::touchAndHold(Phase phase, QPointF point) {
    lastTouchPoint_ = point;
    const double contentX = point.x() + contentOffset_.x();
    if (phase == Phase::Began) {
        if (!chordSetFrame_->isHidden() && selectedChordSetIndex_ >= 0) {
            const FrameArt art = frameArt();
            const double H = height();
            const double g = art.gripWidth;
            const double b = art.gripHeight > 0 ? art.gripHeight : frameRect_.height();
            const QPointF inFrame(contentX - frameRect_.x(), point.y() - frameRect_.y());
            const QRectF frameBounds(0, 0, frameRect_.width(), frameRect_.height());
            FrameTouchState state = FrameTouchState::None;
            if (QRectF(0, H - b, g, b).contains(inFrame)) state = FrameTouchState::LeftEnd;
            else if (QRectF(frameRect_.width() - g, H - b, g, b).contains(inFrame)) state = FrameTouchState::RightEnd;
            else if (frameBounds.contains(inFrame)) state = FrameTouchState::Body;
            if (state != FrameTouchState::None) {
                frameTouchState_ = state;
                highlightView_->setGeometry(0, 0, chordSetFrame_->width(), chordSetFrame_->height());
                highlightView_->show();
                touchPointX_ = contentX;
                originalFrame_ = frameRect_;
                activeGesture_ = Gesture::LongPress;
            }
        }
    } else if (phase == Phase::Changed) {
        updateChordSetFrameIfTouching();
    } else {
        if (frameTouchState_ != FrameTouchState::None) {
            const double CW = contentSize_.width();
            const bool movesStart = frameTouchState_ == FrameTouchState::LeftEnd || frameTouchState_ == FrameTouchState::Body;
            const bool movesWidth =
                frameTouchState_ == FrameTouchState::LeftEnd || frameTouchState_ == FrameTouchState::RightEnd;
            const double position = movesStart && CW > 0 ? std::max(0.0, frameRect_.x() / CW) : -1.0;
            const double width = movesWidth && CW > 0 ? frameRect_.width() / CW : -1.0;
            frameTouchState_ = FrameTouchState::None;
            highlightView_->hide();
            if (delegate_) delegate_->didChangeChordSetWithPositionWidth(*this, position, width);
        }
        highlightView_->hide();
    }
    updateAutoScrollState(phase);
    if (phase == Phase::Ended && activeGesture_ == Gesture::LongPress) activeGesture_ = Gesture::None;
}

void ACAChordListScrollView::updateChordSetFrameIfTouching() {
    if (frameTouchState_ == FrameTouchState::None) return;
    const double d = lastTouchPoint_.x() + contentOffset_.x() - touchPointX_;
    const double fx = originalFrame_.x();
    const double fw = originalFrame_.width();
    const double w0 = minimumFrameWidth();
    QRectF r = frameRect_;
    switch (frameTouchState_) {
        case FrameTouchState::Body: r.moveLeft(fx + d); break;
        case FrameTouchState::RightEnd: r.setWidth(std::max(fw + d, w0)); break;
        case FrameTouchState::LeftEnd: {
            const double w = fw - d;
            if (w < w0) {
                r = QRectF(fx + d - (w0 - w), r.y(), w0, r.height());
            } else {
                r = QRectF(fx + d, r.y(), w, r.height());
            }
            break;
        }
        case FrameTouchState::None: break;
    }
    frameRect_ = r;
    placeFrame();
}

// ---- pinch ----

void ACAChordListScrollView::pinchBegan() {
    scrollEnabled_ = false;
    activeGesture_ = Gesture::Pinch;
    previousPinchInfo_.scale = 0;
    pinchScale_ = 1;
    pinchVelocity_ = 0;
    if (pinchGestureTimer_) pinchGestureTimer_->cancel();
    pinchGestureTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kPinchInterval, true,
                                                 [this](dispatch::Timer&) { onPinchGestureTimer(); });
}

void ACAChordListScrollView::onPinchGestureTimer() {
    if (pinchTouchCount_ < 2 || !std::isfinite(pinchVelocity_)) return;
    const QPointF p1 = mapToParent(pinchPoints_[0].toPoint());
    const QPointF p2 = mapToParent(pinchPoints_[1].toPoint());
    if (previousPinchInfo_.scale != 0) {
        const double travel = std::min(500.0, std::abs(p1.x() - previousPinchInfo_.pointOfTouch1.x()) +
                                                  std::abs(p2.x() - previousPinchInfo_.pointOfTouch2.x()));
        if (travel > 2) {
            const double step = travel / 500 * (pinchVelocity_ < 0 ? -1.0 : 1.0);
            const double factor = 1 + 2 * step;
            if (factor != 1 && delegate_) delegate_->didUpdateWithScale(*this, factor);
        }
    }
    previousPinchInfo_ = {p1, p2, pinchScale_, pinchVelocity_};
}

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
    autoScrollCount_ = 0;
}

void ACAChordListScrollView::stopAutoScroll() {
    if (autoScrollTimer_) autoScrollTimer_->cancel();
    autoScrollTimer_.reset();
}

void ACAChordListScrollView::onAutoScrollTimer() {
    const std::int64_t n = autoScrollCount_;
    const double step = n <= 5 ? 10 : n <= 10 ? 20 : n <= 20 ? 50 : 100;
    const double direction = lastTouchPoint_.x() < width() / 2 ? -1.0 : 1.0;
    const double maxX = std::max(0.0, contentSize_.width() - width());
    const double x = std::clamp(contentOffset_.x() + direction * step, 0.0, maxX);
    setContentOffset(QPointF(x, 0));
    if (x <= 0 || x >= maxX) stopAutoScroll();
    if (activeGesture_ == Gesture::LongPress) {
        updateChordSetFrameIfTouching();
    } else if (activeGesture_ == Gesture::Slide && contentSize_.width() > 0) {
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
            const double last = touchingLocatorPosition_;
            touchingLocatorPosition_ = -1;
            if (delegate_) delegate_->didChangeLocatorPositionUpdatingPlaybackTime(*this, last, true);
        }
    }
    updateAutoScrollState(phase);
    if (phase == Phase::Ended && activeGesture_ == Gesture::Slide) activeGesture_ = Gesture::None;
}

// ---- one pointer: slide, pan or touch and hold ----

void ACAChordListScrollView::singlePointPressed(QPointF point) {
    if (activeGesture_ != Gesture::None) return;
    pressPoint_ = point;
    lastTouchPoint_ = point;
    pressActive_ = true;
    tracking_ = true;
    slide(Phase::Began, point);
    if (activeGesture_ == Gesture::Slide) return;
    if (longPressTimer_) longPressTimer_->cancel();
    longPressTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kLongPressDuration, false,
                                              [this](dispatch::Timer&) {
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
        if (activeGesture_ != Gesture::None || delta.y() == 0 || !delegate_) return;
        const double step = std::clamp(delta.y() / 120.0 * 0.05, -0.25, 0.25);
        delegate_->didUpdateWithScale(*this, 1 + 2 * step);
        delegate_->didUpdateWithScale(*this, 1.0);
        event->accept();
        return;
    }
    const int d = delta.x() != 0 ? delta.x() : delta.y();
    if (scrollEnabled_) setContentOffset(contentOffset_ - QPointF(d / 2.0, 0));
    event->accept();
}

void ACAChordListScrollView::handleTouch(QTouchEvent* event) {
    const auto& points = event->points();
    int down = 0;
    for (const auto& p : points)
        if (p.state() != QEventPoint::Released) ++down;
    if (activeGesture_ == Gesture::Pinch || (down >= 2 && (activeGesture_ == Gesture::None ||
                                                            activeGesture_ == Gesture::Pan))) {
        if (activeGesture_ != Gesture::Pinch) {
            if (longPressTimer_) longPressTimer_->cancel();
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
        pinchPoints_[0] = points[0].position();
        pinchPoints_[1] = points[1].position();
        pinchTouchCount_ = down;
        const double distance = std::hypot(pinchPoints_[1].x() - pinchPoints_[0].x(),
                                           pinchPoints_[1].y() - pinchPoints_[0].y());
        if (pinchStartDistance_ <= 0) pinchStartDistance_ = std::max(1.0, distance);
        const double scale = distance / pinchStartDistance_;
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
            return true;
        default: return QWidget::event(event);
    }
}

}  // namespace nw::chordassist
