// The two reverb modules, ReverbModuleA and ReverbModuleB: twelve variants
// each. Variants 0-7 are reverbs of four reflection taps, a chain of four
// all-pass sections, six diffusers and an entry delay (the reflection
// handler); variants 8-11 model a room by four axes, each with one filtered
// reflection and one all-pass section (the room handler). The modules differ
// in their tap filters (two shelves per tap in A, one low-pass in B), their
// diffusers and a few parameter groupings.
//
// Slot layout (ours, both modules): dry/wet 0x00-0x03 (level slots 0x01 and
// 0x03), feedback 0x04, high-pass 0x05, low-pass 0x08, input shelf 0x0B (all
// first order), tap or axis n: first filter 0x10 + 3n, second filter
// 0x1C + 3n, level 0x28 + n; diffusers 0x30-0x47, early 0x48/0x49, late
// 0x4A-0x51. Addresses: section or axis n at n, 4 + n, 8 + n, 12 + n;
// diffuser starts 16-21 and ends 22-27; entry line 28-31. Descriptor settings
// at 0x100 + i.
#include "uEffect/com/up_com.h"
#include "uEffect/families/up_reverb.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

struct Reverb {
    bool a;  // ReverbModuleA
};
constexpr Reverb kA{true}, kB{false};

constexpr uint32_t kCoefficientsA[11] = {0x20000100, 0x20000101, 0x20000102, 0x20000103, 0x40000104, 0x40000105,
                                         0x40000106, 0x7FFF0107, 0x7FFF0108, 0x7FFF0109, 0x7FFF010A};
constexpr uint32_t kCoefficientsB[11] = {0x20000100, 0x20000101, 0x20000102, 0x20000103, 0x20000104, 0x20000105,
                                         0x4C000106, 0x7FFF0107, 0x7FFF0108, 0x7FFF0109, 0x7FFF010A};
const ProgramImage<2> kImage{{}, {0x01, 0x03}};

// Reverb delay: 0..63, 0..25 in memory mode 1.
constexpr uint16_t R = kRangeOtherMarker;
#define REFLECTION_CODES {1, 2, 4, 6, 7, 163, 163, 163, 163, 8, 9, 10, 11, 12, 13, 163}
#define REFLECTION_MAX {69, 10, 63, 52, 60, 0, 0, 0, 0, 127, R, 4, 127, 10, 127, 0}
#define REFLECTION_MIN {0, 0, 0, 0, 34, 0, 0, 0, 0, 1, 0, 0, 1, 1, 1, 0}
#define ROOM_CODES {1, 2, 4, 6, 7, 16, 17, 18, 19, 8, 9, 10, 11, 12, 13, 163}
#define ROOM_MAX {69, 10, 63, 52, 60, 37, 73, 104, 30, 127, R, 4, 127, 10, 127, 0}
#define REFLECTION(t) {t, REFLECTION_CODES, REFLECTION_MAX, REFLECTION_MIN}
#define ROOM(t) {t, ROOM_CODES, ROOM_MAX, REFLECTION_MIN}
constexpr VariantParams kVariantsA[12] = {
    REFLECTION(0x8600), REFLECTION(0x8601), REFLECTION(0x8602), REFLECTION(0x8603),
    REFLECTION(0x8604), REFLECTION(0x8605), REFLECTION(0x8606), REFLECTION(0x8607),
    ROOM(0x8701),       ROOM(0x8702),       ROOM(0x8703),       ROOM(0x8704)};
constexpr VariantParams kVariantsB[12] = {
    REFLECTION(0x0100), REFLECTION(0x0101), REFLECTION(0x0200), REFLECTION(0x0201),
    REFLECTION(0x0202), REFLECTION(0x0300), REFLECTION(0x0301), REFLECTION(0x0400),
    ROOM(0x1000),       ROOM(0x1100),       ROOM(0x1200),       ROOM(0x1300)};
#undef REFLECTION_CODES
#undef REFLECTION_MAX
#undef REFLECTION_MIN
#undef ROOM_CODES
#undef ROOM_MAX
#undef REFLECTION
#undef ROOM
constexpr uint16_t kExtraCodesA[7] = {251, 163, 253, 254, 165, 163, 163};
constexpr uint16_t kExtraCodesB[7] = {251, 163, 253, 254, 163, 163, 163};
constexpr uint16_t kExtraMaxA[7] = {76, 0, 40, 76, 24, 0, 0};
constexpr uint16_t kExtraMaxB[7] = {76, 0, 40, 76, 0, 0, 0};
constexpr uint16_t kExtraMinA[7] = {52, 0, 4, 52, 1, 0, 0};
constexpr uint16_t kExtraMinB[7] = {52, 0, 4, 52, 0, 0, 0};
uint16_t resolveMarker(Prm* p, uint16_t marker, bool, int) {
    return marker == kRangeOtherMarker ? (p->memoryMode == 1 ? 25 : 63) : 0;
}
constexpr ModuleParams kParamsA{12, kVariantsA, 7, kExtraCodesA, kExtraMaxA, kExtraMinA, resolveMarker};
constexpr ModuleParams kParamsB{12, kVariantsB, 7, kExtraCodesB, kExtraMaxB, kExtraMinB, resolveMarker};

