// The three-band dynamics processor: a crossover splits the signal into three
// bands, each with attack, release, threshold, ratio and make-up gain. Variant
// 0 runs from 13 presets with offsets, variant 3 from 23 presets with more
// offsets, variants 1 and 2 expose every band control. A meter hook reads five
// level words back from the running program.
//
// Slot layout (ours): dry group 0-3, input high-pass 4-6/7-9, detector 10-12,
// output group 13-18, band b attack 20+8b, release 21+8b, threshold 22+8b,
// gain pair 23+8b/24+8b, crossover splits 44-45 (low) and 46-47 (high),
// descriptor 50-86; ratio addresses 2b and 2b+1, descriptor addresses 10-15.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint16_t kInitValues[37] = {0x0800, 0x0800, 0x0800, 0x0800, 0x0800, 0x0800, 0x4000, 0x4000, 0x4000, 0x0020,
                                     0x0000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x4000, 0x8000, 0x8000,
                                     0x8000, 0x8000, 0x8000, 0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x4000, 0x4000,
                                     0x4000, 0x01FF, 0x01FF, 0x01FF, 0x2EF0, 0x2EF0, 0x0006};
constexpr auto kInitCoefficients = up_Settings(kInitValues, 50);
constexpr AddressSetting kInitAddresses[6] = {{10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}};
const ProgramImage<4> kImage{{}, {13, 14, 0, 1}};

