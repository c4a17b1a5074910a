// The voice filter unit: turns the record's filter element into a cutoff
// target with glide, floor, top and the resonance's ceiling, a damping, and
// once a block the coefficient ramp it publishes into its lane of the common
// filter. The cutoff and resonance mappings are SvtgTables.h's (the
// converter uses the same ones). Render thread only.
#pragma once

#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace ksyn::spcm::svtg {

class CSvtgUnitDcf_00 {
public:
    void Setup(CSvtgCmn* cmn, int index);
    // Modulation values (1/65536 octave): m1 the filter envelope (flag A),
    // m2 the LFO's half filter depth and m3 its filter output (flag B).
    void KeyOn(const VtgFilter& f, int32_t m1 = 0, int32_t m2 = 0, int32_t m3 = 0);
    void SetCutoff(int word);
    // The cutoff glide's rate index (0-127).
    void SetGlide(int index);
    void SetResonance(int word);
    // Once a block: glides, then moves the coefficient.
    void Tick(int32_t m1, int32_t m2 = 0, int32_t m3 = 0);
    void PutLane(int lane);

    int32_t type = 0, current = 0, target = 0, floor = 0, top = 0x100000, ceiling = 0x100000, glideStep = 0;
    float damping = 2.0f, coefPrev = 0.0f, coefNow = 0.0f, inGain = 0.0f;
    float band = 0.0f, low = 0.0f;
    float slopeGain = 1.0f, extraGain = 0.0f;  // set at key-on; this model's kernel reads neither
    bool flagA = true, flagB = true;

private:
    float Coefficient(int32_t m1, int32_t m2, int32_t m3);
    // The last cutoff code and its coefficient: most blocks ask for it again.
    // Codes are never below kDcfOffFloor, so the first asks anew.
    int32_t coefCode_ = INT32_MIN;
    float coefOfCode_ = 0.0f;
    CSvtgCmn* cmn_ = nullptr;
    bool first_ = true, firstVariant_ = false;
};

}  // namespace ksyn::spcm::svtg
