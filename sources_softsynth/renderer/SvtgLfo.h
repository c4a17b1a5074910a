// The LFO unit of a voice channel: a phase accumulator at the quantised rate
// of SvtgTables.h's LfoQuantisedRate, advanced once a block, whose pitch,
// amplitude and filter outputs the channel adds to its pitch, level and
// cutoff. Render thread only.
#pragma once

#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace ksyn::spcm::svtg {

class CSvtgUnitLfo {
public:
    // `index` seeds the channel's own random source (sample and hold).
    void Setup(CSvtgCmn* cmn, int index = 0) {
        cmn_ = cmn;
        random_ = 0x9E3779B9u * static_cast<uint32_t>(index + 1) | 1u;
    }
    void KeyOn(const VtgLfo* block);
    void SetSpeed(int centiHz);
    // One block: adds pitch (pitch code), amplitude (level code), filter
    // (1/65536 octave) and a fourth output (0 here) at depth scale `depth`.
    void Step(float depth, int32_t out[4]);
    // The waveform values of the pitch (-0.5..0.5), amplitude (0..1) and
    // filter (0..1) outputs at the current phase, for wave types 0-12 (saw
    // 0, 5, 9; triangle 1, 6, 10; square 2, 7, 11; sample and hold 3, 8, 12;
    // sine 4; other codes play type 0). Sample and hold takes a new value of
    // the random source only when one is due (key-on, and each time the top
    // two phase bits change), so call it once a block.
    void Values(float out[3]);

    uint32_t phase = 0, increment = 0;
    float lastDepth = 0.0f;
    bool sampleDue = true;
    float held = 0.0f;  // the random value sample and hold holds, -1..1

private:
    CSvtgCmn* cmn_ = nullptr;
    const VtgLfo* block_ = nullptr;
    uint32_t random_ = 1;
};

}  // namespace ksyn::spcm::svtg
