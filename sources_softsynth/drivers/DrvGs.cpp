// The GS forms of the amplitude and filter envelope members, chosen at
// key-on for voices of type 6: the envelope-time controllers move and limit
// the attack, decay and release rates through their own tables (the filter
// envelope's release whatever the damper pedal does). Render thread only.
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

// The GS attack limits by attack-time value - 64 (entry 0 is never read).
constexpr uint8_t kGsAttack[64] = {127, 84, 77, 72, 68, 66, 62, 58, 56, 54, 52, 50, 48, 46, 46, 44,
                                   44,  42, 42, 40, 40, 38, 36, 34, 34, 34, 32, 30, 30, 28, 28, 26,
                                   26,  26, 24, 24, 24, 22, 22, 20, 20, 18, 18, 18, 16, 16, 16, 14,
                                   14,  12, 12, 12, 10, 10, 8,  8,  6,  6,  6,  4,  4,  4,  2,  2};

// The GS release limits: 111 entries falling evenly from 92 to 2, entered
// at a program's start offset plus the value - 64. Every program starts at 0
// here: the table's voices share one release response.
constexpr int kGsReleaseEntries = 111, kGsReleaseStart = 0;
int GsRelease(int j) {
    j = std::clamp(j, 0, kGsReleaseEntries - 1);
    return 92 - (90 * j + (kGsReleaseEntries - 1) / 2) / (kGsReleaseEntries - 1);
}

}  // namespace

int DrvGsAttackLimit(int c) { return kGsAttack[std::clamp(c - 64, 0, 63)]; }
int DrvGsReleaseLimit(int c) { return GsRelease(kGsReleaseStart + std::clamp(c, 64, 127) - 64); }

int DRV_CH_C::GsAegAttack(int r) const {
    const int c = Ctl(36);
    if (c < 64) return r + 64 - c;
    if (c > 64) return std::min(r, DrvGsAttackLimit(c));
    return r;
}

int DRV_CH_C::GsDecayCtrl(int r) const {
    const int c = Ctl(37);
    if (c > 64) return r - 7 * (c - 64) / 8;
    if (c < 64) return r - (c / 2 - 32);
    return r;
}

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
