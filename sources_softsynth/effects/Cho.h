// The chorus block: CChoUpCalc turns the parameters of 17 algorithms in three
// families (chorus, three-phase chorus, flanger) into register words; CCho
// renders a stereo modulated delay (two-band shelving EQ per channel, an
// optional mono sum, one delay line per channel with feedback, taps moved by
// a triangle LFO with linear interpolation). Render-thread safe.
#pragma once

#include "sources_softsynth/effects/Lfo.h"
#include "sources_softsynth/effects/StagedProcessor.h"
#include "sources_softsynth/effects/SysFilter.h"
#include "sources_softsynth/effects/TypedUpCalc.h"
#include "sources_softsynth/effects/UpPrm.h"
#include "sources_softsynth/klib/Klib.h"

namespace keff::vx30 {

// Shared with the variation block's chorus algorithms.
extern const uint16_t kChoDefaults[18][16];
extern const PrmRange kChoRanges[16];
extern const PrmRange kFlangerRanges[16];
extern const uint16_t kDelayOffsetTenths[128];
enum class ChoFamily { None, Chorus, ThreePhase, Flanger };
ChoFamily ChoFamilyOf(uint16_t algorithm);

class CChoUpPrm : public CUpPrm {
public:
    explicit CChoUpPrm(uint16_t algorithm);
};

uint16_t ChoTypeToAlgorithm(uint8_t msb, uint8_t lsb);

class CChoUpCalc : public CTypedUpCalc<CChoUpPrm, ChoTypeToAlgorithm> {
public:
    CChoUpCalc();

protected:
    void CalculateParameter(unsigned index) override;
    void PrepareType(uint16_t algorithm, uint8_t mode) override;
    void LoadFixedSet() override;
    void SendAll() override;

private:
    void DelayOffset();
};

class CCho final : public CStagedProcessor<CCho, CChoUpCalc, 0x8000, 12> {
public:
    CCho();

protected:
    void SetupSampleRate(float rate) override;
    void SelectStages(uint16_t algorithm, uint8_t mode) override;
    void WriteCoefficient(int r, float x) override;

private:
    void Clear();
    void InputStage(KeffBufferPair in, KeffBufferPair out, int n);
    void SinglePhaseNetwork(KeffBufferPair in, KeffBufferPair out, int n);
    void ThreePhaseNetwork(KeffBufferPair in, KeffBufferPair out, int n);
    template <bool kThree>
    void Network(KeffBufferPair out, int n);

    CSysFilter1F leftLow_, leftHigh_, rightLow_, rightHigh_;
    TriangleLfo lfo_;
    float lfoFactor_ = 1.0f, depthFactor_ = 2048.0f;
};

}  // namespace keff::vx30
