/*
 * Lays out a fixed-width amplitude band centred between two time labels and keeps the overlay
 * widgets on the same horizontal scale. WaveformLayout::current() and waveformOriginX() supply the
 * shared origin and width for the columns, the locator, the chord set frames and touch positions.
 * drawMain turns amplitude data into column lines; paintEvent clips the base class's backing image
 * to a capsule and strokes the outline. Touch and mouse input end in the same three handlers,
 * which update the view's state before they tell the delegate. Frame views sit in one vector, are
 * looked up by the chord set index they carry, and stay stacked below the locator.
 */
#include "chordassist/views/ACAWaveformView.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTouchEvent>
#include <algorithm>
#include <cmath>

#include "chordassist/store/AnalyzedData.h"
#include "model/AppUtility.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::chordassist {

namespace {

const QColor kFrameCyan = QColor::fromRgbF(0.0f, 0.8235f, 1.0f);

// The busy indicator: a white ring with a gap that turns on a main-queue
// timer while shown (the song is prepared or analysed).
class ActivityIndicator : public QWidget {
public:
    using QWidget::QWidget;
    // The timer's callback holds a raw this, so the timer must be cancelled before the widget goes
    // away.
    ~ActivityIndicator() override { stop(); }
    void start() {
        // A second start() while running keeps the one timer; two would double the speed.
        if (timer_) return;
        timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), 1.0 / 12, true, [this](dispatch::Timer&) {
            // Twelve ticks a second at 30 degrees each make one full turn per second. stop()
            // leaves the angle alone, so the next start() goes on from there.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }
    void stop() {
        if (timer_) timer_->cancel();
        timer_.reset();
    }
    int angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 3));
        // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
        // Starting at 90 - angle_ puts angle 0 at the top and turns the ring clockwise as the
        // angle grows; the 300 degree sweep leaves a gap of 60. The inset of 3 keeps the 3-pixel
        // pen inside the widget.
        p.drawArc(rect().adjusted(3, 3, -3, -3), (90 - angle_) * 16, 300 * 16);
    }

private:
    std::shared_ptr<dispatch::Timer> timer_;
    int angle_ = 0;
};

}  // namespace

// The initialisers follow the member order: band width, side margin, border width, locator width.
// Reordering the struct's fields would silently swap these values.
WaveformLayout WaveformLayout::current() {
    switch (model::deviceClass()) {
        case model::DeviceClass::Tablet: return {834, 18, 2, 4};
        case model::DeviceClass::ShortPhone: return {388, 8, 1, 2};
        case model::DeviceClass::Phone: break;
    }
    // Ordinary phones leave the switch by break and take this layout, as would a value without a
    // case.
    return {470, 10, 1, 2};
}

// ---- ACAWaveformFrameView ----

ACAWaveformFrameView::ACAWaveformFrameView(QWidget* parent) : QWidget(parent), label_(new QLabel(this)) {
    const bool phone = model::isPhone();
    label_->setGeometry(phone ? QRect(1, 0, 18, 10) : QRect(2, 0, 36, 16));
    QFont font = label_->font();
    font.setBold(true);
    font.setPixelSize(phone ? 7 : 14);
    label_->setFont(font);
    label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label_->setStyleSheet("color: white; background: transparent;");
    // Presses on a frame or its label fall through to the overview, so the locator can be dragged
    // across frames.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ACAWaveformFrameView::setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
}

// The label counts from 1, so index 0 shows "1". The initial index of -1 never reaches the label,
// which stays empty until a real index is set.
void ACAWaveformFrameView::setIndex(std::int64_t index) {
    if (index == index_) return;
    index_ = index;
    label_->setText(QString::number(index + 1));
}

void ACAWaveformFrameView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor fill = kFrameCyan;
    fill.setAlphaF(selected_ ? 0.6f : 0.2f);
    p.fillRect(rect(), fill);
    const double border = model::isPhone() ? 0.5 : 1.0;
    p.setPen(QPen(kFrameCyan, border));
    p.setBrush(Qt::NoBrush);
    // A pen straddles its path, so moving the rectangle in by half the border keeps the whole
    // stroke inside the widget.
    p.drawRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2));
}