// Per variant: the pattern, the memory map row and the entry row.
constexpr uint8_t kPattern[12] = {0, 0, 1, 1, 1, 2, 2, 3, 8, 9, 10, 11};
constexpr uint8_t kMapRow[12] = {0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 7};
constexpr uint8_t kEntryRow[12] = {0, 0, 1, 1, 1, 2, 2, 3, 4, 4, 6, 5};
// Room variants 8-11: the axis factors (width, height, depth) in tenths and
// the axis the fourth repeats.
constexpr uint8_t kAxisFactors[4][3] = {{10, 10, 12}, {10, 10, 10}, {12, 10, 10}, {8, 10, 12}};
constexpr uint8_t kFourthAxis[4] = {1, 2, 0, 1};

bool room(const Prm* p) { return p->variant >= 8; }
int pattern(const Prm* p) { return kPattern[p->variant]; }
uint32_t base(const Prm* p) { return p->memory ? p->memory->base[0] : 0; }

// The map row of this instance: as stored up to the 44.1 kHz band, laid out
// for the rate above it, where the stored row's regions would overlap.
ReverbMap mapOf(const Reverb& r, const Prm* p) {
    return up_RateBand(p->sampleRate) > 4 ? up_LayOutReverbMap(r.a, kMapRow[p->variant], p->sampleRate)
                                          : up_StoredReverbMap(r.a, kMapRow[p->variant]);
}

void words(Prm* p, uint16_t first, int n, const int16_t* w) {
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<uint16_t>(first + i);
        p->WriteCoefficients(p, 1, &w[i], &s);
    }
}
void addresses(Prm* p, uint16_t first, int n, const uint32_t* a, uint32_t offset) {
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<uint16_t>(first + i);
        const uint32_t v = a[i] + offset;
        p->WriteAddresses(p, 1, &v, &s);
    }
}

// Steps shared by both handlers.
void diffusers(const Reverb& r, Prm* p) {
    Diffusers d{};
    const uint32_t start = mapOf(r, p).field[0];
    if (r.a) up_CalDiffusers(p->param[11], p->param[1], p->param[0], pattern(p), 6, start, p->sampleRate, &d);
    else BuildDiffusers(p->sampleRate, p->param[11], p->param[1], room(p) ? 1 : pattern(p), start, &d);
    words(p, 0x30, 24, d.words);
    addresses(p, 16, 6, d.starts, base(p));
    addresses(p, 22, 6, d.ends, base(p));
}

void entry(const Reverb& r, Prm* p) {
    EntryWords e{};
    BuildReverbEntry(r.a, p->sampleRate, p->param[2], p->param[10], p->param[1], p->param[12], kEntryRow[p->variant],
                     mapOf(r, p).field[5], &e);
    words(p, 0x48, 2, e.early);
    const int16_t late[4] = {e.late, e.late, e.late, e.late};
    words(p, 0x4A, 4, late);
    words(p, 0x4E, 4, late);
    addresses(p, 28, 4, e.addresses, base(p));
}

void dryWet(const Reverb& r, Prm* p) {
    const int wet = up_WetByConnection(p, p->param[9]);
    const auto [g, h] = up_DryWetWords(p, 1, wet);
    const int16_t w = r.a ? h : up_Saturate(2 * h);
    up_Coefs(p, {0x00, 0x01, 0x02, 0x03}, {g, w, g, w});
}

void inputShelf(Prm* p) { up_WriteFilter(p, 1, 2, 2, p->extra[2], p->extra[3], 7, 0x0B); }

bool shared(const Reverb& r, Prm* p, int index) {
    switch (index) {
    case 3: up_WriteFilter(p, 1, 1, 1, p->param[3], 64, 7, 0x05); return true;
    case 4: up_WriteFilter(p, 1, 1, 0, p->param[4], 64, 7, 0x08); return true;
    case 9: dryWet(r, p); return true;
    case 14:
        up_Coefs(p, {0x04}, {up_CalCentred(p->mode == 1 ? 516 : 500, p->param[14])});
        return true;
    default: return false;
    }
}

// The reflection handler.
void taps(const Reverb& r, Prm* p) {
    TapWords t{};
    if (r.a) {
        BuildReflectionShelves(p->sampleRate, p->mode == 1, p->param[0], p->param[13], p->extra[4], pattern(p), &t);
        words(p, 0x10, 12, t.first);
        words(p, 0x1C, 12, t.second);
    } else {
        BuildReflectionLowpass(p->sampleRate, p->param[0], p->param[13], pattern(p), &t);
        words(p, 0x10, 12, t.first);
    }
    words(p, 0x28, 4, t.level);
}

