// The voice parameter record the channel drivers write and the voice channel
// bound to it reads (main/core thread writes between blocks; the render
// thread reads). The fields the renderer reads are laid out here, and the few
// the drivers write that no unit reads (said where they are); the drivers
// fill them when they land, tests write them directly.
#pragma once

#include <cstdint>

namespace ksyn::spcm::svtg {

// Wave block: what the oscillator reads at key-on. `data` points at the loop
// point; `loopStart` samples of attack lie before it, `loopLen` after it (the
// end of a one-shot). The table guarantees loopStart + max(loopLen, 1) + 1
// readable samples.
struct VtgWave {
    int32_t format = 0;  // 1 8-bit, 3 16-bit, 4 24-bit, 5 32-bit; else silent
    const void* data = nullptr;
    int32_t loopStart = 0;
    int32_t loopLen = 0;
    int8_t loopTune = 0;  // inside the loop only, 1/2048 octave a unit
    uint8_t mode = 0;     // 0 loop, 1 one-shot
    uint8_t off0 = 0, off1 = 0;
};

// One filter unit's element: type 0-9, cutoff word (cents, negative = off),
// glide index, resonance word.
struct VtgFilter {
    int16_t type = 0;
    int16_t cutoff = -1;
    int16_t glide = 68;
    int16_t resonance = 32;
    // 1: top 0x110000 and the ceiling an octave up. A zone without its own
    // filter plays with this variant at cutoff 19200 and resonance word 32
    // (damping 2), which passes the whole band.
    uint8_t firstVariant = 0;
    int16_t levelOffset = 0;  // written with the element; no unit reads it
    int16_t slope = 0;        // slope gain 2^slope, slope -4..3
    int16_t extra = -208;     // extra gain: none at -207 or less, 8 x 2^(-(48 - extra) / 16) above
    // Modulation flags (1 = on): A adds the filter envelope to the cutoff
    // before its floor and top; B adds the LFO filter output after them,
    // centred by half its depth and below the ceiling.
    uint8_t flagA = 1, flagB = 1;
};

// A pitch or filter envelope: delay (1/100 s), rate indexes 0-127 (larger
// is faster), start and target levels in cents.
struct VtgModEg {
    uint8_t on = 0;
    int16_t delay = 0;
    int16_t rate[3] = {127, 127, 127};
    int16_t releaseRate = 127;
    int16_t start = 0;
    int16_t level[3] = {0, 0, 0};
    int16_t releaseLevel = 0;
    // Pitch envelope only: cents added to the glide before the pitch limit.
    int16_t pitchOffset = 0;
};

// One LFO block. Each output's depth is its controller depth (the base, the
// amplitude one reached by a glide at the smoothing rate) plus its voice
// depth, the latter scaled by the channel's delay and fade-in when the
// output's switch is 1; the sum is limited to 0..the output's maximum. The
// wave swings the depth by -0.5..0.5 (pitch) or 0..1 (amplitude, filter).
struct VtgLfo {
    int32_t wave = 0;   // 0-12, CSvtgUnitLfo::Values (others: 0)
    int32_t speed = 0;  // 1/100 Hz
    int16_t voicePitch = 0;  // cents, 0..2400
    int16_t voiceAmp = 0;    // level-code units >> 12, 0..255
    int16_t voiceFilter = 0; // cents, 0..19200
    uint8_t startPhase = 0;  // index of the start-phase table (0-35), with key sync
    uint8_t keySync = 1;     // 1: each key-on restarts the phase
    uint8_t invert[3] = {0, 0, 0};  // polarity of the pitch, amplitude and filter outputs
    int16_t ctrlPitch = 0, ctrlAmp = 0, ctrlFilter = 0;  // cents +-2400, +-255, cents +-19200
    int16_t smoothing = 80;  // rate index of the amplitude depth glide
    uint8_t scaled[3] = {1, 1, 1};  // 1: the voice depth follows the delay and fade-in
    int16_t maxPitch = 400, maxAmp = 128, maxFilter = 4800;
};

// Portamento: the pitch starts `offset` cents from the note and moves to
// `target` at glide rate index `rate` (0-127, one octave per table D time).
struct VtgGlide {
    uint8_t on = 0;
    int16_t offset = 0, target = 0;  // cents, -13200..13200
    int16_t rate = 0;
};

// One band of the channel's part EQ: three coefficients, 8192 unity (the
// flat band is 8192, 0, 0). The channels of this model do not filter by them.
struct VtgEqBand {
    int16_t coef[3] = {8192, 0, 0};
};

struct VtgChnl {
    uint16_t index = 0;
    int16_t delayTime = 0;  // 1/100 s
    VtgWave wave;
    int16_t pitch = 0;  // cents
    VtgGlide glide;
    VtgModEg peg;       // pitch envelope
    VtgFilter filter;
    VtgModEg feg;       // filter envelope
    int16_t lfoDelay = 0, lfoFade = 0;  // 1/100 s
    VtgLfo lfo;
    uint8_t aegDamper = 0;
    int32_t aegKeyOffMode = 0;
    int16_t aegAttackRate = 127, aegDecay1Rate = 127, aegDecay2Rate = 127, aegDecay3Rate = 0;
    uint16_t aegReleaseRate = 64;
    int16_t aegInitLevel = 0, aegAttackLevel = 0, aegDecay1Level = 0, aegDecay2Level = 0;
    int16_t level = 0, levelRate = 127;
    int16_t panLeft = 0, panRight = 0;
    int16_t send[4] = {0, 0, 0, 0};
    int32_t connection = 0;
    void* owner = nullptr;
    // The driver's second filter element: kept in the record, read by no
    // unit (one filter unit per channel in this model).
    VtgFilter filter1;
    // The part EQ's bands 0 (low) and 1 (high): kept in the record, read by
    // no unit in this model.
    static constexpr int kEqBands = 2;
    VtgEqBand eq[kEqBands];
};

// Record fields a setter can name (what the renderer forwards to the channel).
enum class VtgField {
    Connection, Send0, Send1, Send2, Send3, PanLeft, PanRight, LfoDelay, LfoFade, LfoSpeed,
    Level, LevelRate, AegDamper, AegKeyOffMode, AegAttackRate, AegDecay1Rate, AegDecay2Rate, AegDecay3Rate,
    AegReleaseRate, AegDecay1Level, AegDecay2Level, FilterCutoff, FilterResonance, Pitch,
    LfoCtrlPitch, LfoCtrlAmp, LfoCtrlFilter, LfoSmoothing, LfoVoicePitch, LfoVoiceAmp, LfoVoiceFilter,
    // Envelope fields in SvtgModEg::Set order: delay, rates 1-3, release
    // rate, levels 1-3, release level.
    PegDelay, PegRate1, PegRate2, PegRate3, PegReleaseRate, PegLevel1, PegLevel2, PegLevel3, PegReleaseLevel,
    FegDelay, FegRate1, FegRate2, FegRate3, FegReleaseRate, FegLevel1, FegLevel2, FegLevel3, FegReleaseLevel,
    PegPitchOffset, GlideRate, GlideOffset, FilterGlide,
    // A whole EQ band (its three words): no single-value store.
    EqBand0, EqBand1,
};

}  // namespace ksyn::spcm::svtg
