// Internal to SongSeq's editing files: the small helpers their commands share.
#pragma once

#include "sequencer/Command.h"
#include "sequencer/SongTrack.h"

namespace nw::sequencer::editing {

inline CommandResult result(bool ok) { return ok ? kCommandDone : kCommandFailed; }

// The track an event belongs to, as an owner, or null (no track, or one not
// owned through a shared pointer). Main thread.
inline SongTrackRef trackOf(const SongEventRef& event) {
    SongTrack* t = event ? event->songTrack() : nullptr;
    return t ? t->weak_from_this().lock() : nullptr;
}

}  // namespace nw::sequencer::editing
