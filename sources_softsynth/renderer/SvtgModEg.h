// The pitch and filter envelopes of a voice channel: a delay, three moves
// toward levels at their rates, a sustain that follows the third level, and a
// release. Values in 1/65536 octave; stepped once a block on the render
// thread. This model runs them without hold states.
#pragma once

#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace ksyn::spcm::svtg {

class SvtgModEg {
public:
    void Setup(const CSvtgCmn* cmn, int sustainRateIndex);
    void KeyOn(const VtgModEg& eg);
    void KeyOff(const VtgModEg& eg);
    void Tick();
    // 0 delay, 1-3 the three moves, 4 sustain, 5 release or done.
    int Stage() const;

    int32_t state = 10, value = 0, counter = 0, delay = 0;
    int32_t rate[3] = {}, releaseRate = 0, sustainRate = 0;
    int32_t level[3] = {}, releaseLevel = 0;

private:
    int32_t Rate(int index) const;
    void After(int from);
    const CSvtgCmn* cmn_ = nullptr;
};

}  // namespace ksyn::spcm::svtg
