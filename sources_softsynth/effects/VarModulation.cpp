// The variation block's LFO families beyond the chorus: the three-tap
// modulation, the rotary speaker, amplitude and pan modulation (tremolo,
// auto-pan), the two phasers and the auto-wah; their calculators and networks.
#include <algorithm>
#include <cmath>

#include "sources_softsynth/effects/Cho.h"
#include "sources_softsynth/effects/Var.h"

namespace keff::vx30 {

namespace {
// 2^22 is both the unit in which the networks scale LFO waves and half of the 2^23 phase cycle.
constexpr float k2p22 = 4194304.0f;
constexpr int32_t kSpan22 = 0x400000;

float Clamp22(float v) { return std::clamp(v, -static_cast<float>(kSpan22), static_cast<float>(kSpan22)); }
// x = 1 shifts the phase by half a cycle. The step through int32_t is needed because converting a
// negative float straight to unsigned is undefined.
uint32_t PhaseOffset(float x) { return static_cast<uint32_t>(static_cast<int32_t>(x * k2p22)); }
}  // namespace

// Bipolar depth word: the extremes stay inside +-511 and never form 512.
int CVarUpCalc::BipolarDepth(int v) {
    // The general formula would turn both 127 and -127 into 512 after masking and so lose the
    // sign.
    if (v == 127) return 513;
    if (v == -127) return 511;
    // The sign is inverted and kept in ten bits: 64 gives -258, stored as 766, and -64 gives 258.
    return static_cast<int>(-512.0 * v / 127.0) & 0x3FF;
}

void CVarUpCalc::ModShapeSmoothing(bool on, int shape) {
    static constexpr int kRegs[2][4] = {{114, 113, 111, 115}, {124, 123, 122, 125}};  // G, S, O, Q
    const int* r = kRegs[shape];
    // The smoothing follows the LFO frequency word, so LfoFrequency must have filled register 119
    // first.
    const int a = coef_[119];
    if (on) {
        coef_[r[0]] = coef_[r[1]] = static_cast<uint16_t>(a);
        // The two branches meet at 255: a word of 100 gives 6 + 245 = 251, and from 160 upwards
        // the result is 255.
        coef_[r[2]] = static_cast<uint16_t>(a < 176 ? (a >> 4) + 245 : 255);
    } else {
        coef_[r[0]] = 927;
        coef_[r[1]] = 1023;
        coef_[r[2]] = 256;
    }
    coef_[r[3]] = 960;
    SendCoefficients(4, r);
}

void CVarUpCalc::ShapeSmoothing(int shape) {
    static constexpr int kRegs[4][4] = {
        {114, 113, 111, 115}, {124, 123, 122, 125}, {139, 138, 137, 140}, {144, 143, 142, 145}};  // G, S, O, Q
    const int* r = kRegs[shape];
    const int a = coef_[119];
    if (shape < 3) {
        // Keeps the top three bits and halves the lower seven: 469 is 384 + 85 and becomes 384 +
        // 42 = 426.
        coef_[r[0]] = static_cast<uint16_t>((a & 0x380) | ((a >> 1) & 0x3F));
        coef_[r[1]] = static_cast<uint16_t>(a);
    } else {
        coef_[r[0]] = static_cast<uint16_t>(a);
        // Adds one to the three-bit upper field and keeps the lower bits, so 700 gives 828. When
        // that field is already 6 or 7 the word is held at 895, which is also what 767 reaches.
        coef_[r[1]] = static_cast<uint16_t>((a & 0x380) < 767 ? (a & 0x3FF) + 128 : 895);
    }
    coef_[r[2]] = 256;
    coef_[r[3]] = 960;
    SendCoefficients(4, r);
}

void CVarUpCalc::ModulationParameter(unsigned index) {
    const bool rotary = algorithm_ == 11;
    switch (index) {
    case 0:
        LfoFrequency(effective_[0], 119);
        // The smoothing words derive from the frequency just written. Only the rotary speaker uses
        // the fourth shape, so the other algorithm skips it.
        for (int j = 0; j < (rotary ? 4 : 3); ++j) ShapeSmoothing(j);
        break;
    case 1: {
        const int p2 = effective_[1];
        if (rotary) {
            // Amplitude depth rises four times as fast as the parameter and is full from 32 on: 31
            // gives 124, 32 gives 127. The delay depth below keeps growing over the whole range.
            const int v = p2 < 32 ? 4 * p2 : 127;
            for (int r : {131, 148, 164}) SetCoef(r, BipolarDepth(v));
            for (int r : {117, 133, 149, 165}) UnitLevel(p2 / 2, r);
        } else {
            // One parameter drives both LFOs: registers 117, 133 and 149 set the depth of the
            // first, 118, 134 and 150 that of the second. At 100 they get 125 and 37.
            for (int r : {117, 133, 149}) UnitLevel((5 * p2 / 4) & 0xFF, r);
            for (int r : {118, 134, 150}) UnitLevel((3 * p2 / 8) & 0xFF, r);
        }
        break;
    }
    case 2: {
        if (rotary) break;
        const int L = delay_[58] + TenthMsToSamples(kDelayOffsetTenths[effective_[2] & 0x7F]);
        static constexpr int kRegs[6] = {40, 41, 51, 52, 45, 46};
        // The left, centre and right taps start 64 samples apart, each with its interpolation
        // neighbour. All three are placed in the line written at delay_[58].
        static constexpr int kAdd[6] = {1, 2, 65, 66, 129, 130};
        for (int i = 0; i < 6; ++i) delay_[kRegs[i]] = static_cast<uint16_t>(L + kAdd[i]);
        SendDelays(6, kRegs);
        break;
    }
    case 5:
    case 6: InputEq(effective_[5], effective_[6], 0, 0, 2, true, false); break;
    case 7:
    case 8: InputEq(0, 0, effective_[7], effective_[8], 2, false, true); break;
    case 9: {
        const int w = std::clamp(WetAmount(), 0, 127);
        coef_[178] = coef_[184] = static_cast<uint16_t>(kVarCrossfade[128 - w]);
        // Both ways lower the wet peak to about 512 / 1.41 before AlgorithmScale: 512 gives 362
        // for the rotary speaker and 256 * 10 / 7 = 365 for the three taps.
        const int wet = rotary ? AlgorithmScale(kVarCrossfade[w] * 10000 / 14142)
                               : AlgorithmScale((kVarCrossfade[w] / 2) * 10 / 7);
        static constexpr int kRotary[8] = {178, 184, 180, 181, 182, 185, 186, 187};
        static constexpr int kThree[6] = {178, 184, 180, 181, 185, 186};
        const int* regs = rotary ? kRotary : kThree;
        const int count = rotary ? 8 : 6;
        // Starts at 2 because the first two entries of either list are the dry registers set
        // above.
        for (int i = 2; i < count; ++i) coef_[regs[i]] = static_cast<uint16_t>(wet & 0x3FF);
        SendCoefficients(count, regs);
        break;
    }
    case 255:
        for (unsigned i : {0u, 1u, 2u, 9u}) ModulationParameter(i);
        InputEq(effective_[5], effective_[6], effective_[7], effective_[8], 2, true, true);
        break;
    default: break;
    }
}

void CVarUpCalc::AmplitudeParameter(unsigned index) {
    const bool pan = algorithm_ == 13;
    // Larger values count as 5, which also keeps the index into the centre tables below inside
    // their five entries.
    const int direction = std::min<int>(effective_[3], 5);
    auto depth = [&] {
        // Direction 5 inverts the amplitude swing of both channels.
        const int v = pan && direction == 5 ? -static_cast<int>(effective_[1]) : effective_[1];
        SetCoef(131, BipolarDepth(v));
        SetCoef(148, BipolarDepth(v));
    };
    auto pitch = [&] {
        // Panning moves the delay only for directions 3 and 4; tremolo does so for every setting.
        // A value of 127 becomes 31.
        const int v = pan ? ((direction == 3 || direction == 4) ? effective_[2] >> 2 : 0) : (effective_[2] >> 2) & 0x3F;
        UnitLevel(v, 117);
        UnitLevel(v, 133);
    };
    auto smoothing = [&] {
        // Direction 5 has fixed smoothing words, written under parameter 3, and a frequency change
        // must not overwrite them.
        if (pan && direction == 5) return;
        ModShapeSmoothing(true, 0);
        ModShapeSmoothing(true, 1);
    };
    switch (index) {
    case 0:
        LfoFrequency(effective_[0], 119);
        smoothing();
        break;
    case 1: depth(); break;
    case 2: pitch(); break;
    case 3:
        if (!pan) break;
        if (direction <= 4) {
            static constexpr int kA[5] = {64, 84, 64, 94, 64}, kB[5] = {124, 64, 84, 64, 94};
            // These are the two channels' LFO phase offsets around the centre 64. Directions 1 and
            // 2, like 3 and 4, use the same pair with the channels exchanged.
            CenteredLevel(kA[direction], 110);
            CenteredLevel(kB[direction], 121);
            smoothing();
        } else {
            CenteredLevel(64, 110);
            CenteredLevel(124, 121);
            for (int r : {113, 114, 123, 124}) SetCoef(r, 1023);
            SetCoef(111, 832);
            SetCoef(122, 832);
            SetCoef(115, 512);
            SetCoef(125, 512);
        }
        // Both results depend on the direction, so they are computed again whenever it changes.
        depth();
        pitch();
        break;
    case 5:
    case 6: InputEq(effective_[5], effective_[6], 0, 0, pan ? 2 : 19, true, false); break;
    case 7:
    case 8: InputEq(0, 0, effective_[7], effective_[8], 19, false, true); break;
    case 13:
        if (!pan) CenteredLevel(effective_[13], 121);
        break;
    case 14: {
        if (pan) break;
        if (effective_[14] != 0) {
            // Stereo: the right channel has its own line at 1024, with its tap one sample behind
            // the write point.
            coef_[170] = 0;
            coef_[180] = coef_[185] = static_cast<uint16_t>(AlgorithmScale(512) & 0x3FF);
            delay_[59] = 1024;
            delay_[45] = 1025;
            delay_[46] = 1026;
        } else {
            // Mono: both channels enter the left line and the right tap reads it too, so the
            // output words are half the stereo ones to make up for the sum.
            coef_[170] = 512;
            coef_[180] = coef_[185] = static_cast<uint16_t>(AlgorithmScale(256) & 0x3FF);
            delay_[59] = 0;
            delay_[45] = static_cast<uint16_t>(delay_[58] + 1);
            delay_[46] = static_cast<uint16_t>(delay_[58] + 2);
        }
        const int c[3] = {170, 180, 185}, d[3] = {59, 45, 46};
        SendCoefficients(3, c);
        SendDelays(3, d);
        InputEq(effective_[5], effective_[6], effective_[7], effective_[8], 19, true, true);
        break;
    }
    case 255:
        LfoFrequency(effective_[0], 119);
        if (pan) {
            // The direction branch already covers smoothing, depth and pitch, so only the
            // equaliser and the output level remain for panning.
            AmplitudeParameter(3);
            InputEq(effective_[5], effective_[6], effective_[7], effective_[8], 2, true, true);
            // The amplitude network has no dry path, so this fixed word, about 512 / 1.41, sets
            // the whole output level instead of a dry/wet mix.
            SetCoef(180, AlgorithmScale(362) & 0x3FF);
            SetCoef(185, AlgorithmScale(362) & 0x3FF);
        } else {
            smoothing();
            depth();
            pitch();
            AmplitudeParameter(13);
            // Parameter 14 also designs the equaliser for tremolo, which is why no separate call
            // is needed here.
            AmplitudeParameter(14);
        }
        break;
    default: break;
    }
}

void CVarUpCalc::PhaserParameter(unsigned index) {
    const bool mono = algorithm_ == 22;
    auto offsetDepth = [&] {
        const int p2 = effective_[1], p3 = effective_[2];
        // Register 130 is the sweep's base and 131 its depth, taken from the room left up to 512
        // so that the two never exceed it. With p3 = 64 the base is 258, and p2 = 127 then gives a
        // depth of 254.
        const int c130 = p3 * 512 / 127;
        coef_[130] = static_cast<uint16_t>(c130);
        coef_[131] = static_cast<uint16_t>((512 - c130) * p2 / 127);
        // In stereo the right channel's base tops out at 480, so at p3 = 127 the left has no sweep
        // left while the right still has 32.
        const int c157 = mono ? c130 : p3 * 480 / 127;
        coef_[157] = static_cast<uint16_t>(c157);
        coef_[158] = static_cast<uint16_t>((512 - c157) * p2 / 127);
        const int sent[4] = {130, 131, 157, 158};
        SendCoefficients(4, sent);
    };
    auto wet = [&] {
        const int w = std::clamp(WetAmount(), 0, 127);
        const int dry = kVarCrossfade[128 - w], wetWord = kVarCrossfade[w];
        coef_[162] = coef_[166] = static_cast<uint16_t>(dry);
        coef_[167] = static_cast<uint16_t>(wetWord);
        if (mono) {
            // The left output takes the right chain one section earlier than the state selected
            // for Q: r[2] beside r[3] up to 8 stages, r[4] beside r[5] from 9 on.
            const bool late = effective_[10] >= 9;
            coef_[164] = static_cast<uint16_t>(late ? 0 : wetWord);
            coef_[165] = static_cast<uint16_t>(late ? wetWord : 0);
        } else {
            coef_[163] = static_cast<uint16_t>(wetWord);
        }
        const int sent[6] = {162, 163, 164, 165, 166, 167};
        SendCoefficients(6, sent);
    };
    auto stages = [&] {
        // All selectors are cleared first so that exactly one state of each chain ends up switched
        // on.
        for (int r : {123, 124, 125, 126, 127, 128}) coef_[r] = 0;
        const int s = effective_[10];
        auto on = [&](int a, int b) { coef_[a] = coef_[b] = 512; };
        if (mono) {
            // The two chains count together: 123 to 125 pick section 3, 4 or 5 of the left chain,
            // 126 to 128 the same of the right. Seven stages are 4 + 3, nine are 4 + 5. Values
            // outside 6..10 take the nearest end.
            switch (std::clamp(s, 6, 10)) {
            case 6: on(123, 126); break;
            case 7: on(124, 126); break;
            case 8: on(125, 126); break;
            case 9: on(124, 128); break;
            default: on(125, 128); break;
            }
        } else {
            // In stereo both chains use the same number of sections, 3 to 5.
            switch (std::clamp(s, 3, 5)) {
            case 3: on(123, 126); break;
            case 4: on(124, 127); break;
            default: on(125, 128); break;
            }
        }
        SendCoefficientRange(123, 128);
    };
    switch (index) {
    case 0: LfoFrequency(effective_[0], 121); break;
    case 1:
    case 2: offsetDepth(); break;
    case 3:
        // The mono feedback returns the right chain's output to the left chain's input; in stereo
        // each chain feeds itself.
        if (mono) SetCoef(135, LevelCurveA(effective_[3]));
        else {
            SetCoef(134, LevelCurveA(effective_[3]));
            SetCoef(161, LevelCurveA(effective_[3]));
        }
        break;
    case 5:
    case 6:
    case 7:
    case 8: PhaserEq(); break;
    case 9: wet(); break;
    case 10:
        stages();
        // The stage count decides which of registers 164 and 165 carries the wet signal, so the
        // mix must follow it.
        if (mono) wet();
        break;
    case 12:
        if (!mono) CenteredLevel(effective_[12], 156);
        break;
    case 255:
        // Index 1 also covers 2, and 5 covers the whole equaliser, so the list holds one index
        // from each group.
        for (unsigned i : {0u, 1u, 3u, 5u, 9u, 10u}) PhaserParameter(i);
        if (!mono) PhaserParameter(12);
        break;
    default: break;
    }
}

void CVarUpCalc::PhaserEq() {
    // These triples must agree with the table in PhaserInputStage, which reads the same registers.
    const int ll[3] = {110, 109, 111}, lh[3] = {113, 112, 114}, rl[3] = {116, 115, 117}, rh[3] = {119, 118, 120};
    DesignFilter(1, 2, effective_[5], effective_[6], 0, ll);
    DesignFilter(1, 2, effective_[5], effective_[6], 0, rl);
    DesignFilter(1, 3, effective_[7], effective_[8], 0, lh);
    DesignFilter(1, 3, effective_[7], effective_[8], 0, rh);
}

// Cutoff offsets of the auto-wah (index = parameter 3).
static constexpr uint16_t kWahCutoff[128] = {
    0,   1023, 1018, 1011, 1004, 996, 988, 978, 969, 960, 955, 948, 943, 936, 929, 922, 915, 907, 899, 893, 889, 884,
    879, 874,  868,  862,  856,  850, 843, 837, 831, 827, 823, 819, 815, 810, 806, 801, 796, 791, 785, 780, 774, 768,
    765, 762,  758,  755,  751,  748, 744, 740, 736, 732, 727, 723, 718, 714, 709, 704, 701, 699, 696, 693, 690, 687,
    684, 681,  677,  674,  671,  667, 663, 660, 656, 652, 648, 644, 640, 637, 635, 633, 631, 628, 626, 623, 621, 618,
    615, 612,  610,  607,  604,  601, 598, 594, 591, 588, 584, 581, 577, 575, 573, 571, 569, 567, 565, 563, 561, 559,
    557, 554,  552,  550,  547,  545, 543, 540, 538, 535, 532, 530, 527, 524, 521, 518, 515, 513};

void CVarUpCalc::AutoWahParameter(unsigned index) {
    switch (index) {
    case 0: LfoFrequency(effective_[0], 126); break;
    case 1:
    case 2: {
        const int c = kWahCutoff[effective_[2] & 0x7F];
        coef_[135] = static_cast<uint16_t>(c);
        // The depth is scaled to the room left beside the cutoff offset. An offset of 768 leaves
        // (768 + 512) & 0x3FF = 256, so full depth gives 256; an offset of 513 leaves 1, hardly
        // any sweep.
        coef_[134] = static_cast<uint16_t>(((c + 512) & 0x3FF) * effective_[1] / 127);
        const int sent[2] = {134, 135};
        SendCoefficients(2, sent);
        break;
    }
    case 3: {
        const int p4 = effective_[3];
        // The filter's damping falls as the parameter rises: 20 gives -256, stored as 768, and 120
        // gives -42, stored as 982. At 10 the quotient would be -512, so 10 and below use 513, one
        // step short of it.
        const int w = p4 > 10 ? static_cast<int>(-5120 / p4) & 0x3FF : 513;
        SetCoef(137, w);
        SetCoef(150, w);
        break;
    }
    case 5:
    case 6:
    case 7:
    case 8: {
        const int l1[3] = {129, 128, 130}, l2[3] = {132, 131, 133}, r1[3] = {112, 111, 113}, r2[3] = {115, 114, 116};
        DesignFilter(1, 2, effective_[5], effective_[6], 0, l1);
        DesignFilter(1, 2, effective_[5], effective_[6], 0, r1);
        DesignFilter(1, 3, effective_[7], effective_[8], 0, l2);
        DesignFilter(1, 3, effective_[7], effective_[8], 0, r2);
        break;
    }
    case 9: {
        const int w = std::clamp(WetAmount(), 0, 127);
        // The input stage applies these dry words and the output stage the wet ones, with 185 and
        // 186 for the left channel and 171 and 173 for the right.
        coef_[171] = coef_[185] = static_cast<uint16_t>(kVarCrossfade[128 - w]);
        coef_[173] = coef_[186] = static_cast<uint16_t>(kVarCrossfade[w]);
        const int sent[4] = {171, 173, 185, 186};
        SendCoefficients(4, sent);
        break;
    }
    case 255:
        for (unsigned i : {0u, 1u, 3u, 5u, 9u}) AutoWahParameter(i);
        break;
    default: break;
    }
}

// --- networks -----------------------------------------------------------------

CVar::ShapeFilters CVar::Shapes() const {
    static constexpr int kG[4] = {114, 124, 139, 144}, kS[4] = {113, 123, 138, 143}, kO[4] = {111, 122, 137, 142},
                         kQ[4] = {115, 125, 140, 145};
    // The shapes advance once in four frames, so the per-sample coefficients are multiplied by
    // four as well as corrected for the rate.
    const float rateFactor = 4.0f * inverse_;
    ShapeFilters f;
    for (int j = 0; j < 4; ++j) {
        // The limits keep the gain at or below one and the pole at or above zero, so a large word
        // cannot make the smoother alternate in sign. A pole register of 0.01 gives 0.96 at 44100
        // Hz and 0.98 at 88200 Hz.
        f.G[j] = std::min(rateFactor * cf_[kG[j]], 1.0f);
        f.S[j] = std::max(1.0f - rateFactor * cf_[kS[j]], 0.0f);
        f.O[j] = cf_[kO[j]] * k2p22;
        f.Q[j] = cf_[kQ[j]] * k2p22;
    }
    return f;
}

template <bool kRotary>
void CVar::ModulationNetwork(KeffBufferPair out, int o, int m) {
    constexpr int kMask = kMemory - 1;
    float* const mem = mem_;
    const int* const d = dl_;
    const float* const c = cf_;
    // Shapes, offsets and depths are converted once per call, so register changes reach the sound
    // at chunk borders.
    const ShapeFilters sh = Shapes();
    const float *G = sh.G, *S = sh.S, *O = sh.O, *Q = sh.Q;
    const uint32_t off1[3] = {PhaseOffset(c[110]), PhaseOffset(c[121]), PhaseOffset(c[136])};
    const uint32_t off2[3] = {PhaseOffset(c[116]), PhaseOffset(c[132]), PhaseOffset(c[141])};
    const float depth2[3] = {depthFactor_ * c[118] / k2p22, depthFactor_ * c[134] / k2p22,
                             depthFactor_ * c[150] / k2p22};
    const float depthD = depthFactor_ * c[165] / k2p22;
    // The second LFO runs at the first one's speed times the product of registers 109 and 112, so
    // it follows every change of the main frequency.
    const int32_t inc2 = static_cast<int32_t>(inverse_ * c[119] * 16777216.0f * c[109] * c[112]);
    int k = k_;
    auto interp = [&](int p, float f) { return Interpolate(k + p, f); };
    auto split = [](float t, int& whole, float& frac) {
        // Floor rather than truncation keeps the fraction in 0..1 for negative positions: -1.25
        // splits into -2 and 0.75. Interpolate would extrapolate with a negative fraction.
        const float f = std::floor(t);
        whole = static_cast<int>(f);
        frac = t - f;
    };
    float* const L = out.left + o;
    float* const R = out.right + o;
    for (int i = 0; i < m; ++i) {
        // LFO values are renewed every fourth frame and held between; the counter lives in lfo_,
        // so the rhythm continues across chunks.
        if (lfo_.counter == 0) {
            lfo_.phase = (lfo_.phase + static_cast<uint32_t>(lfo_.increment)) & 0x7FFFFF;
            lfo2Phase_ = (lfo2Phase_ + static_cast<uint32_t>(inc2)) & 0x7FFFFF;
            float mm[4];
            for (int j = 0; j < 3; ++j) {
                const float t = static_cast<float>(TriangleLfo::Tri(lfo_.phase - off1[j]));
                // A one-pole smoother rounds the corners of the triangle; O shifts the wave before
                // it and Q recentres the result.
                shapeS_[j] = G[j] * (t - O[j]) + S[j] * shapeS_[j];
                mm[j] = 4.0f * (shapeS_[j] - Q[j]);
            }
            if constexpr (kRotary) {
                // Only the fourth shape follows the second LFO, and it moves the extra tap that
                // both outputs share.
                const float t = static_cast<float>(TriangleLfo::Tri(lfo2Phase_ - off2[2]));
                shapeS_[3] = G[3] * (t - O[3]) + S[3] * shapeS_[3];
                mm[3] = 4.0f * (shapeS_[3] - Q[3]);
                for (int j = 0; j < 3; ++j) split(lfo_.depth[j] * mm[j], lfo_.tapInt[j], lfo_.tapFrac[j]);
                split(depthD * mm[3], tapDInt_, tapDFrac_);
                // The swing is centred on one, so with zero depth the factor is just the wet
                // level. ampC_ leaves the level out because the centre tap has separate level
                // registers for left and right.
                ampL_ = c[180] * (1.0f + c[131] / k2p22 * mm[0]);
                ampR_ = c[185] * (1.0f + c[148] / k2p22 * mm[1]);
                ampC_ = 1.0f + c[164] / k2p22 * mm[2];
            } else {
                for (int j = 0; j < 3; ++j) {
                    const float t2 = static_cast<float>(TriangleLfo::Tri(lfo2Phase_ - off2[j]));
                    // Each tap moves by the sum of the smoothed first LFO and the plain triangle
                    // of the second.
                    split(lfo_.depth[j] * mm[j] + depth2[j] * t2, lfo_.tapInt[j], lfo_.tapFrac[j]);
                }
            }
        }
        lfo_.counter = (lfo_.counter + 1) & 3;
        const float xl = L[i], xr = R[i];
        // This network has no feedback: the lines take input only. The write comes before the
        // read, so a tap can reach the current frame.
        mem[(k + d[58]) & kMask] = xl + c[170] * xr;
        const float a = interp(lfo_.tapInt[0] + d[40], lfo_.tapFrac[0]);
        if constexpr (kRotary) {
            const float w = ampC_ * interp(lfo_.tapInt[2] + d[51], lfo_.tapFrac[2]);
            const float dd = interp(tapDInt_ + d[56], tapDFrac_);
            L[i] = c[178] * xl + c[182] * dd + c[181] * w + ampL_ * a;
            mem[(k + d[59]) & kMask] = c[173] * xr;
            R[i] = c[184] * xr + c[186] * w + c[187] * dd + ampR_ * interp(lfo_.tapInt[1] + d[45], lfo_.tapFrac[1]);
        } else {
            const float cc = interp(lfo_.tapInt[2] + d[51], lfo_.tapFrac[2]);
            L[i] = c[178] * xl + c[181] * cc + c[180] * a;
            mem[(k + d[59]) & kMask] = c[173] * xr;
            R[i] = c[184] * xr + c[186] * cc + c[185] * interp(lfo_.tapInt[1] + d[45], lfo_.tapFrac[1]);
        }
        k = (k - 1) & kMask;
    }
    k_ = k;
}

// SelectStages takes these addresses in a different source file, where the template body is not
// visible, so both versions must be instantiated here.
template void CVar::ModulationNetwork<false>(KeffBufferPair, int, int);
template void CVar::ModulationNetwork<true>(KeffBufferPair, int, int);

void CVar::AmplitudeNetwork(KeffBufferPair out, int o, int m) {
    constexpr int kMask = kMemory - 1;
    float* const mem = mem_;
    const int* const d = dl_;
    const float* const c = cf_;
    // Shapes A and B and their LFO 1 phase offsets.
    const ShapeFilters sh = Shapes();
    const float *G = sh.G, *S = sh.S, *O = sh.O, *Q = sh.Q;
    const uint32_t off[2] = {PhaseOffset(c[110]), PhaseOffset(c[121])};
    // Registers 118 and 134 scale a constant shift of the taps here, not a second LFO as in the
    // three-tap modulation.
    const float depthB = depthFactor_ * c[134] / k2p22, depthA = depthFactor_ * c[118] / k2p22;
    // The factor 2^22 cancels the division in the depth, so the base is simply c[116] *
    // depthFactor_ * c[118] samples.
    const float baseA = c[116] * k2p22 * depthA, baseB = c[132] * k2p22 * depthB;
    const float ampA = c[131] / k2p22, ampB = c[148] / k2p22;
    int k = k_;
    auto interp = [&](int p, float f) { return Interpolate(k + p, f); };
    float* const L = out.left + o;
    float* const R = out.right + o;
    for (int i = 0; i < m; ++i) {
        if (lfo_.counter == 0) {
            lfo_.phase = (lfo_.phase + static_cast<uint32_t>(lfo_.increment)) & 0x7FFFFF;
            float mp[2];
            for (int j = 0; j < 2; ++j) {
                // Both clamps hold the wave within plus or minus 2^22, which bounds the amplitude
                // swing and the tap movement whatever the offset and centre registers contain.
                const float t = Clamp22(static_cast<float>(TriangleLfo::Tri(lfo_.phase - off[j])) - O[j]);
                shapeS_[j] = S[j] * shapeS_[j] + G[j] * t;
                mp[j] = Clamp22(4.0f * (shapeS_[j] - Q[j]));
            }
            const float tapA = lfo_.depth[0] * mp[0] - baseA, tapB = lfo_.depth[1] * mp[1] - baseB;
            const float fa = std::floor(tapA), fb = std::floor(tapB);
            lfo_.tapInt[0] = static_cast<int>(fa);
            lfo_.tapFrac[0] = tapA - fa;
            lfo_.tapInt[1] = static_cast<int>(fb);
            lfo_.tapFrac[1] = tapB - fb;
            // Amplitude and tap position come from the same shaped wave, so level and pitch move
            // in step. Both are held for four frames.
            ampL_ = c[180] * (1.0f + ampA * mp[0]);
            ampR_ = c[185] * (1.0f + ampB * mp[1]);
        }
        lfo_.counter = (lfo_.counter + 1) & 3;
        const float xl = L[i], xr = R[i];
        mem[(k + d[58]) & kMask] = xl + c[170] * xr;
        const float ol = ampL_ * interp(lfo_.tapInt[0] + d[40], lfo_.tapFrac[0]);
        mem[(k + d[59]) & kMask] = c[173] * xr;
        const float orr = ampR_ * interp(lfo_.tapInt[1] + d[45], lfo_.tapFrac[1]);
        // The delayed signal replaces the input entirely, without a dry part.
        L[i] = ol;
        R[i] = orr;
        k = (k - 1) & kMask;
    }
    k_ = k;
}

void CVar::EqDryAndMix(KeffBufferPair in, KeffBufferPair out, int o, int m, const int (&eq)[4][3],
                       const MixRegs& r) {
    // The filters run first, so the dry parts saved below are equalised too.
    ShelfPairs(in, out, o, m, eq);
    float* const L = out.left + o;
    float* const R = out.right + o;
    float* const dl = work_.data;
    // Left and right dry parts take one half of work_ each. The next chunk overwrites them, so the
    // output stage has to add them in the same pass.
    float* const dr = work_.data + kChunk;
    auto g = [&](int reg) { return reg < 0 ? 0.0f : cf_[reg]; };
    const float dryL = g(r.dryL), dryR = g(r.dryR), ll = g(r.leftFromLeft), lr = g(r.leftFromRight),
                rr = g(r.rightFromRight), rl = g(r.rightFromLeft);
    for (int i = 0; i < m; ++i) {
        // Both channels are read before either is written, because each output may need both
        // inputs.
        const float xl = L[i], xr = R[i];
        dl[i] = dryL * xl;
        dr[i] = dryR * xr;
        L[i] = ll * xl + lr * xr;
        R[i] = rr * xr + rl * xl;
    }
}

void CVar::PhaserInputStage(KeffBufferPair in, KeffBufferPair out, int o, int m) {
    static constexpr int kEq[4][3] = {{110, 109, 111}, {113, 112, 114}, {116, 115, 117}, {119, 118, 120}};
    // The last -1 means that the right chain takes nothing from the left input.
    EqDryAndMix(in, out, o, m, kEq, {162, 166, 132, 133, 159, -1});
}

void CVar::PhaserNetwork(KeffBufferPair out, int o, int m) {
    const float* const c = cf_;
    // This phase advances every frame instead of every fourth, hence 2^22 where the other LFOs use
    // 2^24; the resulting frequency is the same.
    const int32_t inc = static_cast<int32_t>(inverse_ * c[121] * k2p22);
    const uint32_t rightOffset = PhaseOffset(c[156]);
    float* const L = out.left + o;
    float* const R = out.right + o;
    float* u = phaserL_;
    float* r = phaserR_;
    auto coefficient = [](float base, float depth, uint32_t tri) {
        // Approximates 1 - 2^e / 256 with straight lines between whole exponents: e = 4.5 gives 16
        // * 1.5 = 24 and a coefficient of 0.90625; e = 8 gives 0.
        const float e = 8.0f * base + 8.0f / k2p22 * depth * static_cast<float>(tri);
        const float n = std::trunc(e);
        return 1.0f - std::exp2(n) * (e - n + 1.0f) / 256.0f;
    };
    // Five first-order all-pass sections; s holds the last input and outputs.
    auto chain = [](float* s, float x, float k) {
        float a[5];
        float in = x;
        for (int j = 0; j < 5; ++j) {
            // Each section returns its last input plus k times the difference between its last
            // output and its new input. s[j] is the last input of section j, s[j + 1] its last
            // output.
            a[j] = s[j] + k * (s[j + 1] - in);
            in = a[j];
        }
        s[0] = x;
        // States are stored only after all sections are done; updating them inside the loop would
        // give the next section the current sample as its previous one.
        for (int j = 0; j < 5; ++j) s[j + 1] = a[j];
    };
    for (int i = 0; i < m; ++i) {
        phaserPhase_ = (phaserPhase_ + static_cast<uint32_t>(inc)) & 0x7FFFFF;
        // P and Q come from the previous frame's states, which puts one frame of delay in the
        // feedback and lets the chains be computed in order.
        const float P = c[123] * u[3] + c[124] * u[4] + c[125] * u[5];
        const float Q = c[126] * r[3] + c[127] * r[4] + c[128] * r[5];
        const float xl = L[i] + c[134] * P + c[135] * Q;
        const float xr = R[i] + c[161] * Q + c[160] * P;
        // The inputs were taken into xl and xr above, so the buffer can be overwritten before the
        // chains run.
        L[i] = c[163] * P + c[164] * r[2] + c[165] * r[4];
        R[i] = c[167] * Q;
        const float kl = coefficient(c[130], c[131], TriangleLfo::Tri(phaserPhase_));
        const float kr = coefficient(c[157], c[158], TriangleLfo::Tri(phaserPhase_ - rightOffset));
        chain(u, xl, kl);
        chain(r, xr, kr);
    }
}

void CVar::DryAddStage(KeffBufferPair out, int o, int m) {
    // Adds back the dry parts that the input stage of this same chunk left in the two halves of
    // work_.
    KlibAdd2(work_.data, work_.data + kChunk, out.left + o, out.right + o, m);
}

void CVar::AutoWahInputStage(KeffBufferPair in, KeffBufferPair out, int o, int m) {
    static constexpr int kEq[4][3] = {{129, 128, 130}, {132, 131, 133}, {112, 111, 113}, {115, 114, 116}};
    // Both dry registers and the mix follow the MixRegs order; the -1 keeps the right input out of
    // the left filter, while the right filter may take some of the left.
    EqDryAndMix(in, out, o, m, kEq, {185, 171, 136, -1, 149, 148});
}

void CVar::AutoWahNetwork(KeffBufferPair out, int o, int m) {
    const float* const c = cf_;
    // The increment is computed here from register 126, as WriteCoefficient fills lfo_.increment
    // from register 119 only.
    const int32_t inc = static_cast<int32_t>(inverse_ * c[126] * 16777216.0f);
    const float scale = inverse_ / 256.0f;
    float* const L = out.left + o;
    float* const R = out.right + o;
    for (int i = 0; i < m; ++i) {
        if (lfo_.counter == 0) {
            lfo_.phase = (lfo_.phase + static_cast<uint32_t>(inc)) & 0x7FFFFF;
            // Depth and cutoff offset are both scaled to octaves, eight for a full-scale register
            // value.
            const float dd = 8.0f / k2p22 * c[134] * static_cast<float>(TriangleLfo::Tri(lfo_.phase)) - 8.0f * c[135];
            const float n = std::trunc(dd);
            // The same straight-line power of two as in the phaser, divided by the rate: at 44100
            // Hz dd = 4 gives 16 / 256 = 0.0625, at 88200 Hz half of that. The clamp bounds the
            // filter's step size.
            wahF_ = std::clamp(scale * std::exp2(n) * (dd - n + 1.0f), -1.0f, 1.0f);
        }
        lfo_.counter = (lfo_.counter + 1) & 3;
        const float f = wahF_;
        float& bl = wah_[0];
        float& sl = wah_[1];
        float& br = wah_[2];
        float& sr = wah_[3];
        bl = c[139] * bl + f * (L[i] + c[137] * bl + c[138] * sl);
        // The low-pass takes the band-pass value just computed, so the order of these two lines is
        // part of the filter. The output is the band-pass state.
        sl = f * bl + c[141] * sl;
        br = c[152] * br + f * (R[i] + c[150] * br + c[151] * sr);
        sr = f * br + c[154] * sr;
        L[i] = bl;
        R[i] = br;
    }
}

void CVar::AutoWahOutputStage(KeffBufferPair out, int o, int m) {
    float* const L = out.left + o;
    float* const R = out.right + o;
    const float* const dl = work_.data;
    const float* const dr = work_.data + kChunk;
    for (int i = 0; i < m; ++i) {
        // The wet level is applied here because the dry parts in work_ were already scaled by the
        // input stage.
        L[i] = cf_[186] * L[i] + dl[i];
        R[i] = cf_[173] * R[i] + dr[i];
    }
}

}  // namespace keff::vx30
