/*
 * Keeps one position, a fraction of the width, that the owner's updates and a finger both write,
 * and lays the strip out around it. The owner's value resizes the overlay at once, while a touch
 * stores its value and tells the delegate, and the overlay follows on release. Mouse and touch
 * events meet in touchMoved() and touchEnded(). Showing and dismissing go through sequence_, which
 * can put off a show or refuse a dismissal, and each slide starts from the strip's current y.
 */
#include "audiolib/views/AudioLibraryWaveformView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>

#include "app/controls/views/ViewTags.h"
#include "app/shell/Accessibility.h"
#include "audiolib/views/AudioLibraryActivityIndicator.h"
#include "audiolib/views/AudioLibraryAnimation.h"
#include "audiolib/views/AudioLibraryImageView.h"

namespace nw::audiolib {
namespace {

const QColor kSystemGrey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);

void fillWidget(QWidget* w, const QColor& color) {
    // A plain child widget does not paint its palette's Window colour unless this flag is set.
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, color);
    w->setPalette(pal);
}

}  // namespace

AudioLibraryWaveformView::AudioLibraryWaveformView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setGeometry(frame);
    // Without this Qt sends no touch events here, just mouse events made from them, and the finger
    // count would be lost.
    setAttribute(Qt::WA_AcceptTouchEvents);
    // The service's picture over the whole strip; it takes no touches.
    imageView_ = new AudioLibraryImageView(this);
    // Presses pass through the picture, the label and the overlay to the strip, so their x is
    // already in the strip's coordinates.
    imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    timeLabel_ = new QLabel(this);
    timeLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    timeLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette pal = timeLabel_->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    timeLabel_->setPalette(pal);
    app::setViewTag(timeLabel_, kTimeLabelTag);
    indicator_ = new AudioLibraryActivityIndicator(AudioLibraryActivityIndicator::Style::Medium, this);
    app::setViewTag(indicator_, kIndicatorTag);
    // Made after its siblings, the overlay lies on top and tints them through its half-transparent
    // red.
    overlay_ = new QWidget(this);
    overlay_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fillWidget(overlay_, QColor::fromRgbF(1, 0, 0, 0.5f));
    app::setViewTag(overlay_, kPositionOverlayTag);
    setBackgroundColorDefault();
    // Called by hand once the children exist: Qt holds back the resize event of a hidden widget
    // until it is shown.
    updateForOrientation();
    hide();
}

AudioLibraryWaveformView::~AudioLibraryWaveformView() { waveformData_.clear(); }

void AudioLibraryWaveformView::setImage(const QImage& image) { imageView_->setImage(image); }

const QImage& AudioLibraryWaveformView::image() const { return imageView_->image(); }

void AudioLibraryWaveformView::setIndicatorAnimated(bool animated) {
    if (animated) {
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
    }
}

void AudioLibraryWaveformView::setTimeLabelText(const QString& text) { timeLabel_->setText(text); }

void AudioLibraryWaveformView::applyBackground(const QColor& color) {
    fillWidget(this, color);
    update();
}

void AudioLibraryWaveformView::setBackgroundColorDefault() { applyBackground(Qt::white); }
void AudioLibraryWaveformView::setBackgroundColorActiveColor() { applyBackground(kSystemGrey); }

void AudioLibraryWaveformView::updatePosition(double position) {
    normalizedPosition_ = clampedPosition(position);
    updatePosition();
}

void AudioLibraryWaveformView::updatePosition() {
    // The cast cuts the fraction off: 0.5 of a width of 321 gives 160.
    overlay_->setGeometry(0, 0, static_cast<int>(normalizedPosition_ * width()), height());
}

void AudioLibraryWaveformView::showViewAnimated(bool animated) {
    // While a dismissal still moves, the show is asked for again later.
    if (!startShowOrRetry(this, sequence_, kMoveSeconds, [this, animated] { showViewAnimated(animated); })) return;
    show();
    raise();
    // Start and distance are fixed here, so each step is worked out from the start and rounding
    // does not add up. From y = 700 with a height of 70, t = 0.25 gives 700 - 18 = 682 and t = 1
    // gives 630.
    const int from = y();
    const int distance = height();
    animateView(
        this, animated ? kMoveSeconds : 0,
        [this, from, distance](double t) { move(x(), from - static_cast<int>(distance * t + 0.5)); }, nullptr);
    if (delegate_) delegate_->audioLibraryWaveformViewWillAppearAnimated(*this, animated);
}

