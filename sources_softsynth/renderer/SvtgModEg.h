// The pitch and filter envelopes of a voice channel: a delay, three moves
// toward levels at their rates, a sustain that follows the third level, and a
// release. Values in 1/65536 octave; stepped once a block on the render
// thread. In hold mode each level reached is held for the time a move over
// 0xFF000 takes at its segment's rate (rate index 127 holds not at all), and a
// key-off at the release level waits the release rate's hold; this model's
// settings 2 and 6 leave hold mode off.
#pragma once

#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace ksyn::spcm::svtg {

class SvtgModEg {
public:
    void Setup(const CSvtgCmn* cmn, int sustainRateIndex, bool holdStates = false);
    void KeyOn(const VtgModEg& eg);
    void KeyOff(const VtgModEg& eg);
    void Tick();
    // A field of a sounding envelope changed: 0 delay, 1-3 rates, 4 release
    // rate, 5-7 levels, 8 release level (the rest of the state stays).
    void Set(const VtgModEg& eg, int field);
    // 0 delay, 1-3 the three moves, 4 sustain, 5 release or done.
    int Stage() const;

    int32_t state = 10, value = 0, counter = 0, delay = 0;
    int32_t rate[3] = {}, releaseRate = 0, sustainRate = 0;
    int32_t level[3] = {}, releaseLevel = 0;
    int32_t hold[3] = {}, releaseHold = 0;  // frames
    bool holdMode = false;

private:
    int32_t Rate(int index) const;
    int32_t HoldFrames(int32_t step) const;
    void After(int from);
    void Enter(int segment);  // hold mode: the state for segments 1-3, 4 = sustain
    bool holds_[3] = {};      // rate index 126 or below
    const CSvtgCmn* cmn_ = nullptr;
};

}  // namespace ksyn::spcm::svtg
