// The reverb modules' routines and tables. Tables are as the modules
// ship them; the memory-map rows 1-3 are ours, laid out by the same rule
// that gives rows 0 and 4-7 (up_LayOutReverbMap), and above the 44.1 kHz
// band the map is laid out for the instance's rate instead.
#include "uEffect/families/up_reverb.h"

#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_module.h"

namespace keff::up {
namespace {

int clampTo(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
int clamp255(int v) { return clampTo(v, 0, 255); }

constexpr auto kReverbTimeTable = [] {
    std::array<uint16_t, 84> t{};
    t[0] = 3;
    for (int i = 1; i <= 47; ++i) t[i] = static_cast<uint16_t>(3 + i);
    for (int i = 48; i <= 57; ++i) t[i] = static_cast<uint16_t>(55 + 5 * (i - 48));
    for (int i = 58; i <= 67; ++i) t[i] = static_cast<uint16_t>(110 + 10 * (i - 58));
    for (int i = 68; i <= 82; ++i) t[i] = static_cast<uint16_t>(250 + 50 * (i - 68));
    t[83] = 990;
    return t;
}();
constexpr uint8_t kReverbTimeOffsets[100] = {
    0, 0, 18, 28, 35, 40, 45, 48, 52, 55, 57, 60, 62, 64, 66, 67, 69, 70, 72, 73, 74, 76, 77, 78, 79, 80, 81,
    82, 83, 84, 84, 85, 86, 87, 88, 88, 89, 90, 90, 91, 92, 92, 93, 93, 94, 94, 95, 96, 96, 97, 97, 99, 102,
    104, 105, 107, 109, 110, 112, 113, 114, 117, 119, 121, 123, 124, 126, 127, 129, 130, 131, 137, 141, 145,
    148, 151, 154, 156, 158, 160, 162, 164, 166, 167, 168, 170, 171, 171, 171, 171, 171, 171, 171, 171, 171,
    171, 171, 171, 171, 171};
constexpr uint8_t kDimensionTapBases[135] = {
    161, 149, 144, 137, 134, 129, 127, 123, 120, 118, 116, 114, 112, 110, 109, 107, 106, 105, 103, 102, 101,
    100, 99, 98, 97, 96, 95, 94, 93, 92, 92, 91, 90, 89, 88, 88, 87, 86, 86, 85, 85, 84, 83, 83, 82, 82, 81, 81,
    80, 80, 79, 79, 78, 78, 77, 77, 76, 76, 75, 75, 75, 74, 74, 73, 73, 73, 72, 72, 71, 71, 71, 70, 70, 70, 69,
    69, 68, 68, 68, 67, 67, 67, 66, 66, 66, 65, 65, 65, 64, 64, 64, 63, 63, 63, 63, 62, 62, 62, 61, 61, 61, 60,
    60, 60, 60, 59, 59, 59, 58, 58, 58, 58, 57, 57, 57, 56, 56, 56, 56, 55, 55, 55, 54, 54, 54, 54, 53, 53, 53,
    52, 52, 52, 52, 51, 51};
constexpr uint16_t kDimensionLengths[135] = {
    145, 232, 290, 377, 436, 523, 581, 668, 755, 813, 901, 959, 1046, 1133, 1191, 1279, 1337, 1424, 1511, 1569,
    1656, 1715, 1802, 1889, 1947, 2034, 2093, 2180, 2267, 2325, 2412, 2500, 2558, 2645, 2732, 2790, 2877, 2965,
    3023, 3110, 3197, 3255, 3343, 3430, 3517, 3575, 3662, 3750, 3808, 3895, 3982, 4069, 4127, 4215, 4302, 4389,
    4476, 4534, 4622, 4709, 4796, 4883, 4970, 5029, 5116, 5203, 5290, 5377, 5465, 5552, 5639, 5726, 5813, 5872,
    5959, 6046, 6133, 6220, 6308, 6395, 6511, 6598, 6686, 6773, 6860, 6947, 7034, 7122, 7238, 7325, 7412, 7500,
    7587, 7703, 7790, 7877, 7994, 8081, 8168, 8284, 8372, 8488, 8575, 8691, 8779, 8895, 9011, 9098, 9215, 9331,
    9418, 9534, 9651, 9767, 9883, 9970, 10087, 10203, 10319, 10436, 10581, 10697, 10813, 10930, 11046, 11191,
    11308, 11453, 11569, 11715, 11831, 11976, 12093, 12238, 12383};
constexpr auto kReverbTimeOffsetsShort = [] {
    std::array<uint8_t, 100> t{0, 4, 6, 8, 12};
    for (int i = 5; i < 100; ++i) t[i] = kReverbTimeOffsets[i - 3];
    return t;
}();
constexpr uint8_t kTapBaseRows[4][4] = {{56, 60, 64, 67}, {70, 74, 78, 81}, {62, 63, 65, 67}, {75, 81, 89, 92}};
constexpr uint8_t kDampingFrequencyA[10] = {46, 46, 48, 48, 50, 52, 53, 54, 55, 57};
constexpr uint8_t kDampingFrequencyB[10] = {42, 44, 46, 46, 48, 48, 50, 52, 53, 54};
constexpr uint8_t kLevelOffsets[25] = {0,   71,  88,  98,  105, 111, 115, 119, 122, 125, 128, 130, 133,
                                       134, 136, 138, 140, 141, 143, 144, 145, 146, 147, 149, 150};
constexpr uint8_t kDampingLowpass[10] = {46, 48, 50, 51, 52, 53, 54, 55, 58, 60};
struct Pair {
    uint16_t longLength, shortLength;
};
constexpr Pair kAllpassChainRows[4][4] = {
    {{10363, 8262}, {8890, 6776}, {7474, 5374}, {6564, 3149}},
    {{6000, 5300}, {5064, 4398}, {4330, 3730}, {3758, 2390}},
    {{8182, 7294}, {7692, 5746}, {7306, 4522}, {6540, 3156}},
    {{4717, 2620}, {3756, 2085}, {2735, 1576}, {2451, 1341}},
};
constexpr uint16_t kDiffusionShortening[11] = {0, 4, 9, 16, 23, 34, 45, 68, 91, 181, 288};
struct Diffuser {
    uint16_t length;
    int16_t gain;
};
constexpr Diffuser kDiffuserPairRows[4][6] = {
    {{2848, 21561}, {2214, 22938}, {1880, 23298}, {1544, 23233}, {1910, 23167}, {1574, 23069}},
    {{1101, 19923}, {1368, 18350}, {481, 20382}, {743, 20546}, {510, 19792}, {730, 20709}},
    {{3325, 22643}, {2851, 23331}, {1871, 22151}, {2411, 20349}, {1921, 21922}, {2430, 20283}},
    {{1709, 18678}, {1336, 19038}, {575, 18579}, {862, 20742}, {565, 20709}, {875, 20578}},
};
// The six-section density masks of the diffusion generator.
constexpr uint8_t kSixSectionMasks[5] = {0, 40, 60, 62, 63};
// The gains after the first are never read, so only the first is kept.
struct EntryRow {
    uint16_t length[6];
    uint16_t gain;
};
constexpr EntryRow kEntryRows[7] = {
    {{0, 1537, 2774, 4357, 6149, 8162}, 9830}, {{0, 1500, 2774, 3325, 4357, 5780}, 8847},
    {{0, 1400, 1700, 0, 0, 0}, 6291},          {{0, 114, 351, 365, 452, 753}, 7864},
    {{0, 1750, 2350, 3650, 4250, 5850}, 6252}, {{2350, 3250, 3650, 5450, 6300, 8100}, 3126},
    {{4550, 5450, 5850, 7650, 8550, 10250}, 2084},
};
constexpr uint32_t kStoredMaps[2][8][6] = {
    // ReverbModuleA
    {{0, 5289, 9860, 13781, 17077, 19972}, {0, 5567, 8213, 10447, 12357, 14015}, {0, 5854, 9463, 12856, 16078, 18963},
     {0, 2728, 4809, 6466, 7673, 8754}, {0, 2184, 3492, 6082, 9954, 13787}, {0, 2184, 3492, 6082, 9954, 15415},
     {0, 2184, 3492, 6082, 9954, 12326}, {0, 2184, 3492, 6082, 9954, 13787}},
    // ReverbModuleB
    {{0, 5288, 9859, 13780, 17076, 19971}, {0, 2184, 4830, 7064, 8974, 10632}, {0, 6541, 10150, 13543, 16765, 19650},
     {0, 2621, 4702, 6359, 7566, 8647}, {0, 2184, 3492, 6082, 9954, 13787}, {0, 2184, 3492, 6082, 9954, 15415},
     {0, 2184, 3492, 6082, 9954, 12326}, {0, 2184, 3492, 6082, 9954, 13787}},
};
// The largest dimension of each axis (width, height, depth) and the axis the
// fourth repeats, per room row 4-7; the fourth adds the largest wall variation.
constexpr int kLargestDimension[3] = {37, 73, 104};
constexpr int kFourthAxis[4] = {1, 2, 0, 1};
constexpr int kLargestWall = 30;

// The tan(pi x 400 / rate) of the 400 Hz shelf by rate.
float shelfB400(uint32_t rate) {
    if (rate > 48000) return 0.025138034f;
    if (rate > 44100) return 0.026185922f;
    if (rate > 32000) return 0.028502887f;
    if (rate > 25000) return 0.039290108f;
    return 0.050307859f;
}
int16_t trunc16(float v) { return up_Saturate(static_cast<int>(v)); }

// Shelf B of one tap: the fixed 400 Hz shelf between gains G1 and G3.
void shelfB(uint32_t rate, int o, int c, int brightnessOffset, int16_t out[3]) {
    const float k4 = shelfB400(rate);
    const float g1 = TapLevelTable[clamp255(o + c)][0];
    const float g3 = TapLevelTable[clamp255(brightnessOffset + o + c)][0];
    const float e = static_cast<float>(static_cast<int>(k4 * (g3 / g1) * 16384.0f));
    const float h4 = 1.0f / (k4 + 1.0f);
    out[0] = trunc16(h4 * (e + 16384.0f));
    out[1] = trunc16(h4 * (e - 16384.0f));
    out[2] = static_cast<int16_t>(static_cast<int>((1.0f - k4) / (1.0f + k4) * 32767.0f) >> 1);
}

void lowPassWords(uint32_t rate, int damping, int16_t out[5]) {
    up_CalFilter(rate, 1, 1, 1, 0, kDampingLowpass[clampTo(damping, 1, 10) - 1], 64, 7, out);
}

uint32_t dly100(uint32_t rate, uint32_t v) { return up_CalDly100(rate, v); }

}  // namespace

void BuildReflectionShelves(uint32_t rate, bool flag, int reverbTime, int damping, int brightness, int pattern,
                            TapWords* out) {
    const int t = clampTo(reverbTime, 0, 99), d = clampTo(damping, 1, 10);
    const int o = (flag || pattern == 2 || pattern > 3 ? kReverbTimeOffsets[t] : kReverbTimeOffsetsShort[t]) - 56;
    const int f = (flag ? kDampingFrequencyA : kDampingFrequencyB)[d - 1];
    const int dampingOffset = kLevelOffsets[d] - 128, brightnessOffset = kLevelOffsets[clampTo(brightness, 0, 24)] - 128;
    const int band = up_RateBand(rate);
    const float k = PrewarpTables[band < 2 ? 2 : band][f];
    for (int i = 0; i < 4; ++i) {
        const int c = kTapBaseRows[clampTo(pattern, 0, 3)][i];
        int16_t* a = out->first + 3 * i;
        int16_t* b = out->second + 3 * i;
        if (c == 0) {
            a[0] = a[1] = a[2] = b[0] = b[1] = b[2] = out->level[i] = 0;
            continue;
        }
        const float g1 = TapLevelTable[clamp255(o + c)][0];
        const float g2 = TapLevelTable[clamp255(dampingOffset + o + c)][0];
        const float l = static_cast<float>(static_cast<int>(k * g1));
        const float h = 1.0f / (1.0f + k);
        a[0] = static_cast<int16_t>(static_cast<int>(h * (l + g2)) >> 1);
        a[1] = static_cast<int16_t>(static_cast<int>(h * (l - g2)) >> 1);
        a[2] = static_cast<int16_t>(static_cast<int>((1.0f - k) / (1.0f + k) * 32767.0f) >> 1);
        shelfB(rate, o, c, brightnessOffset, b);
        out->level[i] = TapLevelTable[clamp255(o + c)][1];
    }
}

void BuildReflectionLowpass(uint32_t rate, int reverbTime, int damping, int pattern, TapWords* out) {
    int16_t l[5];
    lowPassWords(rate, damping, l);
    const int o = kReverbTimeOffsets[clampTo(reverbTime, 0, 99)] - 56;
    for (int i = 0; i < 4; ++i) {
        const int c = kTapBaseRows[clampTo(pattern, 0, 3)][i];
        int16_t* w = out->first + 3 * i;
        if (c == 0) {
            w[0] = w[1] = w[2] = out->level[i] = 0;
            continue;
        }
        const auto x = static_cast<int16_t>(static_cast<float>(TapLevelTable[clamp255(c + o)][0]) * l[0] / 32768.0f);
        w[0] = x, w[1] = x, w[2] = l[2];
        out->level[i] = TapLevelTable[clamp255(c + o)][1];
    }
}

void BuildAllpassChain(bool moduleA, uint32_t rate, int diffusion, int pattern, uint32_t start, ChainAddresses* out) {
    const uint32_t s = dly100(rate, kDiffusionShortening[clampTo(diffusion, 0, 10)]);
    const int row = clampTo(pattern, 0, 3);
    for (int i = 0; i < 4; ++i) {
        const Pair& pr = kAllpassChainRows[row][i];
        const uint16_t shortLength = moduleA && row == 0 && i == 0 ? 8261 : pr.shortLength;
        const uint32_t a1 = start + dly100(rate, pr.longLength), t = dly100(rate, shortLength);
        const uint32_t u = start + (t > s + 1 ? t - s : 1);
        out->a[i][0] = start;
        out->a[i][1] = a1;
        out->a[i][2] = i % 2 == 0 ? start + t : u;
        out->a[i][3] = i % 2 == 0 ? u : start + t;
        start = (a1 > u ? a1 : u) + 1;
    }
}

void BuildDiffusers(uint32_t rate, int density, int diffusion, int row, uint32_t start, Diffusers* out) {
    const Diffuser* r = kDiffuserPairRows[clampTo(row, 0, 3)];
    const uint8_t mask = kSixSectionMasks[clampTo(density, 0, 4)];
    out->count = 6;
    for (int i = 0; i < 6; ++i) {
        const uint16_t length = diffusion == 0 && i >= 4 ? r[i - 2].length : r[i].length;
        out->starts[i] = i == 0 ? start : out->ends[i - 1] + 1;
        out->ends[i] = out->starts[i] + dly100(rate, length) + 1;
        const int g = r[i].gain / 2;
        const bool on = (mask >> i) & 1;
        int16_t* w = out->words + 4 * i;
        w[0] = static_cast<int16_t>(on ? -g : 16384);
        w[1] = static_cast<int16_t>(on ? 16384 - g : 0);
        w[2] = static_cast<int16_t>(on ? 16384 + g : 0);
        w[3] = static_cast<int16_t>(on ? g : 0);
    }
}

void BuildReverbEntry(bool moduleA, uint32_t rate, int initialDelay, int reverbDelay, int diffusion, int balance,
                      int entryRow, uint32_t base, EntryWords* out) {
    const EntryRow& row = kEntryRows[clampTo(entryRow, 0, 6)];
    const uint32_t f = up_CalDly10(rate, DelayTable200[static_cast<std::size_t>(clampTo(initialDelay, 0, 127))]);
    const uint32_t v = dly100(rate, row.length[moduleA ? 0 : 1]) + 1;
    const uint32_t h = dly100(rate, kDiffusionShortening[clampTo(diffusion, 0, 10)]);
    const int o = v + f < 32768 && h + v + f < 32768 ? row.gain >> 1 : 0;
    const int b = clampTo(balance, 0, 128);
    const auto x = static_cast<int>(static_cast<float>(SquareFadeTable[static_cast<std::size_t>(128 - b)]) / 32768.0f *
                                    static_cast<float>(o));
    out->early[0] = out->early[1] = up_Saturate(2 * x);
    out->late = SquareFadeTable[static_cast<std::size_t>(b)];
    const uint32_t m = base + f;
    out->addresses[0] = base;
    out->addresses[1] = m;
    out->addresses[2] = m + h;
    out->addresses[3] = m + up_CalDly10(rate, DelayTable200[static_cast<std::size_t>(clampTo(reverbDelay, 0, 127))]);
}

int up_RoomTimeIndex(int reverbTime, int factor) {
    return up_NearestTimeIndex(factor * kReverbTimeTable[static_cast<std::size_t>(clampTo(reverbTime, 0, 83))] / 10);
}

int up_NearestTimeIndex(int f) {
    int j = 1;
    while (j < 83 && kReverbTimeTable[j] < f) ++j;
    if (kReverbTimeTable[j] < f) return j;
    return kReverbTimeTable[j] + kReverbTimeTable[j - 1] - 2 * f >= 0 ? j - 1 : j;
}

void BuildRoomReflection(uint32_t rate, int reverbTime, int dimension, int damping, int brightness, int factor,
                         AxisWords* out) {
    const int o = kReverbTimeOffsets[up_RoomTimeIndex(reverbTime, factor)] - 56;
    int16_t l[5];
    lowPassWords(rate, damping, l);
    const int c = kDimensionTapBases[clampTo(dimension, 0, 134)];
    const auto m = static_cast<int16_t>(static_cast<float>(TapLevelTable[clamp255(o + c)][0]) * l[0] / 32768.0f);
    out->lowPass[0] = m, out->lowPass[1] = m, out->lowPass[2] = l[2];
    shelfB(rate, o, c, kLevelOffsets[clampTo(brightness, 0, 24)] - 128, out->shelf);
    out->level = TapLevelTable[clamp255(o + c)][1];
}

void BuildRoomDelays(uint32_t rate, int diffusion, int axis, int dimension, uint32_t start, uint32_t out[4]) {
    const uint16_t length = kDimensionLengths[clampTo(dimension, 0, 134)];
    const uint32_t h = dly100(rate, length >> 1), s = dly100(rate, kDiffusionShortening[clampTo(diffusion, 0, 10)]);
    const uint32_t shortened = start + (h > s + 1 ? h - s : 1);
    out[0] = start;
    out[1] = start + dly100(rate, length);
    out[2] = axis % 2 == 1 ? start + h : shortened;
    out[3] = axis % 2 == 1 ? shortened : start + h;
}

ReverbMap up_StoredReverbMap(bool moduleA, int row) {
    ReverbMap m{};
    for (int i = 0; i < 6; ++i) m.field[i] = kStoredMaps[moduleA ? 0 : 1][clampTo(row, 0, 7)][i];
    return m;
}

ReverbMap up_LayOutReverbMap(bool moduleA, int row, uint32_t rate) {
    row = clampTo(row, 0, 7);
    ReverbMap m{};
    Diffusers d{};
    const int pattern = row < 4 ? row : row + 4;
    if (moduleA) up_CalDiffusers(4, 10, 69, pattern, 6, 0, rate, &d);
    else BuildDiffusers(rate, 4, 10, row < 4 ? row : 1, 0, &d);
    m.field[1] = d.ends[5] + 1;
    if (row < 4) {
        ChainAddresses c{};
        BuildAllpassChain(moduleA, rate, 0, row, m.field[1], &c);
        for (int i = 0; i < 4; ++i) m.field[2 + i] = c.a[i][1] + 1;
    } else {
        for (int axis = 0; axis < 4; ++axis) {
            const int dimension = axis < 3 ? kLargestDimension[axis] : kLargestDimension[kFourthAxis[row - 4]] + kLargestWall;
            uint32_t a[4];
            BuildRoomDelays(rate, 0, axis, dimension, m.field[1 + axis], a);
            m.field[2 + axis] = a[1] + 1;
        }
    }
    return m;
}

}  // namespace keff::up
