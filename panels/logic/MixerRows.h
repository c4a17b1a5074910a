// Where the mixer's rows and their controls sit: one row per part at the part
// column's row pitch, placed by the part's display row, the part's name at
// the left and its five knobs side by side after it, all inside the width the
// mixer is given. Any thread (pure).
#pragma once

#include <array>
#include <cstdint>

#include "panels/logic/MixerStrips.h"
#include "panels/logic/PanelFit.h"

namespace nw::panels {

struct MixerRowFrames {
    FitRect row;   // the whole row, one pitch high
    FitRect name;  // the part's name
    std::array<FitRect, kMixerKnobCount> knobs;  // volume, pan, variation, chorus, reverb
};

// The frames of the row at display row `row` (0 at the top) in a mixer
// `width` points wide whose rows are `pitch` points apart.
MixerRowFrames mixerRowFrames(int width, int pitch, std::int64_t row);

}  // namespace nw::panels
