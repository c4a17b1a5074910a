// SongSeq: the track list, the undoable track and loop operations, and the
// main-queue reports.
#include <algorithm>

#include "platform/dispatch/Dispatch.h"
#include "sequencer/LiveRegistry.h"
#include "sequencer/RenderEpoch.h"
#include "sequencer/SongSeq.h"

namespace nw::sequencer {
namespace {

// Looks the sequence up by number at delivery time, since it may have been destroyed while the
// report was queued.
void deliverOperation(std::uint64_t seqId, std::int32_t operation) {
    SongSeq* seq = LiveRegistry<SongSeq>::find(seqId);
    if (!seq) return;
    if (SongSeqDelegate* d = seq->delegate()) d->songSequencerDidOperateSeq(*seq, operation);
}

}  // namespace

// The delegate hears of an operation later, from a queue, even when the caller is already on the
// main thread. It is therefore not called in the middle of the operation.
void SongSeq::postOperation(std::int32_t operation) {
    const std::uint64_t id = liveId_;
    if (dispatch::isRenderThread()) {
        dispatch::postFromRenderThread([id, operation] { deliverOperation(id, operation); });
    } else {
        dispatch::mainQueue()->async([id, operation] { deliverOperation(id, operation); });
    }
}

// ---- Track list ----

void SongSeq::publish(std::vector<SongTrackRef> tracks) {
    // A published list is replaced as a whole, never edited in place, because the render thread
    // may be walking it. Callers copy the current list, change the copy and publish that.
    auto* next = new TrackList{std::move(tracks)};
    const TrackList* old = trackList_.exchange(next, std::memory_order_acq_rel);
    // The old list, and any track only it still holds, outlives every tick that may walk it.
    RenderEpoch::retire(const_cast<TrackList*>(old), [](void* p) { delete static_cast<TrackList*>(p); });
}

std::vector<SongTrackRef> SongSeq::seqTracks() const { return trackList()->tracks; }

bool SongSeq::containsTrack(const SongTrack* track) const {
    const auto& tracks = trackList()->tracks;
    return std::any_of(tracks.begin(), tracks.end(), [track](const SongTrackRef& t) { return t.get() == track; });
}

std::uint16_t SongSeq::trackCount() const {
    const auto n = trackList()->tracks.size();
    // The list also holds the note-off track, which is not counted: three entries give 2.
    return static_cast<std::uint16_t>(n == 0 ? 0 : n - 1);
}

bool SongSeq::SEQAddTrackOnMainThreadOnly(const SongTrackRef& track) {
    if (!track) return false;
    SongSeqDelegate* d = delegate();
    if (containsTrack(track.get())) {
        if (d && d->respondsToDidFailWithError()) d->songSequencerDidFailWithError(*this, kSeqErrorTrackAlreadyAdded);
        return false;
    }
    // The extra one is the place of the note-off track.
    if (trackList()->tracks.size() >= kSeqMaxTracks + 1) {
        if (d && d->respondsToDidFailWithError()) d->songSequencerDidFailWithError(*this, kSeqErrorTrackLimit);
        return false;
    }
    // The track is brought into line with the sequence before it is published, so the render
    // thread first meets it at the right position. The loop range comes before the loop switch,
    // because switching on puts the loop marker into the chain at the start of that range.
    if (!track->SEQSetLoopStartPositionOnMainThreadOnly(loopStartPosition(), loopEndPosition())) return false;
    if (!track->SEQEnableLoopOnMainThreadOnly(isLoopOn())) return false;
    if (!track->SEQSeekTrackPositionOnMainThreadOnly(seqPositionTick())) return false;
    track->setNoteOnDelegate(this);
    track->setDateSource(this);
    auto tracks = trackList()->tracks;
    tracks.push_back(track);
    publish(std::move(tracks));
    postOperation(kSeqOperationTrackAdded);
    return true;
}

bool SongSeq::SEQRemoveTrackOnMainThreadOnly(const SongTrackRef& track) {
    // The note-off track ends every note of the sequence: it stays.
    if (!track || track == noteOffTrack_ || !containsTrack(track.get())) return false;
    auto tracks = trackList()->tracks;
    tracks.erase(std::find(tracks.begin(), tracks.end(), track));
    publish(std::move(tracks));
    // The track keeps us as its note delegate: a tick under way may still
    // send its notes, whose note-offs we schedule. Should it outlive us, our
    // destructor lets go of it.
    std::erase_if(formerTracks_, [](const std::weak_ptr<SongTrack>& w) { return w.expired(); });
    formerTracks_.push_back(track);
    postOperation(kSeqOperationTrackRemoved);
    return true;
}

bool SongSeq::startTrack(const SongTrackRef& track, std::uint32_t timingTick) {
    if (!track) return false;
    // The seek comes first because the start call compares the track's position with the grid.
    // With the sequence at 960 and a grid of 480 the track starts at once; at 1000 it waits for
    // 1440.
    track->SEQSeekTrackPositionOnMainThreadOnly(seqPositionTick());
    track->SEQStartTrackOnMainThreadOnlyWithTimingTick(timingTick);
    return true;
}

bool SongSeq::stopTrack(const SongTrackRef& track, std::uint32_t timingTick) {
    if (!track) return false;
    track->SEQStopTrackOnMainThreadOnlyWithTimingTick(timingTick);
    return true;
}

// ---- Undoable operations ----

bool SongSeq::runUndoable(CommandRef command) {
    // Runs the command before returning, so the result is that of the operation itself. Collecting
    // comes afterwards because commands such as adding a track retire lists through publish.
    mainThreadCommandInvoker_.pushCommand(std::move(command));
    const bool ok = mainThreadCommandInvoker_.invokeAllCommands();
    RenderEpoch::collect();
    return ok;
}

bool SongSeq::setLoop(bool on) {
    // An unchanged setting makes no undo step. This also guarantees that the earlier value was
    // !on, which is what the undo function below relies on.
    if (isLoopOn() == on) return true;
    auto apply = [this](bool value) -> CommandResult {
        isLoopOn_.store(value, std::memory_order_relaxed);
        bool ok = true;
        const auto& tracks = trackList()->tracks;
        // The call stands before "&& ok", so a track that refuses does not keep the others from
        // being switched.
        for (auto it = tracks.rbegin(); it != tracks.rend(); ++it) ok = (*it)->SEQEnableLoopOnMainThreadOnly(value) && ok;
        postOperation(value ? kSeqOperationLoopOn : kSeqOperationLoopOff);
        return ok ? kCommandDone : kCommandFailed;
    };
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_SeqLoop", [apply, on](Command&) { return apply(on); },
        [apply, on](Command&) { return apply(!on); }));
}

