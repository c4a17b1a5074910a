#include "timeline/SongView.h"

namespace nw::timeline {

// Temporary stand-in bodies: the song view's operations arrive next.
SongView::SongView(QWidget* parent) : DataDrawingView(parent) {}
SongView::~SongView() = default;
void SongView::setDelegate(SongViewDelegate* d) { delegate_ = d; }
void SongView::update() { DataDrawingView::update(); }
void SongView::drawData() {}
void SongView::setNoteEvents(const sequencer::EventList&, std::int64_t) {}
bool SongView::createAndSelectEmptySongPhrase() { return false; }
void SongView::scrollViewDidScroll(QPoint) {}
void SongView::updateLoopButton() {}
void SongView::updateLoopStartView() {}
void SongView::updateLoopEndView() {}
void SongView::updateSongMuteStateOfTrackAtIndex(std::int64_t) {}
void SongView::updateAllSongMuteStates() {}
void SongView::updateSongBlockInfoAtIndex(std::int64_t) {}
void SongView::setTemporaryTrackPositions(std::optional<std::vector<std::int64_t>>) {}
void SongView::updateAutoScrollStateWithPoint(QPoint, std::int32_t) {}
void SongView::showSectionChainDropMenuAtPoint(QPoint) {}
void SongView::setDroppingSection(bool d) { droppingSection_ = d; }
void SongView::createSongPhrasesFromSectionAtIndex(std::int64_t, double) {}
bool SongView::creatingNewPhrase() const { return creatingNewPhrase_; }
bool SongView::droppingSection() const { return droppingSection_; }
bool SongView::pasting() const { return pasting_; }
std::optional<std::int64_t> SongView::pastingSectionIndex() const { return pastingSectionIndex_; }
std::int32_t SongView::drawDataCount() const { return drawDataCount_; }

}  // namespace nw::timeline