void chain(const Reverb& r, Prm* p) {
    ChainAddresses c{};
    BuildAllpassChain(r.a, p->sampleRate, p->param[1], pattern(p), mapOf(r, p).field[1], &c);
    for (int k = 0; k < 4; ++k) {
        const uint32_t a[4] = {c.a[0][k], c.a[1][k], c.a[2][k], c.a[3][k]};
        addresses(p, static_cast<uint16_t>(4 * k), 4, a, base(p));
    }
}

void reflectionTimeGroup(const Reverb& r, Prm* p) {
    taps(r, p);
    if (r.a) diffusers(r, p);
}
void reflectionDelayGroup(const Reverb& r, Prm* p) {
    chain(r, p);
    diffusers(r, p);
    entry(r, p);
}

void reflectionParameter(const Reverb& r, Prm* p, int index) {
    if (shared(r, p, index)) return;
    const bool time = index == 0 || index == 13 || (r.a && index == 11);
    const bool delays = index == 1 || index == 2 || index == 10 || index == 12 || (!r.a && index == 11);
    if (time) reflectionTimeGroup(r, p);
    else if (delays) reflectionDelayGroup(r, p);
}

// The room handler.
int dimensionOf(const Prm* p, int axis) {
    if (axis < 3) return p->param[5 + axis];
    return p->param[5 + kFourthAxis[p->variant - 8]] + p->param[8];
}
int factorOf(const Prm* p, int axis) {
    const uint8_t* f = kAxisFactors[p->variant - 8];
    return f[axis < 3 ? axis : kFourthAxis[p->variant - 8]];
}
void axisDelays(const Reverb& r, Prm* p) {
    const ReverbMap m = mapOf(r, p);
    for (int axis = 0; axis < 4; ++axis) {
        uint32_t a[4];
        BuildRoomDelays(p->sampleRate, p->param[1], axis, dimensionOf(p, axis), m.field[1 + axis], a);
        for (int k = 0; k < 4; ++k) addresses(p, static_cast<uint16_t>(4 * k + axis), 1, &a[k], base(p));
    }
}
void roomGroup(const Reverb& r, Prm* p) {
    const int brightness = r.a ? p->extra[4] : 10;
    for (int axis = 0; axis < 4; ++axis) {
        AxisWords w{};
        BuildRoomReflection(p->sampleRate, p->param[0], dimensionOf(p, axis), p->param[13], brightness,
                            factorOf(p, axis), &w);
        words(p, static_cast<uint16_t>(0x10 + 3 * axis), 3, w.lowPass);
        words(p, static_cast<uint16_t>(0x1C + 3 * axis), 3, w.shelf);
        words(p, static_cast<uint16_t>(0x28 + axis), 1, &w.level);
    }
    axisDelays(r, p);
    diffusers(r, p);
}
void roomParameter(const Reverb& r, Prm* p, int index) {
    if (shared(r, p, index)) return;
    switch (index) {
    case 0: case 5: case 6: case 7: case 8: case 11: case 13: roomGroup(r, p); break;
    case 1: case 2: case 10: case 12:
        axisDelays(r, p);
        diffusers(r, p);
        entry(r, p);
        break;
    default: break;
    }
}

void parameter(const Reverb& r, Prm* p, int index) {
    if (room(p)) roomParameter(r, p, index);
    else reflectionParameter(r, p, index);
}

void extraParameter(const Reverb& r, Prm* p, int index) {
    if (index == 0) dryWet(r, p);
    else if (index == 2 || index == 3) inputShelf(p);
    else if (index == 4 && r.a) room(p) ? roomGroup(r, p) : reflectionTimeGroup(r, p);
}

void initialise(const Reverb& r, Prm* p) {
    p->initialising = 1;
    for (int index : {0, 1, 3, 4, 9, 14}) parameter(r, p, index);
    extraParameter(r, p, 0);
    extraParameter(r, p, 2);
    if (!r.a && !room(p)) {
        // The second-stage filter of every tap passes its input.
        const int16_t pass[12] = {16384, 0, 0, 16384, 0, 0, 16384, 0, 0, 16384, 0, 0};
        words(p, 0x1C, 12, pass);
    }
    p->initialising = 0;
}

template <const Reverb& R>
void dispatch(Prm* p, int message, int argument) {
    if (p->variant > 11) return;
    if (message == 0) initialise(R, p);
    else if (message == 1 && argument >= 0 && argument <= 14) parameter(R, p, argument);
    else if (message == 2) extraParameter(R, p, argument);
}

}  // namespace

const EffectTypeModule ReverbModuleA =
    up_ModuleRecord<ModuleEntries<kParamsA>>(12, kImage, up_FixedProgram<kCoefficientsA>, dispatch<kA>);
const EffectTypeModule ReverbModuleB =
    up_ModuleRecord<ModuleEntries<kParamsB>>(12, kImage, up_FixedProgram<kCoefficientsB>, dispatch<kB>);

}  // namespace keff::up
