// The variation block's chorus family (chorus, three-phase chorus, flanger),
// its two-band equaliser, and the input equaliser stage algorithms 2 to 21
// share.
#include <initializer_list>

#include "sources_softsynth/effects/Cho.h"
#include "sources_softsynth/effects/Var.h"

namespace keff::vx30 {

// Crossfade table: a quarter sine from 0 to 512.
const int16_t kVarCrossfade[129] = {
    0,   0,   6,   13,  19,  26,  32,  38,  45,  51,  57,  64,  70,  76,  83,  89,  95,  101, 108, 114, 120, 126,
    133, 139, 145, 151, 157, 163, 169, 175, 181, 187, 193, 199, 205, 211, 216, 222, 228, 234, 239, 245, 250, 256,
    262, 267, 272, 278, 283, 288, 294, 299, 304, 309, 314, 319, 324, 329, 334, 339, 344, 348, 353, 358, 362, 367,
    371, 375, 380, 384, 388, 392, 396, 400, 404, 408, 412, 416, 419, 423, 427, 430, 434, 437, 440, 443, 447, 450,
    453, 456, 459, 461, 464, 467, 469, 472, 474, 477, 479, 481, 483, 485, 487, 489, 491, 493, 495, 496, 498, 499,
    501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 510, 511, 511, 511, 512, 512, 512, 512, 512};

namespace {
bool IsThreePhase(uint16_t a) { return (a >= 5 && a <= 7) || a == 20; }
bool IsFlanger(uint16_t a) { return a == 8 || a == 9 || a == 21; }
}  // namespace

// Writes the same design to the left and right registers of each selected band. Callers changing
// one band pass zeros for the other, which its false flag keeps from being used.
void CVarUpCalc::InputEq(int lowFreq, int lowGain, int highFreq, int highGain, int lowKind, bool low, bool high) {
    if (low) {
        const int l[3] = {127, 126, 128}, r[3] = {153, 152, 154};
        DesignFilter(1, lowKind, lowFreq, lowGain, 0, l);
        DesignFilter(1, lowKind, lowFreq, lowGain, 0, r);
    }
    if (high) {
        const int l[3] = {168, 167, 169}, r[3] = {156, 155, 157};
        DesignFilter(1, 3, highFreq, highGain, 0, l);
        DesignFilter(1, 3, highFreq, highGain, 0, r);
    }
}

void CVarUpCalc::ChorusWet() {
    // The clamp keeps both w and 128 - w inside the 129-entry table.
    const int w = WetAmount() < 0 ? 0 : WetAmount() > 127 ? 127 : WetAmount();
    const bool mono = effective_[14] == 0;
    // Dividing by 1.4142 lowers the dry peak: w = 0 reads 512 and gives 362, while w = 127 reads
    // entry 1 and gives 0.
    const int dry = kVarCrossfade[128 - w] * 10000 / 14142;
    // With parameter 14 at zero both channels are summed into the left line, which doubles a
    // signal common to both, so the wet word is halved before scaling.
    const int wet = AlgorithmScale(mono ? kVarCrossfade[w] / 2 : kVarCrossfade[w]);
    coef_[178] = coef_[184] = static_cast<uint16_t>(dry & 0x3FF);
    coef_[180] = coef_[185] = static_cast<uint16_t>(wet & 0x3FF);
    if (IsThreePhase(algorithm_)) coef_[181] = coef_[187] = static_cast<uint16_t>(wet & 0x3FF);
    if (IsFlanger(algorithm_)) {
        const int sent[4] = {178, 180, 184, 185};
        SendCoefficients(4, sent);
    } else {
        const int sent[6] = {178, 180, 181, 184, 185, 187};
        SendCoefficients(6, sent);
    }
}

void CVarUpCalc::ChorusDelayOffset() {
    const bool flanger = IsFlanger(algorithm_);
    const int t = TenthMsToSamples(kDelayOffsetTenths[effective_[3] & 0x7F]);
    // The memory base steps back one position a frame, so a sample written at offset 58 is found n
    // positions higher after n frames. A tap is therefore its line's write offset plus the delay;
    // the extra 1 and 2 are the two neighbours for interpolation, although the network reads the
    // first and lets Interpolate fetch the next.
    const int L = delay_[58] + t;
    delay_[40] = static_cast<uint16_t>(L + 1);
    delay_[41] = static_cast<uint16_t>(L + 2);
    int R;
    // Stereo: the right channel gets a line of its own and nothing of it enters the left line.
    if (effective_[14] != 0) {
        coef_[170] = 0;
        R = 0x8000 - kDelayMemoryEnd / 2;
        delay_[59] = static_cast<uint16_t>(R);
    } else {
        // Mono: register 170 mixes the right channel into the left line, and the right taps are
        // placed from that same write offset.
        coef_[170] = 512;
        R = delay_[58];
        delay_[59] = 0;
    }
    delay_[45] = static_cast<uint16_t>(R + t + 1);
    delay_[46] = static_cast<uint16_t>(R + t + 2);
    const int c170 = 170;
    SendCoefficients(1, &c170);
    if (flanger) {
        const int sent[5] = {40, 41, 59, 45, 46};
        SendDelays(5, sent);
    } else {
        // The second pair of taps sits 64 samples behind the first in each line.
        delay_[51] = static_cast<uint16_t>(L + 65);
        delay_[52] = static_cast<uint16_t>(L + 66);
        delay_[56] = static_cast<uint16_t>(R + t + 65);
        delay_[57] = static_cast<uint16_t>(R + t + 66);
        const int sent[9] = {40, 41, 51, 52, 59, 45, 46, 56, 57};
        SendDelays(9, sent);
    }
    // Equaliser and wet level are refreshed here too, so index 255 reaches them through index 3
    // and need not list them.
    InputEq(effective_[5], effective_[6], effective_[7], effective_[8], 19, true, true);
    ChorusWet();
}

void CVarUpCalc::ChorusParameter(unsigned index) {
    const bool flanger = IsFlanger(algorithm_);
    switch (index) {
    case 0: LfoFrequency(effective_[0], 119); break;
    case 1:
        if (flanger) {
            UnitLevel(effective_[1], 117);
            UnitLevel(effective_[1], 133);
        } else {
            // Doubling maps 0..127 to 0..254, so 100 becomes 200; the flanger passes its depth
            // undoubled and to two registers only.
            const int v = (2 * effective_[1]) & 0xFE;
            for (int r : {117, 133, 149, 165}) UnitLevel(v, r);
        }
        break;
    case 2: {
        const uint16_t w = flanger ? LevelCurveA(effective_[2]) : LevelCurveB(effective_[2]);
        SetCoef(171, w);
        SetCoef(175, w);
        break;
    }
    case 3:
    case 14: ChorusDelayOffset(); break;
    case 5:
    case 6: InputEq(effective_[5], effective_[6], 0, 0, 19, true, false); break;
    case 7:
    case 8: InputEq(0, 0, effective_[7], effective_[8], 19, false, true); break;
    case 9: ChorusWet(); break;
    case 13:
        if (flanger) CenteredLevel(effective_[13], 121);
        break;
    case 255:
        for (unsigned i : {0u, 1u, 2u, 3u}) ChorusParameter(i);
        if (flanger) ChorusParameter(13);
        break;
    default: break;
    }
}

void CVarUpCalc::EqualiserParameter(unsigned index) {
    switch (index) {
    case 0:
    case 1: InputEq(effective_[0], effective_[1], 0, 0, 2, true, false); break;
    case 2:
    case 3: InputEq(0, 0, effective_[2], effective_[3], 2, false, true); break;
    case 255: InputEq(effective_[0], effective_[1], effective_[2], effective_[3], 2, true, true); break;
    default: break;
    }
}

void CVar::ShelfPairs(KeffBufferPair in, KeffBufferPair out, int o, int m, const int (&regs)[4][3]) {
    // Coefficients are reloaded for each chunk, so a register change is heard from the next chunk
    // on, while the filter states in eq_ carry over.
    for (int f = 0; f < 4; ++f) eq_[f].Set(cf_[regs[f][0]], cf_[regs[f][1]], cf_[regs[f][2]]);
    eq_[0].Process(out.left + o, in.left + o, m);
    eq_[1].Process(out.left + o, out.left + o, m);
    eq_[2].Process(out.right + o, in.right + o, m);
    eq_[3].Process(out.right + o, out.right + o, m);
}

void CVar::InputEqualiserStage(KeffBufferPair in, KeffBufferPair out, int o, int m) {
    // The rows must match the registers InputEq designs into, in the order left low, left high,
    // right low, right high.
    static constexpr int kRegs[4][3] = {{127, 126, 128}, {168, 167, 169}, {153, 152, 154}, {156, 155, 157}};
    ShelfPairs(in, out, o, m, kRegs);
}

// These wrappers instantiate the template in this file, so SelectStages can take the address of a
// plain member.
void CVar::ChorusNetwork(KeffBufferPair out, int o, int m) { ModulatedDelay<false>(out, o, m); }
void CVar::ThreePhaseNetwork(KeffBufferPair out, int o, int m) { ModulatedDelay<true>(out, o, m); }

template <bool kThree>
void CVar::ModulatedDelay(KeffBufferPair out, int o, int m) {
    constexpr int kMask = kMemory - 1;
    float* const mem = mem_;
    const int* const d = dl_;
    const float* const c = cf_;
    int k = k_;
    auto interp = [&](int p, float f) { return Interpolate(k + p, f); };
    float* const L = out.left + o;
    float* const R = out.right + o;
    for (int i = 0; i < m; ++i) {
        // The LFO has to step before the taps are read, because it supplies their whole and
        // fractional offsets for this frame.
        lfo_.Step();
        const float xl = L[i], xr = R[i];
        const float l = interp(lfo_.tapInt[0] + d[40], lfo_.tapFrac[0]);
        // The delayed sample l is read before this write, so the feedback through c[171] always
        // comes from an earlier pass.
        mem[(k + d[58]) & kMask] = xl + c[170] * xr + c[171] * l;
        float ol = c[180] * l + c[178] * xl;
        const float r = interp(lfo_.tapInt[1] + d[45], lfo_.tapFrac[1]);
        mem[(k + d[59]) & kMask] = xr + c[175] * r;
        float orr = c[185] * r + c[184] * xr;
        if constexpr (kThree) {
            // The third LFO tap moves both outputs alike, but each output reads it at its own
            // offset.
            ol += c[181] * interp(lfo_.tapInt[2] + d[51], lfo_.tapFrac[2]);
            orr += c[187] * interp(lfo_.tapInt[2] + d[56], lfo_.tapFrac[2]);
        }
        L[i] = ol;
        R[i] = orr;
        // Stepping the base back ages every stored sample by one position without moving data; the
        // mask makes the memory circular.
        k = (k - 1) & kMask;
    }
    k_ = k;
}

}  // namespace keff::vx30
