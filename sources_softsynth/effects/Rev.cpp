#include "sources_softsynth/effects/Rev.h"

#include <cstdint>

namespace keff::vx30 {

CRev::CRev() {
    mem_ = AlignFloats16(memory_.data);
    SetupSampleRate(44100.0f);
    SelectStages(1, 0);
}

void CRev::Clear() {
    KlibFill(mem_, kMemory, 0.0f);
    filterA_.Clear();
    filterB_.Clear();
    for (auto& s : s_) s = 0.0f;
}

void CRev::SetupSampleRate(float rate) {
    delayScale_ = rate > 44100.0f ? rate / 44100.0f : 1.0f;
    Clear();
}

void CRev::SelectStages(uint16_t algorithm, uint8_t) {
    if (algorithm >= 1 && algorithm <= 18 && algorithm != 11) {
        input_ = &CRev::InputStage;
        network_ = &CRev::NetworkStage;
    } else {
        input_ = &CRev::NoEffectStage;
        network_ = &CRev::EmptyStage;
    }
    Clear();
}

int CRev::ProcessCore(KeffBufferPair in, KeffBufferPair out, int n) {
    (this->*input_)(in, out, n);
    (this->*network_)(out, out, n);
    return TailRule(out, n, kTail, counter_);
}

void CRev::NoEffectStage(KeffBufferPair, KeffBufferPair out, int n) {
    KlibFill(out.left, n, 0.0f);
    KlibFill(out.right, n, 0.0f);
}

void CRev::InputStage(KeffBufferPair in, KeffBufferPair out, int n) {
    KlibMix2(in.left, in.right, out.left, n, 0.5f, 0.5f);
    KlibScale(out.right, out.right, n, 0.0f);
    filterA_.Set(cf_[46], cf_[45], cf_[47]);
    filterB_.Set(cf_[49], cf_[48], cf_[50]);
    filterA_.Process(out.left, out.left, n);
    filterB_.Process(out.left, out.left, n);
}

void CRev::NetworkStage(KeffBufferPair, KeffBufferPair out, int n) {
    constexpr int kMask = kMemory - 1;
    float* const m = mem_;
    const int* const d = dl_;
    const float* const c = cf_;
    int k = k_;
    auto at = [&](int a) -> float& { return m[(k + a) & kMask]; };
    struct Comb {
        int read, write, in, fb1, fb2;
    };
    static constexpr Comb kCombs[4] = {
        {12, 31, 91, 90, 89}, {28, 33, 94, 93, 92}, {30, 34, 100, 99, 98}, {32, 35, 103, 102, 101}};
    for (int i = 0; i < n; ++i) {
        const float x = out.left[i];
        const float L = at(d[8]);
        at(d[17]) = x + c[51] * L;
        const float M = at(d[11]);
        at(d[16]) = c[41] * M + c[42] * L;
        const float y1 = c[43] * M + c[44] * L;
        const float N = at(d[13]);
        at(d[21]) = c[56] * N + c[57] * y1;
        const float y2 = c[58] * N + c[59] * y1;
        for (int j = 0; j < 4; ++j) {
            const Comb& cb = kCombs[j];
            const float O = at(d[cb.read]);
            at(d[cb.write]) = c[cb.in] * y2 + c[cb.fb1] * O + c[cb.fb2] * s_[j];
            s_[j] = O;
        }
        const float S = at(d[63]);
        const float V = c[28] * (at(d[0]) + at(d[1]) + at(d[2]) + at(d[3])) + c[27] * S;
        const float U = at(d[18]);
        at(d[24]) = c[69] * U + c[70] * V;
        out.left[i] = c[71] * U + c[72] * V;
        const float V2 = c[33] * (at(d[4]) + at(d[5]) + at(d[6]) + at(d[7])) + c[32] * S;
        const float W = at(d[23]);
        at(d[29]) = c[81] * W + c[82] * V2;
        out.right[i] = c[83] * W + c[84] * V2;
        k = (k - 1) & kMask;
    }
    k_ = k;
}

}  // namespace keff::vx30