void AudioLibraryWaveformView::dismissViewAnimated(bool animated) {
    if (!sequence_.requestDismiss()) return;
    indicator_->stopAnimating();
    // The mirror of the show: 630 + 70 = 700. It returns to the old place only if the height has
    // not changed in between.
    const int from = y();
    const int distance = height();
    animateView(
        this, animated ? kMoveSeconds : 0,
        [this, from, distance](double t) { move(x(), from + static_cast<int>(distance * t + 0.5)); },
        [this] {
            // The widget stays visible until the slide ends; until this call the sequence counts
            // the dismissal as still moving.
            sequence_.dismissalEnded();
            hide();
            app::Accessibility::postScreenChanged(nullptr);
        });
    if (delegate_) delegate_->audioLibraryWaveformViewWillDissappearAnimated(*this, animated);
}

void AudioLibraryWaveformView::updateForOrientation() {
    imageView_->setGeometry(rect());
    timeLabel_->setGeometry(0, height() - 30, width(), 30);
    indicator_->move((width() - indicator_->width()) / 2, (height() - indicator_->height()) / 2);
    // The overlay's width derives from the strip's, so a new size needs it laid out again from the
    // unchanged fraction.
    updatePosition();
}

void AudioLibraryWaveformView::resizeEvent(QResizeEvent*) { updateForOrientation(); }

void AudioLibraryWaveformView::paintEvent(QPaintEvent*) {
    const std::vector<ShapePoint> outline = waveformOutline(waveformData_, width(), height());
    // Ends the paint without a report, so the delegate hears of a finished drawing only when a
    // shape was painted.
    if (outline.empty()) return;
    QPainterPath path(QPointF(outline.front().x, outline.front().y));
    for (std::size_t i = 1; i < outline.size(); ++i) path.lineTo(outline[i].x, outline[i].y);
    path.closeSubpath();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, kSystemGrey);
    p.strokePath(path, QPen(kSystemGrey, 1));
    // Sent on each paint that draws a shape, not once per set of peaks. A handler that calls
    // update() would bring on the next paint and the next report.
    if (delegate_) delegate_->drawingDidFinishInAudioLibraryWaveformView(*this);
}

void AudioLibraryWaveformView::touchBegan(double x) {
    // Set before the move is reported, so the delegate already finds touching() true.
    touching_ = true;
    touchMoved(1, x);
}

void AudioLibraryWaveformView::touchMoved(int touchCount, double x) {
    // With a second finger down the position stays at its last value.
    if (touchCount != 1) return;
    normalizedPosition_ = touchPosition(x, width());
    if (delegate_) delegate_->touchDidMoveInAudioLibraryWaveformView(*this);
}

void AudioLibraryWaveformView::touchEnded() {
    // Cleared before the report, so the delegate finds the touch over; the overlay catches up with
    // the finger here.
    touching_ = false;
    updatePosition();
    if (delegate_) delegate_->audioLibraryWaveformViewPositionDidChange(*this, normalizedCurrentPosition());
}

// The mouse is one finger.
void AudioLibraryWaveformView::mousePressEvent(QMouseEvent* e) { touchBegan(e->position().x()); }
// Mouse tracking is off by default, so moves arrive only while a button is held.
void AudioLibraryWaveformView::mouseMoveEvent(QMouseEvent* e) { touchMoved(1, e->position().x()); }
void AudioLibraryWaveformView::mouseReleaseEvent(QMouseEvent*) { touchEnded(); }

bool AudioLibraryWaveformView::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate: {
        auto* touch = static_cast<QTouchEvent*>(e);
        const auto& points = touch->points();
        if (points.isEmpty()) return true;
        const double x = points.front().position().x();
        const int count = static_cast<int>(points.size());
        // Does not go through touchBegan(), which would report one finger even when two land
        // together.
        if (e->type() == QEvent::TouchBegin && !touching_) {
            touching_ = true;
        }
        touchMoved(count, x);
        // Qt sends the later updates and the end only to a widget that accepted the beginning.
        e->accept();
        return true;
    }
    case QEvent::TouchEnd:
    // A cancelled touch ends like a lifted finger and reports its last position too.
    case QEvent::TouchCancel:
        touchEnded();
        e->accept();
        return true;
    default:
        return QWidget::event(e);
    }
}

}  // namespace nw::audiolib
