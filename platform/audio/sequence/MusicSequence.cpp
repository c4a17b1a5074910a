// The sequence's track list and the names of the layer's statuses.
#include "platform/audio/sequence/MusicSequence.h"

#include <algorithm>

namespace nw::platform::audio {

// Turns statuses into their constant names and manages the sequence's numbered tracks, which the
// sequence owns through unique pointers. Callers hold plain pointers to tracks and pass them back
// to find an index or to dispose of one. The tempo track is kept apart, so none of the lookups
// here reach it.
const char* sequenceStatusName(SequenceStatus status) {
    switch (status) {
    case kSequenceNoErr: return "kSequenceNoErr";
    case kSequenceErrInvalidEventType: return "kSequenceErrInvalidEventType";
    case kSequenceErrTrackIndex: return "kSequenceErrTrackIndex";
    case kSequenceErrNotMidiFile: return "kSequenceErrNotMidiFile";
    case kSequenceErrFormatUnsupported: return "kSequenceErrFormatUnsupported";
    case kSequenceErrDivisionUnsupported: return "kSequenceErrDivisionUnsupported";
    case kSequenceErrChunkPastData: return "kSequenceErrChunkPastData";
    case kSequenceErrEventPastData: return "kSequenceErrEventPastData";
    case kSequenceErrVariableLength: return "kSequenceErrVariableLength";
    case kSequenceErrNoRunningStatus: return "kSequenceErrNoRunningStatus";
    case kSequenceErrParameter: return "kSequenceErrParameter";
    default: return "unknown status";
    }
}

// The tempo track must exist from the start, because tempoTrack() dereferences it without a check.
MusicSequence::MusicSequence() : tempo_(std::make_unique<MusicTrack>()) {}

MusicTrack* MusicSequence::trackAtIndex(std::size_t index) {
    return index < tracks_.size() ? tracks_[index].get() : nullptr;
}

const MusicTrack* MusicSequence::trackAtIndex(std::size_t index) const {
    return index < tracks_.size() ? tracks_[index].get() : nullptr;
}

// Growing the list moves the owning pointers, not the tracks, so pointers handed out earlier stay
// valid until their track is disposed of or a load replaces the list.
MusicTrack* MusicSequence::newTrack() {
    tracks_.push_back(std::make_unique<MusicTrack>());
    return tracks_.back().get();
}

// Destroys the track, so the caller's pointer dangles afterwards and later tracks move down one
// index.
SequenceStatus MusicSequence::disposeTrack(MusicTrack* track) {
    const auto it = std::find_if(tracks_.begin(), tracks_.end(), [&](const auto& t) { return t.get() == track; });
    if (track == nullptr || it == tracks_.end()) return kSequenceErrTrackIndex;
    tracks_.erase(it);
    return kSequenceNoErr;
}

std::int64_t MusicSequence::indexOfTrack(const MusicTrack* track) const {
    for (std::size_t i = 0; i < tracks_.size(); ++i)
        if (tracks_[i].get() == track) return static_cast<std::int64_t>(i);
    return -1;
}

}  // namespace nw::platform::audio
