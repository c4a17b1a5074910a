// The ring modulator: variant 0 multiplies the input by a table oscillator
// (a sine read from the host's table memory, or its switched waveform) with a
// low-frequency vibrato; variant 1 lets the input level move the carrier
// through an envelope follower and a sweep curve loaded into table memory.
// Both load one cycle of a sine at the table base when they start.
//
// Slot layout (ours): output 0x00/0x01 and dry 0x02/0x03 (the level slots),
// wet 0x04/0x05, mix pairs 0x06/0x07 and 0x08/0x09, the zero pair 0x0A/0x0B,
// high-pass L 0x10 and R 0x15, low-pass L 0x1A and R 0x1F, EQ low L 0x24 and
// R 0x27 (first order), EQ high L 0x2A and R 0x2D (first order). Variant 0:
// carrier 0x30, vibrato depth 0x31. Variant 1: sensitivity 0x30-0x33, carrier
// offset 0x34, attack 0x35/0x36, release 0x37/0x38, mode pair 0x39/0x3A,
// curve amount 0x3B, gate 0x3C, final level 0x3D/0x3E, sweep 0x3F-0x41.
// Addresses 0-2 (carrier), 3-4 and 5-6 (table reads). Descriptor settings at
// 0x100 + i.
#include <array>
#include <cmath>
#include <numbers>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_dyna_follower.h"
#include "uEffect/frame/up_assert.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/frame/up_table_memory.h"

