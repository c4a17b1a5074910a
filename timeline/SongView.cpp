/*
 * Shows the song's blocks on eight part rows and turns presses, wheel turns and section drops into
 * selections, scrolling and new blocks. Edits go through a SongBlockEditor; the block list is then
 * reloaded and the new blocks become the selection. Mute flags are kept per display row, so they
 * depend on the row order in force, the temporary one during a drag or else the model's. Notes are
 * handed in through setNoteEvents and stay in notes_ until a reload no longer lists their block.
 */
#include "timeline/SongView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "sequencer/SongEvent.h"
#include "sequencer/hub/SequenceManager.h"
#include "timeline/TimelinePalette.h"

namespace nw::timeline {

namespace {

constexpr double kTicksPerBeat = 240.0;
// Closer than this to an edge while dragging scrolls the view.
constexpr int kAutoScrollMargin = 32;
// What nextChainSection gives at the end of a chain; it lies outside the valid indexes 0-25.
constexpr std::int32_t kNoSection = 255;
constexpr std::int64_t kSectionCount = 26;

model::ModelManager& models() { return model::ModelManager::sharedManager(); }

}  // namespace

SongView::SongView(QWidget* parent) : DataDrawingView(parent) {}
SongView::~SongView() {
    // The menu deletes itself when closed, and the QPointer then reads null, so a menu already
    // gone is not deleted twice.
    if (dropMenu_) delete dropMenu_.data();
}

// Made afresh for each use; it holds nothing but references to the two shared managers.
SongBlockEditor SongView::editor() const { return {models(), model::UndoRedoManager::sharedManager()}; }

void SongView::setDelegate(SongViewDelegate* d) { delegate_ = d; }

// Refreshes everything, not just the pixels. Inside this class a plain repaint must be spelled
// QWidget::update(): a bare update() lands here, and from updateLoopButton it would recurse
// without end.
void SongView::update() {
    updateSongDuration();
    updateLoopButton();
    updateLoopStartView();
    updateLoopEndView();
    updateAllSongMuteStates();
    drawData();
}

void SongView::drawData() {
    if (models().isLoading()) return;
    ++drawDataCount_;
    reloadAndRepaint();
}

BlockList SongView::reloadBlocks() {
    BlockList blocks = editor().validBlocks(temporaryOrder_);
    // Notes of blocks that went away are forgotten.
    for (auto it = notes_.begin(); it != notes_.end();) {
        const bool present =
            std::any_of(blocks.begin(), blocks.end(), [&](const TimelineBlock& b) { return b.index == it->first; });
        // erase returns the next iterator; stepping on from the erased one would be undefined.
        it = present ? std::next(it) : notes_.erase(it);
    }
    return blocks;
}

// Replaces the whole note list of the block, skipping whatever is not a note-on. The block need
// not be listed yet, but the next reload drops its notes if it still isn't.
void SongView::setNoteEvents(const sequencer::EventList& events, std::int64_t block) {
    if (block < 0 || block >= kSongBlockCount) return;
    std::vector<Note>& notes = notes_[block];
    notes.clear();
    for (const sequencer::SongEventRef& e : events) {
        const auto* on = dynamic_cast<const sequencer::SongEventNoteOn*>(e.get());
        if (!on) continue;
        notes.push_back({on->positionTick() / kTicksPerBeat, on->gateTimeTickLength() / kTicksPerBeat, on->note()});
    }
    QWidget::update();
}

std::size_t SongView::noteCountOfBlock(std::int64_t block) const {
    // Looked up with find, since operator[] would add an empty entry and cannot be used in a const
    // method.
    const auto it = notes_.find(block);
    return it == notes_.end() ? 0 : it->second.size();
}

// Places the block at the current time, rounded down to the song grid, on the current part. Also
// returns false when that part is outside 0-7.
bool SongView::createAndSelectEmptySongPhrase() {
    const double position = quantizedDown(sequencer::SequenceManager::sharedManager().currentTimeStamp(true),
                                          models().commonModel().songQuantize());
    // Raised only around the edit, so code that runs during it can ask creatingNewPhrase().
    creatingNewPhrase_ = true;
    const std::optional<std::int64_t> made = editor().createEmptyBlock(position, models().appModel().crTrack());
    creatingNewPhrase_ = false;
    if (!made) return false;
    // Reloaded before selecting, so the new block is already in the list when the selection names
    // it.
    reloadAndRepaint();
    setSelection({*made});
    return true;
}

void SongView::createSongPhrasesFromSectionAtIndex(std::int64_t section, double xInSelf) {
    const double position = quantizedDown(axis().beatAtX(xInSelf), models().commonModel().songQuantize());
    pastingSectionIndex_ = section;
    const std::vector<std::int64_t> made = editor().createBlocksFromSection(section, position);
    // Cleared before the early return, so a section that made no blocks doesn't remain marked as
    // being pasted.
    pastingSectionIndex_.reset();
    if (made.empty()) return;
    reloadAndRepaint();
    setSelection(BlockSelection(made.begin(), made.end()));
}

void SongView::createSongPhrasesFromSectionChainAtX(double xInSelf) {
    createSongPhrasesFromSectionChainAtIndex(models().appModel().crSection(), xInSelf);
}

// Each section that yields blocks is an undo step of its own, so a chain of three can take three
// undos. A section without phrases places nothing but still moves x on by its length.
void SongView::createSongPhrasesFromSectionChainAtIndex(std::int64_t first, double xInSelf) {
    // The chain from `first` on, each section once, each placed where the
    // one before it ends.
    const sequencer::SequenceManager& hub = sequencer::SequenceManager::sharedManager();
    std::int64_t section = first;
    std::vector<bool> seen(kSectionCount, false);
    double x = xInSelf;
    // A chain that loops, such as 0, 1, 0, stops when it meets 0 again; without `seen` it would
    // place blocks until none were free.
    while (section >= 0 && section < kSectionCount && !seen[static_cast<std::size_t>(section)]) {
        seen[static_cast<std::size_t>(section)] = true;
        createSongPhrasesFromSectionAtIndex(section, x);
        const model::SectionModel* m = models().sectionModelAtIndex(static_cast<std::int32_t>(section));
        // Repeats the rounding done when the section was placed, so x moves on from its real
        // start. With a grid step of 4, a drop at beat 5 starts at beat 4, and a section of 8
        // beats puts the next one at beat 12.
        const double start = quantizedDown(axis().beatAtX(x), models().commonModel().songQuantize());
        x = axis().xForBeat(start + (m ? m->sectionLength() : 0.0));
        const std::int32_t next = hub.nextChainSection(static_cast<int>(section));
        if (next == kNoSection) break;
        section = next;
    }
}

void SongView::showSectionChainDropMenuAtPoint(QPoint pointInSelf) {
    if (dropMenu_) delete dropMenu_.data();
    // Owned by this view, yet it goes away on close; dropMenu_ then turns null by itself.
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const double x = pointInSelf.x();
    // The section being dropped here (the drag ends while the menu is up),
    // else the current one.
    const std::int64_t dragged = model::draggedSectionIndex();
    const std::int64_t section =
            dragged >= 0 && dragged < kSectionCount ? dragged : models().appModel().crSection();
    // x and section are captured by value, because popup() below returns at once and the action
    // runs after this call has ended.
    menu->addAction(QStringLiteral("Section"), this,
                    [this, x, section] { createSongPhrasesFromSectionAtIndex(section, x); });
    menu->addAction(QStringLiteral("Section Chain"), this,
                    [this, x, section] { createSongPhrasesFromSectionChainAtIndex(section, x); });
    dropMenu_ = menu;
    menu->popup(mapToGlobal(pointInSelf));
}

// Takes only the vertical offset, as beats are scrolled through setFirstBeat.
void SongView::scrollViewDidScroll(QPoint partStripOffset) {
    rowScroll_ = std::max(0, partStripOffset.y());
    QWidget::update();
}

// In pixels, without the axis's left inset: first beat 10 at 16 pixels per beat gives x = 160.
QPoint SongView::contentOffset() const {
    return {static_cast<int>(axis().firstBeat() * axis().pixelsPerBeat()), static_cast<int>(rowScroll_)};
}

void SongView::setFirstBeat(double beat) {
    mutableAxis().setFirstBeat(beat);
    QWidget::update();
}

void SongView::updateLoopButton() {
    loopButtonOn_ = models().commonModel().songLoopSw();
    QWidget::update();
}
void SongView::updateLoopStartView() { updateSongDuration(); }
void SongView::updateLoopEndView() { updateSongDuration(); }

// The model mutes parts while the view shades rows, so each flag is stored under the row its part
// is shown on: a muted part 0 on row 3 sets rowMuted_[3]. A temporary order counts only with
// exactly 8 entries, since it is indexed by part.
void SongView::readMuteStates() {
    const RowOrder rows = temporaryOrder_ && temporaryOrder_->size() == 8 ? *temporaryOrder_ : editor().modelRowOrder();
    // Cleared first, so a row that no part maps to does not keep an old flag.
    std::fill(rowMuted_.begin(), rowMuted_.end(), false);
    for (std::int32_t part = 0; part < 8; ++part) {
        const model::TrackModel* t = models().trackModelAtIndex(part);
        const std::int64_t row = rows[static_cast<std::size_t>(part)];
        if (t && row >= 0 && row < 8) rowMuted_[static_cast<std::size_t>(row)] = t->muteSwitch();
    }
}

void SongView::updateSongMuteStateOfTrackAtIndex(std::int64_t part) {
    if (part < 0 || part >= 8) return;
    readMuteStates();
    QWidget::update();
}
void SongView::updateAllSongMuteStates() {
    readMuteStates();
    QWidget::update();
}
bool SongView::rowMuted(std::int64_t row) const {
    return row >= 0 && row < 8 && rowMuted_[static_cast<std::size_t>(row)];
}

// The index is only checked for range; the whole list is reloaded, because the change may have
// added, removed or moved the block.
void SongView::updateSongBlockInfoAtIndex(std::int64_t block) {
    if (block < 0 || block >= kSongBlockCount) return;
    reloadAndRepaint();
}

// The order must be stored before the mute flags are read, as they are placed by it.
void SongView::setTemporaryTrackPositions(std::optional<std::vector<std::int64_t>> order) {
    temporaryOrder_ = std::move(order);
    readMuteStates();
    reloadAndRepaint();
}

// Scrolls one beat per call, and only if the direction agrees with the edge: in a view 800 wide, x
// from 768 on scrolls right when direction is positive. Direction 0 is just recorded.
void SongView::updateAutoScrollStateWithPoint(QPoint pointInSelf, std::int32_t direction) {
    autoScrollDirection_ = direction;
    if (direction == 0) return;
    const double beat = 1.0;
    if (pointInSelf.x() >= width() - kAutoScrollMargin && direction > 0) setFirstBeat(axis().firstBeat() + beat);
    else if (pointInSelf.x() <= kAutoScrollMargin && direction < 0) setFirstBeat(axis().firstBeat() - beat);
}

void SongView::setDroppingSection(bool d) { droppingSection_ = d; }
bool SongView::creatingNewPhrase() const { return creatingNewPhrase_; }
bool SongView::droppingSection() const { return droppingSection_; }
bool SongView::pasting() const { return pasting_; }
std::optional<std::int64_t> SongView::pastingSectionIndex() const { return pastingSectionIndex_; }
std::int32_t SongView::drawDataCount() const { return drawDataCount_; }

// BlockSelection is an ordered set, so begin() is the lowest index.
void SongView::selectionDidUpdate() {
    // The app's selected block: the lowest selected one, -1 for none.
    model::setSelectedSongPhraseIndex(selection().empty() ? -1 : *selection().begin());
    QWidget::update();
}

double SongView::rowsTop() const { return kRulerHeight - rowScroll_; }
// The eight rows share the height below the ruler but never get thinner than 24 pixels. With 160
// pixels there they need 192, and the wheel can scroll the remaining 32.
double SongView::rowHeight() const { return std::max(24.0, (height() - kRulerHeight) / 8.0); }

void SongView::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // A press in the ruler leaves the selection alone.
    if (p.y() < kRulerHeight) return;
    // p.y() is at or below the ruler and rowScroll_ is not negative, so the cast rounds down.
    // Below the last row this gives 8 or more, which matches no block and so deselects.
    const auto row = static_cast<std::int64_t>((p.y() - rowsTop()) / rowHeight());
    const std::int64_t hit = blockAt(blocks(), axis().beatAtX(p.x()), row);
    if (hit < 0) {
        deselectAllBlocks();
        return;
    }
    setSelection({hit});
    const model::SongPhraseModel* m = models().songPhraseModelAtIndex(static_cast<std::int32_t>(hit));
    // The part comes from the model, not from the row, since the two differ once parts are
    // reordered.
    if (delegate_ && m) delegate_->songViewBlockDidSelectAtTrackIndex(*this, m->trackNumber());
}

