// The host blocks through which hosted units learn the host's transport,
// tempo, beat and time signature. Set once before the graph starts (the main
// screen's start-up sets them; see sequencer/HostBlocks.h); called on the
// render thread every cycle, so each must only read atomics.
#pragma once

#include <cstdint>
#include <functional>

namespace nw::sequencer {

struct HostTimeBlocks {
    std::function<bool()> isHostPlaying;
    std::function<bool()> isHostRecording;  // never set on this platform
    std::function<double()> currentHostTempo;
    std::function<double()> currentHostBeat;
    std::function<void(float* numerator, std::uint32_t* denominator)> currentHostTimeSignature;

    bool any() const { return isHostPlaying || currentHostTempo || currentHostBeat || currentHostTimeSignature; }
};

}  // namespace nw::sequencer
