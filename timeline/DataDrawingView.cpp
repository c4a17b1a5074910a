/*
 * Paints a timeline of blocks in rows under a ruler, from state cached in the widget: the blocks,
 * the selected block indexes, the locator and the song and loop bounds. update() reloads the
 * blocks and prunes the selection, while updateSongDuration() and updateLocatorByTransportButton()
 * copy values from the model and the sequencer. Each then schedules a repaint, and paintEvent()
 * draws the cached values, turning beats into pixels through axis_. A change in the model or the
 * sequencer therefore shows only after the matching update method has run.
 */
#include "timeline/DataDrawingView.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::timeline {

// Qt does not clear the widget before an opaque paint, so paintBackground() has to fill the whole
// area; otherwise old pixels would stay.
DataDrawingView::DataDrawingView(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
DataDrawingView::~DataDrawingView() = default;

// Hides QWidget::update(), so an unqualified update() in this class reloads the blocks. Code that
// only needs a repaint must name QWidget::update(); calling the plain one from reloadAndRepaint()
// would recurse without end.
void DataDrawingView::update() { reloadAndRepaint(); }

void DataDrawingView::updateSongDuration() {
    const model::CommonModel& common = model::ModelManager::sharedManager().commonModel();
    songLength_ = common.songLength();
    loopOn_ = common.songLoopSw();
    loopStart_ = common.songLoopA();
    loopEnd_ = common.songLoopB();
    QWidget::update();
}

void DataDrawingView::updateLocatorByTransportButton(bool byTransportButton, bool onlyIfPlaying) {
    // Leaves before the position is read, so a stopped sequencer keeps the old locator.
    if (onlyIfPlaying && !sequencerPlaying()) return;
    locatorBeat_ = sequencerPosition();
    if (byTransportButton) {
        const double x = axis_.xForBeat(locatorBeat_);
        if (x < 0 || x >= width()) {
            // Bring it in with a quarter of the view before it.
            const double visibleBeats = width() / axis_.pixelsPerBeat();
            // In a view 800 pixels wide at 20 pixels a beat, 40 beats are visible, so a locator at
            // beat 100 asks for a first beat of 90.
            axis_.setFirstBeat(locatorBeat_ - visibleBeats / 4);
        }
    }
    QWidget::update();
}

void DataDrawingView::selectAllBlocks() { setSelection(selectAll(blocks_)); }
void DataDrawingView::deselectAllBlocks() { setSelection({}); }
void DataDrawingView::invertSelection() { setSelection(inverted(blocks_, selection_)); }
void DataDrawingView::selectAllBlocksOnLeftOfSelectedBlock() { setSelection(withBlocksLeftOfSelection(blocks_, selection_)); }
void DataDrawingView::selectAllBlocksOnRightOfSelectedBlock() {
    setSelection(withBlocksRightOfSelection(blocks_, selection_));
}
void DataDrawingView::selectAllBlocksAtSameRowAsSelectedBlock() {
    setSelection(withBlocksOnSelectedRows(blocks_, selection_));
}

// Runs after setSelection() and after a reload that dropped selected blocks; here it only
// repaints.
void DataDrawingView::selectionDidUpdate() { QWidget::update(); }
void DataDrawingView::resetGestures() {}
double DataDrawingView::locatorBeat() const { return locatorBeat_; }

double DataDrawingView::sequencerPosition() const {
    return sequencer::SequenceManager::sharedManager().currentTimeStamp(true);
}
bool DataDrawingView::sequencerPlaying() const { return sequencer::SequenceManager::sharedManager().isPlaying(); }

double DataDrawingView::rowHeight() const {
    // At least one row is assumed, so an empty view does not divide by zero.
    const std::int64_t rows = std::max<std::int64_t>(1, rowCount());
    return std::max(1.0, (height() - rowsTop()) / static_cast<double>(rows));
}

void DataDrawingView::reloadAndRepaint() {
    blocks_ = reloadBlocks();
    // Used as the set of indexes that still exist. The selection is kept by index alone, so a
    // different block that comes back under a selected index is selected too.
    const BlockSelection all = selectAll(blocks_);
    BlockSelection kept;
    for (const std::int64_t i : selection_)
        if (all.count(i)) kept.insert(i);
    // The hook runs only if something was dropped; the repaint below is needed either way, as the
    // blocks themselves may have changed.
    if (kept != selection_) {
        selection_ = std::move(kept);
        selectionDidUpdate();
    }
    QWidget::update();
}

void DataDrawingView::setSelection(BlockSelection selection) {
    selection_ = std::move(selection);
    selectionDidUpdate();
}

QRectF DataDrawingView::rectForBlock(const TimelineBlock& block) const {
    const double h = rowHeight();
    const double x = axis_.xForBeat(block.start);
    // Very short blocks still get two pixels, so they stay visible when zoomed out.
    const double w = std::max(2.0, block.length * axis_.pixelsPerBeat());
    return {x, rowsTop() + block.row * h + 1, w, h - 2};
}

void DataDrawingView::paintBackground(QPainter& p) {
    p.fillRect(rect(), QColor(0x1c, 0x1e, 0x24));
    // Rows in two shades, measure lines, the ruler.
    const double h = rowHeight();
    for (std::int64_t r = 0; r < rowCount(); ++r) {
        const QRectF row(0, rowsTop() + r * h, width(), h);
        if (row.bottom() < rowsTop() || row.top() > height()) continue;
        p.fillRect(row, r % 2 ? QColor(0x24, 0x27, 0x2e) : QColor(0x20, 0x22, 0x28));
    }
    p.fillRect(QRectF(0, 0, width(), kRulerHeight), QColor(0x34, 0x37, 0x40));
    p.save();
    // The lower limit keeps the step positive; a step of zero would break the division below and
    // the loop would never advance.
    const double measure = std::max(0.25, model::beatsFromMeasures(1));
    // Starts at the measure line at or before the left edge. With 4-beat measures and a first beat
    // of 10 this is beat 8, the start of measure 3.
    const double first = std::floor(axis_.firstBeat() / measure) * measure;
    p.setPen(QColor(0x44, 0x48, 0x52));
    int number = static_cast<int>(first / measure) + 1;
    for (double b = first; axis_.xForBeat(b) < width(); b += measure, ++number) {
        const double x = axis_.xForBeat(b);
        // A line left of the view is skipped, but the loop header still advances the number, so
        // the next label is right.
        if (x < 0) continue;
        p.setPen(QColor(0x44, 0x48, 0x52));
        p.drawLine(QPointF(x, kRulerHeight), QPointF(x, height()));
        p.setPen(QColor(0xb0, 0xb4, 0xc0));
        QFont f = p.font();
        f.setPixelSize(10);
        p.setFont(f);
        p.drawText(QPointF(x + 2, kRulerHeight - 4), QString::number(number));
    }
    p.restore();
    if (loopOn_ && loopEnd_ > loopStart_) {
        const double a = axis_.xForBeat(loopStart_), b = axis_.xForBeat(loopEnd_);
        p.fillRect(QRectF(a, 0, b - a, kRulerHeight), QColor(0x3c, 0x8c, 0xd8, 160));
    }
    if (songLength_ > 0) {
        const double end = axis_.xForBeat(songLength_);
        // Darkens what lies past the song's end. Blocks are painted later, so they are not dimmed.
        if (end < width()) p.fillRect(QRectF(end, kRulerHeight, width() - end, height()), QColor(0, 0, 0, 90));
    }
}

void DataDrawingView::paintBlock(QPainter& p, const TimelineBlock&, const QRectF& r, bool selected) {
    p.setPen(selected ? QPen(Qt::white, 2) : QPen(QColor(0x10, 0x10, 0x10)));
    p.setBrush(QColor(0x6a, 0x9c, 0xd8));
    p.drawRoundedRect(r, 3, 3);
}

void DataDrawingView::paintOverlay(QPainter&) {}

void DataDrawingView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    paintBackground(p);
    // Saved so that the clip set below ends with the blocks: the overlay and the locator, which
    // starts at the top edge, must be able to cross the ruler.
    p.save();
    // Blocks never cover the ruler, however far the rows scroll.
    p.setClipRect(QRectF(0, kRulerHeight, width(), height() - kRulerHeight));
    for (const TimelineBlock& b : blocks_) {
        const QRectF r = rectForBlock(b);
        if (r.right() < 0 || r.left() > width() || r.bottom() < kRulerHeight || r.top() > height()) continue;
        // Selection goes by the block's own index, not by its position in `blocks_`.
        paintBlock(p, b, r, selection_.count(b.index) > 0);
    }
    p.restore();
    paintOverlay(p);
    const double x = axis_.xForBeat(locatorBeat_);
    if (x >= 0 && x < width()) {
        p.setPen(QPen(QColor(0xff, 0x50, 0x40), 2));
        p.drawLine(QPointF(x, 0), QPointF(x, height()));
    }
}

}  // namespace nw::timeline
