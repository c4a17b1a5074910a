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
    void Setup(CSvtgCmn* cmn) { cmn_ = cmn; }
    void KeyOn(const VtgLfo* block);
    void SetSpeed(int centiHz);
    // One block: adds pitch (pitch code), amplitude (level code), filter
    // (1/65536 octave) and a fourth output (0 here) at depth scale `depth`.
    void Step(float depth, int32_t out[4]);
    // The waveform value -1..1 at the current phase.
    float Value() const;

    uint32_t phase = 0, increment = 0;
    float lastDepth = 0.0f;

private:
    CSvtgCmn* cmn_ = nullptr;
    const VtgLfo* block_ = nullptr;
};

}  // namespace ksyn::spcm::svtg
