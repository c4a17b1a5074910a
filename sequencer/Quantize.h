// The one grid rule of the sequencer: editing's quantisation and the record
// track both snap ticks with it.
#pragma once

#include <cstdint>

namespace nw::sequencer {

// The grid line nearest to `tick`; a tick exactly halfway goes to the earlier
// line. A tick or grid of 0 leaves the tick as it is. Any thread.
constexpr std::uint32_t quantizeTickToGrid(std::uint32_t tick, std::uint32_t grid) {
    if (tick == 0 || grid == 0) return tick;
    const std::uint32_t r = tick % grid;
    return tick - r + (r > grid / 2 ? grid : 0);
}

}  // namespace nw::sequencer
