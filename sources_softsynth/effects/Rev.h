// The reverb block: CRevUpCalc turns the parameters of 17 reverb algorithms
// into register words; CRev renders a mono-in, stereo-out reverb from them
// (pre-delay with feedback, two diffusing all-passes, four damped combs, eight
// output taps plus an initial-reflection tap, an all-pass per output). All
// members are safe on the render thread; the delay memory is a fixed array.
#pragma once

#include "sources_softsynth/effects/StagedProcessor.h"
#include "sources_softsynth/effects/SysFilter.h"
#include "sources_softsynth/effects/TypedUpCalc.h"
#include "sources_softsynth/effects/UpPrm.h"
#include "sources_softsynth/klib/Klib.h"

namespace keff::vx30 {

// Shared with the variation block's reverbs.
extern const uint16_t kRevDefaults[19][16];
extern const PrmRange kRevRanges[16];

class CRevUpPrm : public CUpPrm {
public:
    explicit CRevUpPrm(uint16_t algorithm);
};

// Per-algorithm constants of the reverb calculator.
struct RevAlgorithmInfo {
    uint8_t row;
    int8_t highPassGainOffset;
    uint8_t reflectionScale;
    uint8_t fixedSet;
};
const RevAlgorithmInfo& RevAlgorithm(uint16_t algorithm);
uint16_t RevTypeToAlgorithm(uint8_t msb, uint8_t lsb);

class CRevUpCalc : public CTypedUpCalc<CRevUpPrm, RevTypeToAlgorithm> {
public:
    CRevUpCalc();

protected:
    void CalculateParameter(unsigned index) override;
    void LoadFixedSet() override;
    void SendAll() override;
    bool skipOutputAllpass_ = false;  // the variation reverbs keep the all-pass words as they are

private:
    bool IsRoom() const { return algorithm_ == 9 || algorithm_ == 10 || algorithm_ == 12; }
    void ReverbTimeCoefficients();
    void CombTaps();
    void Delays();
    void AllpassSet(int density, int diffusion);
    void OutputAllpass(int density);
    void Balance();
    void RoomComb(int comb);
    int RoomDimension(int comb) const;
};

// The reverb calculator without a processor: the variation block's reverbs
// compute their words with it, in the reverb block's numbering. Any thread
// that owns it; nothing allocates.
class CRevWords final : public CRevUpCalc {
public:
    CRevWords() { skipOutputAllpass_ = true; }
    // Recomputes parameter `index` (255: all, after the fixed set) of reverb
    // algorithm `algorithm` at `rate` from the 16 effective values.
    void Compute(uint16_t algorithm, uint32_t rate, const uint16_t* effective, unsigned index);

protected:
    int ProcessCore(KeffBufferPair, KeffBufferPair, int) override { return 0; }
    void SetupSampleRate(float) override {}
    void SelectStages(uint16_t, uint8_t) override {}
};

class CRev final : public CStagedProcessor<CRev, CRevUpCalc, 0x20000, 4> {
public:
    CRev();

protected:
    void SetupSampleRate(float rate) override;
    void SelectStages(uint16_t algorithm, uint8_t mode) override;
    void WriteCoefficient(int r, float x) override { cf_[r] = x; }

private:
    void Clear();
    void InputStage(KeffBufferPair in, KeffBufferPair out, int n);
    void NetworkStage(KeffBufferPair in, KeffBufferPair out, int n);

    CSysFilter1F filterA_, filterB_;
    float s_[4] {};
};

}  // namespace keff::vx30
