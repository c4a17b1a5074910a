// The variation block: the type table, parameter store, four register
// programs and fixed register sets of its 42 algorithms, and the three-stage
// frame (input, main, output) that processes each call in chunks of 256
// frames. The families' calculators and stages live in VarChorus.cpp,
// VarDelay.cpp, VarModulation.cpp and the other Var*.cpp files. Render-thread safe: every buffer is a fixed array.
#pragma once

#include "sources_softsynth/effects/Lfo.h"
#include "sources_softsynth/effects/Rev.h"
#include "sources_softsynth/effects/SysFilter.h"
#include "sources_softsynth/effects/TypedUpCalc.h"
#include "sources_softsynth/effects/UpPrm.h"
#include "sources_softsynth/klib/Klib.h"

namespace keff::vx30 {

constexpr int kVarAlgorithms = 44;  // 0 and 2..43

// Crossfade table of the dry/wet mixes: a quarter sine from 0 to 512.
extern const int16_t kVarCrossfade[129];

// The level curve of secondary taps and outputs: (v/127)², at least 1/512,
// and 0 at 0.
double VarSecondaryLevel(int v);

uint16_t VarTypeToAlgorithm(uint8_t msb, uint8_t lsb);
int VarProgram(uint16_t algorithm);
int VarFixedSet(uint16_t algorithm);

class CVarUpPrm : public CUpPrm {
public:
    explicit CVarUpPrm(uint16_t algorithm);
};

class CVarUpCalc : public CTypedUpCalc<CVarUpPrm, VarTypeToAlgorithm> {
public:
    CVarUpCalc();

protected:
    void CalculateParameter(unsigned index) override;
    void PrepareType(uint16_t algorithm, uint8_t mode) override;
    void LoadFixedSet() override;
    void SendAll() override;

    int WetAmount() const { return varMode_ == 1 ? 127 : effective_[9]; }
    int16_t varMode_ = 0;

private:
    // Writes fixed register set `set` (and the set it builds on) into the image.
    void FillFixedSet(int set);
    // Families (VarChorus.cpp, VarDelay.cpp).
    void ChorusParameter(unsigned index);
    void ChorusDelayOffset();
    void ChorusWet();
    void EqualiserParameter(unsigned index);
    void InputEq(int lowFreq, int lowGain, int highFreq, int highGain, int lowKind, bool low, bool high);
    void DelayParameter(unsigned index);
    void DelayLevels();
    void HighDamp(int v, int current, int previous);
    void CrossDelayTaps();
    void ShaperParameter(unsigned index);
    void DriveAndLevel(int drive, int level);
    void ClipShape(int edge);
    void ShaperWet();
    void AmpType(int type);
    void ThreeBandParameter(unsigned index);
    void ReflectionParameter(unsigned index);
    void ReflectionTaps();
    void ReflectionAllpass();
    void ReverbParameter(unsigned index);
    // Dry E[128 − w] into two registers, wet E[w] into two more.
    void BalanceMix(int dryA, int dryB, int wetA, int wetB);
    void DiffusedEchoParameter(unsigned index);
    // Amplitude and pan modulation, phasers, auto-wah (VarModulation.cpp).
    static int BipolarDepth(int v);
    void ModShapeSmoothing(bool on, int shape);
    void ShapeSmoothing(int shape);
    void ModulationParameter(unsigned index);
    void AmplitudeParameter(unsigned index);
    void PhaserParameter(unsigned index);
    void PhaserEq();
    void AutoWahParameter(unsigned index);
    CRevWords revWords_;  // the reverb calculator behind algorithms 32-39
};

class CVar final : public CVarUpCalc {
public:
    static constexpr int kMemory = 0x20000;
    static constexpr int kTail = 0x20000;
    static constexpr int kChunk = 256;
    CVar();

protected:
    int ProcessCore(KeffBufferPair in, KeffBufferPair out, int n) override;
    void SetupSampleRate(float rate) override;
    void SelectStages(uint16_t algorithm, uint8_t mode) override;
    void WriteCoefficient(int r, float x) override;
    void WriteDelay(int r, uint16_t w) override;

private:
    void Clear();
    using InStage = void (CVar::*)(KeffBufferPair in, KeffBufferPair out, int o, int m);
    using Stage = void (CVar::*)(KeffBufferPair out, int o, int m);
    void ZeroStage(KeffBufferPair in, KeffBufferPair out, int o, int m);
    void PassThroughStage(KeffBufferPair in, KeffBufferPair out, int o, int m);
    void EmptyStage(KeffBufferPair, int, int) {}
    void InputEqualiserStage(KeffBufferPair in, KeffBufferPair out, int o, int m);
    // Two first-order filters a channel, left low and high then right low
    // and high, each from its (b0, b1, a1) registers.
    void ShelfPairs(KeffBufferPair in, KeffBufferPair out, int o, int m, const int (&regs)[4][3]);
    // The delay memory at position p (from the write base), linearly
    // interpolated towards p + 1 by f.
    float Interpolate(int p, float f) const {
        const float a = mem_[p & (kMemory - 1)];
        const float b = mem_[(p + 1) & (kMemory - 1)];
        return a + f * (b - a);
    }
    void ChorusNetwork(KeffBufferPair out, int o, int m);
    void ThreePhaseNetwork(KeffBufferPair out, int o, int m);
    void DelayNetwork(KeffBufferPair out, int o, int m);
    void Program2InputStage(KeffBufferPair in, KeffBufferPair out, int o, int m);
    void DistortionNetwork(KeffBufferPair out, int o, int m);
    void DistortionOutputStage(KeffBufferPair out, int o, int m);
    void ReflectionNetwork(KeffBufferPair out, int o, int m);
    void ReflectionOutputStage(KeffBufferPair out, int o, int m);
    void ReverbInputStage(KeffBufferPair in, KeffBufferPair out, int o, int m);
    void MonoInput(KeffBufferPair in, KeffBufferPair out, int o, int m, int dryLeft, int dryRight);
    void WetPlusDry(KeffBufferPair out, int o, int m, int wetLeft, int wetRight);
    void ReverbNetwork(KeffBufferPair out, int o, int m);
    void ReverbOutputStage(KeffBufferPair out, int o, int m);
    template <bool kThree>
    void ModulatedDelay(KeffBufferPair out, int o, int m);
    // The smoothed LFO shapes' gains, poles, offsets and centres (shapes A
    // to D), converted from their registers at the current rate.
    struct ShapeFilters {
        float G[4], S[4], O[4], Q[4];
    };
    ShapeFilters Shapes() const;
    template <bool kRotary>
    void ModulationNetwork(KeffBufferPair out, int o, int m);
    void AmplitudeNetwork(KeffBufferPair out, int o, int m);
    // The input filters, then the dry parts into the work buffer and the
    // wet network's inputs mixed from both channels (register -1: none).
    struct MixRegs {
        int dryL, dryR, leftFromLeft, leftFromRight, rightFromRight, rightFromLeft;
    };
    void EqDryAndMix(KeffBufferPair in, KeffBufferPair out, int o, int m, const int (&eq)[4][3], const MixRegs& r);
    void PhaserInputStage(KeffBufferPair in, KeffBufferPair out, int o, int m);
    void PhaserNetwork(KeffBufferPair out, int o, int m);
    void DryAddStage(KeffBufferPair out, int o, int m);
    void AutoWahInputStage(KeffBufferPair in, KeffBufferPair out, int o, int m);
    void AutoWahNetwork(KeffBufferPair out, int o, int m);
    void AutoWahOutputStage(KeffBufferPair out, int o, int m);