// Both functions hold the track by shared reference, so the undo step keeps it alive while it is
// out of the list.
bool SongSeq::addTrack(const SongTrackRef& track) {
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_SeqAddTrack",
        [this, track](Command&) { return SEQAddTrackOnMainThreadOnly(track) ? kCommandDone : kCommandFailed; },
        [this, track](Command&) { return SEQRemoveTrackOnMainThreadOnly(track) ? kCommandDone : kCommandFailed; }));
}

// Undo goes through the normal adding path: the track takes over the sequence's current loop and
// position, not those it had when removed, and is appended at the end of the list.
bool SongSeq::removeTrack(const SongTrackRef& track) {
    return runUndoable(std::make_shared<Command>(
        "MainThreadCommand_Seq_SeqRemoveTrack",
        [this, track](Command&) { return SEQRemoveTrackOnMainThreadOnly(track) ? kCommandDone : kCommandFailed; },
        [this, track](Command&) { return SEQAddTrackOnMainThreadOnly(track) ? kCommandDone : kCommandFailed; }));
}

void SongSeq::commandInvokerDidChangeUndoBuf(CommandInvoker&, std::uint32_t count) {
    if (SongSeqDelegate* d = delegate(); d && d->respondsToDidChangeUndoBuf()) d->songSequencerDidChangeUndoBuf(*this, count);
}

void SongSeq::commandInvokerDidChangeRedoBuf(CommandInvoker&, std::uint32_t count) {
    if (SongSeqDelegate* d = delegate(); d && d->respondsToDidChangeRedoBuf()) d->songSequencerDidChangeRedoBuf(*this, count);
}

}  // namespace nw::sequencer
