// SongSeq: jobs for the render thread and the sequence's roles towards its
// tracks (note-off scheduling, clean-up requests).
#include "platform/dispatch/Dispatch.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/SongSeq.h"

namespace nw::sequencer {
namespace {

void cleanupOnMainThread(std::uint64_t seqId, std::uint64_t trackId) {
    SongSeq* seq = LiveRegistry<SongSeq>::find(seqId);
    SongTrack* track = LiveRegistry<SongTrack>::find(trackId);
    if (!seq || !track) return;
    if (SongTrackRef ref = track->weak_from_this().lock()) seq->cleanupSoundAsynchronouslyOnTrack(ref);
}

}  // namespace

// Only the main thread fills the render-thread queue. A job that finds it full
// is dropped: the render thread has stopped running ticks.
void SongSeq::pushSeqThreadCommand(CommandRef command) { seqThreadCommandInvoker_.pushCommand(std::move(command)); }

void SongSeq::flushNoteOffAsynchronously() {
    SongTrackNoteOff* off = noteOffTrack_.get();
    pushSeqThreadCommand(std::make_shared<Command>("SeqThreadCommand_Seq_FlushNoteOff", [off](Command&) {
        off->SEQFlushNoteOffOnSeqThreadOnly();
        return kCommandDone;
    }));
}

void SongSeq::flushNoteOffAsynchronouslyOnTrack(const SongTrackRef& track) {
    if (!track) return;
    SongTrackNoteOff* off = noteOffTrack_.get();
    pushSeqThreadCommand(std::make_shared<Command>("SeqThreadCommand_Seq_FlushNoteOff", [off, track](Command&) {
        off->SEQFlushNoteOffOnSeqThreadOnlyOnTrack(track.get());
        return kCommandDone;
    }));
}

void SongSeq::cleanupSoundAsynchronouslyOnTrack(const SongTrackRef& track) {
    if (!track) return;
    SongTrackNoteOff* off = noteOffTrack_.get();
    pushSeqThreadCommand(std::make_shared<Command>("SeqThreadCommand_Seq_TrackCleanupSound", [off, track](Command&) {
        off->SEQFlushNoteOffOnSeqThreadOnlyOnTrack(track.get());
        track->SEQCleanupControlChangeForSeqThreadOnly();
        return kCommandDone;
    }));
}

void SongSeq::tracksInTrackBlockRangeAsynchronously(std::function<void(const std::vector<SongTrack*>&)> block) {
    if (!block) return;
    // The list is made here, with room for every track, so the render thread only fills it.
    auto found = std::make_shared<std::vector<SongTrack*>>();
    found->reserve(kSeqMaxTracks + 1);
    pushSeqThreadCommand(std::make_shared<Command>(
        "SeqThreadCommand_Seq_TracksInTrackBlockRange", [this, found, block = std::move(block)](Command&) {
            found->clear();
            for (const auto& t : trackList()->tracks) {
                if (t == noteOffTrack_) continue;
                if (t->trackBlockRange().contains(t->trackPositionTick())) found->push_back(t.get());
            }
            block(*found);
            return kCommandDone;
        }));
}

void SongSeq::setMuteAsynchronously(bool mute, const SongTrackRef& track) {
    if (!track) return;
    pushSeqThreadCommand(std::make_shared<Command>("MainThreadCommand_Seq_TrackMute", [mute, track](Command&) {
        return track->SEQSetMuteOnSeqThreadOnly(mute) ? kCommandDone : kCommandFailed;
    }));
}

// ---- Roles towards the tracks ----

void SongSeq::trackDidSendNoteOn(SongTrack& track, std::uint8_t ch, std::uint8_t note, std::uint8_t,
                                 std::uint16_t gateTime, std::uint32_t eventTag) {
    noteOffTrack_->SEQScheduleNoteOffOnSeqThreadOnly(noteOffTrack_->trackPositionTick() + gateTime, ch, note, eventTag,
                                                     &track);
}

void SongSeq::trackWillSendNoteOn(SongTrack&, std::uint8_t ch, std::uint8_t note) {
    noteOffTrack_->SEQSendNoteOffOnSeqThreadOnlyForKey(ch, note);
}

// Only the main thread pushes render-thread jobs: from the render thread and
// from workers the request hops there first.
void SongSeq::trackCleanupSound(SongTrack& track) {
    const std::uint64_t seqId = liveId_, trackId = track.liveId();
    if (dispatch::isRenderThread()) {
        dispatch::postFromRenderThread([seqId, trackId] { cleanupOnMainThread(seqId, trackId); });
    } else if (dispatch::isMainThread()) {
        if (SongTrackRef ref = track.weak_from_this().lock()) cleanupSoundAsynchronouslyOnTrack(ref);
    } else {
        dispatch::mainQueue()->async([seqId, trackId] { cleanupOnMainThread(seqId, trackId); });
    }
}

}  // namespace nw::sequencer
