// CStagedProcessor: the processor frame the reverb and chorus blocks share.
// The algorithm picks an input stage and a network stage (member functions
// of the block, or the silent and empty stages here); each call runs both in
// place and ends with the tail rule over the block's delay memory. The
// register image arrives in the processor's form: coefficients as floats,
// delays as sample counts scaled to the rate. Render-thread safe: the delay
// memory is a fixed array.
#pragma once

#include "sources_softsynth/effects/UpCalc.h"
#include "sources_softsynth/klib/Klib.h"

namespace keff::vx30 {

// Memory: delay words (a power of two, also the tail length); Slack: extra
// floats for the 16-byte alignment and the interpolation's read past the end.
template <class Block, class Calc, int Memory, int Slack>
class CStagedProcessor : public Calc {
public:
    static constexpr int kMemory = Memory;
    static constexpr int kTail = Memory;

protected:
    using Stage = void (Block::*)(KeffBufferPair, KeffBufferPair, int);

    CStagedProcessor() { mem_ = AlignFloats16(memory_.data); }

    int ProcessCore(KeffBufferPair in, KeffBufferPair out, int n) override {
        Block& b = static_cast<Block&>(*this);
        (b.*input_)(in, out, n);
        (b.*network_)(out, out, n);
        return this->TailRule(out, n, kTail, counter_);
    }
    void WriteDelay(int r, uint16_t w) override { dl_[r] = static_cast<int>(w * delayScale_); }

    // The stages of an algorithm without an effect: silence out.
    void UseSilentStages() {
        input_ = &CStagedProcessor::SilentStage;
        network_ = &CStagedProcessor::EmptyStage;
    }
    void SilentStage(KeffBufferPair, KeffBufferPair out, int n) {
        KlibFill(out.left, n, 0.0f);
        KlibFill(out.right, n, 0.0f);
    }
    void EmptyStage(KeffBufferPair, KeffBufferPair, int) {}

    Stage input_ = nullptr;
    Stage network_ = nullptr;
    CKlibArray<float, Memory + Slack> memory_;
    float* mem_ = nullptr;
    int k_ = 0;
    int counter_ = kTail;
    float cf_[kCoefRegisters] {};
    int dl_[kDelayRegisters] {};
    float delayScale_ = 1.0f;
};

}  // namespace keff::vx30