namespace keff::up {
namespace {

constexpr int kSinePoints = 257;
// Variant 1's sweep curve lies one word above the sine's closing entry, so
// the variant needs 258 + 1025 words. (A check of 1025 + 257 would let the
// curve's last point land one word past the host's table memory.)
constexpr uint32_t kCurveBase = 258;
constexpr uint32_t kDynaTableWords = kCurveBase + kSweepCurvePoints;
// One cycle starting 22/256 of a turn in; entry 256 closes it.
const auto kSine = [] {
    std::array<int16_t, kSinePoints> t{};
    for (int i = 0; i < kSinePoints; ++i)
        t[static_cast<std::size_t>(i)] = static_cast<int16_t>(32767.0 * std::sin(2.0 * std::numbers::pi * (i + 22) / 256.0));
    return t;
}();

constexpr uint16_t kCarrier[144] = {
    1,     2,     3,     4,     5,     6,     7,     8,     9,     10,    11,    12,    13,    14,    15,    16,
    17,    18,    19,    20,    21,    22,    23,    24,    25,    26,    27,    29,    31,    32,    34,    36,
    38,    40,    43,    45,    48,    50,    53,    56,    59,    63,    66,    70,    74,    78,    83,    88,
    93,    98,    104,   109,   116,   122,   129,   137,   144,   153,   161,   171,   180,   191,   202,   213,
    225,   238,   252,   266,   281,   297,   314,   332,   351,   371,   392,   415,   438,   463,   490,   518,
    547,   579,   612,   647,   683,   722,   764,   807,   853,   902,   954,   1008,  1066,  1126,  1191,  1259,
    1330,  1406,  1487,  1571,  1661,  1756,  1856,  1962,  2074,  2192,  2317,  2450,  2590,  2737,  2894,  3059,
    3233,  3418,  3613,  3819,  4037,  4267,  4511,  4768,  5040,  5328,  5632,  5954,  6293,  6653,  7032,  7434,
    7858,  8306,  8780,  9281,  9811,  10371, 10963, 11589, 12250, 12949, 13688, 14469, 15295, 16168, 17091, 18066};

constexpr uint16_t kDescriptorValues[7] = {0x7FFF, 0x0000, 0x0400, 0x0080, 0x2000, 0x07FF, 0x4000};
constexpr auto kCoefficients = up_RepeatedSettings<23>(kDescriptorValues, 0x100);
const ProgramImage<4> kImage{{}, {0x00, 0x01, 0x02, 0x03}};

constexpr VariantParams kVariants[2] = {
    {0x7100,
     {217, 218, 219, 40, 39, 6, 7, 163, 163, 8, 163, 163, 21, 22, 28, 29},
     {127, 127, 1, 127, 127, 52, 60, 0, 0, 127, 0, 0, 40, 76, 58, 76},
     {0, 0, 0, 0, 0, 0, 34, 0, 0, 1, 0, 0, 4, 52, 28, 52}},
    {0x7000,
     {212, 6, 7, 247, 248, 214, 215, 216, 213, 8, 163, 163, 21, 22, 28, 29},
     {127, 52, 60, 127, 127, 127, 1, 127, 127, 127, 0, 0, 40, 76, 58, 76},
     {0, 0, 34, 0, 0, 0, 0, 0, 0, 1, 0, 0, 4, 52, 28, 52}},
};
constexpr ModuleParams kRingParams = up_ParamsOf(kVariants, kLevelExtra);
constexpr ModuleParams kDynaParams = up_ParamsOf(kVariants, kDynaExtras);
const ModuleParams& paramsOf(const Prm* p) { return p->variant == 1 ? kDynaParams : kRingParams; }

// The follower of variant 1: sensitivity 0, release 4, attack 3, carrier
// offset 5 (one word as it stands), mode 6, curve amount 7, gate 8 (x 129).
constexpr DynaLayout kLayout{
    "DynaRingMod", 0, 8, 3, 4, 5, 6, 7,
    {62.66722f, 18.87f, 115.362f, 94.572f}, QuarticCurve.data(), 129,
    {0, 0x7FFF}, {0x7FFF, 0},
    {0x30, 0x31, 0x32, 0x33}, 0x3C, {0x35, 0x36}, {0x37, 0x38}, 0x34, 0x3B, {0x00, 0x01}, {0x39, 0x3A},
    {0x0A, 0x0B}, {0x02, 0x03}, {0x04, 0x05},
    {{0x24, 0x25, 0x26}, {0x27, 0x28, 0x29}}, {{0x2A, 0x2B, 0x2C}, {0x2D, 0x2E, 0x2F}}, {0x3D, 0x3E},
    {0x3F, 0x40, 0x41}, {3, 4}, kCurveBase};

void word(Prm* p, uint16_t slot, int16_t w) { p->WriteCoefficients(p, 1, &w, &slot); }

void passFilter(Prm* p, int kind, int frequency, uint16_t left, uint16_t right) {
    up_WriteFilter(p, 2, 2, kind, frequency, 64, 7, left);
    up_WriteFilter(p, 2, 2, kind, frequency, 64, 7, right);
}
void highPass(Prm* p, int index) { passFilter(p, 1, p->param[index], 0x10, 0x15); }
void lowPass(Prm* p, int index) { passFilter(p, 4, p->param[index], 0x1A, 0x1F); }

void dryWet(Prm* p) {
    const int wet = up_WetByConnection(p, p->param[9]);
    const auto [d, w] = up_DryWetWords(p, 0, wet);
    up_Coefs(p, {0x02, 0x03, 0x04, 0x05}, {d, d, w, w});
}

// The sine into table memory and the straight mix pairs, both variants.
void tableSetUp(Prm* p) {
    p->SetTableAccess(p, 1);
    p->LoadTable(p, p->tableBase, kSinePoints, kSine.data());
    p->SetTableAccess(p, 0);
}
void mixPairs(Prm* p) {
    int16_t m[2];
    up_CalMixPair(0, 0, 10, 64, m);
    up_Coefs(p, {0x06, 0x07, 0x08, 0x09}, {m[0], m[1], m[0], m[1]});
}

// Dry/wet and the EQ, both variants.
void sharedParameter(Prm* p, int index) {
    if (index == 9) dryWet(p);
    else if (index == 12 || index == 13) up_DynaEqLow(p, kLayout);
    else if (index == 14 || index == 15) up_DynaEqHigh(p, kLayout);
}

// Variant 0.
int clamp127(int v) { return v < 0 ? 0 : v > 127 ? 127 : v; }

void carrier(Prm* p) {
    const int c = clamp127(p->param[0]), fine = clamp127(p->param[1]);
    const int f = kCarrier[c] + (kCarrier[c + 16] - kCarrier[c]) * fine / 127;
    word(p, 0x30, static_cast<int16_t>(f));
}

void vibratoDepth(Prm* p) { word(p, 0x31, static_cast<int16_t>(p->param[4] != 0 ? clamp127(p->param[3]) * 32 : 0)); }

void ringParameter(Prm* p, int index) {
    switch (index) {
    case 0:
    case 1: carrier(p); break;
    case 2:
        EditOscillatorWord(3, p->param[2] == 1 ? 4 : 0, 0, up_Osc(p, 0));
        up_Commit(p, 2, {0});
        break;
    case 3: vibratoDepth(p); break;
    case 4:
        EditOscillatorWord(1, p->param[4], 0, up_Osc(p, 0));
        up_Commit(p, 1, {0});
        vibratoDepth(p);
        break;
    case 5: highPass(p, 5); break;
    case 6: lowPass(p, 6); break;
    default: sharedParameter(p, index); break;
    }
}

void ringInitialise(Prm* p) {
    p->initialising = 1;
    UP_ASSERT(p->TableSize >= up_RingModTableWords(*p), "Prm->TableSize >= 257", "RingMod");
    tableSetUp(p);
    mixPairs(p);
    p->SetHold(p, 32);
    up_Addrs(p, {0, 1, 2}, {1, 4097, 4097});
    const uint32_t read = p->tableBase + 128;
    up_Addrs(p, {3, 4}, {read, read});
    mixPairs(p);
    up_Coefs(p, {0x0A, 0x0B}, {0, 0});
    for (int index : {0, 1, 2, 3, 4, 5, 6, 9, 12, 13, 14, 15}) ringParameter(p, index);
    dryWet(p);
    p->initialising = 0;
}

// Variant 1.
void dynaOwnParameter(Prm* p, int index) {
    if (index == 1) highPass(p, 1);
    else if (index == 2) lowPass(p, 2);
    else sharedParameter(p, index);
}
using Dyna = DynaHandlers<kLayout, dynaOwnParameter, dryWet>;

void dynaInitialise(Prm* p) {
    p->initialising = 1;
    UP_ASSERT(p->TableSize >= up_RingModTableWords(*p), "Prm->TableSize >= ( 1025 + 258 )", "DynaRingMod");
    tableSetUp(p);
    mixPairs(p);
    const uint32_t curve = p->tableBase + kCurveBase, read = p->tableBase + 128;
    up_Addrs(p, {0, 1, 2}, {0, 1, 1});
    up_Addrs(p, {3, 4}, {curve, curve});
    up_Addrs(p, {5, 6}, {read, read});
    mixPairs(p);
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 14}) Dyna::parameter(p, index);
    Dyna::initialExtras(p);
    p->initialising = 0;
}

void dispatch(Prm* p, int message, int argument) {
    if (p->variant == 0) {
        if (message == 0) ringInitialise(p);
        else if (message == 1) ringParameter(p, argument);
        else if (message == 2 && argument == 0) dryWet(p);
    } else if (p->variant == 1) {
        if (message == 0) dynaInitialise(p);
        else if (message == 1) Dyna::parameter(p, argument);
        else if (message == 2) Dyna::extra(p, argument);
    }
}

}  // namespace

// Both variants load the sine when they start; variant 1 holds room for its
// curve from the start whatever the curve selection.
uint32_t up_RingModTableWords(const Prm& p) {
    return p.variant == 0 ? kSinePoints : p.variant == 1 ? kDynaTableWords : 0;
}

const EffectTypeModule RingModModule =
    up_ModuleRecord<SelectedEntries<paramsOf>>(2, kImage, up_FixedProgram<kCoefficients>, dispatch);

}  // namespace keff::up
