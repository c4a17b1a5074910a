#include "sources_softsynth/SvtgTables.h"

#include <algorithm>
#include <cmath>

namespace {

// Fills t[from..to] geometrically between the two given end values.
void geometric(float* t, int from, int to) {
    double a = t[from], b = t[to];
    for (int i = from + 1; i < to; ++i) t[i] = static_cast<float>(a * std::pow(b / a, double(i - from) / (to - from)));
}

SvtgTableSet build() {
    SvtgTableSet s {};
    const float a[4] = {873373, 788211, 718562, 660470};
    std::copy(a, a + 4, s.A);
    s.A[127] = 129;
    geometric(s.A, 3, 127);
    const float b[3] = {8388096, 7456085, 6710477};
    std::copy(b, b + 3, s.B);
    s.B[127] = 129;
    geometric(s.B, 2, 127);
    s.C[0] = 8388096;
    s.C[1] = 7456085;
    s.C[127] = 93;
    geometric(s.C, 1, 127);
    const float d[4] = {100.0f, 39.1712f, 28.8208f, 23.019f};
    std::copy(d, d + 4, s.D);
    const float dEnd[4] = {0.0119f, 0.0091f, 0.0063f, 0.002f};
    std::copy(dEnd, dEnd + 4, s.D + 124);
    geometric(s.D, 3, 124);
    for (int i = 0; i < 15; ++i) s.E[i] = std::ldexp(1.0f, 20 - i);
    s.E[15] = 1.0f;
    for (int i = 0; i < 1024; ++i) s.F[i] = static_cast<int32_t>(std::floor(4096.0 * std::pow(2.0, i / 1024.0)));
    return s;
}

const SvtgTableSet kTables = build();

}  // namespace

const SvtgTableSet& kSvtgTables = kTables;

double SvtgRateSeconds(const float* table, int index, bool inSamples) {
    index = std::clamp(index, 0, 127);
    return inSamples ? table[index] / 44100.0 : table[index];
}

int SvtgRateIndex(const float* table, double seconds, bool inSamples, int first) {
    int best = first;
    double bestErr = 1e300;
    for (int i = first; i < 128; ++i) {
        // Compare on a log scale: times span five decades.
        double t = SvtgRateSeconds(table, i, inSamples);
        double err = std::fabs(std::log(std::max(t, 1e-6)) - std::log(std::max(seconds, 1e-6)));
        if (err < bestErr) {
            bestErr = err;
            best = i;
        }
    }
    return best;
}

double DcfCoefficient(int32_t z) {
    return std::ldexp(1.0 + (z & 0xFFFF) / 65536.0, (z >> 16) - 16);
}

namespace {

int32_t cutoffTarget(int word, double sampleRate, int32_t* floor) {
    if (word < 0) {
        *floor = kDcfOffFloor;
        return kDcfOffFloor;
    }
    *floor = kDcfFloor;
    int64_t target = word <= 24000 ? int64_t(word) * 65536 / 1200 : 0x140000;
    target += static_cast<int64_t>(std::lround(std::log2(44100.0 / sampleRate) * 65536));
    return static_cast<int32_t>(std::clamp<int64_t>(target, INT32_MIN / 2, INT32_MAX / 2));
}

double coefficientHz(int32_t z, double sampleRate) {
    double f = std::min(DcfCoefficient(z), 2.0);
    return sampleRate / M_PI * std::asin(f / 2.0);
}

}  // namespace

int32_t DcfCeiling(int type, int word, bool firstVariant) {
    int b;
    if (type == 6 || type == 7) b = 32;
    else if (type == 8 || type == 9) b = 0;
    else b = std::clamp(word, -223, 32);
    // Ceiling mode 1 (0x7FFF) never lies below b: the table holds.
    int k = std::clamp(32 - b, 0, 255);
    int v;
    switch (type) {
        case 0: case 8: v = k >= 32 ? 4095 : 3839 + static_cast<int>(k * 7.5 + 0.5); break;
        case 1: case 5: v = k >= 32 ? 4063 : 3832 + (k * 231 + 16) / 32; break;
        case 2: case 3: case 4: case 9: v = std::min(4095, 3840 + 8 * k); break;
        default: v = 3832; break;
    }
    // The first variant (top 0x110000) keeps the same entries on a base of
    // 0x10000, so its ceiling lies an octave higher: an open filter at
    // damping 2 then passes the whole band. Types 6 and 7 hold one octave
    // lower there (3576), the same ceiling as in the second variant.
    if (!firstVariant) return v * 256;
    return 0x10000 + (type == 6 || type == 7 || type > 9 || type < 0 ? v - 256 : v) * 256;
}

