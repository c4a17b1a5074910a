#include "timeline/PianoRollView.h"

namespace nw::timeline {

// Temporary stand-in bodies: the piano roll's operations arrive next.
PianoRollView::PianoRollView(QWidget* parent) : QWidget(parent), dataView_(new DataDrawingView(this)) {}
PianoRollView::~PianoRollView() = default;
void PianoRollView::setDelegate(PianoRollViewDelegate* d) { delegate_ = d; }
void PianoRollView::update() { QWidget::update(); }
DataDrawingView& PianoRollView::dataView() { return *dataView_; }
void PianoRollView::updateSelectedVoice() {}
void PianoRollView::setDrawable(bool) {}
void PianoRollView::setEvents(const sequencer::EventList& events, sequencer::SongEventType, sequencer::SeqMode,
                              std::int64_t) {
    events_ = events;
}
void PianoRollView::addEvent(const sequencer::SongEventRef&, std::int64_t) {}
void PianoRollView::removeEvent(const sequencer::SongEventRef&, std::int64_t) {}
void PianoRollView::updateEvent(const sequencer::SongEventRef&, std::int64_t) {}
void PianoRollView::resetGestures() {}
std::size_t PianoRollView::eventCount() const { return events_.size(); }

}  // namespace nw::timeline
