// CUpCalc: the frame every effect block shares. Type selection, sixteen
// parameters with ranges and modulation, the 43 ms fade around a type or mode
// change, silence detection and the ringing tail, and the register image
// (192 coefficient words, 64 delay words) through which a calculator drives
// its processor. The converters that fill the image are members too
// (Converters.cpp). Every member is safe on the render thread: nothing
// allocates, locks, logs or waits.
#pragma once

#include "sources_softsynth/effects/CoefFormat.h"
#include "sources_softsynth/effects/EffectIF.h"

#include <cstdint>

namespace keff::vx30 {

constexpr float kFadeSeconds = 0.043f;
constexpr float kSilenceLevel = 1.0f / 32768.0f;
constexpr uint16_t kDelayWindowStart = 0x6000;
constexpr uint16_t kDelayMemoryEnd = 0x8000;

bool PeakAtLeast(KeffBufferPair buf, int n, float level);

// The first 16-byte aligned float of a delay memory (which has slack for it).
inline float* AlignFloats16(float* p) {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<float*>((a + 15u) & ~static_cast<uintptr_t>(15u));
}

// Registers of one all-pass stage: four coefficients, write and read delay.
struct AllpassRegs {
    int c0, c1, c2, c3, write, read;
};

class CUpCalc : public CKeffIF {
public:
    CUpCalc() = default;
    ~CUpCalc() override = default;
    CUpCalc(const CUpCalc&) = delete;
    CUpCalc& operator=(const CUpCalc&) = delete;

    int32_t GetVersion(int* a, int* b, int* c, int* d) override;
    int32_t Reset() override { return kEffNotSupported; }
    int32_t SetSampleRate(float rate) override;
    int32_t Reserved2(int, int) override { return kEffNotSupported; }
    int32_t Reserved3(int, int, int) override { return kEffNotSupported; }
    int32_t SetParameter(int kind, unsigned index, int16_t value) override;
    int32_t GetParameter(int kind, unsigned index, int16_t* out) override;
    int32_t Process(KeffBufferPair in, KeffBufferPair out, int frames) override;

    // Read-only views for tests and tools.
    uint32_t sampleRate() const { return rate_; }
    float fadeStep() const { return fadeStep_; }
    float currentGain() const { return gain_; }
    uint16_t algorithm() const { return algorithm_; }
    uint16_t coefficientWord(int r) const { return coef_[r]; }
    uint16_t delayWord(int r) const { return delay_[r]; }
    uint16_t effectiveParameter(int i) const { return effective_[i]; }

    // Converters (Converters.cpp). They read the rate and write the image,
    // ending with a transfer of exactly the registers they wrote.
    uint16_t TenthMsToSamples(uint32_t t) const;
    uint16_t HundredthMsToSamples(uint32_t t) const;
    static uint16_t LevelCurveA(int v);
    static uint16_t LevelCurveB(int v);
    void UnitLevel(int v, int reg);
    void CenteredLevel(int v, int reg);
    void LfoFrequency(int v, int reg);
    int16_t AlgorithmScale(int v) const { return static_cast<int16_t>((scale_ * v) >> 6); }
    // regs: 3 registers (order 1: b0, b1, a1) or 5 (order 2: b0, b1, b2, a1, a2).
    void DesignFilter(int order, int kind, int freqIndex, int gain, int q, const int* regs);

protected:
    virtual void LoadTypeDefaults(uint8_t msb, uint8_t lsb, int16_t* params) = 0;
    virtual int IsControlParameter(uint8_t msb, uint8_t lsb, unsigned index) = 0;
    virtual int ProcessCore(KeffBufferPair in, KeffBufferPair out, int n) = 0;
    virtual int ClampParameter(uint8_t msb, uint8_t lsb, unsigned index, int16_t* value, int16_t modulation) = 0;
    virtual void CalculateParameter(unsigned index) = 0;
    virtual void SetupSampleRate(float rate) = 0;
    virtual void RecalculateForRate() = 0;
    virtual void SelectStages(uint16_t algorithm, uint8_t mode) = 0;
    virtual void ApplyType(uint16_t algorithm, uint8_t mode) = 0;
    virtual uint16_t TypeToAlgorithm(uint8_t msb, uint8_t lsb) = 0;
    virtual void WriteCoefficient(int, float) {}
    virtual void WriteDelay(int, uint16_t) {}

    void ApplyParameter(unsigned index);
    void SendCoefficients(int count, const int* list);
    void SendDelays(int count, const int* list);
    void SendCoefficientRange(int first, int last);
    void SendDelayRange(int first, int last);
    void SetCoef(int reg, int word) { coef_[reg] = static_cast<uint16_t>(word); SendCoefficients(1, &reg); }
    void SetDelay(int reg, int word) { delay_[reg] = static_cast<uint16_t>(word); SendDelays(1, &reg); }
    void ClearImage();
    // A full recalculation with transfers held back; the caller sends the set.
    void RecalculateAll();
    // Four all-pass stages from row `row` of the reverb's all-pass table:
    // stages whose density bit is set diffuse, the others pass; stages in
    // the doubling mask have their pass words doubled. The coefficient words
    // are written, not sent; the read registers come back in readRegs.
    void AllpassStages(int row, int density, int diffusion, int doublingMask, const AllpassRegs* regs, int* readRegs);
    // The tail rule shared by the processors.
    int TailRule(KeffBufferPair out, int n, int tailLength, int& counter);

    uint8_t enabled_ = 1;
    uint8_t tailActive_ = 1;
    uint8_t pending_ = 0;
    uint8_t inputLoud_ = 0;  // this call's input reached the silence level
    uint8_t msb_ = 0, lsb_ = 0;
    uint8_t mode_ = 0;
    int16_t user_[16] {};
    int16_t modulation_[16] {};
    float gain_ = 0.0f, target_ = 0.0f;
    float fadeStep_ = 1.0f / (44100.0f * kFadeSeconds);
    uint16_t algorithm_ = 0;
    uint16_t effective_[16] {};
    uint16_t coef_[kCoefRegisters] {};
    uint16_t delay_[kDelayRegisters] {};
    uint8_t suppressed_ = 0;
    uint8_t formatRow_ = 0;
    uint32_t rate_ = 44100;
    int16_t scale_ = 0;  // the algorithm's output scale, for AlgorithmScale
};

}  // namespace keff::vx30
