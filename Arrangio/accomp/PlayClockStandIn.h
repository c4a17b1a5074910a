// Stand-in for the two play-object counters the track objects read, until
// the play object (acc_sPlayObject, with its clock, sections and hooks)
// lands with the engine's play path and replaces this record: the absolute
// tick of the current section, passed to the parts' velocity shaping, and
// the chord-change timer, negative for 960 ticks of play after a chord
// change (the to-root window of note transposition).
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

struct PlayClockStandIn {
    std::uint64_t nowTime = 0;
    std::int64_t chordChgTimer = 0;
};

extern PlayClockStandIn acc_sPlayClockStandIn;

}  // namespace Arrangio::accomp