constexpr uint16_t kExtraCodes[6] = {251, 268, 307, 163, 163, 163};
constexpr uint16_t kExtraMax[6] = {76, 82, 1, 0, 0, 0};
constexpr uint16_t kExtraMin[6] = {52, 46, 0, 0, 0, 0};
constexpr VariantParams kVariants[4] = {
    {0x6900,
     {190, 191, 192, 193, 194, 163, 163, 163, 163, 164, 163, 163, 163, 163, 163, 163},
     {12, 96, 127, 127, 127, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 32, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {0x6A00,
     {225, 226, 227, 228, 229, 230, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240},
     {29, 23, 121, 7, 55, 29, 23, 121, 7, 55, 29, 23, 121, 7, 55, 89},
     {0, 0, 73, 0, 0, 0, 0, 73, 0, 0, 0, 0, 73, 0, 0, 0}},
    {0xAA01,
     {225, 227, 228, 229, 230, 232, 233, 234, 235, 237, 238, 239, 579, 580, 66, 163},
     {29, 121, 7, 55, 29, 121, 7, 55, 29, 121, 7, 55, 124, 124, 23, 0},
     {0, 73, 0, 0, 0, 73, 0, 0, 0, 73, 0, 0, 0, 0, 0, 0}},
    {0xAE00,
     {190, 191, 192, 193, 194, 712, 713, 714, 163, 164, 163, 163, 163, 163, 163, 163},
     {22, 96, 127, 127, 127, 71, 84, 84, 0, 0, 0, 0, 0, 0, 0, 0},
     {0, 32, 1, 1, 1, 57, 44, 44, 0, 0, 0, 0, 0, 0, 0, 0}},
};
constexpr ModuleParams kParams{4, kVariants, 6, kExtraCodes, kExtraMax, kExtraMin, nullptr};

// Band gains: 0, then 3 dB steps from -60 dB to -27 dB (index 12), then 1 dB
// steps from -24 dB (index 13) through 0 dB (37) to +18 dB (55).
constexpr auto kBandGain = [] {
    std::array<float, 56> g{};
    for (int i = 1; i < 56; ++i) {
        const double db = i <= 12 ? -60.0 + 3.0 * (i - 1) : static_cast<double>(i - 37);
        g[i] = static_cast<float>(__builtin_pow(10.0, db / 20.0));
    }
    return g;
}();
// Crossover coefficients: our geometric curves between the quoted ends.
template <int N>
constexpr std::array<float, N> crossoverTable(double first, double last) {
    std::array<float, N> t{};
    for (int i = 0; i < N; ++i) t[i] = static_cast<float>(first * __builtin_pow(last / first, i / double(N - 1)));
    return t;
}
constexpr auto kCrossover61 = crossoverTable<61>(0.0028, 0.8258);
constexpr auto kCrossover125 = crossoverTable<125>(0.0023, 0.8257);

struct Band {
    uint8_t attack, release, threshold, ratio, gain;
};
struct Preset {
    Band band[3];
    uint8_t crossover;
};
constexpr Preset kPresets[23] = {
    {{{17, 1, 96, 3, 40}, {17, 0, 90, 3, 39}, {9, 1, 90, 3, 39}}, 65},
    {{{19, 0, 82, 3, 45}, {0, 0, 121, 0, 37}, {0, 2, 121, 0, 37}}, 58},
    {{{0, 0, 121, 0, 37}, {19, 1, 80, 3, 42}, {0, 0, 121, 0, 37}}, 65},
    {{{0, 0, 121, 0, 37}, {0, 0, 121, 0, 37}, {9, 2, 77, 3, 42}}, 66},
    {{{20, 1, 85, 3, 44}, {0, 0, 121, 0, 37}, {9, 1, 85, 3, 40}}, 65},
    {{{19, 1, 84, 3, 42}, {19, 1, 82, 3, 42}, {0, 0, 121, 0, 37}}, 65},
    {{{0, 0, 121, 0, 37}, {19, 1, 84, 3, 41}, {9, 2, 84, 3, 41}}, 66},
    {{{0, 1, 90, 3, 43}, {0, 1, 89, 3, 43}, {0, 2, 90, 3, 42}}, 66},
    {{{0, 1, 89, 6, 47}, {0, 2, 91, 6, 44}, {0, 2, 96, 4, 38}}, 65},
    {{{20, 1, 81, 6, 46}, {20, 1, 81, 6, 41}, {14, 0, 81, 3, 41}}, 60},
    {{{19, 1, 77, 6, 49}, {0, 0, 121, 6, 37}, {0, 0, 121, 3, 37}}, 35},
    {{{3, 1, 91, 6, 44}, {7, 0, 82, 6, 44}, {0, 0, 91, 3, 39}}, 66},
    {{{23, 2, 97, 3, 37}, {18, 1, 97, 3, 37}, {17, 2, 97, 3, 37}}, 45},
    {{{23, 2, 95, 3, 37}, {18, 1, 95, 3, 37}, {17, 2, 95, 3, 37}}, 45},
    {{{20, 1, 79, 6, 38}, {20, 1, 81, 6, 37}, {14, 0, 81, 3, 37}}, 60},
    {{{16, 9, 79, 4, 40}, {14, 4, 79, 4, 38}, {9, 2, 81, 4, 37}}, 66},
    {{{0, 1, 79, 5, 42}, {0, 1, 79, 4, 40}, {0, 2, 79, 4, 39}}, 66},
    {{{22, 3, 89, 4, 37}, {16, 4, 89, 3, 37}, {18, 1, 87, 3, 37}}, 35},
    {{{23, 2, 95, 3, 36}, {18, 1, 95, 3, 36}, {17, 2, 95, 3, 36}}, 45},
    {{{20, 1, 79, 6, 37}, {20, 1, 81, 6, 36}, {14, 0, 81, 3, 36}}, 60},
    {{{16, 9, 79, 4, 39}, {14, 4, 79, 4, 37}, {9, 2, 81, 4, 36}}, 66},
    {{{0, 1, 79, 5, 41}, {0, 1, 79, 4, 39}, {0, 2, 79, 4, 38}}, 66},
    {{{22, 3, 89, 4, 36}, {16, 4, 89, 3, 36}, {18, 1, 87, 3, 36}}, 35},
};

int clampTo(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
uint16_t slot(int band, int offset) { return static_cast<uint16_t>(20 + 8 * band + offset); }

void attackWord(Prm* p, int band, int index) {
    uint16_t w = 0;
    up_GetAttackWord(p->sampleRate, index, &w);
    const auto word = static_cast<int16_t>(w);
    const uint16_t s = slot(band, 0);
    p->WriteCoefficients(p, 1, &word, &s);
}
void releaseWord(Prm* p, int band, int index) {
    uint16_t rec[2] = {};
    up_GetReleaseWord(p->sampleRate, index, rec);
    const auto word = static_cast<int16_t>(rec[1]);
    const uint16_t s = slot(band, 1);
    p->WriteCoefficients(p, 1, &word, &s);
}
void thresholdWord(Prm* p, int band, int index) {
    uint16_t rec[5] = {};
    up_GetThresholdA(index, rec);
    const auto word = static_cast<int16_t>(rec[2]);
    const uint16_t s = slot(band, 2);
    p->WriteCoefficients(p, 1, &word, &s);
}
void ratioWords(Prm* p, int band, int ratio) {
    uint32_t start = 0;
    up_GetRomTableStart(clampTo(ratio, 0, 7), &start);
    for (int k = 0; k < 2; ++k) {
        const auto s = static_cast<uint16_t>(2 * band + k);
        p->WriteAddresses(p, 1, &start, &s);
    }
}
int16_t gainWord(int index) { return static_cast<int16_t>(kBandGain[clampTo(index, 0, 55)] * 2048.0f); }
void gainWords(Prm* p, int band, int index) {
    const int16_t w[2] = {gainWord(index), gainWord(index)};
    const uint16_t s[2] = {slot(band, 3), slot(band, 4)};
    p->WriteCoefficients(p, 2, w, s);
}
void zeroGains(Prm* p) { up_Coefs(p, {23, 24, 31, 32, 39, 40}, {0, 0, 0, 0, 0, 0}); }

void crossoverPreset(Prm* p, int i) {
    static constexpr int kLow[9] = {4, 10, 12, 16, 18, 22, 24, 28, 30};
    i = clampTo(i, 0, 89);
    const auto lo = static_cast<int16_t>(kCrossover61[kLow[i / 10]] * 16384.0f);
    const auto hi = static_cast<int16_t>(kCrossover61[36 + 2 * (i % 10)] * 16384.0f);
    up_Coefs(p, {44, 45, 46, 47}, {lo, lo, hi, hi});
}

const Preset& presetOf(const Prm* p) { return kPresets[clampTo(p->param[0], 0, p->variant == 3 ? 22 : 12)]; }

void thresholdOffset(Prm* p) {
    for (int b = 0; b < 3; ++b) thresholdWord(p, b, clampTo(presetOf(p).band[b].threshold + p->param[1] - 64, 73, 121));
}
void gainOffset(Prm* p, int b) { gainWords(p, b, clampTo(presetOf(p).band[b].gain + p->param[2 + b] - 64, 0, 55)); }

void presetLoad(Prm* p) {
    const Preset& row = presetOf(p);
    for (int b = 0; b < 3; ++b) {
        int attack = row.band[b].attack, release = row.band[b].release, ratio = row.band[b].ratio;
        if (p->variant == 3) {
            attack = clampTo(attack + p->param[6] - 64, 0, 29);
            release = clampTo(release + p->param[7] - 64, 0, 23);
            ratio = clampTo(ratio + p->param[5] - 64, 0, 7);
        }
        attackWord(p, b, attack);
        releaseWord(p, b, release);
        ratioWords(p, b, ratio);
    }
    crossoverPreset(p, row.crossover);
    thresholdOffset(p);
    for (int b = 0; b < 3; ++b) gainOffset(p, b);
}

void outputTrim(Prm* p) {
    const int raw = (p->connection == 1 ? 155 : 152) + p->extra[1] + p->levelTrim;
    const int i = clampTo(static_cast<int8_t>(static_cast<uint8_t>(raw & 0xFF)), 0, 48);
    const auto w = static_cast<int16_t>(GainTable[i] * (p->mode == 1 ? 1024.0f : 2048.0f));
    up_Coefs(p, {13, 14, 15, 16, 17, 18}, {w, w, w, w, w, w});
}

void dryMode(Prm* p) {
    if (p->extra[2] != 0) {
        const int16_t l = up_GetLvlCoe(64, 2);
        up_Coefs(p, {0, 1, 2, 3}, {l, l, 0, 0});
    } else {
        const auto b = static_cast<int16_t>(static_cast<float>(up_GetLvlCoe(p->extra[0], 2)) * 0.57139313f);
        up_Coefs(p, {0, 1, 2, 3}, {0, 0, b, b});
    }
}

int meter(Prm* p, uint16_t* out) {
    static constexpr int kRegisters[5] = {0x33, 0x3A, 0x40, 0x5E, 0x5F};
    for (int i = 0; i < 5; ++i) out[i] = static_cast<uint16_t>(p->ReadRegister(p, kRegisters[i]) >> 16);
    return 0;
}

// Handler F's and G's band layouts.
void fullParameter(Prm* p, int index) {
    if (index == 15) return crossoverPreset(p, p->param[15]);
    if (index < 0 || index > 14) return;
    const int b = index / 5, role = index % 5;
    const int v = p->param[index];
    switch (role) {
    case 0: attackWord(p, b, v); break;
    case 1: releaseWord(p, b, v); break;
    case 2: thresholdWord(p, b, v); break;
    case 3: ratioWords(p, b, v); break;
    default:
        for (int k = 0; k < 3; ++k) gainWords(p, k, p->param[5 * k + 4]);
        break;
    }
}

void crossoverFree(Prm* p) {
    const auto w0 = static_cast<int16_t>(kCrossover125[clampTo(p->param[12], 0, 124)] * 16384.0f);
    const auto w1 = p->param[12] < p->param[13]
                        ? static_cast<int16_t>(kCrossover125[clampTo(p->param[13], 0, 124)] * 16384.0f)
                        : w0;
    up_Coefs(p, {44, 45, 46, 47}, {w0, w0, w1, w1});
}

void sharedReleaseParameter(Prm* p, int index) {
    if (index == 12 || index == 13) return crossoverFree(p);
    if (index == 14) {
        for (int b = 0; b < 3; ++b) releaseWord(p, b, p->param[14]);
        return;
    }
    if (index < 0 || index > 11) return;
    const int b = index / 4, role = index % 4;
    const int v = p->param[index];
    switch (role) {
    case 0: attackWord(p, b, v); break;
    case 1: thresholdWord(p, b, v); break;
    case 2: ratioWords(p, b, v); break;
    default:
        for (int k = 0; k < 3; ++k) gainWords(p, k, p->param[4 * k + 3]);
        break;
    }
}

void presetParameter(Prm* p, int index) {
    switch (index) {
    case 0:
    case 5:
    case 6:
    case 7:
        if (index >= 5 && p->variant != 3) break;
        if (p->initialising) {
            presetLoad(p);
        } else {
            zeroGains(p);
            ArmDeferredCall(&p->deferred, presetLoad, p, 4, 0);
        }
        break;
    case 1: thresholdOffset(p); break;
    case 2:
    case 3:
    case 4: gainOffset(p, index - 2); break;
    default: break;
    }
}

void parameter(Prm* p, int index) {
    if (p->variant == 1) fullParameter(p, index);
    else if (p->variant == 2) sharedReleaseParameter(p, index);
    else presetParameter(p, index);
}

void extraParameter(Prm* p, int index) {
    if (index == 0 || index == 2) dryMode(p);
    else if (index == 1) outputTrim(p);
}

void initialise(Prm* p) {
    p->initialising = 1;
    up_Coefs(p, {0, 1}, {0, 0});
    int16_t w[5];
    up_CalFilter(p->sampleRate, 1, 1, 1, 1, 0, 64, 7, w);
    up_Coefs(p, {4, 5, 6, 7, 8, 9}, {w[0], w[1], w[2], w[0], w[1], w[2]});
    up_Coefs(p, {10, 11, 12}, {0x0594, 0x0594, 0x0008});
    if (p->variant == 1) {
        for (int index = 0; index < 16; ++index) parameter(p, index);
    } else if (p->variant == 2) {
        for (int index = 0; index < 15; ++index) parameter(p, index);
    } else {
        parameter(p, 0);
    }
    extraParameter(p, 0);
    extraParameter(p, 1);
    p->initialising = 0;
    p->readoutHook = meter;
}

}  // namespace

const EffectTypeModule MultibandModule =
    up_ModuleRecord<ModuleEntries<kParams>>(4, kImage, up_FixedProgram<kInitCoefficients, kInitAddresses>,
                                            up_Dispatch<4, initialise, parameter, extraParameter>);

}  // namespace keff::up
