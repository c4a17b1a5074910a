// The piano roll: a phrase's or a block's events as note bars over a key
// column, with the voice list beside it. It sizes itself to its background
// image at the origin. Main thread only.
#pragma once

#include <QWidget>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "sequencer/SongEvent.h"
#include "sequencer/SongTrack.h"
#include "sequencer/hub/SequenceManagerDelegate.h"
#include "timeline/DataDrawingView.h"

namespace nw::timeline {

class PianoRollView;

class PianoRollViewDelegate {
public:
    virtual ~PianoRollViewDelegate() = default;
    virtual void pianoRollViewDidChangeFrontViewWithType(PianoRollView&, std::int32_t type) = 0;
};

class PianoRollView : public QWidget {
public:
    explicit PianoRollView(QWidget* parent = nullptr);
    ~PianoRollView() override;

    void setDelegate(PianoRollViewDelegate*);
    void update();
    DataDrawingView& dataView();
    void updateSelectedVoice();
    void setDrawable(bool penMode);
    void setEvents(const sequencer::EventList& events, sequencer::SongEventType type, sequencer::SeqMode mode,
                   std::int64_t phraseIndex);
    void addEvent(const sequencer::SongEventRef&, std::int64_t phraseIndex);
    void removeEvent(const sequencer::SongEventRef&, std::int64_t phraseIndex);
    void updateEvent(const sequencer::SongEventRef&, std::int64_t phraseIndex);
    void resetGestures();
    std::size_t eventCount() const;  // the note bars it lists (tests)

private:
    PianoRollViewDelegate* delegate_ = nullptr;
    DataDrawingView* dataView_ = nullptr;
    sequencer::EventList events_;
};

}  // namespace nw::timeline
