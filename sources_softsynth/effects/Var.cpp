/*
 * Connects register writes and algorithm changes to the variation block's audio loop. Choosing an
 * algorithm sets three member-function pointers, while register writes are turned into the floats,
 * sample counts and LFO values that the networks read from cf_, dl_ and lfo_. ProcessCore runs the
 * chosen stages on one chunk at a time: the input stage fills the output buffer and the other two
 * rework it in place. The networks share one circular delay memory and one set of filter and LFO
 * states, so a change of algorithm or rate ends in Clear.
 */
#include "sources_softsynth/effects/Var.h"

#include <algorithm>
#include <cstdint>

namespace keff::vx30 {

CVar::CVar() {
    // mem_ must point into memory_ before SetupSampleRate, whose Clear fills the delay memory
    // through it.
    mem_ = AlignFloats16(memory_.data);
    SetupSampleRate(44100.0f);
    SelectStages(0, 0);
}

void CVar::Clear() {
    // The base position k_ is left alone, because in an all-zero circular memory every position is
    // equivalent. Registers in cf_ and dl_ also survive.
    KlibFill(mem_, kMemory + 4, 0.0f);
    KlibFill(work_.data, 512 + 4, 0.0f);
    for (auto& f : eq_) f.Clear();
    shapeIn1_.Clear();
    shapeIn2_.Clear();
    shapeOut1_.Clear();
    shapeOut3_.Clear();
    shapeBiquad_.Clear();
    lfo_.Clear();
    tapA1_ = tapB1_ = 0.0f;
    erR1_ = erS1_ = 0.0f;
    for (auto& v : revState_) v = 0.0f;
    for (auto& v : shapeS_) v = 0.0f;
    lfo2Phase_ = 0;
    tapDInt_ = 0;
    tapDFrac_ = 0.0f;
    ampL_ = ampR_ = ampC_ = 0.0f;
    for (int i = 0; i < 6; ++i) phaserL_[i] = phaserR_[i] = 0.0f;
    phaserPhase_ = 0;
    for (auto& v : wah_) v = 0.0f;
    wahF_ = 0.0f;
}

void CVar::SetupSampleRate(float rate) {
    const float a = rate / 44100.0f;
    // At 88200 Hz delays and depth double and LFO steps halve; at 22050 Hz delays keep their 44100
    // Hz counts while the steps double. Values converted earlier keep the old factors until their
    // registers are written again.
    delayScale_ = rate > 44100.0f ? a : 1.0f;
    inverse_ = 1.0f / a;
    depthFactor_ = 2048.0f * a;
    Clear();
}

void CVar::SelectStages(uint16_t a, uint8_t mode) {
    // These defaults stay for algorithm 18 and for numbers no branch names: equalised input with
    // nothing after it.
    input_ = &CVar::InputEqualiserStage;
    main_ = &CVar::EmptyStage;
    output_ = &CVar::EmptyStage;
    if (a == 0) {
        input_ = mode == 1 ? &CVar::ZeroStage : &CVar::PassThroughStage;
    } else if ((a >= 2 && a <= 4) || a == 8 || a == 9 || a == 19 || a == 21) {
        main_ = &CVar::ChorusNetwork;
    } else if ((a >= 5 && a <= 7) || a == 20) {
        main_ = &CVar::ThreePhaseNetwork;
    } else if (a >= 14 && a <= 17) {
        main_ = &CVar::DelayNetwork;
    } else if (a == 10) {
        main_ = &CVar::ModulationNetwork<false>;
    } else if (a == 11) {
        main_ = &CVar::ModulationNetwork<true>;
    } else if (a == 12 || a == 13) {
        main_ = &CVar::AmplitudeNetwork;
    } else if (a == 22 || a == 23) {
        input_ = &CVar::PhaserInputStage;
        main_ = &CVar::PhaserNetwork;
        output_ = &CVar::DryAddStage;
    } else if (a == 40) {
        input_ = &CVar::AutoWahInputStage;
        main_ = &CVar::AutoWahNetwork;
        output_ = &CVar::AutoWahOutputStage;
    } else if (a == 18) {
        // The equaliser alone.
    } else if ((a >= 32 && a <= 39) || (a >= 41 && a <= 43)) {
        input_ = &CVar::ReverbInputStage;
        main_ = &CVar::ReverbNetwork;
        output_ = &CVar::ReverbOutputStage;
    } else if (a >= 24 && a <= 27) {
        input_ = &CVar::Program2InputStage;
        main_ = &CVar::ReflectionNetwork;
        output_ = &CVar::ReflectionOutputStage;
    } else if (a >= 28 && a <= 31) {
        input_ = &CVar::Program2InputStage;
        if (a != 31) main_ = &CVar::DistortionNetwork;
        output_ = &CVar::DistortionOutputStage;
    }
    Clear();
}

void CVar::WriteCoefficient(int r, float x) {
    cf_[r] = x;
    if (formatRow_ != 0) return;
    switch (r) {
    // The networks advance this phase every fourth frame and wrap it at 2^23, so x gives 22050 * x
    // cycles a second at any rate.
    case 119: lfo_.increment = static_cast<int32_t>(inverse_ * x * 16777216.0f); break;
    case 117: lfo_.depth[0] = depthFactor_ * x / 4194304.0f; break;
    case 133: lfo_.depth[1] = depthFactor_ * x / 4194304.0f; break;
    case 149: lfo_.depth[2] = depthFactor_ * x / 4194304.0f; break;
    // An offset of 1 is half a phase cycle. Going through int32_t lets a negative offset wrap, as
    // unsigned phase subtraction expects.
    case 121: lfo_.offset[1] = static_cast<uint32_t>(static_cast<int32_t>(x * 4194304.0f)); break;
    case 136: lfo_.offset[2] = static_cast<uint32_t>(static_cast<int32_t>(x * 4194304.0f)); break;
    default: break;
    }
}

void CVar::WriteDelay(int r, uint16_t w) {
    if (formatRow_ == 1) return;
    // The product is cut to whole samples: at 48000 Hz, 1001 becomes 1089.
    dl_[r] = static_cast<int>(w * delayScale_);
}

int CVar::ProcessCore(KeffBufferPair in, KeffBufferPair out, int n) {
    // 600 frames run as 256, 256 and 88. No chunk may exceed kChunk, since work_ holds one dry
    // channel in each half of that size.
    for (int o = 0; o < n; o += kChunk) {
        const int m = std::min(kChunk, n - o);
        (this->*input_)(in, out, o, m);
        (this->*main_)(out, o, m);
        (this->*output_)(out, o, m);
    }
    return TailRule(out, n, kTail, counter_);
}

void CVar::ZeroStage(KeffBufferPair, KeffBufferPair out, int o, int m) {
    KlibFill(out.left + o, m, 0.0f);
    KlibFill(out.right + o, m, 0.0f);
}

void CVar::PassThroughStage(KeffBufferPair in, KeffBufferPair out, int o, int m) {
    KlibCopy(in.left + o, out.left + o, m);
    KlibCopy(in.right + o, out.right + o, m);
}

}  // namespace keff::vx30
