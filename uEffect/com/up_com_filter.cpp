// Filter coefficients: bilinear first- and second-order sections from the
// prewarped frequency list, scaled to 16-bit words with balanced rounding so
// that the numerator's sum (the gain at DC) stays within half a step.
#include <cstdint>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"

namespace keff::up {
namespace {

// Turns a filter kind, a frequency index, a gain index and a Q into coefficient words in stages.
// The exact float coefficients are designed first, then each is scaled and rounded with its
// rounding error kept beside it. Those errors decide whether one numerator word, and in the
// second-order forms one feedback word, moves by a step; saturation and packing by form come last.
// The mix pair routine shares only the scaling and saturation. Nothing is stored between calls.
struct Scaled {
    int32_t word;
    float error;  // rounded minus exact
};

// The cast truncates toward zero, so half a step is added with the sign of the value: 2.6 becomes
// 3 and -2.6 becomes -3. The bound of 1e9 lies well inside 32 bits, which also leaves room for the
// later correction by one.
Scaled scale(float c, float s) {
    const float exact = c * s;
    const float rounded = exact >= 0 ? exact + 0.5f : exact - 0.5f;
    // Clamp before converting: an infinite or huge value must not reach the cast.
    const float bounded = rounded > 1e9f ? 1e9f : rounded < -1e9f ? -1e9f : rounded;
    const auto w = static_cast<int32_t>(bounded);
    return {w, static_cast<float>(w) - exact};
}

int16_t saturate(int32_t w) { return static_cast<int16_t>(w > 32767 ? 32767 : w < -32768 ? -32768 : w); }

struct Coefficients {
    float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
};

// The a terms are already negated, so the output is the b terms plus a1 and a2 times the past
// outputs. For kind 0 the gain at DC is therefore (b0 + b1) / (1 - a1), which is 2GK/(1+K) over
// 2K/(1+K), or G. Terms a kind does not set stay 0.
Coefficients design(uint32_t rate, int kind, int f, int g, int q) {
    if (f < 0) f = 0;
    if (f >= kFrequencyCount) f = kFrequencyCount - 1;
    const float K = PrewarpTables[up_RateBand(rate)][f];
    const float G = up_GainUnclamped(g);
    const bool boost = g >= 64;
    // The argument is ten times Q, so 7 means 0.7. Kinds 4, 5, 8, 9 and 10 divide by it and need
    // it nonzero; the others ignore it.
    const float Q = static_cast<float>(q) / 10.0f;
    Coefficients c;
    switch (kind) {
    case 0:
        c.b0 = G * K / (1 + K);
        c.b1 = c.b0;
        c.a1 = (1 - K) / (1 + K);
        break;
    case 1:
        c.b0 = G / (1 + K);
        c.b1 = -c.b0;
        c.a1 = (1 - K) / (1 + K);
        break;
    case 2:
        // A low shelf: the gain is G at DC and 1 at the top of the band. The cut branch moves G
        // into the denominator, so a cut by some amount is the exact inverse of the boost by the
        // same amount. Kind 3 does the same for the high end.
        if (boost) {
            c.b0 = (1 + K * G) / (1 + K);
            c.b1 = (K * G - 1) / (1 + K);
            c.a1 = (1 - K) / (1 + K);
        } else {
            c.b0 = (1 + K) / (1 + K / G);
            c.b1 = (K - 1) / (1 + K / G);
            c.a1 = (1 - K / G) / (1 + K / G);
        }
        break;
    case 3:
        if (boost) {
            c.b0 = (K + G) / (K + 1);
            c.b1 = (K - G) / (K + 1);
            c.a1 = (1 - K) / (1 + K);
        } else {
            c.b0 = (K + 1) / (K + 1 / G);
            c.b1 = (K - 1) / (K + 1 / G);
            c.a1 = (1 / G - K) / (K + 1 / G);
        }
        break;
    case 4:
    case 5:
    case 8:
    case 9: {
        const float D = 1 + K / Q + K * K;
        c.a1 = 2 * (1 - K * K) / D;
        c.a2 = -(1 - K / Q + K * K) / D;
        if (kind == 4) {
            c.b0 = G * K * K / D;
            c.b1 = 2 * c.b0;
            c.b2 = c.b0;
        } else if (kind == 5) {
            c.b0 = G / D;
            c.b1 = -2 * c.b0;
            c.b2 = c.b0;
        } else if (kind == 8) {
            c.b0 = (K / Q) / D;
            c.b2 = -c.b0;
        } else {
            c.b0 = (1 + K * K) / D;
            c.b1 = 2 * (K * K - 1) / D;
            c.b2 = c.b0;
        }
        break;
    }
    case 6: {
        if (boost) {
            const float P = K * HalfGainTable[g - kGainIndexMin];
            const float n = (1 + K) * (1 + K);
            c.b0 = (1 + P) * (1 + P) / n;
            c.b1 = 2 * (P * P - 1) / n;
            c.b2 = (1 - P) * (1 - P) / n;
            c.a1 = 2 * (1 - K * K) / n;
            c.a2 = -(1 - K) * (1 - K) / n;
        } else {
            // Mirroring the index around 64 gives the inverse root gain: g = 58 is a 6 dB cut and
            // reads the entry for 70, a 6 dB boost. With g held to 40..88, the mirrored index
            // stays in that range too.
            const float P = K * HalfGainTable[128 - g - kGainIndexMin];
            const float n = (1 + P) * (1 + P);
            c.b0 = (1 + K) * (1 + K) / n;
            c.b1 = 2 * (K * K - 1) / n;
            c.b2 = (1 - K) * (1 - K) / n;
            c.a1 = 2 * (1 - P * P) / n;
            c.a2 = -(1 - P) * (1 - P) / n;
        }
        break;
    }
    case 7: {
        if (boost) {
            const float H = HalfGainTable[g - kGainIndexMin];
            const float n = (1 + K) * (1 + K);
            c.b0 = (K + H) * (K + H) / n;
            c.b1 = 2 * (K * K - G) / n;
            c.b2 = (H - K) * (H - K) / n;
            c.a1 = 2 * (1 - K * K) / n;
            c.a2 = -(1 - K) * (1 - K) / n;
        } else {
            const float H = HalfGainTable[128 - g - kGainIndexMin];
            const float n = (K + H) * (K + H);
            c.b0 = (1 + K) * (1 + K) / n;
            c.b1 = 2 * (K * K - 1) / n;
            c.b2 = (1 - K) * (1 - K) / n;
            c.a1 = 2 * (1 / G - K * K) / n;
            c.a2 = -(H - K) * (H - K) / n;
        }
        break;
    }
    case 10: {
        if (boost) {
            const float D = 1 + K / Q + K * K;
            c.b0 = (1 + K * G / Q + K * K) / D;
            c.b1 = 2 * (K * K - 1) / D;
            c.b2 = (1 - K * G / Q + K * K) / D;
            c.a1 = 2 * (1 - K * K) / D;
            c.a2 = -(1 - K / Q + K * K) / D;
        } else {
            // Dividing by G in the denominator keeps the gain at the centre frequency equal to G:
            // K/Q over K/(QG).
            const float D = 1 + K / (Q * G) + K * K;
            c.b0 = (1 + K / Q + K * K) / D;
            c.b1 = 2 * (K * K - 1) / D;
            c.b2 = (1 - K / Q + K * K) / D;
            c.a1 = 2 * (1 - K * K) / D;
            c.a2 = -(1 - K / (Q * G) + K * K) / D;
        }
        break;
    }
    case 11:
        c.b0 = G;
        break;
    default:
        break;
    }
    return c;
}

bool isHalfGainKind(int kind) { return kind == 6 || kind == 7; }

}  // namespace

// Each shift halves the scale to make headroom for coefficients above 1. Shift 0 makes 1.0 equal
// 32768, which saturates to 32767; shift 1 makes it 16384, so kind 11 at gain index 64 yields
// 16384 followed by zeros.
void up_CalFilter(uint32_t rate, int form, int ns, int ds, int kind, int f, int g, int q, int16_t out[5]) {
    // The half-gain shelves read the half-gain table at g or 128 - g.
    if (isHalfGainKind(kind)) g = g < kGainIndexMin ? kGainIndexMin : g > kGainIndexMax ? kGainIndexMax : g;
    const Coefficients c = design(rate, kind, f, g, q);
    const float sn = static_cast<float>((16 >> ns) * 2048);
    const float sd = static_cast<float>((16 >> ds) * 2048);
    Scaled b0 = scale(c.b0, sn), b1 = scale(c.b1, sn), b2 = scale(c.b2, sn);
    Scaled a1 = scale(c.a1, sd), a2 = scale(c.a2, sd);

    if (form == 1) {
        // Exact values 10.3 and 20.4 round to 10 and 20 with errors -0.3 and -0.4. The sum of -0.7
        // is too low, so the second word, which lost more, becomes 21 and the sum of the errors is
        // 0.3.
        const float sum = b0.error + b1.error;
        if (sum < -0.5f) (b0.error <= b1.error ? b0 : b1).word += 1;
        else if (sum > 0.5f) (b0.error > b1.error ? b0 : b1).word -= 1;
    } else {
        const float sum = b0.error + b1.error + b2.error;
        if (sum < -0.5f) {
            // Picks the word with the most negative error; the branch below picks the largest.
            // Three roundings are off by at most 1.5 together, so a single step brings the sum
            // back within half a step.
            Scaled& pick = b1.error > b2.error ? (b0.error > b2.error ? b2 : b0) : (b0.error > b1.error ? b1 : b0);
            pick.word += 1;
        } else if (sum > 0.5f) {
            Scaled& pick = b1.error <= b2.error ? (b0.error > b2.error ? b0 : b2) : (b0.error > b1.error ? b0 : b1);
            pick.word -= 1;
        }
        // The feedback pair is balanced as well, because 1 - a1 - a2 is the denominator of the
        // gain at DC.
        const float fsum = a1.error + a2.error;
        if (fsum < -0.5f) (a1.error <= a2.error ? a1 : a2).word += 1;
        else if (fsum > 0.5f) (a1.error <= a2.error ? a2 : a1).word -= 1;
    }

    if (form == 1) {
        out[0] = saturate(b0.word), out[1] = saturate(b1.word), out[2] = saturate(a1.word), out[3] = 0, out[4] = 0;
    } else if (form == 2) {
        out[0] = saturate(b0.word), out[1] = saturate(b1.word), out[2] = saturate(b2.word);
        out[3] = saturate(a1.word), out[4] = saturate(a2.word);
    } else {
        // This layout has no place for b1, which suits kind 8, where b1 is 0.
        out[0] = saturate(b0.word), out[1] = saturate(b2.word), out[2] = saturate(a1.word);
        out[3] = saturate(a2.word), out[4] = 0;
    }
}

// Balance -8 puts everything in the first word, scaled by e = 0, and 10 gives e = 1. At balance 1,
// gain index 64 and shift 1, e is 0.5: form 0 gives 8192 and 8192, while form 1 gives 8192 and
// -8192. Form 2 ignores the balance and leaves the second word 0.
void up_CalMixPair(int shift, int form, int balance, int g, int16_t out[2]) {
    const float s = static_cast<float>((16 >> shift) * 2048);
    const float G = up_GainUnclamped(g);
    const float e = static_cast<float>(balance + 8) / 18.0f;
    float x0 = 0, x1 = 0;
    switch (form) {
    case 2: x0 = s * G; break;
    case 1: x0 = s * G * e, x1 = s * G * (e - 1); break;
    case 0: {
        const float ge = G * e;
        x0 = s * ((ge > 0.99997f && shift == 0) ? 0.99997f : ge);
        x1 = s * G * (1 - e);
        break;
    }
    default: break;
    }
    out[0] = saturate(scale(x0, 1.0f).word);
    out[1] = saturate(scale(x1, 1.0f).word);
}

}  // namespace keff::up
