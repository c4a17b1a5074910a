// What the piano roll lists: the note bars of the phrase or song block it
// shows and the events of its controller lane, kept in position order, and
// the record the clipboard reads when events are pasted
// (model::store::PianoRollViewInfo). No widgets. Main thread only.
#pragma once

#include <cstdint>

#include "model/store/PianoRollViewInfo.h"
#include "sequencer/SongEvent.h"
#include "sequencer/SongTrack.h"
#include "sequencer/hub/SequenceManagerDelegate.h"
#include "timeline/TimelineBlocks.h"

namespace nw::timeline {

// The controller lane's number for the pitch-bend lane.
inline constexpr std::int64_t kPitchBendLane = -2;

class PianoRollEvents {
public:
    // The events the sequencer sent for one phrase (mode 0) or song block
    // (mode 1): note-ons when `type` is the note type, else the lane's events
    // (pitch bends on the pitch-bend lane, control changes of the lane's
    // number). Another phrase or mode empties both lists first.
    void setEvents(const sequencer::EventList& events, sequencer::SongEventType type, sequencer::SeqMode mode,
                   std::int64_t phraseIndex);
    // One event of the shown phrase; false (nothing changes) for another
    // phrase or an event the piano roll does not list.
    bool add(const sequencer::SongEventRef& event, std::int64_t phraseIndex);
    bool remove(const sequencer::SongEventRef& event, std::int64_t phraseIndex);
    // The event changed in place: its list is put back in position order.
    bool update(const sequencer::SongEventRef& event, std::int64_t phraseIndex);

    // The lane shown: a control number 0-127 or kPitchBendLane. Changing it
    // empties the lane's events (the sequencer is asked for the new ones).
    void setLane(std::int64_t lane);
    std::int64_t lane() const { return info_.ccIndex; }

    const sequencer::EventList& notes() const { return notes_; }
    const sequencer::EventList& laneEvents() const { return info_.targetPBCCEvents; }
    sequencer::SeqMode mode() const { return info_.mode; }
    std::int64_t phraseIndex() const { return info_.modelIndex; }
    const model::store::PianoRollViewInfo& viewInfo() const { return info_; }

    // The note bars as blocks: index = position in notes(), row = 127 - note,
    // start and length in beats.
    BlockList noteBlocks() const;

private:
    bool isNote(const sequencer::SongEvent& e) const;
    bool isLaneEvent(const sequencer::SongEvent& e) const;
    bool isShown(std::int64_t phraseIndex) const { return phraseIndex == info_.modelIndex; }

    sequencer::EventList notes_;
    model::store::PianoRollViewInfo info_{0, 0, kPitchBendLane, {}};
};

}  // namespace nw::timeline
