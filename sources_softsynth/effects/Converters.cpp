/*
 * Converts parameter values into coefficient and delay words. Filters take the longest path:
 * Design looks up the prewarped frequency and the gain in tables built at program start and
 * computes up to five coefficients in double precision, DesignFilterWords rounds them to 10-bit
 * words while correcting the rounding error, and CUpCalc::DesignFilter stores and sends the words.
 * The other CUpCalc members are small integer formulas for times, levels and LFO speed. No filter
 * may be designed from another file's static initialiser, because the tables may not be filled by
 * then.
 */
#include "sources_softsynth/effects/Converters.h"

#include "sources_softsynth/effects/UpCalc.h"

#include <array>
#include <cmath>

namespace keff::vx30 {

// Parameters hold an index into this list, so entries must keep their places: 34 is 1000 Hz, 52 is
// 8000 Hz and 60, the last, is 20000 Hz.
const uint16_t kFilterFrequencyHz[kFilterFrequencies] = {
    20,   22,   25,   28,   32,   36,   40,   45,   50,   56,   63,   70,   80,    90,    100,   110,
    125,  140,  160,  180,  200,  225,  250,  280,  315,  355,  400,  450,  500,   560,   630,   700,
    800,  900,  1000, 1100, 1200, 1400, 1600, 1800, 2000, 2200, 2500, 2800, 3200,  3600,  4000,  4500,
    5000, 5600, 6300, 7000, 8000, 9000, 10000, 11000, 12000, 14000, 16000, 18000, 20000};

const uint16_t kLfoFrequencyWords[128] = {
    0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  80,  88,  96,  104, 112, 120, 192, 196, 200, 204, 208, 212,
    216, 220, 224, 228, 232, 236, 240, 244, 248, 252, 320, 322, 324, 326, 328, 330, 332, 334, 336, 338, 340, 342,
    344, 346, 348, 350, 352, 354, 356, 358, 360, 362, 364, 366, 368, 370, 372, 374, 376, 378, 380, 382, 448, 450,
    452, 454, 456, 458, 460, 462, 464, 466, 468, 470, 472, 476, 480, 484, 488, 492, 496, 500, 504, 508, 576, 578,
    580, 584, 588, 592, 596, 600, 604, 608, 612, 616, 620, 624, 628, 632, 704, 708, 712, 716, 720, 724, 728, 732,
    736, 740, 744, 748, 756, 764, 834, 838, 842, 846, 850, 854, 858, 862, 866, 870, 878, 886};

namespace {

constexpr uint32_t kRates[5] = {96000, 48000, 44100, 22050, 11025};

struct Tables {
    float k[5][kFilterFrequencies];
    float g[128];
};

Tables Build() {
    Tables t {};
    for (int r = 0; r < 5; ++r) {
        // Keeps f below half the sample rate (11025 and 5512.5 Hz for the two low rates), where
        // the tangent goes to infinity and then turns negative.
        const double cap = kRates[r] == 22050 ? 11000.0 : kRates[r] == 11025 ? 5000.0 : 1e9;
        for (int i = 0; i < kFilterFrequencies; ++i) {
            const double f = std::fmin(kFilterFrequencyHz[i], cap);
            t.k[r][i] = static_cast<float>(std::tan(M_PI * f / kRates[r]));
        }
    }
    for (int g = 52; g <= 76; ++g) {
        // Entry 64 is 0 dB and 76 is +12 dB, about 3.98. The square roots fill 77 to 101, directly
        // after the gains, so the two ranges never overlap.
        t.g[g] = static_cast<float>(std::pow(10.0, (g - 64) / 20.0));
        t.g[g + 25] = static_cast<float>(std::pow(10.0, (g - 64) / 40.0));
    }
    return t;
}

const Tables kTables = Build();

int RateRow(uint32_t rate) {
    for (int r = 0; r < 5; ++r)
        if (kRates[r] == rate) return r;
    // An unlisted rate is designed as 44100, so this index has to follow the order of kRates.
    return 2;
}

// Adds ±0.5 away from zero and truncates.
int Nearest(double x) { return static_cast<int>(x < 0 ? x - 0.5 : x + 0.5); }

// The a terms are added in the recursion, y = b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2, so their signs
// are opposite to the common textbook form.
struct Coeffs {
    double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

Coeffs Design(uint32_t rate, int kind, int i, int g, int qArg) {
    if (i < 0) i = 0;
    if (i >= kFilterFrequencies) i = kFilterFrequencies - 1;
    // Gains outside ±12 dB would reach past the table; callers keep 52..76.
    if (g < 52) g = 52;
    if (g > 76) g = 76;
    const double K = kTables.k[RateRow(rate)][i];
    // Only the low byte counts, in tenths: 7 means Q = 0.7 and 10 makes W equal to K. Zero becomes
    // 1 to keep the division below valid.
    const int q = qArg == 0 ? 1 : (qArg & 0xFF) == 0 ? 1 : (qArg & 0xFF);
    const double W = 10.0 * K / q;
    const bool boost = g >= 64;
    const double A = boost ? kTables.g[g] : 0.0;
    // A cut uses the gain of the equal boost: g = 58 (-6 dB) reads entry 70 (+6 dB). The shelf and
    // peak kinds then swap numerator and denominator, so a cut exactly undoes the matching boost.
    const double C = boost ? 0.0 : kTables.g[128 - g];
    const double Gg = kTables.g[g];
    const double Ah = boost ? kTables.g[g + 25] : 0.0;
    const double Ch = boost ? 0.0 : kTables.g[128 - g + 25];
    const double K2 = K * K;
    const double D = K2 + W + 1.0;
    const double S = (1.0 + K) * (1.0 + K);
    Coeffs c;
    const double firstA1 = (1.0 - K) / (1.0 + K);
    switch (kind) {
    case 0: {
        // Both choices read the same entry when g is at least 64, so a is simply the pass-band
        // gain, here and in kinds 1, 4 and 5.
        const double a = boost ? A : Gg;
        c.b0 = c.b1 = K * a / (1.0 + K);
        c.a1 = firstA1;
        break;
    }
    case 1: {
        const double a = boost ? A : Gg;
        c.b0 = a / (1.0 + K);
        c.b1 = -c.b0;
        c.a1 = firstA1;
        break;
    }
    case 2:
    case 18:
    case 19:
        // Low shelf: gain A at 0 Hz and 1 at half the sample rate.
        if (boost) {
            c.b0 = (K * A + 1.0) / (K + 1.0);
            c.b1 = (K * A - 1.0) / (K + 1.0);
            c.a1 = firstA1;
        } else {
            c.b0 = (K + 1.0) / (K * C + 1.0);
            c.b1 = (K - 1.0) / (K * C + 1.0);
            c.a1 = (1.0 - K * C) / (K * C + 1.0);
        }
        if (kind != 2) {
            c.b0 *= 1.4142;
            c.b1 *= 1.4142;
        }
        break;
    case 3:
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        // High shelf, the mirror of kind 2: gain 1 at 0 Hz and A at half the sample rate.
        if (boost) {
            c.b0 = (K + A) / (K + 1.0);
            c.b1 = (K - A) / (K + 1.0);
            c.a1 = firstA1;
        } else {
            c.b0 = (K + 1.0) / (K + C);
            c.b1 = (K - 1.0) / (K + C);
            c.a1 = (C - K) / (K + C);
        }
        break;
    case 4: {
        const double a = boost ? A : Gg;
        c.b0 = K2 * a / D;
        c.b1 = 2.0 * c.b0;
        c.b2 = c.b0;
        c.a1 = (2.0 - 2.0 * K2) / D;
        c.a2 = (W - 1.0 - K2) / D;
        break;
    }
    case 5: {
        const double a = boost ? A : Gg;
        c.b0 = a / D;
        c.b1 = -2.0 * c.b0;
        c.b2 = c.b0;
        c.a1 = (2.0 - 2.0 * K2) / D;
        c.a2 = (W - 1.0 - K2) / D;
        break;
    }
    case 6:
        if (boost) {
            // This is two equal first-order shelves in series, each with half the gain in dB,
            // hence the square root. Q plays no part in kinds 6 and 7.
            const double k = K * Ah;
            c.b0 = (k * k + 2.0 * k + 1.0) / S;
            c.b1 = (2.0 * k * k - 2.0) / S;
            c.b2 = (k * k - 2.0 * k + 1.0) / S;
            c.a1 = (2.0 - 2.0 * K2) / S;
            c.a2 = (2.0 * K - 1.0 - K2) / S;
        } else {
            const double k = K * Ch;
            const double s = k * k + 2.0 * k + 1.0;
            c.b0 = S / s;
            c.b1 = (2.0 * K2 - 2.0) / s;
            c.b2 = (K2 - 2.0 * K + 1.0) / s;
            c.a1 = (2.0 - 2.0 * k * k) / s;
            c.a2 = (2.0 * k - 1.0 - k * k) / s;
        }
        break;
    case 7:
        if (boost) {
            c.b0 = (K + Ah) * (K + Ah) / S;
            c.b1 = (2.0 * K2 - 2.0 * A) / S;
            c.b2 = (Ah - K) * (Ah - K) / S;
            c.a1 = (2.0 - 2.0 * K2) / S;
            c.a2 = (2.0 * K - 1.0 - K2) / S;
        } else {
            const double s = (K + Ch) * (K + Ch);
            c.b0 = S / s;
            c.b1 = (2.0 * K2 - 2.0) / s;
            c.b2 = (K2 - 2.0 * K + 1.0) / s;
            c.a1 = (2.0 * C - 2.0 * K2) / s;
            c.a2 = -(K - Ch) * (K - Ch) / s;
        }
        break;
    case 8:
        // Band-pass with gain 1 at its centre; b1 stays at its initial zero.
        c.b0 = W / D;
        c.b2 = -c.b0;
        c.a1 = (2.0 - 2.0 * K2) / D;
        c.a2 = (W - 1.0 - K2) / D;
        break;
    case 9:
        c.b0 = (K2 + 1.0) / D;
        c.b1 = (2.0 * K2 - 2.0) / D;
        c.b2 = c.b0;
        c.a1 = -c.b1;
        c.a2 = (W - 1.0 - K2) / D;
        break;
    case 10:
        // The W A term sets the gain at the centre frequency to A, while the gain at both ends of
        // the spectrum stays 1.
        if (boost) {
            c.b0 = (K2 + W * A + 1.0) / D;
            c.b1 = (2.0 * K2 - 2.0) / D;
            c.b2 = (K2 - W * A + 1.0) / D;
            c.a1 = -c.b1;
            c.a2 = (W - 1.0 - K2) / D;
        } else {
            const double d = K2 + W * C + 1.0;
            c.b0 = D / d;
            c.b1 = (2.0 * K2 - 2.0) / d;
            c.b2 = (K2 - W + 1.0) / d;
            c.a1 = -c.b1;
            c.a2 = (W * C - 1.0 - K2) / d;
        }
        break;
    case 11:
        c.b0 = boost ? A : Gg;
        break;
    // An unknown kind leaves all the coefficients at zero, so the filter's output is silent.
    default:
        break;
    }
    return c;
}

// Moves one word by one unit so that the rounding errors of a group sum to
// within half a unit.
void BalanceB(int* w, const double* e, int count) {
    // Each error is at most half a unit, so three sum to at most 1.5 and a single step is enough.
    // For a high-pass with x = 100.3, -200.6, 100.3 the words 100, -201, 100 sum to -1; raising
    // the middle one brings the sum back to 0, so no constant offset gets through.
    double sum = 0;
    for (int i = 0; i < count; ++i) sum += e[i];
    if (sum < -0.5) {
        int best = 0;
        for (int i = 1; i < count; ++i)
            if (e[i] < e[best]) best = i;
        w[best] += 1;
    } else if (sum > 0.5) {
        int best = count - 1;
        for (int i = count - 2; i >= 0; --i)
            if (e[i] > e[best]) best = i;
        w[best] -= 1;
    }
}

}  // namespace

float PrewarpedFrequency(uint32_t rate, int index) {
    if (index < 0 || index >= kFilterFrequencies) return 0.0f;
    return kTables.k[RateRow(rate)][index];
}

float GainTableEntry(int index) { return index >= 0 && index < 128 ? kTables.g[index] : 0.0f; }

void DesignFilterWords(uint32_t rate, int order, int kind, int freqIndex, int gain, int q, uint16_t* words) {
    const Coeffs c = Design(rate, kind, freqIndex, gain, q);
    if (order == 1) {
        // The b words count 128 as 1.0 and a1 counts 512 as 1.0, which fits a times-four register
        // and a plain fraction register. Kind 11 at g = 76 gives 3.981 x 128 = 509.6, so 510.
        const double x0 = 128.0 * c.b0, x1 = 128.0 * c.b1;
        int w[3] = {Nearest(x0), Nearest(x1), Nearest(512.0 * c.a1)};
        const double e0 = w[0] - x0, e1 = w[1] - x1;
        if (e0 + e1 < -0.5) {
            if (e0 <= e1) ++w[0];
            else ++w[1];
        } else if (e0 + e1 > 0.5) {
            if (e0 > e1) --w[0];
            else --w[1];
        }
        // Negative words are kept as 10-bit two's complement: -1 becomes 1023.
        for (int i = 0; i < 3; ++i) words[i] = static_cast<uint16_t>(w[i] & 0x3FF);
        return;
    }
    // In second order a1 can come close to 2, so the feedback words also use the scale where 128
    // is 1.0.
    const double x[5] = {128.0 * c.b0, 128.0 * c.b1, 128.0 * c.b2, 128.0 * c.a1, 128.0 * c.a2};
    int w[5];
    double e[5];
    for (int i = 0; i < 5; ++i) {
        w[i] = Nearest(x[i]);
        e[i] = w[i] - x[i];
    }
    BalanceB(w, e, 3);
    // The feedback pair is balanced apart from the b words, because each group's sum enters the
    // gain at 0 Hz on its own.
    const double ea = e[3] + e[4];
    if (ea < -0.5) {
        if (e[3] <= e[4]) ++w[3];
        else ++w[4];
    } else if (ea > 0.5) {
        if (e[3] > e[4]) --w[3];
        else --w[4];
    }
    // The feedback pair must keep its poles inside the unit circle: rounding
    // can put them on it (a tone that rings for ever) or past it.
    while (!(w[4] > -128 && std::abs(w[3]) < 128 - w[4])) {
        // Each pass moves one word by one unit. From 256 and -128, w[4] first rises to -127, then
        // w[3] drops to 255 and 254, where 254 < 128 + 127 holds.
        if (w[4] <= -128) ++w[4];
        else if (w[3] != 0) w[3] += w[3] > 0 ? -1 : 1;
        else --w[4];
    }
    for (int i = 0; i < 5; ++i) words[i] = static_cast<uint16_t>(w[i] & 0x3FF);
}

uint16_t CUpCalc::TenthMsToSamples(uint32_t t) const {
    // 18063 / 4096 is about 4.41 samples per 0.1 ms at 44100; the larger shifts halve and quarter
    // that for the low rates. 2000 (200 ms) gives 8819. Rates above 44100 get the 44100 count. The
    // product is 64 bits wide so that a large t cannot overflow it.
    const int shift = rate_ == 22050 ? 13 : rate_ == 11025 ? 14 : 12;
    return static_cast<uint16_t>((static_cast<uint64_t>(t) * 18063u) >> shift);
}

uint16_t CUpCalc::HundredthMsToSamples(uint32_t t) const {
    // 28901 / 65536 is about 0.441 samples per 0.01 ms; the result is truncated, so 1000 (10 ms)
    // gives 440.
    const int shift = rate_ == 22050 ? 17 : rate_ == 11025 ? 18 : 16;
    return static_cast<uint16_t>((static_cast<uint64_t>(t) * 28901u) >> shift);
}

// Signed around 64: v = 64 gives 0, 127 gives 492 and 1 gives 531, which reads as -493. As a plain
// fraction the size stays below 1.0.
uint16_t CUpCalc::LevelCurveA(int v) { return static_cast<uint16_t>(((v * 125 + 8384) >> 4) & 0x3FF); }
// The same shape with a smaller slope: 127 gives 370 and 1 gives 653, which reads as -371.
uint16_t CUpCalc::LevelCurveB(int v) { return static_cast<uint16_t>(((v * 94 + 10368) >> 4) & 0x3FF); }

// Maps 0..127 to 0..128, and 128 is 1.0 in a times-four register.
void CUpCalc::UnitLevel(int v, int reg) { SetCoef(reg, 128 * v / 127); }

// The sign runs against v: 34 gives 256 (+0.5 as a plain fraction) and 94 gives 768 (-0.5).
void CUpCalc::CenteredLevel(int v, int reg) { SetCoef(reg, ((64 - v) * 512 / 60) & 0x3FF); }

void CUpCalc::LfoFrequency(int v, int reg) { SetCoef(reg, kLfoFrequencyWords[v < 0 ? 0 : v > 127 ? 127 : v]); }

// The registers in regs must be listed as b0, b1, a1 for order 1 and as b0, b1, b2, a1, a2 for
// order 2. The whole set is stored before it is sent.
void CUpCalc::DesignFilter(int order, int kind, int freqIndex, int gain, int q, const int* regs) {
    uint16_t words[5] {};
    DesignFilterWords(rate_, order, kind, freqIndex, gain, q, words);
    const int count = order == 1 ? 3 : 5;
    for (int i = 0; i < count; ++i) coef_[regs[i]] = words[i];
    SendCoefficients(count, regs);
}

}  // namespace keff::vx30
