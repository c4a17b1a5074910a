// AutoPan2: four oscillators pan the sound left-right and front-rear in one of
// six patterns, with a low shelf, a high shelf and a peaking band. Variant 0
// runs at a free rate; variant 1 at a tempo-synchronised note length and can
// restart its oscillators at synchronisation points.
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Sets up four oscillators and the words that turn their output into panning, plus three filters
// written to two slot groups each. Oscillator changes are made in the words returned by up_Osc and
// then passed on for all four by up_Commit. The pattern is the central choice: frontRear and shape
// read it, so panPattern runs them again after each change. dispatch ignores tempo and
// synchronisation messages in variant 0.
constexpr uint32_t kInitCoefficients[] = {0x20000001, 0x20000013, 0x20000039, 0x2000003D,
                                          0x2000003E, 0x20000042, 0x0000003F};
constexpr AddressSetting kInitAddresses[] = {{63, 1}, {3, 2}, {6, 2}, {66, 0}, {21, 2}, {24, 2}};
const ProgramImage<4> kImage{{}, {1, 19, 54, 58}};

// Used by pattern 5 only. The last entry gives 2730 + 32 * 750 = 26730 in shape, which still fits
// 16 bits.
constexpr uint16_t kShapeTable[29] = {1,  3,  5,  7,  9,  11, 13,  15,  17,  19,  21,  23,  25,  27, 29,
                                      31, 33, 35, 45, 50, 65, 80, 95, 110, 130, 150, 170, 200, 750};
constexpr VariantParams kVariants[2] = {
    {0x4701,
     {39, 59, 60, 61, 220, 21, 22, 28, 29, 164, 24, 25, 27, 163, 46, 163},
     {127, 127, 127, 5, 28, 40, 76, 58, 76, 127, 54, 76, 120, 0, 1, 0},
     {0, 0, 0, 0, 0, 4, 52, 28, 52, 0, 14, 52, 1, 0, 0, 0}},
    {0x7901,
     {304, 59, 60, 61, 220, 21, 22, 28, 29, 164, 24, 25, 27, 163, 46, 305},
     {29, 127, 127, 5, 28, 40, 76, 58, 76, 127, 54, 76, 120, 0, 1, kRangeModeMarker},
     {5, 0, 0, 0, 0, 4, 52, 28, 52, 0, 14, 52, 1, 0, 0, 0}},
};
// Parameter 15 of variant 1 may go up to 2 in mode 1 and is held at 0 otherwise, so restarts at
// synchronisation points can be selected in mode 1 only.
uint16_t resolveMarker(Prm* p, uint16_t marker, bool, int) {
    if (marker == kRangeModeMarker) return p->mode == 1 ? 2 : 0;
    return marker == kRangeMemory ? up_MemoryRangeMax(p) : 0;
}
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra, resolveMarker);

constexpr uint8_t kAll[] = {0, 1, 2, 3};

int pattern(const Prm* p) { return p->param[3] > 4 ? 5 : p->param[3]; }

void rate(Prm* p) {
    if (p->variant == 0) {
        for (int n = 0; n < 4; ++n) EditOscillatorWord(1, p->param[0], 0, up_Osc(p, n));
    } else {
        const uint16_t code = up_SyncLfoRateCode(p->tempo, p->param[0]);
        for (int n = 0; n < 4; ++n) {
            uint16_t* w = up_Osc(p, n);
            // Replaces the low ten bits, the rate, and keeps the upper six: 0x4C10 with code
            // 0x0123 becomes 0x4D23.
            w[0] = static_cast<uint16_t>((w[0] & ~0x03FFu) | (code & 0x03FFu));
        }
    }
    up_Commit(p, 1, kAll);
}

// The negative sign lets the full depth fit: 127 gives -32768, whereas +32768 would overflow 16
// bits. A depth of 64 gives -16513.
void leftRight(Prm* p) {
    const auto w = static_cast<int16_t>(-(static_cast<int32_t>(p->param[1]) * 32768) / 127);
    up_Coefs(p, {37, 38}, {w, w});
}

// Patterns other than 3 and 4 get 0, so the parameter has no effect there. The mask drops the two
// lowest bits of the depth, which makes it move in steps of four: 124 to 127 all give 124.
void frontRear(Prm* p) {
    const int pat = pattern(p);
    int16_t w = 0;
    if (pat == 3 || pat == 4) w = static_cast<int16_t>(((p->param[2] << 7) & 0x1FE00) / 127);
    up_Coefs(p, {0, 18}, {w, w});
}

