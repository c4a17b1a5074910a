/*
 * Feeds the shared timeline surface with the note bars of a PianoRollEvents object, and places its
 * rows and locator. The events are held by reference and only read here, so they must outlive this
 * view. A changed list shows once update() has fetched the blocks again through reloadBlocks().
 */
#include "timeline/PianoRollDataView.h"

#include <QPainter>
#include <algorithm>

#include "model/ModelManager.h"
#include "model/SongPhraseModel.h"
#include "sequencer/SongSeq.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::timeline {

PianoRollDataView::PianoRollDataView(const PianoRollEvents& events, QWidget* parent)
    : DataDrawingView(parent), events_(events) {
    setAxis(BeatAxis(48.0));
    setTopKey(84);
}

void PianoRollDataView::setDrawable(bool penMode) {
    drawable_ = penMode;
    setCursor(penMode ? Qt::CrossCursor : Qt::ArrowCursor);
    // The base class's own update() would re-read the blocks too; a pen change needs only a
    // repaint.
    QWidget::update();
}

void PianoRollDataView::setTopKey(int key) {
    // Key 84 gives (127 - 84) * 8 = 344, so rowsTop() is 16 - 344 = -328 and row 43 starts at y
    // 16, just under the ruler.
    topKeyOffset_ = (127 - std::clamp(key, 0, 127)) * kKeyHeight;
    QWidget::update();
}

BlockList PianoRollDataView::reloadBlocks() { return events_.noteBlocks(); }

double PianoRollDataView::sequencerPosition() const {
    const sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    if (events_.mode() == sequencer::kSeqModePattern) return hub.currentTimeStamp(false);
    const model::SongPhraseModel* block =
        model::ModelManager::sharedManager().songPhraseModelAtIndex(static_cast<std::int32_t>(events_.phraseIndex()));
    // With the song at beat 20 and a block starting at 16 the locator stands at 4; before the
    // block starts it waits at 0.
    return std::max(0.0, hub.currentTimeStamp(true) - (block ? block->startPosition() : 0.0));
}

bool PianoRollDataView::sequencerPlaying() const {
    const sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    if (events_.mode() == sequencer::kSeqModePattern) return hub.pattSeq() && hub.pattSeq()->isPlaying();
    return hub.isPlaying();
}

void PianoRollDataView::paintBlock(QPainter& p, const TimelineBlock&, const QRectF& r, bool selected) {
    p.setPen(selected ? QPen(Qt::white, 1.5) : QPen(QColor(0x20, 0x40, 0x18)));
    p.setBrush(selected ? QColor(0xf0, 0xd0, 0x30) : QColor(0x8c, 0xd8, 0x48));
    p.drawRect(r);
}

void PianoRollDataView::paintOverlay(QPainter& p) {
    if (!drawable_) return;
    p.setPen(QColor(0xf0, 0xd0, 0x30));
    QFont f = p.font();
    f.setPixelSize(10);
    p.setFont(f);
    p.drawText(QRectF(0, 0, width() - 4, kRulerHeight), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("PEN"));
}

}  // namespace nw::timeline
