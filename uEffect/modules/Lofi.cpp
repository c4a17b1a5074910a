// The lo-fi effect: sample-rate and word-length reduction with an input gain,
// a resonant low-pass, a character filter set switched click-free through a
// deferred call, an emphasis pair, a channel mode and dry/wet mixing.
//
// Slot layout (ours; the host's program keeps these groups): sampling control
// 0, rate 1, input pair 2-3, fixed 0x2000 at 4, mix group 10-15, gain 16,
// mask 17, output pairs 18-19 and 20-21, low-pass 22-26/27-31, character
// records 32-34/35-37, 38-42/43-47, 48-50/51-53, emphasis pre 54-56/57-59 and
// post 60-62/63-65, the descriptor's settings at 66-76.
#include <array>
#include <cmath>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_curves.h"
#include "uEffect/frame/up_assert.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint16_t kInitValues[11] = {0x8000, 0x8000, 0x8000, 0x7FFF, 0x7FFF, 0, 1, 0x2000, 0x2000, 0x2000, 0x2000};
constexpr auto kInitCoefficients = up_Settings(kInitValues, 66);
const ProgramImage<5> kImage{{}, {10, 11, 12, 13, 16}};

constexpr VariantParams kVariants[1] = {{0x5E00,
                                       {96, 97, 98, 99, 100, 101, 102, 103, 163, 8, 163, 163, 163, 163, 46, 163},
                                       {127, 127, 42, 60, 5, 120, 6, 1, 0, 127, 0, 0, 0, 0, 1, 0},
                                       {0, 1, 0, 10, 0, 10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra);

// The gain table: our curve through the quoted entries, monotone in the
// logarithm of the word (about 1 dB a step).
constexpr curves::Anchor kGainAnchors[] = {
    {0, 64},   {1, 71},   {2, 80},   {3, 90},   {4, 101},   {5, 114},   {6, 128},
    {7, 143},  {8, 161},  {9, 180},  {10, 202}, {11, 227}, {12, 255}, {24, 1016}, {42, 8076}, {54, 32152}};
constexpr auto kGainTable = [] {
    curves::Anchor logs[std::size(kGainAnchors)] = {};
    for (std::size_t i = 0; i < std::size(kGainAnchors); ++i)
        logs[i] = {kGainAnchors[i].x, __builtin_log(kGainAnchors[i].y)};
    std::array<int16_t, 55> t{};
    for (int i = 0; i < 55; ++i) t[i] = curves::toWord(__builtin_exp(curves::monotoneAt(logs, i)));
    return t;
}();

struct Record {
    uint8_t kind, gain, frequency, q;
};
constexpr Record kCharacterSets[6][3] = {
    {{1, 64, 0, 7}, {11, 64, 0, 7}, {11, 64, 0, 7}},   {{1, 64, 0, 7}, {10, 76, 12, 30}, {3, 67, 46, 7}},
    {{1, 67, 22, 7}, {4, 64, 42, 15}, {11, 67, 0, 7}}, {{1, 67, 28, 7}, {4, 68, 32, 20}, {1, 72, 32, 7}},
    {{1, 62, 8, 7}, {10, 72, 48, 10}, {2, 66, 26, 7}}, {{1, 63, 5, 7}, {6, 72, 24, 10}, {3, 61, 36, 7}},
};

void filterPair(Prm* p, int form, int shift, const Record& r, int q, uint16_t left, uint16_t right) {
    up_WriteFilter(p, form, shift, r.kind, r.frequency, r.gain, q, left, right);
}

void rate(Prm* p) {
    const int r = p->param[1];
    int w;
    if (r <= 47) w = r + 15;
    else if (r <= 63) w = 2 * r - 32;
    else if (r <= 79) w = 4 * r - 158;
    else if (r <= 95) w = 8 * r - 474;
    else if (r <= 111) w = 16 * r - 1234;
    else if (r <= 126) w = 32 * r - 3010;
    else w = 0x7FFF;
    up_Coefs(p, {1}, {static_cast<int16_t>(w)});
}

void levelBlock(Prm* p) {
    const int wet = up_WetByConnection(p, p->param[9]);
    const auto [r, w] = up_DryWetWords(p, 0, wet);
    up_Coefs(p, {10, 11, 12, 13, 14, 15}, {r, r, w, w, 0x2000, 0x2000});
    const int L = p->param[6];
    UP_ASSERT(L <= 6, "0", "Lofi");
    int index = p->param[2] + (L == 5 ? 6 : L == 6 ? 12 : 0);
    index = index > 54 ? 54 : index;
    static constexpr int16_t kMasks[7] = {0x07FF, 0x0FFF, 0x1FFF, 0x3FFF, 0x7FFF, 0x7FFF, 0x7FFF};
    up_Coefs(p, {16, 17}, {kGainTable[index], kMasks[L]});
    if (p->param[14] == 1) {
        const auto v = static_cast<int16_t>(0x7FFF >> L);
        up_Coefs(p, {18, 19, 20, 21}, {v, v, 0, 0});
    } else {
        const auto v = static_cast<int16_t>(0x3FFF >> L);
        up_Coefs(p, {18, 19, 20, 21}, {v, 0, v, w});
        up_Coefs(p, {13}, {0});
    }
}

void lowPass(Prm* p) {
    filterPair(p, 2, 1, {4, 64, static_cast<uint8_t>(p->param[3] > 60 ? 60 : p->param[3]), 0}, p->param[5], 22, 27);
}

void setSwitch(Prm* p) {
    const Record* set = kCharacterSets[p->param[4] > 5 ? 5 : p->param[4]];
    filterPair(p, 1, 1, set[0], 7, 32, 35);
    filterPair(p, 2, 2, set[1], set[1].q, 38, 43);
    filterPair(p, 1, 2, set[2], 7, 48, 51);
    levelBlock(p);
    levelBlock(p);
}

void characterSet(Prm* p) { up_MuteThenApply(p, setSwitch, 1, {14, 15, 17}); }

void emphasis(Prm* p) {
    if (p->param[7] == 1) {
        filterPair(p, 1, 2, {3, 76, 44, 7}, 7, 54, 57);
        filterPair(p, 1, 2, {3, 52, 44, 7}, 7, 60, 63);
    } else {
        filterPair(p, 1, 2, {11, 64, 0, 7}, 7, 54, 57);
        filterPair(p, 1, 2, {11, 64, 0, 7}, 7, 60, 63);
    }
}

void parameter(Prm* p, int index) {
    switch (index) {
    case 0: up_Coefs(p, {0}, {static_cast<int16_t>(p->param[0])}); break;
    case 1: rate(p); break;
    case 2:
    case 6:
    case 9:
    case 14: levelBlock(p); break;
    case 3:
    case 5: lowPass(p); break;
    case 4: characterSet(p); break;
    case 7: emphasis(p); break;
    default: break;
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    const int16_t unity = up_GetLvlCoe(64, 2);
    up_Coefs(p, {2, 3, 4}, {unity, unity, 0x2000});
    parameter(p, 0);
    for (int index : {1, 2, 3, 4, 7}) parameter(p, index);
    parameter(p, 9);
    p->initialising = 0;
}

}  // namespace

const EffectTypeModule Lofi =
    up_ModuleRecord<ModuleEntries<kParams>>(1, kImage, up_FixedProgram<kInitCoefficients>,
                                            up_Dispatch<1, initialise, parameter, up_LevelExtraToDryWet<parameter>>);

}  // namespace keff::up
