// Stand-in for the play-object fields the track objects read and write,
// until the play object (acc_sPlayObject, with its clock, sections and
// hooks) lands with the engine's play path and replaces this record: the
// absolute tick of the current section, passed to the parts' velocity
// shaping; the chord-change timer, negative for 960 ticks of play after a
// chord change (the to-root window of note transposition); the break and
// run flags; the measure position and the armed retrigger.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

struct PlayClockStandIn {
    std::uint64_t nowTime = 0;
    std::int64_t chordChgTimer = 0;
    std::uint64_t measPos = 0;
    std::uint8_t runFlag = 0;           // 0x7F while playback runs
    std::uint8_t breakOn = 0;           // 0x7F: all tracks silent
    std::uint8_t retriggerPending = 0;  // 0x7F: retrigger at the next grid point
};

extern PlayClockStandIn acc_sPlayClockStandIn;

}  // namespace Arrangio::accomp
