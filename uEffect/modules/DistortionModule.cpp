// The distortion module: a waveshaper with drive, volume and edge, tone
// filters, a mid EQ and a post filter set by the extra parameters. Variants 0
// and 1 are two voicings of the distortion; variant 2 is an amplifier
// simulator whose type switch mutes, then lands four host ticks later through
// the Prm's deferred call. Variants 3-8 are described but not handled.
//
// Slot layout (ours): level pairs 0x00/0x01 and 0x02/0x03, dry/wet six
// 0x04-0x09 (level fading: 0x06 and 0x07), drive L 0x0A and R 0x0D (three
// words), curve L 0x10 and R 0x1A (ten words), EQ low L 0x24 and R 0x29, low-pass
// L 0x2E and R 0x33, mid L 0x38 and R 0x3D, post filter L 0x42 and R 0x47,
// input high-pass or amplifier filter 1 L 0x4C and R 0x4F (first order),
// output low-pass or amplifier filter 2 L 0x52 and R 0x55 (first order), mix
// pairs 0x58/0x59 and 0x5A/0x5B, amplifier filter 3 L 0x5C and R 0x61,
// amplifier filter 4 L 0x66 and R 0x6B.
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

const ProgramImage<2> kImage{{}, {0x06, 0x07}};

#define DIST_RANGES {127, 40, 76, 60, 127, 0, 54, 76, 120, 127, 127, 0, 0, 0, 0, 0}, \
                    {0, 4, 52, 34, 0, 0, 14, 52, 1, 1, 0, 0, 0, 0, 0, 0}
#define DIST {51, 21, 22, 7, 43, 163, 24, 25, 27, 8, 64, 163, 163, 163, 163, 163}, DIST_RANGES
#define UNUSED(s) {0xF300 + (s), {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, DIST_RANGES}
constexpr VariantParams kVariants[9] = {
    {0x4908, DIST},
    {0x4A08, DIST},
    {0x4B08,
     {51, 78, 7, 43, 163, 163, 163, 163, 163, 8, 64, 163, 163, 163, 163, 163},
     {127, 3, 60, 127, 0, 0, 0, 0, 0, 127, 127, 0, 0, 0, 0, 0},
     {0, 0, 34, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    UNUSED(6), UNUSED(7), UNUSED(8), UNUSED(9), UNUSED(10), UNUSED(11),
};
#undef UNUSED
#undef DIST
#undef DIST_RANGES
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelAndFilterExtras);

struct Filter {
    uint8_t kind, frequency, gain, q;
};
constexpr Filter kFlat{11, 0, 64, 0};
constexpr Filter kAmpFilters[4][4] = {
    {kFlat, kFlat, kFlat, kFlat},
    {{1, 25, 64, 0}, {0, 48, 64, 0}, {2, 25, 76, 0}, {7, 38, 76, 0}},
    {kFlat, {0, 51, 64, 0}, {2, 26, 69, 0}, {10, 34, 58, 19}},
    {{1, 26, 64, 0}, {0, 41, 64, 0}, {2, 15, 76, 0}, {10, 43, 76, 20}},
};

void both(Prm* p, int form, int shift, const Filter& f, uint16_t left, uint16_t right) {
    up_WriteFilter(p, form, shift, f.kind, f.frequency, f.gain, f.q, left);
    up_WriteFilter(p, form, shift, f.kind, f.frequency, f.gain, f.q, right);
}
Filter of(int kind, int frequency, int gain, int q) {
    return {static_cast<uint8_t>(kind), static_cast<uint8_t>(frequency), static_cast<uint8_t>(gain),
            static_cast<uint8_t>(q)};
}

void write(Prm* p, uint16_t first, int n, const int16_t* w) {
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<uint16_t>(first + i);
        p->WriteCoefficients(p, 1, &w[i], &s);
    }
}

bool amplifier(const Prm* p) { return p->variant == 2; }

void drive(Prm* p) {
    int16_t w[3];
    up_CalDrive(p->param[0], p->param[amplifier(p) ? 3 : 4], p->connection, p->levelTrim, w);
    write(p, 0x0A, 3, w);
    write(p, 0x0D, 3, w);
}

