// The reverb network shared by the reverb block and the variation block's
// reverbs: pre-delay with feedback, two diffusing all-passes, four damped
// combs, four taps per side plus the reflection tap, an output all-pass per
// side. A register map names where each of its coefficients and delays lives
// in the block's register image. Render thread.
#pragma once

namespace keff::vx30 {

struct RevRegisterMap {
    int preRead, preWrite, preFeedback;              // D8, D17, C51
    int ap1Read, ap1Write, ap1[4];                   // D11, D16, C41-C44
    int ap2Read, ap2Write, ap2[4];                   // D13, D21, C56-C59
    int combRead[4], combWrite[4], combIn[4], combFb1[4], combFb2[4];
    int reflection;                                  // D63
    int leftTaps[4], rightTaps[4];                   // D0-D3, D4-D7
    int leftTapGain, leftReflection;                 // C28, C27
    int rightTapGain, rightReflection;               // C33, C32
    int outLeftRead, outLeftWrite, outLeft[4];       // D18, D24, C69-C72
    int outRightRead, outRightWrite, outRight[4];    // D23, D29, C81-C84
};

// The reverb block's own numbering.
inline constexpr RevRegisterMap kRevBlockMap {
    8,  17, 51, 11, 16, {41, 42, 43, 44}, 13, 21, {56, 57, 58, 59},
    {12, 28, 30, 32}, {31, 33, 34, 35}, {91, 94, 100, 103}, {90, 93, 99, 102}, {89, 92, 98, 101},
    63, {0, 1, 2, 3}, {4, 5, 6, 7}, 28, 27, 33, 32,
    18, 24, {69, 70, 71, 72}, 23, 29, {81, 82, 83, 84}};

// Runs n frames on the mono input in left, writing both outputs. mem has
// mask + 1 floats; k is the write index (it decreases); s the comb states.
inline void RunReverbNetwork(const RevRegisterMap& r, float* mem, int mask, int& k, const float* c, const int* d,
                             float* s, float* left, float* right, int n) {
    int kk = k;
    auto at = [&](int a) -> float& { return mem[(kk + a) & mask]; };
    for (int i = 0; i < n; ++i) {
        const float x = left[i];
        const float L = at(d[r.preRead]);
        at(d[r.preWrite]) = x + c[r.preFeedback] * L;
        const float M = at(d[r.ap1Read]);
        at(d[r.ap1Write]) = c[r.ap1[0]] * M + c[r.ap1[1]] * L;
        const float y1 = c[r.ap1[2]] * M + c[r.ap1[3]] * L;
        const float N = at(d[r.ap2Read]);
        at(d[r.ap2Write]) = c[r.ap2[0]] * N + c[r.ap2[1]] * y1;
        const float y2 = c[r.ap2[2]] * N + c[r.ap2[3]] * y1;
        for (int j = 0; j < 4; ++j) {
            const float O = at(d[r.combRead[j]]);
            at(d[r.combWrite[j]]) = c[r.combIn[j]] * y2 + c[r.combFb1[j]] * O + c[r.combFb2[j]] * s[j];
            s[j] = O;
        }
        const float S = at(d[r.reflection]);
        const float V = c[r.leftTapGain] * (at(d[r.leftTaps[0]]) + at(d[r.leftTaps[1]]) + at(d[r.leftTaps[2]]) +
                                            at(d[r.leftTaps[3]])) +
                        c[r.leftReflection] * S;
        const float U = at(d[r.outLeftRead]);
        at(d[r.outLeftWrite]) = c[r.outLeft[0]] * U + c[r.outLeft[1]] * V;
        left[i] = c[r.outLeft[2]] * U + c[r.outLeft[3]] * V;
        const float V2 = c[r.rightTapGain] * (at(d[r.rightTaps[0]]) + at(d[r.rightTaps[1]]) +
                                              at(d[r.rightTaps[2]]) + at(d[r.rightTaps[3]])) +
                         c[r.rightReflection] * S;
        const float W = at(d[r.outRightRead]);
        at(d[r.outRightWrite]) = c[r.outRight[0]] * W + c[r.outRight[1]] * V2;
        right[i] = c[r.outRight[2]] * W + c[r.outRight[3]] * V2;
        kk = (kk - 1) & mask;
    }
    k = kk;
}

}  // namespace keff::vx30
