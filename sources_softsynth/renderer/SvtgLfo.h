// The LFO unit of a voice channel: a phase accumulator at the quantised rate
// of SvtgTables.h's LfoQuantisedRate, advanced once a block, with a start
// phase (key sync) or a per-channel phase offset, per-output polarity, and
// pitch, amplitude and filter depths built from a controller base, a voice
// depth that the channel's delay and fade-in scale, and a maximum; the
// amplitude base glides to its target at the smoothing rate. The channel adds
// the pitch, amplitude and filter outputs to its pitch, level and cutoff.
// Render thread only.
#pragma once

#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cstdint>

namespace ksyn::spcm::svtg {

class CSvtgUnitLfo {
public:
    // Start phase table: degrees by index 0-35.
    static constexpr int16_t kLfoPhaseTable[36] = {0,   0,   30,  30,  45,  45,  60,  60,  90,  90,  90,  120,
                                                   120, 135, 135, 150, 150, 180, 180, 180, 210, 210, 225, 225,
                                                   240, 240, 270, 270, 270, 300, 300, 315, 315, 330, 330, 330};

    // `index` (the channel number) gives the phase offset of a unit without
    // key sync (65 degrees a channel) and seeds its own random source (sample
    // and hold). Ends configured on a default block (all zero, key sync on).
    void Setup(CSvtgCmn* cmn, int index = 0);
    // At key-on: takes the block (null: the default one), its rate and every
    // depth; the amplitude depth starts at its target; the phase restarts at
    // the block's start phase with key sync, else moves on by the offset.
    void Configure(const VtgLfo* block);
    // Parameter operations 0-7 on a sounding voice: speed; controller pitch,
    // amplitude, filter depth; smoothing rate; voice pitch, amplitude, filter
    // depth (read from the configured block).
    void SetParam(int n);
    void SetRate(int centiHz);
    // One block with external input x (the channel's delay / fade-in scale):
    // computes the outputs and moves the phase on.
    void Tick(float x);
    // Adds pitch (pitch code), amplitude (level code), filter (1/65536 octave)
    // and the half filter depth to out.
    void GetOutputs(int32_t out[4]) const {
        for (int k = 0; k < 4; ++k) out[k] += outputs[k];
    }
    // The waveform values of the pitch (-0.5..0.5), amplitude (0..1) and
    // filter (0..1) outputs at the current phase, for wave types 0-12 (saw
    // 0, 5, 9; triangle 1, 6, 10; square 2, 7, 11; sample and hold 3, 8, 12;
    // sine 4; other codes play type 0), polarity flags applied. Sample and
    // hold takes a new value of the random source only when one is due
    // (key-on, and each time the top two phase bits change), so call it once
    // a block.
    void Values(float out[3]);

    uint32_t phase = 0, increment = 0;  // phase: one cycle is 2^32
    uint32_t phaseOffset = 0;
    float lastInput = 0.0f;
    bool sampleDue = true;
    float held = 0.0f;  // the random value sample and hold holds, -1..1
    // Depths in output units (pitch and filter 1/65536 octave, amplitude
    // level code).
    int32_t pitchBase = 0, ampTarget = 0, filterBase = 0, ampDepth = 0, ampGlide = 0;
    int32_t pitchMod = 0, ampMod = 0, filterMod = 0, pitchMax = 0, ampMax = 0, filterMax = 0;
    bool external[3] = {false, false, false}, halfOn = true;
    int32_t outputs[4] = {0, 0, 0, 0};

private:
    CSvtgCmn* cmn_ = nullptr;
    const VtgLfo* block_ = nullptr;
    VtgLfo default_;
    uint32_t random_ = 1;
};

}  // namespace ksyn::spcm::svtg
