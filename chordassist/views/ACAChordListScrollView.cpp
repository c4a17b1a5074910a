// The scroll view's scrolling model, the chord-set frame (placement, labels)
// and the touch and hold that drags its ends and body. Main thread only.
#include "chordassist/views/ACAChordListScrollView.h"

#include <QLabel>
#include <QPainter>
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

// Keeps a horizontal offset into wide content and lays one chord-set frame over it. The frame's
// rectangle is held in content coordinates and turned into widget coordinates only when it is
// placed, so scrolling never alters it. Plain, animated and combined offset changes all end in
// applyContentOffset(), which clamps, places the frame and then tells the delegate. A touch and
// hold edits the same rectangle from a snapshot taken at its start and, when it ends, reports the
// result to the delegate as fractions of the content width.
constexpr double kScrollAnimationDuration = 0.3;

// The chord-set frame's image, caps, grips and number labels per device.
struct FrameArt {
    const char* imageName;
    QMargins capInsets;  // left, top, right, bottom
    double headerHeight;
    double gripWidth;
    double gripHeight;  // 0: the frame's height
    // labelBottom is the gap between the label's lower edge and the frame's; unlike the width and
    // font, it and labelHeight are not scaled on narrow frames.
    double labelWidth, labelFont, labelHeight, labelBottom;
};

// Evaluated on every call, so a changed device class takes effect at the next placement, though a
// frame image already loaded stays.
FrameArt frameArt() {
    if (model::isPhone()) return {"nw_bg_ACA_frame_52_2_52.png", QMargins(26, 10, 26, 30), 20, 26, 0, 20, 10, 12, 2};
    return {"nw_bg_ACA_frame_58_2_58.png", QMargins(58, 20, 58, 160), 30, 60, 150, 50, 26, 36, 54};
}

// The chord-set frame: its image stretched between the caps.
class FrameImageView : public QWidget {
public:
    explicit FrameImageView(QWidget* parent)
        : QWidget(parent), pixmap_(QPixmap::fromImage(app::BundleImage::named(frameArt().imageName))) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    double naturalWidth() const {
        const FrameArt art = frameArt();
        // Without an image the width is both caps plus a 2 pixel middle, 118 on a tablet and 54 on
        // a phone, so label scaling still has a divisor.
        return pixmap_.isNull() ? art.capInsets.left() + art.capInsets.right() + 2 : pixmap_.width();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (pixmap_.isNull()) return;
        const QMargins m = frameArt().capInsets;
        // The corners keep their size and only the parts between the caps stretch, so the ends
        // look the same at any width above the two caps.
        qDrawBorderPixmap(&p, rect(), m, pixmap_);
    }

private:
    // Made once: the frame repaints on every scroll step and drag.
    QPixmap pixmap_;
};

}  // namespace

// The highlight and both labels are children of the frame: they move, clip and hide with it. The
// frame must therefore be initialised before them, which depends on the members' declaration order
// in the class.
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
    // Timers are cancelled before the members go; the scroll timer's callback, for one, captures
    // this.
    if (pinchGestureTimer_) pinchGestureTimer_->cancel();
    if (autoScrollTimer_) autoScrollTimer_->cancel();
    if (longPressTimer_) longPressTimer_->cancel();
    stopScrollAnimation();
}

double ACAChordListScrollView::headerHeight() const { return frameArt().headerHeight; }

double ACAChordListScrollView::minimumFrameWidth() const {
    const QMargins m = frameArt().capInsets;
    // The width at which the two caps meet with no middle left, 116 on a tablet and 52 on a phone;
    // dragging an end stops here.
    return m.left() + m.right();
}

bool ACAChordListScrollView::isChordSetFrameHidden() const { return chordSetFrame_->isHidden(); }
bool ACAChordListScrollView::isAutoScrolling() const { return autoScrollTimer_ && autoScrollTimer_->isValid(); }

void ACAChordListScrollView::setContentSize(QSizeF size) {
    contentSize_ = size;
    // The old offset is applied again to clamp it to the new size: with a view 1024 wide and
    // content cut to 2000, an offset of 3000 becomes 976. A running animation goes on, each step
    // clamped to the new size.
    applyContentOffset(contentOffset_);
}

void ACAChordListScrollView::setContentOffset(QPointF offset, bool animated) {
    stopScrollAnimation();
    const double maxX = std::max(0.0, contentSize_.width() - width());
    const QPointF target(std::clamp(offset.x(), 0.0, maxX), 0);
    // The target is clamped before this test, so a request beyond the edge while already at the
    // edge starts no timer.
    if (!animated || target == contentOffset_) {
        applyContentOffset(target);
        return;
    }
    scrollAnimationFrom_ = contentOffset_;
    scrollAnimationTo_ = target;
    scrollAnimationStart_ = platform::clock().now();
    scrollAnimationTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), 1.0 / 60, true, [this](dispatch::Timer&) {
        // Progress comes from the clock, not from counted ticks, so late ticks make bigger steps
        // and not a longer animation.
        const double t = (platform::clock().now() - scrollAnimationStart_) / kScrollAnimationDuration;
        if (t >= 1) {
            const QPointF to = scrollAnimationTo_;
            // Stopped before the last offset is applied: the delegate then sees no animation
            // running, and one it starts in reply is not cancelled here.
            stopScrollAnimation();
            applyContentOffset(to);
            return;
        }
        // Eases out: halfway through the time, t = 0.5 gives 0.75 of the distance.
        const double eased = 1 - (1 - t) * (1 - t);
        applyContentOffset(scrollAnimationFrom_ + (scrollAnimationTo_ - scrollAnimationFrom_) * eased);
    });
}

