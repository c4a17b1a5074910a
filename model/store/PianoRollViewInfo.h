// What the piano roll shows, as the clipboard reads it when events are
// pasted: which phrase or song block, which controller lane, and the lane's
// pitch-bend or controller events. The piano-roll view fills it; the record
// lives here because an engine folder never includes a screen folder's
// header. Main thread only.
#pragma once

#include <cstdint>

#include "sequencer/SongTrack.h"

namespace nw::model::store {

struct PianoRollViewInfo {
    std::int32_t mode = 0;        // 0 a pattern phrase, 1 a song block
    std::int64_t modelIndex = 0;  // the phrase slot or the song block shown
    std::int64_t ccIndex = 0;     // the controller number of the lane shown
    sequencer::EventList targetPBCCEvents;  // the lane's events, by positionTick
};

}  // namespace nw::model::store
