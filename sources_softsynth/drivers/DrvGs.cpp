// The GS form of the filter envelope member, chosen at key-on for voices of
// type 6: the envelope-time controllers limit the attack, decay and release
// rates through their own table, the release whatever the damper pedal does.
// Render thread only.
#include "sources_softsynth/drivers/DrvCh.h"

#include "sources_softsynth/WaveTableFormat.h"

#include <algorithm>
#include <cstdint>

using namespace nwtbl;

namespace {

// CEG_GS_CTRL_LIMIT by controller value 0-127 (64 is never read).
constexpr uint8_t kCegGsLimit[128] = {
    127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
    127, 127, 127, 91,  88,  83,  82,  81,  80,  79,  77,  75,  74,  73,  72,  72,  70,  68,  67,  66,  64,  63,
    61,  59,  57,  55,  53,  50,  49,  48,  46,  45,  44,  43,  43,  43,  42,  42,  41,  41,  40,  40,  127, 91,
    88,  83,  82,  81,  80,  79,  78,  77,  76,  75,  74,  74,  73,  72,  72,  70,  68,  67,  66,  64,  63,  61,
    60,  59,  57,  56,  55,  53,  51,  50,  49,  48,  46,  45,  44,  43,  43,  43,  42,  42,  41,  41,  40,  40,
    39,  38,  38,  37,  36,  35,  34,  33,  32,  31,  30,  28,  26,  24,  22,  18,  14,  6};

}  // namespace

int DrvCegGsLimit(int c) { return kCegGsLimit[std::clamp(c, 0, 127)]; }

int DRV_CH_C::GsCegAdjust(int which, int rate) const {
    const int c = Ctl(which == 1 ? 36 : which == 3 ? 37 : 38);
    if (c == 64) return rate;
    if (isDrum_ && which != 3) return rate;  // the decay limit alone reaches drums
    const int t = DrvCegGsLimit(c);
    if (c > 64) return std::min(rate, t);
    // A shortened attack only where the envelope rises from its start.
    if (which == 1 && static_cast<int16_t>(rd16(blockD_ + kFegLevel1 + 2)) <
                          static_cast<int16_t>(rd16(blockD_ + kFegLevel1)))
        return rate;
    return std::max(rate, t);
}
