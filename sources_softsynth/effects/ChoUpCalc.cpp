/*
 * Turns chorus parameters into the delay and coefficient words that CCho runs on. A type's two
 * bytes select an algorithm, whose family decides which registers are used and how parameters map
 * to them. LoadFixedSet lays down the constant words, and CalculateParameter fills in those that
 * follow a parameter. DelayOffset places all taps together and reads a word LoadFixedSet wrote, so
 * the fixed set must be loaded first.
 */
#include <initializer_list>

#include "sources_softsynth/effects/Cho.h"

namespace keff::vx30 {

const uint16_t kChoDefaults[18][16] = {
    {0},
    {6, 54, 77, 106, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},    // 1
    {8, 63, 64, 30, 0, 28, 62, 42, 58, 64, 46, 64, 10, 0, 0, 0},     // 2
    {4, 44, 64, 110, 0, 28, 64, 46, 66, 64, 46, 64, 10, 0, 0, 0},    // 3
    {12, 32, 64, 0, 0, 28, 64, 46, 64, 127, 40, 68, 10, 0, 0, 0},    // 4
    {28, 18, 90, 2, 0, 28, 62, 42, 60, 84, 40, 68, 10, 0, 0, 0},     // 5
    {4, 63, 44, 2, 0, 28, 64, 46, 68, 127, 40, 68, 10, 0, 0, 0},     // 6
    {14, 14, 104, 2, 0, 28, 64, 46, 64, 96, 40, 64, 10, 4, 1, 0},    // 7
    {32, 17, 26, 2, 0, 28, 64, 46, 60, 96, 40, 64, 10, 4, 1, 0},     // 8
    {9, 32, 69, 104, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 1, 0},    // 9
    {8, 29, 64, 0, 0, 28, 64, 51, 66, 127, 40, 68, 10, 0, 1, 0},     // 10
    {4, 109, 109, 2, 0, 28, 64, 46, 64, 127, 40, 64, 10, 4, 1, 0},   // 11
    {9, 10, 64, 109, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},    // 12
    {26, 34, 67, 105, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},   // 13
    {9, 34, 69, 105, 0, 28, 64, 46, 66, 64, 46, 64, 10, 0, 0, 0},    // 14
    {26, 29, 75, 102, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},   // 15
    {6, 43, 107, 111, 0, 28, 64, 46, 64, 64, 46, 64, 10, 0, 0, 0},   // 16
    {3, 21, 120, 1, 0, 28, 64, 46, 64, 96, 40, 64, 10, 4, 0, 0},     // 17
};

const PrmRange kChoRanges[16] = {{0, 127}, {0, 127}, {1, 127}, {0, 127}, {0, 0}, {8, 40}, {52, 76}, {28, 58},
                                 {52, 76}, {0, 0},   {0, 0},   {0, 0},   {0, 0}, {0, 0},  {0, 1},   {0, 0}};
const PrmRange kFlangerRanges[16] = {{0, 127}, {0, 127}, {1, 127}, {0, 63}, {0, 0}, {8, 40},  {52, 76}, {28, 58},
                                     {52, 76}, {0, 0},   {0, 0},   {0, 0},  {0, 0}, {4, 124}, {0, 1},   {0, 0}};

// Entries up to 100 equal their index; then the steps widen to 11 and later to about 16, ending at
// 500. Algorithm 1's default of 106 reads 171, or 17.1 ms, while the flanger's limit of 63 keeps
// it at 6.3 ms.
const uint16_t kDelayOffsetTenths[128] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,
    22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,
    44,  45,  46,  47,  48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  64,  65,
    66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  80,  81,  82,  83,  84,  85,  86,  87,
    88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  99,  100, 111, 122, 133, 144, 155, 171, 186, 202, 218,
    233, 249, 265, 280, 296, 312, 328, 343, 359, 375, 390, 406, 422, 437, 453, 469, 484, 500};

