// Internal to SongSeq's editing files: the small helpers their commands share.
#pragma once

#include "sequencer/Command.h"
#include "sequencer/SongTrack.h"

namespace nw::sequencer::editing {

inline CommandResult result(bool ok) { return ok ? kCommandDone : kCommandFailed; }

// A track the main thread may edit now: not a record track during its take.
inline bool editable(const SongTrackRef& track) { return track && track->isEditableOnMainThread(); }

// An event of a record track during its take: its values are not edited then.
inline bool inRecordingTrack(const SongEvent& event) {
    const SongTrack* t = event.songTrack();
    return t && !t->isEditableOnMainThread();
}

// The track an event belongs to, as an owner, or null (no track, one not
// owned through a shared pointer, or one that is recording). Main thread.
inline SongTrackRef trackOf(const SongEventRef& event) {
    SongTrack* t = event ? event->songTrack() : nullptr;
    SongTrackRef track = t ? t->weak_from_this().lock() : nullptr;
    return editable(track) ? track : nullptr;
}

}  // namespace nw::sequencer::editing