int32_t DcfCutoffZ(int word, double sampleRate, int resonanceWord, int type, bool firstVariant) {
    int32_t floor;
    int32_t z = std::clamp(cutoffTarget(word, sampleRate, &floor), floor, DcfTop(firstVariant));
    z = std::min(z, DcfCeiling(type, resonanceWord, firstVariant));
    return std::max(std::min(DcfTop(firstVariant), z), kDcfOffFloor);
}

double CutoffWordToHz(int word, double sampleRate) {
    int32_t floor;
    int32_t z = std::clamp(cutoffTarget(word, sampleRate, &floor), floor, DcfTop(false));
    return coefficientHz(z, sampleRate);
}

double CutoffWordToHz(int word, double sampleRate, int resonanceWord, int type, bool firstVariant) {
    return coefficientHz(DcfCutoffZ(word, sampleRate, resonanceWord, type, firstVariant), sampleRate);
}

int HzToCutoffWord(double hz) {
    int lo = 4800, hi = 19200;
    if (hz <= CutoffWordToHz(lo)) return lo;
    if (hz >= CutoffWordToHz(hi)) return hi;
    while (hi - lo > 1) {
        int mid = (lo + hi) / 2;
        (CutoffWordToHz(mid) < hz ? lo : hi) = mid;
    }
    return hz - CutoffWordToHz(lo) < CutoffWordToHz(hi) - hz ? lo : hi;
}

double ResonanceWordToDamping(int word, int type) {
    int b;
    if (type == 6 || type == 7) b = 32;
    else if (type == 8 || type == 9) b = 0;
    else b = std::clamp(word, -223, 32);
    int k = 32 - b;
    return (64 - ((-b) & 31)) / std::ldexp(1.0, 5 + (k >> 5));
}

int ResonanceByteForDamping(double damping) {
    int best = 16;
    double bestErr = 1e300;
    for (int r = 16; r <= 140; ++r) {
        double err = std::fabs(ResonanceWordToDamping(32 - r) - damping);
        if (err < bestErr) {
            bestErr = err;
            best = r;
        }
    }
    return best;
}

double LfoQuantisedRate(int centiHz, int sampleRate, int blockLength, int wave) {
    double cap = sampleRate * 100.0 / blockLength * 0.495;
    int64_t e = std::min<int64_t>({centiHz, 200000, static_cast<int64_t>(cap)});
    if (wave == 3) e = (e + 1) / 2;
    if (e <= 0) return 0;
    auto rnd = [&](int k) { return (e * (int64_t(1) << k) + 2205000) / 4410000; };
    auto band = [&](int k, int64_t sub, int64_t hiClamp) { return std::clamp<int64_t>(rnd(k) - sub, 0, hiClamp); };
    if (e <= 534) return std::max<int64_t>(1, rnd(19)) / 128.0;
    if (e <= 1072) return 0.5 + std::max<int64_t>(0, rnd(19) - 64) / 128.0;
    if (e <= 2145) return 1 + band(18, 64, 63) / 64.0;
    if (e <= 4290) return 2 + band(17, 64, 63) / 32.0;
    if (e <= 8546) return 4 + band(15, 32, 31) / 8.0;
    if (e <= 17092) return 8 + band(14, 32, 31) / 4.0;
    if (e <= 34184) return 16 + band(13, 32, 31) / 2.0;
    if (e <= 68368) return 32 + static_cast<double>(band(12, 32, 31));
    return 64 + 2.0 * static_cast<double>(band(11, 32, 31));
}