namespace {

constexpr int16_t kChoScale[18] = {0, 63, 63, 63, 48, 48, 48, 45, 45, 63, 48, 45, 63, 63, 63, 63, 63, 45};

// The count is repeated as a literal in SendAll, so a change of length must be made there too.
constexpr int kSentDelays[10] = {9, 10, 14, 15, 19, 20, 22, 25, 26, 27};
constexpr int kSentCoefs[] = {9,  10, 26, 37, 40, 52, 55, 60, 61, 62, 63, 64, 65, 66, 73,  74,  75,
                              76, 77, 78, 79, 80, 95, 96, 97, 104, 105, 106};

}  // namespace

ChoFamily ChoFamilyOf(uint16_t a) {
    switch (a) {
    case 1: case 2: case 3: case 9: case 12: case 13: case 14: case 15: case 16: return ChoFamily::Chorus;
    case 4: case 5: case 6: case 10: return ChoFamily::ThreePhase;
    case 7: case 8: case 11: case 17: return ChoFamily::Flanger;
    default: return ChoFamily::None;
    }
}

// An algorithm without a family gets no range table, and numbers from 18 up take the zero row,
// which keeps the index inside the defaults.
CChoUpPrm::CChoUpPrm(uint16_t a)
    : CUpPrm(kChoDefaults[a < 18 ? a : 0],
             ChoFamilyOf(a) == ChoFamily::None      ? nullptr
             : ChoFamilyOf(a) == ChoFamily::Flanger ? kFlangerRanges
                                                    : kChoRanges,
             255) {}

// Within a known msb, an lsb without its own entry falls back to that group's basic algorithm: 65
// with lsb 5 gives 14, with lsb 20 it gives 1. Another msb gives 0, which has no family.
uint16_t ChoTypeToAlgorithm(uint8_t msb, uint8_t lsb) {
    switch (msb) {
    case 65:
        if (lsb >= 3 && lsb <= 7) return static_cast<uint16_t>(12 + (lsb - 3));
        return lsb == 1 ? 2 : lsb == 2 ? 3 : lsb == 8 ? 9 : 1;
    case 66: return lsb == 1 ? 5 : lsb == 2 ? 6 : lsb == 8 ? 10 : 4;
    case 67: return lsb == 1 ? 8 : lsb == 7 ? 17 : lsb == 8 ? 11 : 7;
    default: return 0;
    }
}

CChoUpCalc::CChoUpCalc() {
    algorithm_ = 0;
    LoadFixedSet();
}

void CChoUpCalc::LoadFixedSet() {
    ClearImage();
    const ChoFamily f = ChoFamilyOf(algorithm_);
    if (f == ChoFamily::None) {
        delay_[26] = 256;
        return;
    }
    coef_[10] = 512;
    delay_[27] = 1;
    if (f == ChoFamily::Chorus) coef_[37] = 512;
    if (f == ChoFamily::ThreePhase) {
        // These are two thirds and one third of 1024, as the chorus's 512 is half of it. CCho
        // turns registers 37 and 52 into the phase offsets of the second and third taps; the
        // flanger gets its 37 from parameter 13.
        coef_[37] = 683;
        coef_[52] = 341;
    }
}

void CChoUpCalc::SendAll() {
    SendDelays(10, kSentDelays);
    SendCoefficients(static_cast<int>(sizeof(kSentCoefs) / sizeof(kSentCoefs[0])), kSentCoefs);
}

void CChoUpCalc::PrepareType(uint16_t algorithm, uint8_t) { scale_ = kChoScale[algorithm < 18 ? algorithm : 0]; }

