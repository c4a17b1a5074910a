#include "sources_softsynth/renderer/SvtgUnitDcf.h"

#include "sources_softsynth/SvtgTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace ksyn::spcm::svtg {

void CSvtgUnitDcf_00::Setup(CSvtgCmn* cmn, int index) {
    cmn_ = cmn;
    first_ = index == 0;
}

void CSvtgUnitDcf_00::SetGlide(int index) {
    glideStep = static_cast<int32_t>(cmn_->decayStep[std::clamp(index, 0, 127)] / 16);
}

void CSvtgUnitDcf_00::SetCutoff(int word) {
    if (word < 0) {
        target = floor = kDcfOffFloor;
        return;
    }
    floor = kDcfFloor;
    target = (word <= 24000 ? word * 65536 / 1200 : 0x140000) + cmn_->rateCorrection;
}

void CSvtgUnitDcf_00::SetResonance(int word) {
    int b = type == 6 || type == 7 ? 32 : type == 8 || type == 9 ? 0 : std::clamp(word, -223, 32);
    damping = static_cast<float>(ResonanceWordToDamping(b, 0));
    ceiling = DcfCeiling(type, word, firstVariant_);
}

void CSvtgUnitDcf_00::KeyOn(const VtgFilter& f, int32_t m1, int32_t m2, int32_t m3) {
    type = f.type;
    slopeGain = std::ldexp(1.0f, std::clamp<int>(f.slope, -4, 3));
    if (f.extra <= -207) {
        extraGain = 0.0f;
    } else {
        const int32_t x = (48 - std::min<int>(f.extra, 48)) * 4096;
        extraGain = static_cast<float>(8.0 * (0x1FFFF - (x & 0xFFFF)) / (131071.0 * std::ldexp(1.0, x >> 16)));
    }
    flagA = f.flagA == 1;
    flagB = f.flagB == 1;
    firstVariant_ = f.firstVariant != 0;
    top = DcfTop(firstVariant_);
    // Glide steps come from the decay table as a per-block move, index limited.
    SetGlide(f.glide);
    SetCutoff(f.cutoff);
    SetResonance(f.resonance);
    current = target;
    band = low = 0.0f;
    // Low-pass types 0 and 8 pass the input; the others are silent in this model.
    inGain = (type == 0 || type == 8) ? 1.0f : 0.0f;
    coefPrev = coefNow = Coefficient(m1, m2, m3);
}

float CSvtgUnitDcf_00::Coefficient(int32_t m1, int32_t m2, int32_t m3) {
    const int32_t x = std::clamp(current + (flagA ? m1 : 0), floor, top);
    const int32_t y = std::clamp(x + (flagB ? m3 : 0), floor, top);
    const int32_t z = std::max(std::min(top, std::min(ceiling, y) - (flagB ? m2 : 0)), kDcfOffFloor);
    if (z != coefCode_) {
        coefOfCode_ = static_cast<float>(DcfCoefficient(z));
        coefCode_ = z;
    }
    return coefOfCode_;
}

void CSvtgUnitDcf_00::Tick(int32_t m1, int32_t m2, int32_t m3) {
    if (current != target) {
        int32_t d = target - current;
        current += std::abs(d) <= glideStep ? d : (d > 0 ? glideStep : -glideStep);
    }
    coefPrev = coefNow;
    coefNow = Coefficient(m1, m2, m3);
}

void CSvtgUnitDcf_00::PutLane(int lane) {
    CSvtgCmn& c = *cmn_;
    c.dcfDamp[lane] = damping;
    c.dcfF1[lane] = c.dcfF2[lane] = coefPrev;
    c.dcfF1Inc[lane] = c.dcfF2Inc[lane] = (coefNow - coefPrev) / kBlock;
    c.dcfBand[lane] = band;
    c.dcfLow[lane] = low;
    c.dcfGain[lane] = inGain;
    c.dcfBandOut[lane] = &band;
    c.dcfLowOut[lane] = &low;
}

}  // namespace ksyn::spcm::svtg