// Patterns 0 to 4 use a linear word, from 2048 to 2496 at shape 28. Pattern 5 uses the table and
// another set of fixed words, so this must run again when the pattern changes.
void shape(Prm* p) {
    const int s = p->param[4] > 28 ? 28 : p->param[4];
    if (pattern(p) <= 4) {
        const auto u = static_cast<int16_t>(s * 16 + 2048);
        up_Coefs(p, {43, 45, 44, 46}, {0x7FFF, 0x7FFF, 0, 0});
        up_Coefs(p, {40, 39, 47, 48, 49, 50}, {0x3FFF, 0, u, u, u, u});
    } else {
        const auto root = static_cast<float>(__builtin_sqrt(1.7778199911117554));
        const auto u = static_cast<int16_t>(static_cast<int32_t>(root * 2047.9375f) + 32 * kShapeTable[s]);
        up_Coefs(p, {43, 45, 44, 46}, {0x3C00, 0x3C00, static_cast<int16_t>(0xC800), static_cast<int16_t>(0xC800)});
        up_Coefs(p, {40, 39, 47, 48, 49, 50}, {0x7FFF, 0, u, u, u, u});
    }
}

// Oscillators 0 and 1 take the first phase of the row, 2 and 3 the second. Patterns 0 and 5 have
// equal phases and differ only through shape.
void panPattern(Prm* p) {
    static constexpr uint8_t kPhases[6][2] = {{64, 124}, {84, 64}, {64, 84}, {94, 64}, {64, 94}, {64, 124}};
    const int pat = pattern(p);
    for (int n = 0; n < 4; ++n) EditOscillatorWord(4, kPhases[pat][n < 2 ? 0 : 1], 0, up_Osc(p, n));
    up_Commit(p, 3, kAll);
    leftRight(p);
    frontRear(p);
    shape(p);
}

void filter(Prm* p, int ns, int kind, int f, int g, int q, const uint16_t (&a)[5], const uint16_t (&b)[5]) {
    up_WriteFilterTo(p, 2, ns, kind, f, g, q, a, 5, b);
}

// With parameter 14 on, addresses 66, 21 and 24 move into the second half of the memory: a size of
// 200 gives 101, 102 and 102. The other three are the same in both branches. Coefficient and
// address numbers are separate, so 63 and 66 appear in both lists.
void input(Prm* p) {
    if (p->param[14] == 1) {
        const uint32_t h = p->GetMemorySize(p, 0, 0) / 2;
        up_Coefs(p, {62, 66, 63}, {0x7FFF, 0x7FFF, 0});
        up_Addrs(p, {63, 3, 6, 66, 21, 24}, {1, 2, 2, h + 1, h + 2, h + 2});
    } else {
        up_Coefs(p, {62, 66, 63}, {0x4000, 0, 0x4000});
        up_Addrs(p, {63, 3, 6, 66, 21, 24}, {1, 2, 2, 0, 2, 2});
    }
}

void parameter(Prm* p, int index) {
    switch (index) {
    case 0: rate(p); break;
    case 1: leftRight(p); break;
    case 2: frontRear(p); break;
    case 3: panPattern(p); break;
    case 4: shape(p); break;
    // Parameters of one filter share a case because the whole filter is recalculated from all of
    // them.
    case 5:
    case 6: filter(p, 1, 2, p->param[5], p->param[6], 7, {6, 2, 3, 4, 5}, {24, 20, 21, 22, 23}); break;
    case 7:
    case 8: filter(p, 4, 3, p->param[7], p->param[8], 7, {16, 12, 13, 14, 15}, {34, 30, 31, 32, 33}); break;
    case 10:
    case 11:
    case 12:
        filter(p, 2, 10, p->param[10], p->param[11], p->param[12], {11, 7, 8, 9, 10}, {29, 25, 26, 27, 28});
        break;
    case 14: input(p); break;
    default: break;
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    static constexpr int kModes[4] = {4, 0, 4, 0};
    for (int n = 0; n < 4; ++n) EditOscillatorWord(3, kModes[n], 0, up_Osc(p, n));
    up_Commit(p, 2, kAll);
    const int16_t e = up_GetWetCoe(0, 127, p->extra[0], 2);
    const int16_t f = up_GetWetCoe(0, 1, 64, 2);
    up_Coefs(p, {56, 60, 54, 58, 55, 59}, {e, e, 0, 0, f, f});
    // Index 3 also sets 1, 2 and 4 through panPattern; 5, 7 and 10 each stand for their whole
    // filter.
    for (int index : {0, 3, 5, 7, 10, 14}) parameter(p, index);
    p->initialising = 0;
}

void dispatch(Prm* p, int message, int argument) {
    if (p->variant > 1) return;
    switch (message) {
    case 0: initialise(p); break;
    case 1: parameter(p, argument); break;
    case 20:
        if (p->variant != 1) break;
        // A tempo change recalculates the rate. Arguments 12 and 13 restart the oscillators only
        // if parameter 15 is 1 or 2 respectively; at 0 they run on.
        if (argument == 11) parameter(p, 0);
        else if ((argument == 12 && p->param[15] == 1) || (argument == 13 && p->param[15] == 2))
            p->RestartOscillators(p);
        break;
    default: break;
    }
}

}  // namespace

const EffectTypeModule AutoPan2 =
    up_ModuleRecord<ModuleEntries<kParams>>(2, kImage, up_FixedProgram<kInitCoefficients, kInitAddresses>, dispatch);

}  // namespace keff::up