// Every tap position depends on both the delay time and the stereo switch, so parameters 3 and 14
// share this method and all positions are recomputed together.
void CChoUpCalc::DelayOffset() {
    const bool flanger = ChoFamilyOf(algorithm_) == ChoFamily::Flanger;
    const int t = TenthMsToSamples(kDelayOffsetTenths[effective_[3] & 0x7F]);
    const int L = delay_[27] + t;
    delay_[9] = static_cast<uint16_t>(L + 1);
    delay_[10] = static_cast<uint16_t>(L + 2);
    int R;
    if (effective_[14] == 1) {
        coef_[80] = 0;
        // In stereo the right line starts half a window further on, so the two channels do not
        // overwrite each other.
        R = (kDelayMemoryEnd - kDelayWindowStart) / 2;
        delay_[22] = static_cast<uint16_t>(R);
    } else {
        // In mono the right taps fall on the same offsets as the left ones. The right channel
        // writes at offset 0, which the left write at offset 1 replaces on the next sample, so the
        // left signal alone remains in the line.
        coef_[80] = 512;
        R = delay_[27];
        delay_[22] = 0;
    }
    delay_[14] = static_cast<uint16_t>(R + t + 1);
    delay_[15] = static_cast<uint16_t>(R + t + 2);
    const int c80 = 80;
    SendCoefficients(1, &c80);
    if (flanger) {
        const int sent[5] = {9, 10, 22, 14, 15};
        SendDelays(5, sent);
    } else {
        // The third tap of each channel lies 64 samples behind the first. It is set for the plain
        // chorus as well, though only the three-phase network reads it.
        delay_[19] = static_cast<uint16_t>(L + 65);
        delay_[20] = static_cast<uint16_t>(L + 66);
        delay_[25] = static_cast<uint16_t>(R + t + 65);
        delay_[26] = static_cast<uint16_t>(R + t + 66);
        const int sent[9] = {9, 10, 19, 20, 22, 14, 15, 25, 26};
        SendDelays(9, sent);
    }
    // Parameters 6 and 8 share their cases with 5 and 7, so these two calls redesign all four
    // filters.
    CalculateParameter(5);
    CalculateParameter(7);
}

void CChoUpCalc::CalculateParameter(unsigned index) {
    const ChoFamily f = ChoFamilyOf(algorithm_);
    if (f == ChoFamily::None) return;
    const bool flanger = f == ChoFamily::Flanger;
    switch (index) {
    case 0: LfoFrequency(effective_[0], 9); break;
    case 1:
        if (flanger) {
            UnitLevel(effective_[1], 26);
            UnitLevel(effective_[1], 40);
        } else {
            // Outside the flanger the depth is doubled: 54 becomes 108, and 127 gives 254.
            const int v = (2 * effective_[1]) & 0xFE;
            UnitLevel(v, 26);
            UnitLevel(v, 40);
            UnitLevel(v, 55);
        }
        break;
    case 2: {
        const uint16_t w = flanger ? LevelCurveA(effective_[2]) : LevelCurveB(effective_[2]);
        SetCoef(79, w);
        SetCoef(66, w);
        break;
    }
    case 3:
    case 14: DelayOffset(); break;
    case 5:
    case 6: {
        const int l[3] = {74, 73, 75}, r[3] = {61, 60, 62};
        DesignFilter(1, 18, effective_[5], effective_[6], 0, l);
        DesignFilter(1, 18, effective_[5], effective_[6], 0, r);
        break;
    }
    case 7:
    case 8: {
        const int l[3] = {77, 76, 78}, r[3] = {64, 63, 65};
        DesignFilter(1, 3, effective_[7], effective_[8], 0, l);
        DesignFilter(1, 3, effective_[7], effective_[8], 0, r);
        break;
    }
    case 13:
        if (flanger) CenteredLevel(effective_[13], 37);
        break;
    // Index 255 stands for no single parameter: it sets the output gains and recomputes the rest.
    // The filters are not listed because parameter 3 reaches them through DelayOffset.
    case 255: {
        const int16_t s = AlgorithmScale(512);
        coef_[96] = coef_[105] = static_cast<uint16_t>(s);
        if (f == ChoFamily::ThreePhase) coef_[97] = coef_[106] = static_cast<uint16_t>(s);
        for (unsigned i : {0u, 1u, 2u, 3u}) CalculateParameter(i);
        if (flanger) CalculateParameter(13);
        break;
    }
    default: break;
    }
}

}  // namespace keff::vx30
