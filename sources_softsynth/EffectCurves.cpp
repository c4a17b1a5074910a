#include "sources_softsynth/EffectCurves.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>

namespace ksyn::spcm::suef {

namespace {

struct Row {
    int index;
    double value;
};

// A curve given by rows: a base shape, moved onto every given row exactly by
// a correction that runs linearly from row to row, then rounded to a multiple
// of `unit`. Outside the first and last rows the correction stays constant.
template <size_t N, class Base>
void FromRows(std::array<int16_t, N>& out, std::initializer_list<Row> rows, Base base, int unit) {
    const Row* r = rows.begin();
    const size_t count = rows.size();
    for (size_t i = 0; i < N; ++i) {
        const int x = static_cast<int>(i);
        size_t k = 0;
        while (k + 1 < count && r[k + 1].index <= x) ++k;
        double corr;
        double c0 = r[k].value - base(r[k].index);
        if (x <= r[0].index) corr = r[0].value - base(r[0].index);
        else if (k + 1 >= count) corr = c0;
        else {
            double c1 = r[k + 1].value - base(r[k + 1].index);
            double t = static_cast<double>(x - r[k].index) / (r[k + 1].index - r[k].index);
            corr = c0 + (c1 - c0) * t;
        }
        double v = base(x) + corr;
        out[i] = static_cast<int16_t>(unit * std::lround(v / unit));
    }
}

// Straight lines between the given rows.
std::array<uint8_t, 128> Lines(std::initializer_list<Row> rows) {
    std::array<int16_t, 128> t {};
    FromRows(t, rows, [](int) { return 0.0; }, 1);
    std::array<uint8_t, 128> out {};
    for (size_t i = 0; i < 128; ++i) out[i] = static_cast<uint8_t>(t[i]);
    return out;
}

double LogRatio(int v) { return 64.0 * std::log2(v / 127.0); }

// Sine pan law: side gain sin(pi/2 (v - 1)/127) in 1/64 octave.
double PanLaw(int v) {
    if (v <= 1) return kLevelOff;
    return 64.0 * std::log2(std::sin(M_PI / 2.0 * (v - 1) / 127.0));
}

struct Curves {
    EffectCurveSet sets[2];
    std::array<float, 64> powers;
    std::array<uint8_t, 128> time, rate, depthA, depthC;

    Curves() {
        for (int i = 0; i < 64; ++i) {
            powers[i] = static_cast<float>(std::exp2(i / 64.0));
            sets[0].mantissa[i] = powers[i];
            sets[1].mantissa[i] = 1.0f + static_cast<float>(i) / 64.0f;
        }
        // Returns: set 0 is the rounded log ratio; set 1 the nearest multiple of 4.
        for (int v = 0; v < 128; ++v) {
            sets[0].ret[v] = v == 0 ? kLevelOff : static_cast<int16_t>(std::lround(LogRatio(v)));
            sets[1].ret[v] = v == 0 ? kLevelOff : static_cast<int16_t>(4 * std::lround(LogRatio(v) / 4.0));
        }
        // Pans: the sine law through the given rows.
        FromRows(sets[0].pan, {{1, -1024}, {2, -411}, {16, -156}, {32, -90}, {64, -32}, {96, -7}, {112, -2}, {124, 0}},
                 PanLaw, 1);
        FromRows(sets[1].pan, {{1, -1024}, {2, -408}, {16, -156}, {32, -92}, {64, -32}, {96, -8}, {112, 0}, {124, 0}},
                 PanLaw, 4);
        sets[0].pan[0] = sets[1].pan[0] = kLevelOff;
        sets[0].pan[1] = sets[1].pan[1] = kLevelOff;
        for (int v = 112; v <= 128; ++v) sets[1].pan[v] = 0;  // set 1 is full from 112 on
        // Attenuation: 4 units a step; set 0 bends down towards 126 and is off from 127.
        FromRows(sets[0].att, {{0, 0}, {25, -100}, {26, -103}, {32, -127}, {120, -475}, {126, -576}},
                 [](int i) { return -4.0 * i; }, 1);
        for (int i = 127; i < 256; ++i) sets[0].att[i] = kLevelOff;
        for (int i = 0; i < 256; ++i) sets[1].att[i] = static_cast<int16_t>(-4 * i);
        sets[1].att[255] = kLevelOff;
        time = Lines({{0, 3}, {16, 6}, {32, 8}, {48, 12}, {64, 18}, {80, 27}, {96, 41}, {112, 52}, {127, 58}});
        rate = Lines({{0, 0}, {1, 3}, {16, 46}, {32, 77}, {64, 94}, {96, 103}, {127, 109}});
        depthA = Lines({{0, 2}, {16, 29}, {32, 56}, {64, 111}, {74, 127}, {127, 127}});
        depthC = Lines({{0, 3}, {16, 58}, {32, 113}, {37, 127}, {127, 127}});
    }
};

const Curves& TheCurves() {
    static const Curves c;
    return c;
}

}  // namespace

const EffectCurveSet& CurveSet(int set) { return TheCurves().sets[set == 0 ? 0 : 1]; }
const std::array<float, 64>& Mantissas(int mode) {
    return mode == 1 ? TheCurves().sets[1].mantissa : TheCurves().powers;
}
const std::array<uint8_t, 128>& Gm2ReverbTime() { return TheCurves().time; }
const std::array<uint8_t, 128>& Gm2ChorusRate() { return TheCurves().rate; }
const std::array<uint8_t, 128>& Gm2ChorusDepthA() { return TheCurves().depthA; }
const std::array<uint8_t, 128>& Gm2ChorusDepthC() { return TheCurves().depthC; }

float LevelGain(int code, const std::array<float, 64>& mantissa) {
    if (code < -1023) return 0.0f;
    const int octave = ((code + 1024) >> 6) - 16;
    return std::ldexp(mantissa[static_cast<size_t>(code & 63)], octave);
}

}  // namespace ksyn::spcm::suef
