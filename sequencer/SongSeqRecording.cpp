// SongSeq: arming and stopping record tracks, and the undo step of a take.
#include <algorithm>

#include "sequencer/LiveRegistry.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/SongSeq.h"
#include "sequencer/SongSeqEditingSupport.h"

namespace nw::sequencer {

using editing::result;

// A track joins currentRecordingTracks_ once however often it is armed, while the quantize tick
// and the option flag are taken anew from each call. The quantize tick is set before the start
// call, so it is in place when the take is prepared.
bool SongSeq::recStandby(const SongTrackRecRef& track, std::int32_t recOptionFlag, std::int32_t recQuantizeTick) {
    if (!track) return false;
    if (std::find(currentRecordingTracks_.begin(), currentRecordingTracks_.end(), track) ==
        currentRecordingTracks_.end()) {
        currentRecordingTracks_.push_back(track);
    }
    track->setRecQuantizeTick(recQuantizeTick);
    return track->SEQStartRecTrackOnMainThreadOnlyWithRecOptionFlag(recOptionFlag);
}

bool SongSeq::recStop(const SongTrackRecRef& track) {
    if (!track) return false;
    std::erase(currentRecordingTracks_, track);
    if (!track->SEQStopRecTrackOnMainThreadOnly()) return false;
    // A sequence that does not play gives the track no tick: this job, run on
    // the next timer tick whether or not the sequence plays, ends the take.
    pushSeqThreadCommand(std::make_shared<Command>("SeqThreadCommand_Seq_RecStop", [track](Command&) {
        if (track->recTrackState() == kRecStateStopRequested) track->SEQStopRecOnSeqThreadOnlyAutomatically(false);
        return kCommandDone;
    }));
    // The callback carries only the sequence's number and a weak pointer, so a take that is still
    // ending keeps neither object alive. If either is gone by then, no undo step is made.
    const std::uint64_t seqId = liveId_;
    track->whenTakeEndedOnMainThreadOnly([seqId, weak = std::weak_ptr<SongTrackRec>(track)] {
        SongSeq* seq = LiveRegistry<SongSeq>::find(seqId);
        if (auto t = weak.lock(); seq && t) seq->notifyRecStop(t);
    });
    return true;
}

// Turns an ended take into one undo step. It refuses while the take is active, because the step is
// built from the track's lists of the last take.
bool SongSeq::notifyRecStop(const SongTrackRecRef& track) {
    if (!track || track->isTakeActive()) return false;
    static const std::string kAdded = "Key_RecStopAddedEvents";
    static const std::string kRemoved = "Key_RecStopRemovedEvents";
    // The take already changed the track; the step only makes it undoable.
    auto apply = [track](const EventList& insert, const EventList& remove) {
        bool ok = true;
        // Removals go first: an insertion is refused once the track holds its full number of
        // events. Each call stands before "&& ok", so one failure does not keep the remaining
        // events from being handled.
        for (const auto& e : remove) ok = track->SEQRemoveEventOnMainThreadOnly(e, true) && ok;
        for (const auto& e : insert) ok = track->SEQInsertEventOnMainThreadOnly(e, true) && ok;
        return result(ok);
    };
    const bool ok = runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_RecTrackRecStop",
        [track](Command& c) -> CommandResult {
            // The first run only saves the two lists and edits nothing.
            EventList added = track->lastRecAddedEvents();
            EventList removed = track->lastRecRemovedEvents();
            if (added.empty() && removed.empty()) return kCommandNothingToDo;
            c.savedDataDictionary()[kAdded] = std::move(added);
            c.savedDataDictionary()[kRemoved] = std::move(removed);
            return kCommandDone;
        },
        [apply](Command& c) {
            auto& d = c.savedDataDictionary();
            // Undo swaps the roles of the lists. After a take that added three notes and removed
            // one, undo takes out the three and puts the one back; redo does the reverse.
            return apply(std::any_cast<EventList&>(d[kRemoved]), std::any_cast<EventList&>(d[kAdded]));
        },
        [apply](Command& c) {
            auto& d = c.savedDataDictionary();
            return apply(std::any_cast<EventList&>(d[kAdded]), std::any_cast<EventList&>(d[kRemoved]));
        }));
    // Must follow runUndoable, whose command reads the take's lists from the track.
    track->releaseTakeLeftoversOnMainThreadOnly();
    return ok;
}

bool SongSeq::recMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::uint32_t eventTag,
                             const SongTrackRecRef& track) {
    if (!track) return false;
    return track->SEQRecordMidiMessageOnMainThreadOnly(bytes, static_cast<std::uint8_t>(length & 0xFF), eventTag);
}

}  // namespace nw::sequencer