// ---- ACAWaveformView ----

ACAWaveformView::ACAWaveformView(QWidget* parent)
    : PaintedView(parent),
      locator_(new QWidget(this)),
      indicator_(new ActivityIndicator(this)),
      currentTimeLabel_(new QLabel(QStringLiteral("0:00"), this)),
      durationLabel_(new QLabel(QStringLiteral("0:00"), this)) {
    // Without this attribute Qt does not deliver touch events to event().
    setAttribute(Qt::WA_AcceptTouchEvents);
    const bool phone = model::isPhone();
    for (QLabel* label : {currentTimeLabel_, durationLabel_}) {
        QFont font = label->font();
        font.setPixelSize(phone ? 9 : 18);
        label->setFont(font);
        label->setStyleSheet("color: grey; background: transparent;");
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    currentTimeLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    durationLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    locator_->setAutoFillBackground(true);
    QPalette pal = locator_->palette();
    pal.setColor(QPalette::Window, Qt::red);
    locator_->setPalette(pal);
    locator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_->hide();
    layoutChildren();
}

// The labels, locator, indicator and frames are child widgets, so Qt deletes them with this view;
// the raw pointers own nothing here. The delegate is not owned either.
ACAWaveformView::~ACAWaveformView() = default;

double ACAWaveformView::waveformWidth() const { return WaveformLayout::current().waveformWidth; }

// The margin cancels out, leaving (width - band width) / 2. On a phone layout with width 600, the
// label width is (600 - 470) / 2 - 10 = 55 and the origin 65. A view narrower than the band gives
// a negative origin.
double ACAWaveformView::waveformOriginX() const {
    const WaveformLayout layout = WaveformLayout::current();
    const double labelWidth = (width() - layout.waveformWidth) / 2 - layout.sideMargin;
    return layout.sideMargin + labelWidth;
}

// Runs from the constructor and again on every resize. Chord set frames are not placed here: their
// rectangles need the analysed data, which this view does not keep.
void ACAWaveformView::layoutChildren() {
    const WaveformLayout layout = WaveformLayout::current();
    // The time labels fill the room between the side margins and the band.
    const double labelWidth = waveformOriginX() - layout.sideMargin;
    currentTimeLabel_->setGeometry(QRectF(layout.sideMargin, 0, std::max(0.0, labelWidth), height()).toRect());
    durationLabel_->setGeometry(
        QRectF(width() - layout.sideMargin - labelWidth, 0, std::max(0.0, labelWidth), height()).toRect());
    const int side = model::isPhone() ? 20 : 30;
    indicator_->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
    placeLocator();
}

void ACAWaveformView::placeLocator() {
    const WaveformLayout layout = WaveformLayout::current();
    // Centres the locator on its position: with origin 65, band width 470 and position 0.5, a
    // 2-pixel locator starts at 65 + 235 - 1 = 299.
    const double x = waveformOriginX() + layout.waveformWidth * locatorPosition_ - layout.locatorWidth / 2;
    locator_->setGeometry(QRectF(x, layout.borderWidth, layout.locatorWidth, height() - 2 * layout.borderWidth)
                              .toRect());
    locator_->raise();
}

void ACAWaveformView::setLocatorPosition(double position) {
    // Clamping lets the touch handlers pass positions outside the band; a drag past either end
    // rests on that end. The delegate is not called, so setting the position from code raises no
    // touch report.
    locatorPosition_ = std::clamp(position, 0.0, 1.0);
    placeLocator();
}

void ACAWaveformView::setIndicatorVisible(bool visible) {
    // The header knows only a QWidget, since ActivityIndicator is local to this file. The cast
    // holds because the constructor creates nothing else for this pointer.
    auto* indicator = static_cast<ActivityIndicator*>(indicator_);
    indicator->setVisible(visible);
    if (visible) {
        indicator->raise();
        indicator->start();
    } else {
        indicator->stop();
    }
}

int ACAWaveformView::indicatorAngle() const { return static_cast<ActivityIndicator*>(indicator_)->angle(); }

// Asks for the explicit hidden flag rather than isVisible(), so the answer does not depend on
// whether the parent window is on screen.
bool ACAWaveformView::isIndicatorVisible() const { return !indicator_->isHidden(); }

void ACAWaveformView::setCurrentTimeText(const QString& text) { currentTimeLabel_->setText(text); }
void ACAWaveformView::setDurationText(const QString& text) { durationLabel_->setText(text); }

void ACAWaveformView::drawMain(QPainter& painter) {
    // Cleared before the early returns, so lastColumns() is empty when there is no data or no
    // progress yet.
    columns_.clear();
    const std::int64_t count = waveformData_.count();
    if (count <= 0) return;
    const double W = waveformWidth();
    // Progress shortens the drawn part from the right: at 0.5 a 470-wide band gets 235 columns,
    // and all the data is spread over those.
    const std::int64_t g = static_cast<std::int64_t>(std::floor(W * waveformDataProgress_));
    if (g <= 0) return;
    // Values per column, at least 1. With 1000 values and 470 columns it is about 2.13: column 0
    // averages values 0 to 1, column 7 averages 14 to 16. Adjacent ranges neither overlap nor
    // leave gaps.
    const double b = count < g ? 1.0 : static_cast<double>(count) / static_cast<double>(g);
    const double A = waveformAmplitudeScale();
    const double H = height();
    const double T = H - 4;
    const double origin = waveformOriginX();
    columns_.reserve(static_cast<std::size_t>(g));
    // Lives outside the loop so that a column without values repeats the previous mean. With 100
    // values and 470 columns, columns 100 to 469 all take the height of value 99.
    double s = 0;
    for (std::int64_t l = 0; l < g; ++l) {
        const std::int64_t first = static_cast<std::int64_t>(std::floor(b * static_cast<double>(l)));
        const std::int64_t last =
            std::min(static_cast<std::int64_t>(std::floor(b * static_cast<double>(l + 1))) - 1, count - 1);
        if (first <= last) {
            double sum = 0;
            for (std::int64_t i = first; i <= last; ++i) sum += waveformData_.at(i) / A;
            s = sum / static_cast<double>(last - first + 1);
        }
        const double y1 = (T - T * s) / 2 + 2;
        columns_.push_back({origin + static_cast<double>(l), y1, H - (y1 - 2)});
    }
    painter.setPen(QPen(QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f), 1));
    for (const Column& c : columns_) painter.drawLine(QPointF(c.x + 0.5, c.y1), QPointF(c.x + 0.5, c.y2));
}

