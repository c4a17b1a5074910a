/*
 * Assembles the piano roll from a data view and a voice list, and paints the tabs, the key column
 * and the controller lane itself. Event calls go to events_ first; the data view then re-reads its
 * blocks from that same object, and this widget repaints for the lane. Child positions follow from
 * the width, the height and the top inset, and the lane and key column are placed from the data
 * view's geometry, so layoutChildren() has to run after a change to any of these.
 */
#include "timeline/PianoRollView.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "app/shell/BundleImage.h"
#include "sequencer/SongEvent.h"
#include "timeline/PianoRollDataView.h"
#include "timeline/PianoRollVoiceList.h"

namespace nw::timeline {

namespace {

constexpr const char* kBackgroundImage = "nw_bg_pianoroll.png";
// Tablet layout (points); a phone's background is half as large and every
// measure below scales with it.
constexpr double kFullWidth = 1024.0;
constexpr double kTabBarHeight = 44.0;
constexpr double kKeyColumnWidth = 40.0;
constexpr double kVoiceListWidth = 200.0;
constexpr double kLaneHeight = 120.0;
constexpr double kTabWidth = 110.0;

bool isBlackKey(int key) {
    const int pc = key % 12;
    return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}

}  // namespace

PianoRollView::PianoRollView(QWidget* parent) : QWidget(parent) {
    dataView_ = new PianoRollDataView(events_, this);
    voiceList_ = new PianoRollVoiceList(this);
    const QImage background = app::BundleImage::named(kBackgroundImage);
    // Without the image the size falls back to 1024 x 768, which makes scale() exactly 1.
    setGeometry(QRect(QPoint(0, 0), background.isNull() ? QSize(1024, 768) : background.size()));
    // Qt holds back the resize event of a widget that is not shown yet, so the children are placed
    // directly here.
    layoutChildren();
}

PianoRollView::~PianoRollView() = default;

double PianoRollView::scale() const { return width() / kFullWidth; }

void PianoRollView::layoutChildren() {
    // At 1024 x 768 with no inset the data view gets x 40, y 44, width 784 and height 604, which
    // leaves 120 for the lane; the voice list starts at x 824 and runs to the bottom. The inset is
    // added unscaled.
    const double s = scale();
    const double top = topInset_ + kTabBarHeight * s;
    const QRectF data(kKeyColumnWidth * s, top, width() - (kKeyColumnWidth + kVoiceListWidth) * s,
                      height() - top - kLaneHeight * s);
    dataView_->setGeometry(data.toRect());
    voiceList_->setGeometry(QRectF(width() - kVoiceListWidth * s, top, kVoiceListWidth * s, height() - top).toRect());
}

void PianoRollView::setTopInset(int points) {
    points = std::max(0, points);
    if (points == topInset_) return;
    topInset_ = points;
    layoutChildren();
    QWidget::update();
}

void PianoRollView::resizeEvent(QResizeEvent*) { layoutChildren(); }

QRectF PianoRollView::laneRect() const {
    const QRect d = dataView_->geometry();
    // QRect::bottom() is the last row inside the rectangle, hence the 1s: a data view from y 44
    // with height 604 has bottom 647, so the lane starts at 648 and is 120 high in a 768 roll.
    return {static_cast<double>(d.left()), static_cast<double>(d.bottom() + 1), static_cast<double>(d.width()),
            height() - d.bottom() - 1.0};
}

QRect PianoRollView::frontViewTabRect(std::int32_t type) const {
    const double s = scale();
    // At scale 1 the tabs start at x 8 and 124 and are 32 high. Painting and mouse presses both
    // use this rectangle, so they cannot drift apart.
    return QRectF((8 + type * (kTabWidth + 6)) * s, topInset_ + 6 * s, kTabWidth * s, (kTabBarHeight - 12) * s)
        .toRect();
}

void PianoRollView::setDelegate(PianoRollViewDelegate* d) { delegate_ = d; }

void PianoRollView::update() {
    dataView_->updateSongDuration();
    dataView_->update();
    updateSelectedVoice();
    // The class qualifier matters: a plain update() here would call this method again without end.
    QWidget::update();
}

DataDrawingView& PianoRollView::dataView() { return *dataView_; }
PianoRollVoiceList& PianoRollView::voiceSelectView() { return *voiceList_; }

void PianoRollView::updateSelectedVoice() {
    // The target has to be set first, since the voice list looks up its text from it.
    voiceList_->setTarget(events_.mode(), events_.phraseIndex());
    voiceList_->updateSelectedVoice();
}

void PianoRollView::setDrawable(bool penMode) { dataView_->setDrawable(penMode); }
bool PianoRollView::drawable() const { return dataView_->drawable(); }

void PianoRollView::setEvents(const sequencer::EventList& events, sequencer::SongEventType type,
                              sequencer::SeqMode mode, std::int64_t phraseIndex) {
    events_.setEvents(events, type, mode, phraseIndex);
    // The voice list keeps its earlier target here; update() or updateSelectedVoice() moves it to
    // the new phrase.
    dataView_->update();
    QWidget::update();
}

void PianoRollView::addEvent(const sequencer::SongEventRef& e, std::int64_t phraseIndex) {
    // Nothing is redrawn when the event was refused. The second call repaints this widget because
    // the lane is drawn here, not in the data view.
    if (events_.add(e, phraseIndex)) dataView_->update(), QWidget::update();
}

void PianoRollView::removeEvent(const sequencer::SongEventRef& e, std::int64_t phraseIndex) {
    if (events_.remove(e, phraseIndex)) dataView_->update(), QWidget::update();
}

void PianoRollView::updateEvent(const sequencer::SongEventRef& e, std::int64_t phraseIndex) {
    if (events_.update(e, phraseIndex)) dataView_->update(), QWidget::update();
}

void PianoRollView::setControllerLane(std::int64_t lane) {
    events_.setLane(lane);
    QWidget::update();
}

void PianoRollView::resetGestures() { dataView_->resetGestures(); }

std::size_t PianoRollView::eventCount() const { return events_.notes().size(); }

void PianoRollView::mousePressEvent(QMouseEvent* event) {
    for (const std::int32_t type : {kFrontNotes, kFrontControls}) {
        if (!frontViewTabRect(type).contains(event->position().toPoint())) continue;
        // Pressing the tab that is already in front does not notify the delegate.
        if (type == frontType_) return;
        // Set before the delegate is called, so that frontViewType() already returns the new type
        // inside the callback.
        frontType_ = type;
        QWidget::update();
        if (delegate_) delegate_->pianoRollViewDidChangeFrontViewWithType(*this, type);
        return;
    }
}

void PianoRollView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QImage background = app::BundleImage::named(kBackgroundImage);
    if (background.isNull()) p.fillRect(rect(), QColor(0x30, 0x32, 0x3a));
    else p.drawImage(rect(), background);
    const double s = scale();
    // The tabs.
    QFont f = p.font();
    f.setPixelSize(std::max(8, static_cast<int>(13 * s)));
    p.setFont(f);
    // Indexed by the front view type, so the order must match kFrontNotes and kFrontControls.
    const QString names[] = {QStringLiteral("NOTE"), QStringLiteral("CONTROL")};
    for (const std::int32_t type : {kFrontNotes, kFrontControls}) {
        const QRect r = frontViewTabRect(type);
        const bool on = type == frontType_;
        p.setPen(QColor(0x10, 0x10, 0x10));
        p.setBrush(on ? QColor(0x3c, 0x8c, 0xd8) : QColor(0x50, 0x54, 0x5c));
        p.drawRoundedRect(r, 4, 4);
        p.setPen(on ? Qt::white : QColor(0xb0, 0xb0, 0xb0));
        p.drawText(r, Qt::AlignCenter, names[type]);
    }
    // The key column beside the data view, in its rows.
    const QRect d = dataView_->geometry();
    const double keyH = 8.0;
    // The 8, 16 and 84 repeat the data view's key height, ruler height and initial top key, so
    // that keys and note rows line up; key 84 starts 16 below the data view's top.
    const double top = d.top() + 16.0 - (127 - 84) * keyH;
    p.save();
    // The clip keeps keys scrolled above the top row out of the strip beside the ruler.
    p.setClipRect(QRect(0, d.top() + 16, d.left(), d.height() - 16));
    for (int key = 127; key >= 0; --key) {
        const QRectF k(0, top + (127 - key) * keyH, d.left() - 1, keyH);
        if (k.bottom() < d.top() || k.top() > d.bottom()) continue;
        p.fillRect(k, isBlackKey(key) ? QColor(0x18, 0x18, 0x18) : QColor(0xe8, 0xe8, 0xe8));
        p.setPen(QColor(0x70, 0x70, 0x70));
        p.drawLine(k.bottomLeft(), k.bottomRight());
        if (key % 12 == 0) {
            QFont kf = p.font();
            kf.setPixelSize(7);
            p.setFont(kf);
            p.setPen(Qt::black);
            // Key 60 is labelled C4 (60 / 12 - 1) and key 0 C-1.
            p.drawText(k.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("C%1").arg(key / 12 - 1));
        }
    }
    // Also drops the clip, which would otherwise hide the lane painted next.
    p.restore();
    // The controller lane: one stem per event on the data view's beat axis.
    const QRectF lane = laneRect();
    p.fillRect(lane, QColor(0x1c, 0x1e, 0x24));
    p.setPen(QColor(0x44, 0x48, 0x52));
    p.drawLine(lane.topLeft(), lane.topRight());
    const BeatAxis& axis = dataView_->axis();
    p.setPen(QPen(QColor(0xf0, 0x90, 0x30), 2));
    for (const sequencer::SongEventRef& e : events_.laneEvents()) {
        double value = 0;
        // Both kinds are brought to a common scale on which a bend of 16383 or a control value of
        // 127 is 1, the full stem.
        if (const auto* pb = dynamic_cast<const sequencer::SongEventPitchBend*>(e.get())) value = pb->pitchBendValue() / 16383.0;
        else if (const auto* cc = dynamic_cast<const sequencer::SongEventControlChange*>(e.get())) value = cc->value() / 127.0;
        // Tick 480 is beat 2. The axis counts x from the data view's left edge, which the lane
        // shares.
        const double x = lane.left() + axis.xForBeat(e->positionTick() / 240.0);
        if (x < lane.left() || x > lane.right()) continue;
        // In a lane 120 high a full stem is 114 long and ends 4 below the lane's top edge.
        p.drawLine(QPointF(x, lane.bottom() - 2), QPointF(x, lane.bottom() - 2 - value * (lane.height() - 6)));
    }
}

}  // namespace nw::timeline
