// The GS forms of the LFO and pitch members, chosen at key-on for voices of
// type 6: the vibrato controllers limit the LFO's delay, depth and speed
// through their own tables, the modulation targets set an LFO depth the
// element's own depth counts towards, and the part's detune is a shift that
// falls with the key (a fixed frequency offset) instead of TUNING_CENTS.
// Render thread only; the tables are built during static initialisation.
//
// Our tables, fixed by their end values:
// - vibrato delay (1/100 s), three rows by controller value 0-127, rising
//   from 0: row t(i) = top x (2^(i/s) - 1) / (2^(127/s) - 1), rounded; row 0
//   to 412 with s = 16 (0.25 s at the centre), row 1 to 510 with s = 16, row 2
//   to 510 with s = 24 (0.72 s at the centre). A melody program's row comes
//   from its family: 40-79 (strings, ensembles, brass, reeds, pipes) row 1,
//   80-103 (synth leads, pads and effects) row 2, the rest row 0; drums row 0;
// - vibrato depth (cents), A and B: 0 up to 64, then rising evenly to 206
//   (A) and 422 (B) at 127;
// - vibrato rate (0.01 Hz): 166 entries rising evenly from 0 to 1060,
//   entered at a program's start offset plus the controller value. Every
//   program starts at 0 here: the table's voices share one rate response;
// - detune (1/4096 cent per step): two rows by key falling geometrically
//   from 57369 (row 0, raising) and 65535 (row 1, lowering) at key 0 to 57
//   at key 127, about 0.1 Hz a step near the top.
#include "sources_softsynth/drivers/DrvCh.h"

#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/WaveTableFormat.h"
#include "sources_softsynth/parts/Part.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace nwtbl;

namespace {

constexpr int kRateEntries = 166, kRateStart = 0;

struct GsLfoPitchTables {
    std::array<std::array<int16_t, 128>, 3> delay {};
    std::array<int16_t, 128> depthA {}, depthB {};
    std::array<int16_t, kRateEntries> rate {};
    std::array<std::array<uint16_t, 128>, 2> detune {};
    GsLfoPitchTables() {
        const double top[3] = {412, 510, 510}, steps[3] = {16, 16, 24};
        for (size_t r = 0; r < 3; ++r)
            for (int i = 0; i < 128; ++i)
                delay[r][static_cast<size_t>(i)] = static_cast<int16_t>(
                    std::lround(top[r] * (std::exp2(i / steps[r]) - 1.0) / (std::exp2(127.0 / steps[r]) - 1.0)));
        for (int i = 65; i < 128; ++i) {
            depthA[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround((i - 64) * 206.0 / 63.0));
            depthB[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround((i - 64) * 422.0 / 63.0));
        }
        for (int j = 0; j < kRateEntries; ++j)
            rate[static_cast<size_t>(j)] = static_cast<int16_t>(std::lround(j * 1060.0 / (kRateEntries - 1)));
        const double start[2] = {57369, 65535};
        for (size_t r = 0; r < 2; ++r)
            for (int k = 0; k < 128; ++k)
                detune[r][static_cast<size_t>(k)] =
                    static_cast<uint16_t>(std::lround(start[r] * std::pow(57.0 / start[r], k / 127.0)));
    }
};
const GsLfoPitchTables kGs;

int Clamp127(int i) { return std::clamp(i, 0, 127); }

}  // namespace

int DrvGsDelayRow(int program) {
    program = Clamp127(program);
    return program >= 40 && program <= 79 ? 1 : program >= 80 && program <= 103 ? 2 : 0;
}
int DrvGsLfoDelayLimit(int row, int i) { return kGs.delay[static_cast<size_t>(std::clamp(row, 0, 2))][static_cast<size_t>(Clamp127(i))]; }
int DrvGsLfoDepthA(int i) { return kGs.depthA[static_cast<size_t>(Clamp127(i))]; }
int DrvGsLfoDepthB(int i) { return kGs.depthB[static_cast<size_t>(Clamp127(i))]; }
int DrvGsLfoRate(int j) { return kGs.rate[static_cast<size_t>(std::clamp(j, 0, kRateEntries - 1))]; }
int DrvGsDetune(int negative, int key) { return kGs.detune[negative ? 1 : 0][static_cast<size_t>(Clamp127(key))]; }

int DRV_CH_C::GsLfoDelay(int d) const {
    const int i = Ctl(33);
    if (i == 64) return d;
    const int limit = DrvGsLfoDelayLimit(isDrum_ ? 0 : DrvGsDelayRow(Row(13)), i);
    return i < 65 ? std::min(d, limit) : std::max(d, limit);
}

int DRV_CH_C::GsLfoDepth(int p) const {
    const int i = Ctl(32);
    if (i == 64) return p;
    const int wave = blockA_[kLfoControl] & 0x0F;
    int limit = DrvGsLfoDepthB(i);
    if ((wave == 3 || wave == 8) && DrvGsLfoDepthA(i) < p) limit = DrvGsLfoDepthA(i);
    return i > 63 ? std::max(p, limit) : std::min(p, limit);
}

int DRV_CH_C::GsLfoSpeed(int s) const {
    const int i = Ctl(31);
    if (i == 64) return s;
    const int limit = DrvGsLfoRate(kRateStart + i);
    return i < 65 ? std::min(s, limit) : std::max(s, limit);
}

void DRV_CH_C::GsLfoCtrlDepths(ksyn::spcm::svtg::VtgLfo* l) const {
    auto target = [&](int kind) { return k_.part ? k_.part->ctrl.CtrlGet(kind, k_.note) : 0; };
    // A target sets the depth: what the element already has is not added again.
    auto over = [](int t, int base) { return t > base ? t - base : 0; };
    l->ctrlPitch = static_cast<int16_t>(std::clamp(over(target(3), 0), 0, 1280));
    l->ctrlAmp = static_cast<int16_t>(std::clamp(over(target(5), blockA_[kLfoAmp]), 0, 64));
    l->ctrlFilter = static_cast<int16_t>(std::clamp(over(target(4), rd16(blockA_ + kLfoFilter)), 0, 4800));
}

int DRV_CH_C::GsPitchDrum(int p) const {
    if (!isDrum_ || !k_.drum) return p;
    return p + (k_.drum[0] - k_.note) * 100 + (k_.drum[1] - 64);
}

int DRV_CH_C::GsPitchTuning(int p) const {
    const int d = 16 * Row(19) + Row(20) - 128;
    const int key = isDrum_ && k_.drum ? k_.drum[0] : k_.note;
    p += d * DrvGsDetune(d < 0, key) / 4096;
    if (k_.part) p += k_.part->ctrl.CtrlGet(isDrum_ ? 253 : 2, k_.note);
    return p;
}