void ACAWaveformView::paintEvent(QPaintEvent* event) {
    const WaveformLayout layout = WaveformLayout::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(layout.borderWidth / 2, layout.borderWidth / 2,
                                             -layout.borderWidth / 2, -layout.borderWidth / 2);
    QPainterPath capsule;
    capsule.addRoundedRect(r, height() / 2.0, height() / 2.0);
    p.save();
    p.setClipPath(capsule);
    if (autoFillBackground()) p.fillRect(rect(), palette().window());
    if (!backing().isNull()) p.drawImage(QPoint(0, 0), backing());
    // Drops the clip before the outline is stroked; otherwise the outer half of the border would
    // be cut away.
    p.restore();
    p.setPen(QPen(Qt::gray, layout.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(capsule);
    (void)event;
}

void ACAWaveformView::resizeEvent(QResizeEvent* event) {
    PaintedView::resizeEvent(event);
    layoutChildren();
}

QRectF ACAWaveformView::chordSetFrameRectWithChordSetDataAnalyzedDataNumberOfSamples(
    const plist::Dictionary& chordSet, const plist::Dictionary& analyzedData, std::int64_t numberOfSamples) const {
    const WaveformLayout layout = WaveformLayout::current();
    const double W = layout.waveformWidth;
    const double origin = waveformOriginX();
    QRectF rect(origin, layout.borderWidth, 0, height() - 2 * layout.borderWidth);
    const auto enabled = chordSet.find("enabled");
    // A missing or non-boolean "enabled" counts as off. The sample count is checked here because
    // it is the divisor below.
    if (enabled == chordSet.end() || !enabled->second.boolValue().value_or(false) || numberOfSamples <= 0) return rect;
    const auto span = store::chordSetSampleSpan(chordSet, analyzedData, numberOfSamples);
    if (!span) return rect;
    const double N = static_cast<double>(numberOfSamples);
    const std::int64_t start = span->start;
    const std::int64_t end = span->end;
    if (start == store::kShiftedPastLastBeat) return rect;
    // The two kShifted constants are markers, not sample positions, so they must be handled before
    // start enters the arithmetic. Here the frame is cut off at the band's left edge.
    if (start == store::kShiftedBeforeFirstBeat) {
        rect.setX(origin);
        rect.setWidth(end == store::kShiftedBeforeFirstBeat ? 0.0 : static_cast<double>(end) / N * W);
        return rect;
    }
    const double x = origin + static_cast<double>(start) / N * W;
    // A set running beyond the last beat is cut off at the band's right edge: starting at a
    // quarter of the song, it takes the remaining 0.75 of the width.
    const double width = end == store::kShiftedPastLastBeat ? (1 - static_cast<double>(start) / N) * W
                                                            : static_cast<double>(end - start) / N * W;
    return QRectF(x, rect.y(), width, rect.height());
}

// Rebuilds the frames, reusing existing views from the front of the vector. The selected index is
// stored first because showFrame() reads it. If the data has no chord set array, every frame is
// removed.
void ACAWaveformView::updateChordSetFramesWithAnalyzedDataNumberOfSamplesSelectedChordSetIndex(
    const plist::Dictionary& analyzedData, std::int64_t numberOfSamples, std::int64_t selectedChordSetIndex) {
    selectedChordSetIndex_ = selectedChordSetIndex;
    std::size_t used = 0;
    auto it = analyzedData.find(store::kChordSetKey);
    const plist::Array* sets = it == analyzedData.end() ? nullptr : it->second.asArray();
    if (sets) {
        for (std::size_t i = 0; i < sets->size(); ++i) {
            const plist::Dictionary* set = (*sets)[i].asDictionary();
            if (!set) continue;
            const QRectF r = chordSetFrameRectWithChordSetDataAnalyzedDataNumberOfSamples(*set, analyzedData,
                                                                                         numberOfSamples);
            if (r.width() <= 0) continue;
            ACAWaveformFrameView* frame;
            if (used < chordSetFrameViews_.size()) {
                frame = chordSetFrameViews_[used];
            } else {
                frame = new ACAWaveformFrameView(this);
                chordSetFrameViews_.push_back(frame);
            }
            ++used;
            // The frame carries the set's place in the array, not in the vector. If set 1 of three
            // is disabled, two views remain with indices 0 and 2, labelled 1 and 3.
            showFrame(*frame, static_cast<std::int64_t>(i), r);
        }
    }
    while (chordSetFrameViews_.size() > used) {
        delete chordSetFrameViews_.back();
        chordSetFrameViews_.pop_back();
    }
    // New child widgets are stacked on top, so the locator has to be raised again.
    locator_->raise();
}

// Updates one set without touching the others: its frame is moved, deleted when the width is 0, or
// created. A new frame goes to the end of the vector, whose order therefore need not follow the
// indices. An index without a set changes nothing.
void ACAWaveformView::updateChordSetFrameAtIndexWithAnalyzedDataNumberOfSamples(
    std::int64_t index, const plist::Dictionary& analyzedData, std::int64_t numberOfSamples) {
    const plist::Dictionary* set = store::chordSetAtIndex(analyzedData, index);
    if (!set) return;
    const QRectF r = chordSetFrameRectWithChordSetDataAnalyzedDataNumberOfSamples(*set, analyzedData, numberOfSamples);
    auto found = std::find_if(chordSetFrameViews_.begin(), chordSetFrameViews_.end(),
                              [index](ACAWaveformFrameView* f) { return f->index() == index; });
    if (found != chordSetFrameViews_.end()) {
        if (r.width() <= 0) {
            delete *found;
            chordSetFrameViews_.erase(found);
        } else {
            (*found)->setGeometry(r.toRect());
        }
        return;
    }
    if (r.width() <= 0) return;
    auto* frame = new ACAWaveformFrameView(this);
    showFrame(*frame, index, r);
    chordSetFrameViews_.push_back(frame);
    locator_->raise();
}

void ACAWaveformView::showFrame(ACAWaveformFrameView& frame, std::int64_t index, const QRectF& rect) {
    frame.setIndex(index);
    frame.setSelected(index == selectedChordSetIndex_);
    frame.setGeometry(rect.toRect());
    frame.show();
}

void ACAWaveformView::updateChordSetFramesWithSelectedChordSetIndex(std::int64_t selectedIndex) {
    selectedChordSetIndex_ = selectedIndex;
    for (ACAWaveformFrameView* f : chordSetFrameViews_) f->setSelected(f->index() == selectedIndex);
}

void ACAWaveformView::removeAllChordSetFrames() {
    for (ACAWaveformFrameView* f : chordSetFrameViews_) delete f;
    chordSetFrameViews_.clear();
}

// The other frames keep their indices and labels; renumbering takes a full update.
void ACAWaveformView::removeChordSetFrameAtIndex(std::int64_t index) {
    auto found = std::find_if(chordSetFrameViews_.begin(), chordSetFrameViews_.end(),
                              [index](ACAWaveformFrameView* f) { return f->index() == index; });
    if (found == chordSetFrameViews_.end()) return;
    delete *found;
    chordSetFrameViews_.erase(found);
}

// ---- touches: one finger moves the locator; every end reports ----

void ACAWaveformView::touchBegan(double x) {
    // The flag and the locator are set before the delegate is called, so it can read touching()
    // and locatorPosition() from the view it receives.
    touching_ = true;
    setLocatorPosition((x - waveformOriginX()) / waveformWidth());
    if (delegate_) delegate_->touchDidBeginInACAWaveformView(*this);
}

void ACAWaveformView::touchMoved(double x) {
    setLocatorPosition((x - waveformOriginX()) / waveformWidth());
    if (delegate_) delegate_->touchDidMoveInACAWaveformView(*this);
}

// The locator stays where the last begin or move put it.
void ACAWaveformView::touchEnded() {
    touching_ = false;
    if (delegate_) delegate_->touchDidEndInACAWaveformView(*this);
}

bool ACAWaveformView::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate: {
            auto* touch = static_cast<QTouchEvent*>(event);
            const auto& points = touch->points();
            // While several fingers are down, the locator holds still, but the event is still
            // accepted. Accepting also keeps Qt from synthesising mouse events, which would run
            // the same handlers twice.
            if (points.size() == 1) {
                if (event->type() == QEvent::TouchBegin) touchBegan(points.front().position().x());
                else if (points.front().state() == QEventPoint::Updated) touchMoved(points.front().position().x());
            }
            event->accept();
            return true;
        }
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            touchEnded();
            event->accept();
            return true;
        default: return PaintedView::event(event);
    }
}

void ACAWaveformView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) touchBegan(event->position().x());
}

void ACAWaveformView::mouseMoveEvent(QMouseEvent* event) {
    // Move events report no single button, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton) touchMoved(event->position().x());
}

void ACAWaveformView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) touchEnded();
}

}  // namespace nw::chordassist