    InStage input_ = &CVar::PassThroughStage;
    Stage main_ = &CVar::EmptyStage;
    Stage output_ = &CVar::EmptyStage;
    CKlibArray<float, 512 + 4> work_;
    CKlibArray<float, kMemory + 4 + 4> memory_;
    float* mem_ = nullptr;
    int k_ = 0;
    int counter_ = kTail;
    CSysFilter1F eq_[4];  // left low, left high, right low, right high
    // Input filters of programs 2 and 3, output filters of program 2.
    CSysFilter1F shapeIn1_, shapeIn2_, shapeOut1_, shapeOut3_;
    CSysFilter2F shapeBiquad_;
    TriangleLfo lfo_;
    float tapA1_ = 0.0f, tapB1_ = 0.0f;  // previous raw samples of the damped taps
    float erR1_ = 0.0f, erS1_ = 0.0f;    // the reflections' feedback filter
    float revState_[4] {};               // the reverbs' comb damping states
    float shapeS_[4] {};                 // the smoothed LFO shapes A to D
    uint32_t lfo2Phase_ = 0;             // the second LFO of the three-tap modulation and rotary speaker
    int tapDInt_ = 0;                    // the rotary speaker's fourth tap
    float tapDFrac_ = 0.0f;
    float ampL_ = 0.0f, ampR_ = 0.0f, ampC_ = 0.0f;  // the amplitude factors of the current update
    float phaserL_[6] {}, phaserR_[6] {};  // all-pass chain states u0..u5, r0..r5
    uint32_t phaserPhase_ = 0;
    float wah_[4] {};                    // band-pass and low-pass states, left then right
    float wahF_ = 0.0f;                  // the wah's frequency coefficient of the current update
    float cf_[kCoefRegisters] {};
    int dl_[kDelayRegisters] {};
    float delayScale_ = 1.0f, inverse_ = 1.0f, depthFactor_ = 2048.0f;
};

}  // namespace keff::vx30
