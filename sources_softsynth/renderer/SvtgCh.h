// One voice channel: its delayed start, LFO depth and unit, pitch and
// filter envelopes, amplitude
// envelope (twelve stages, linear attack and fast release), output gains of
// four stereo routes, filter unit and sample oscillators. Bound to one voice
// parameter record at a time. Every operation runs on the render thread
// (setters between blocks, Render in the block loop); nothing allocates.
#pragma once

#include "sources_softsynth/renderer/LevelCode.h"
#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/SvtgLfo.h"
#include "sources_softsynth/renderer/SvtgModEg.h"
#include "sources_softsynth/renderer/SvtgUnitDcf.h"
#include "sources_softsynth/renderer/SvtgUnitOsc.h"
#include "sources_softsynth/renderer/VtgChnl.h"

#include <cmath>
#include <cstdint>

namespace ksyn::spcm::svtg {

// Render results, also the renderer's channel states.
constexpr uint32_t kChFree = 0, kChRunning = 0x80000000u, kChFading = 0x80000001u, kChWaiting = 0x80000002u;

class CSvtgCh {
public:
    // `noise`: the renderer's block of noise values (none reads it yet).
    void Setup(CSvtgCmn* cmn, int chIndex, const float* noise = nullptr);
    const float* noise = nullptr;
    void Reset();
    uint32_t Render();
    int GetChNum() const { return chIndex_; }
    void KeyOn(VtgChnl* rec);
    void KeyOff();
    uint32_t Detach();
    int GetStatus() const;
    int GetAegPhase() const;
    int GetAegLevel() const;
    int GetMeterLevel() const;
    // Time in the amplitude envelope's phase and the meter period, 1/100 s.
    uint32_t GetAegPhaseTime() const;
    int GetMeterPeriod() const;
    // Pitch (0) and filter (1) envelope: stage 0 delay, 1-3 the moves, 4
    // sustain, 5 release or done, 6 not sounding; level in cents; time in
    // the segment in 1/100 s.
    int GetEgStage(int which) const;
    int GetEgLevel(int which) const;
    int GetEgTime(int which) const;
    // Glide: 0 gliding, 1 reached, 2 none (also while idle); its offset in
    // cents.
    int GetGlideState() const;
    int GetGlideOffset() const;
    // Elapsed delayed-start time, 1/100 s.
    int GetDelayTime() const;
    // Applies one record field to the channel (nothing while not active).
    void Apply(VtgField f);

    // State, for the renderer and tests.
    uint32_t state = 0;
    bool active = false, oscEnded = false;
    VtgChnl* param = nullptr;
    int32_t delayPos = 0, delayLen = 0;
    int32_t lfoPhase = 2, lfoPos = 0, lfoDelayLen = 0, lfoFadeLen = 0;
    float lfoFadeRecip = 0.0f, lfoDepth = 0.0f;
    int32_t lfoOut[4] = {0, 0, 0, 0};
    // Glide (1/65536 octave): reached is 0 while gliding.
    bool glideActive = false;
    int glideReached = 2;
    int32_t glideOffset = 0, glideTarget = 0, glideRate = 1;
    int32_t pegPitchOffset = 0;  // 1/65536 octave, added to the glide
    bool pitchFold = false;  // model setting 0 = 1: fold by octaves, else clamp
    // The pitch function: the glide offset limited to +-8 octaves.
    static int32_t PitchFunction(int32_t v, bool fold);
    // Amplitude envelope.
    int32_t egStage = 11, egCode = kLevelSilent;
    float egGainStart = 0.0f, egGainEnd = 0.0f;
    uint32_t egPhaseBlocks = 0;
    float egAttackStep = 0, egDecay1Step = 0, egDecay2Step = 0, egDecay3Step = 0, egSustainStep = 0,
          egReleaseStep = 0;
    int16_t egReleaseParam = 96;
    int32_t egAttackCode = 0, egDecay1Code = 0, egDecay2Code = 0, egKeyOffMode = 0;
    bool egDamper = false, egAttackPending = false, egFastRelease = false, egLinearPending = false;
    bool egHold = false;
    float segPos = 0, segTarget = 0, segSlope = 0, segOffset = 0, segRate = 0;
    float meterLevel = 0.0f;
    int32_t meterPos = 0, meterLen = 4096;
    // Output gains.
    int32_t outPhase = 2;
    float outLevel = 0, outLevelTarget = 0, outLevelRate = 0, outFadeRate = 0;
    float outPanL = 0, outPanR = 0, outPanLTarget = 0, outPanRTarget = 0, outPanRate = 0;
    float outSend[4] = {}, outSendTarget[4] = {}, outSendRate = 0;
    bool outRouteOn[4] = {}, outRightOn = true;
    struct RouteGains {
        bool enabled;
        float startL, startR, endL, endR;
    } routes[4] = {};

    CSvtgUnitOsc* curOsc = nullptr;
    CSvtgUnitDcf_00 dcf;
    CSvtgUnitLfo lfo;
    SvtgModEg peg, feg;

private:
    void LfoStep();
    void PitchStep();
    bool EnvelopeStep();
    void OutputStep(int lane);  // also fills the lane's route fields
    void EnvelopeKeyOn();
    void EnvelopeKeyOff(bool forced);
    void ApplyRelease(int index);
    void ApplyConnection();
    void SetupLine(float startGain, int32_t targetCode, float step);
    bool MoveLine();
    int PhaseCode() const;
    void DamperPath();
    void PutAegLane(int lane);
    // LevelGain of the envelope's code, kept for the next block (the code
    // stands still through most of a held note); it starts as INT32_MIN and
    // that code's own gain, 1.
    float CodeGain(int32_t code);
    int32_t gainCode_ = INT32_MIN;
    float gainOfCode_ = 1.0f;

    // The output step's level sums per route and side, and the levels they
    // were summed from (NaN: none yet, so the first block sums).
    static constexpr int kGainKey = 8;
    float gainKey_[kGainKey] = {NAN, NAN, NAN, NAN, NAN, NAN, NAN, NAN};
    float gainSumL_[kRoutes] = {}, gainSumR_[kRoutes] = {};
    // The pitch code and loop state the oscillator's step was last set for:
    // while neither moves, the step stands (pitchSet_ false: set it anew).
    int32_t pitchCode_ = 0;
    bool pitchLooped_ = false, pitchSet_ = false;
    CSvtgCmn* cmn_ = nullptr;
    int chIndex_ = 0;
    CSvtgUnitOsc osc0_;
    CSvtgUnitOsc00_08 osc8_;
    CSvtgUnitOsc00_16 osc16_;
    CSvtgUnitOsc00_24 osc24_;
    CSvtgUnitOsc00_32 osc32_;
};

}  // namespace ksyn::spcm::svtg