void SongView::wheelEvent(QWheelEvent* event) {
    const QPoint d = event->angleDelta();
    // One wheel notch is 120 units, which makes one beat sideways or 30 pixels vertically.
    if (d.x() != 0) setFirstBeat(axis().firstBeat() - d.x() / 120.0);
    if (d.y() != 0) {
        // Zero when all eight rows fit, which pins rowScroll_ to 0.
        const double maxScroll = std::max(0.0, rowHeight() * 8 - (height() - kRulerHeight));
        rowScroll_ = std::clamp(rowScroll_ - d.y() / 4.0, 0.0, maxScroll);
        QWidget::update();
    }
    if (delegate_) delegate_->songViewScrollViewDidScroll(*this, contentOffset());
}

void SongView::paintBackground(QPainter& p) {
    DataDrawingView::paintBackground(p);
    const double h = rowHeight();
    for (std::int64_t r = 0; r < 8; ++r)
        if (rowMuted(r)) p.fillRect(QRectF(0, rowsTop() + r * h, width(), h), QColor(0, 0, 0, 110));
}

void SongView::paintBlock(QPainter& p, const TimelineBlock& block, const QRectF& r, bool selected) {
    const model::SongPhraseModel* m = models().songPhraseModelAtIndex(static_cast<std::int32_t>(block.index));
    const std::int64_t part = m ? m->trackNumber() : 0;
    const model::TrackModel* t = models().trackModelAtIndex(static_cast<std::int32_t>(part));
    // The colour follows the part, so a block keeps it on whichever row it is drawn. Without a
    // track, -1 picks the part's own colour.
    QColor fill = partColor(t ? t->trackColor() : -1, part);
    if (rowMuted(block.row)) fill = fill.darker(180);
    p.setPen(selected ? QPen(Qt::white, 2) : QPen(fill.darker(160), 1));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    if (m && m->loopSwitch()) {
        p.setPen(QPen(fill.lighter(140), 1, Qt::DashLine));
        p.drawLine(QPointF(r.left() + 2, r.bottom() - 3), QPointF(r.right() - 2, r.bottom() - 3));
    }
    // The block's notes across its height, lowest pitch at the bottom.
    const auto it = notes_.find(block.index);
    if (it == notes_.end() || it->second.empty()) return;
    // Start at opposite ends, so the first note sets both.
    int low = 127, high = 0;
    for (const Note& n : it->second) low = std::min(low, n.note), high = std::max(high, n.note);
    // At least an octave, so a block with a single pitch shows a thin bar instead of a filled one.
    const double span = std::max(12, high - low + 1);
    const QRectF inner = r.adjusted(2, 4, -2, -4);
    p.setPen(Qt::NoPen);
    p.setBrush(fill.darker(220));
    const double ppb = axis().pixelsPerBeat();
    for (const Note& n : it->second) {
        // Notes that start at or past the block's end are not drawn; one that runs over it is cut
        // below. In a 4-beat block, a note at beat 3 of length 2 is drawn 1 beat long.
        if (n.start >= block.length) continue;
        // The bar's top edge. With 48 pixels and a span of 12, a semitone is 4 pixels, so a note 5
        // above the lowest has its top 24 pixels above the bottom.
        const double y = inner.bottom() - (n.note - low + 1) * inner.height() / span;
        const double w = std::max(1.5, std::min(n.length, block.length - n.start) * ppb);
        p.drawRect(QRectF(inner.left() + n.start * ppb, y, w, std::max(1.5, inner.height() / span)));
    }
}

// Draws from loopButtonOn_, so a change of the loop switch shows only after updateLoopButton has
// read it.
void SongView::paintOverlay(QPainter& p) {
    // The loop switch in the ruler's corner, lit while the song loops.
    const QRectF button(width() - 34, 2, 30, kRulerHeight - 4);
    p.setPen(QColor(0x10, 0x10, 0x10));
    p.setBrush(loopButtonOn_ ? QColor(0x3c, 0x8c, 0xd8) : QColor(0x50, 0x54, 0x5c));
    p.drawRoundedRect(button, 3, 3);
    p.setPen(loopButtonOn_ ? Qt::white : QColor(0xa0, 0xa0, 0xa0));
    QFont f = p.font();
    f.setPixelSize(9);
    p.setFont(f);
    p.drawText(button, Qt::AlignCenter, QStringLiteral("LOOP"));
}

}  // namespace nw::timeline