void edge(Prm* p) {
    int16_t block[13] = {};
    up_CalClipCurve(p->param[10], block);
    write(p, 0x10, 10, block + 3);
    write(p, 0x1A, 10, block + 3);
}

void dryWet(Prm* p) {
    const int wet = up_WetByConnection(p, p->param[9]);
    const auto [d, w] = up_DryWetWords(p, 0, wet);
    const int16_t words[6] = {d, d, w, w, 0, 0};
    write(p, 0x04, 6, words);
    drive(p);
}

void postFilter(Prm* p) { both(p, 2, 1, of(p->extra[1], p->extra[2], p->extra[3], p->extra[4]), 0x42, 0x47); }

int ampType(const Prm* p) { return p->param[1] > 3 ? 3 : p->param[1]; }

void ampLowPass(Prm* p) {
    const int t = ampType(p);
    both(p, 2, 1, of(4, p->param[2], t == 1 ? 56 : 64, t == 1 ? 15 : t == 2 ? 13 : 7), 0x2E, 0x33);
}

// The amplifier type switch: on the deferred-call tick, or at once while
// initialising.
void typeSwitch(Prm* p) {
    const Filter(&f)[4] = kAmpFilters[ampType(p)];
    both(p, 1, 1, f[0], 0x4C, 0x4F);
    both(p, 1, 1, f[1], 0x52, 0x55);
    both(p, 2, 2, f[2], 0x5C, 0x61);
    both(p, 2, 4, f[3], 0x66, 0x6B);
    ampLowPass(p);
    dryWet(p);
}

void switchType(Prm* p) {
    if (p->initialising) {
        typeSwitch(p);
        return;
    }
    const int16_t zero[6] = {};
    write(p, 0x04, 6, zero);
    ArmDeferredCall(&p->deferred, typeSwitch, p, 4, 0);
    p->deferred.reload = 0;
}

void parameter(Prm* p, int index) {
    if (index == 9) dryWet(p);
    else if (index == 10) edge(p);
    else if (amplifier(p)) {
        if (index == 0 || index == 3) drive(p);
        else if (index == 1) switchType(p);
        else if (index == 2) ampLowPass(p);
    } else {
        switch (index) {
        case 0:
        case 4: drive(p); break;
        case 1:
        case 2: both(p, 2, 4, of(2, p->param[1], p->param[2], 0), 0x24, 0x29); break;
        case 3: both(p, 2, 1, of(4, p->param[3], 64, 7), 0x2E, 0x33); break;
        case 6:
        case 7:
        case 8: both(p, 2, 2, of(10, p->param[6], p->param[7], p->param[8]), 0x38, 0x3D); break;
        default: break;
        }
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    const int16_t level = up_GetLvlCoe(64, 2);
    const int16_t levels[4] = {level, level, level, level};
    write(p, 0x00, 4, levels);
    both(p, 2, 1, kFlat, 0x42, 0x47);
    if (!amplifier(p)) {
        const bool second = p->variant == 1;
        both(p, 1, 1, of(1, second ? 8 : 0, 64, 0), 0x4C, 0x4F);
        both(p, 1, 1, of(0, second ? 44 : 54, 64, 0), 0x52, 0x55);
    }
    int16_t mix[2];
    up_CalMixPair(1, 0, 10, 64, mix);
    const int16_t pairs[4] = {mix[0], mix[1], mix[0], mix[1]};
    write(p, 0x58, 4, pairs);
    if (amplifier(p)) {
        for (int index : {1, 10}) parameter(p, index);
    } else {
        for (int index : {1, 3, 6, 9, 10}) parameter(p, index);
    }
    postFilter(p);
    p->initialising = 0;
}

void getProgram(Prm*, ProgramDescriptor* d) { *d = ProgramDescriptor{}; }

void dispatch(Prm* p, int message, int argument) {
    if (p->variant > 2) return;
    if (message == 0) initialise(p);
    else if (message == 1 && argument >= 0 && argument <= 10) parameter(p, argument);
    else if (message == 2 && argument == 0) dryWet(p);
    else if (message == 2 && argument >= 1 && argument <= 4) postFilter(p);
}

}  // namespace

const EffectTypeModule DistortionModule = up_ModuleRecord<ModuleEntries<kParams>>(9, kImage, getProgram, dispatch);

}  // namespace keff::up