void ACAChordListScrollView::setContentSizeAndOffset(QSizeF size, QPointF offset) {
    stopScrollAnimation();
    // Both values are in place before the single apply. Separate setters would first clamp the old
    // offset to the new size and could report that passing position to the delegate.
    contentSize_ = size;
    applyContentOffset(offset);
}

bool ACAChordListScrollView::isAnimatingScroll() const { return scrollAnimationTimer_ != nullptr; }

void ACAChordListScrollView::stopScrollAnimation() {
    if (scrollAnimationTimer_) scrollAnimationTimer_->cancel();
    // The pointer must be cleared as well as cancelled, because isAnimatingScroll() tests only
    // whether it is set.
    scrollAnimationTimer_.reset();
}

void ACAChordListScrollView::applyContentOffset(QPointF offset) {
    const double maxX = std::max(0.0, contentSize_.width() - width());
    offset.setX(std::clamp(offset.x(), 0.0, maxX));
    offset.setY(0);
    const bool changed = offset != contentOffset_;
    contentOffset_ = offset;
    // The frame is placed even when the offset is unchanged, and before the delegate is told, so
    // the delegate finds it already in step.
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
    // Indexes count from 0 and labels from 1. The rectangle still belongs to the previous set
    // until updateChordSetFrameWithAnalyzedDataNumberOfSamples() runs.
    numberLabelLeft_->setText(QString::number(index + 1));
    numberLabelRight_->setText(QString::number(index + 1));
}

void ACAChordListScrollView::updateChordSetFrameWithAnalyzedDataNumberOfSamples(
    const plist::Dictionary& analyzedData, std::int64_t numberOfSamples) {
    if (selectedChordSetIndex_ < 0 || numberOfSamples <= 0) return;
    const plist::Dictionary* set = store::chordSetAtIndex(analyzedData, selectedChordSetIndex_);
    if (!set) return;
    const auto span = store::chordSetSampleSpan(*set, analyzedData, numberOfSamples);
    if (!span) return;
    const double CW = contentSize_.width();
    const double N = static_cast<double>(numberOfSamples);
    const std::int64_t start = span->start;
    const std::int64_t end = span->end;
    const QMargins caps = frameArt().capInsets;
    const double imageWidth = static_cast<FrameImageView*>(chordSetFrame_)->naturalWidth();
    double x, w;
    // Samples map linearly to content: with 400000 samples over a width of 8000, a span of 100000
    // to 200000 gives x = 2000 and w = 2000. The marker values are not sample positions and must
    // be sorted out before that division. A set wholly outside the song gets no width, left of the
    // content.
    if (start == store::kShiftedPastLastBeat || (start == store::kShiftedBeforeFirstBeat &&
                                                 end == store::kShiftedBeforeFirstBeat)) {
        x = -imageWidth;
        w = 0;
    } else if (start == store::kShiftedBeforeFirstBeat) {
        // The left cap hangs outside the content, so the right edge still falls exactly on the end
        // sample.
        x = -caps.left();
        w = static_cast<double>(end) / N * CW + caps.left();
    } else {
        x = static_cast<double>(start) / N * CW;
        // An end past the last beat pushes the right cap beyond the content's edge in the same
        // way.
        w = end == store::kShiftedPastLastBeat ? CW - x + caps.right() : static_cast<double>(end) / N * CW - x;
    }
    frameRect_ = QRectF(x, headerHeight(), w, height() - headerHeight());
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
    // Labels shrink with a frame narrower than its image: at half of a natural width of 118 on a
    // tablet, k = 0.5 gives a 13 pixel font and a label 25 wide, 2 from the edge.
    const double k = frameRect_.width() < imageWidth && imageWidth > 0 ? frameRect_.width() / imageWidth : 1.0;
    QFont font = numberLabelLeft_->font();
    font.setBold(true);
    // A zero-width frame gives k = 0, and a font's pixel size must stay above zero.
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
    // Ends the hold at the last known point, so a drag under way is reported to the delegate, not
    // dropped.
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
            // The ends are tested before the body, which contains them. On a tablet frame at its
            // minimum of 116 the 60 wide grips overlap from 56 to 60, and the left one wins there.
            if (QRectF(0, H - b, g, b).contains(inFrame)) state = FrameTouchState::LeftEnd;
            else if (QRectF(frameRect_.width() - g, H - b, g, b).contains(inFrame)) state = FrameTouchState::RightEnd;
            else if (frameBounds.contains(inFrame)) state = FrameTouchState::Body;
            if (state != FrameTouchState::None) {
                frameTouchState_ = state;
                highlightView_->setGeometry(0, 0, chordSetFrame_->width(), chordSetFrame_->height());
                highlightView_->show();
                touchPointX_ = contentX;
                // Later moves are worked out from this snapshot, so clamping at the minimum width
                // does not build up error.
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
            // A value of -1 means unchanged: the body sends only a position, the right end only a
            // width, the left end both. With a content width of 8000, x = 2000 is sent as 0.25,
            // and a frame dragged before the start as 0.
            const double position = movesStart && CW > 0 ? std::max(0.0, frameRect_.x() / CW) : -1.0;
            const double width = movesWidth && CW > 0 ? frameRect_.width() / CW : -1.0;
            // Cleared before the delegate is called, so a nested resetGestures() cannot report the
            // same drag twice.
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
    // Measured in content coordinates, so scrolling under a still finger counts too: a hold begun
    // at 500, now at view x 600 with offset 300, gives 400.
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
                // Keeps the right edge fixed at the minimum width. On a tablet with fx = 1000, fw
                // = 200 and d = 150, w is 50, so x = 1150 - 66 = 1084 and the right edge stays at
                // 1200.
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

}  // namespace nw::chordassist
