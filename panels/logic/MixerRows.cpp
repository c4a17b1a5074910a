#include "panels/logic/MixerRows.h"

#include <algorithm>
#include <cmath>

namespace nw::panels {

MixerRowFrames mixerRowFrames(int width, int pitch, std::int64_t row) {
    // A gap of about a 180th of the width (2 points on phones, 4 on a
    // tablet) around and between the controls; the name takes under a fifth.
    const int gap = std::max(2, static_cast<int>(std::lround(width / 180.0)));
    const int nameWidth = static_cast<int>(std::lround(width * 0.18));
    const int top = static_cast<int>(row) * pitch;
    MixerRowFrames f;
    f.row = {0, top, width, pitch};
    f.name = {gap, top + gap / 2, nameWidth - gap, pitch - gap};
    const int left = gap + nameWidth;
    const int column = (width - left - gap) / static_cast<int>(kMixerKnobCount);
    for (std::size_t k = 0; k < kMixerKnobCount; ++k)
        f.knobs[k] = {left + static_cast<int>(k) * column, top + gap / 2, column - gap, pitch - gap};
    return f;
}

}  // namespace nw::panels
