// What every module shares: its parameter description per variant (codes,
// ranges, type number), the entry points that read it, the pieces its record,
// program and dispatch are built from, the common word rules, and short forms
// of the host service calls. Range maxima 0xFFFC, 0xFFFD and 0xFFFF are markers a
// module resolves at the call (0xFFFF: the delay memory in tenths of a ms).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>

#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_frame.h"

namespace keff::up {

constexpr uint16_t kRangeMemory = 0xFFFF;
constexpr uint16_t kRangeModeMarker = 0xFFFD;
constexpr uint16_t kRangeOtherMarker = 0xFFFC;

struct VariantParams {
    uint16_t typeNumber;  // type * 256 + sub-type
    uint16_t codes[16];
    uint16_t max[16];
    uint16_t min[16];
};

struct ModuleParams {
    uint16_t variantCount;
    const VariantParams* variants;
    uint16_t extraCount;
    const uint16_t* extraCodes;
    const uint16_t* extraMax;
    const uint16_t* extraMin;
    // Resolves a stored marker maximum of main (extra = false) or extra
    // parameter `index`; null: only the memory marker is known.
    uint16_t (*resolveMarker)(Prm*, uint16_t marker, bool extra, int index);
};

// An extra-parameter list several modules share, with its ranges.
template <std::size_t N>
struct ExtraParams {
    uint16_t codes[N];
    uint16_t max[N];
    uint16_t min[N];
};

// The one extra of most modules: the output level.
inline constexpr ExtraParams<1> kLevelExtra{{251}, {76}, {52}};
// The output level and the user filter after it: kind, frequency, gain, Q.
inline constexpr ExtraParams<5> kLevelAndFilterExtras{
    {251, 252, 253, 254, 255}, {76, 11, 60, 88, 120}, {52, 0, 0, 40, 1}};

// A module's parameter tables from its variant rows and a shared extra list.
template <std::size_t V, std::size_t N>
constexpr ModuleParams up_ParamsOf(const VariantParams (&variants)[V], const ExtraParams<N>& extras,
                                   uint16_t (*resolveMarker)(Prm*, uint16_t, bool, int) = nullptr) {
    return {static_cast<uint16_t>(V), variants, static_cast<uint16_t>(N), extras.codes, extras.max, extras.min,
            resolveMarker};
}

// The memory marker's value: delay memory in tenths of a millisecond, 0 at a
// sample rate of 0, held at 65535. `share` takes a part of the memory, in
// ten-thousandths (5000: half of it).
uint16_t up_MemoryRangeMax(Prm* p, uint64_t share = 10000);

void up_ParamMapOf(const ModuleParams& params, Prm* p, int request, uint16_t* count, const uint16_t** list);
uint16_t up_ParamRangeOf(const ModuleParams& params, Prm* p, int request, int index);
uint16_t up_TypeNumberOf(const ModuleParams& params, Prm* p, int request);

// The three descriptor entry points of a module record, read from its
// parameter tables: `ModuleEntries<kParams>::paramMap` and so on.
template <const ModuleParams& Params>
struct ModuleEntries {
    static void paramMap(Prm* p, int request, uint16_t* count, const uint16_t** list) {
        up_ParamMapOf(Params, p, request, count, list);
    }
    static uint16_t paramRange(Prm* p, int request, int index) { return up_ParamRangeOf(Params, p, request, index); }
    static uint16_t typeNumber(Prm* p, int request) { return up_TypeNumberOf(Params, p, request); }
};

// The same for a module whose parameter tables depend on the instance (its
// variant or the host's mode flag): `Select` picks the tables per call.
template <const ModuleParams& (*Select)(const Prm*)>
struct SelectedEntries {
    static void paramMap(Prm* p, int request, uint16_t* count, const uint16_t** list) {
        up_ParamMapOf(Select(p), p, request, count, list);
    }
    static uint16_t paramRange(Prm* p, int request, int index) { return up_ParamRangeOf(Select(p), p, request, index); }
    static uint16_t typeNumber(Prm* p, int request) { return up_TypeNumberOf(Select(p), p, request); }
};

// The message dispatch of a module whose variants below `Variants` share one
// set of handlers (other variants do nothing): message 0 initialises, 1 sets
// parameter `argument`, 2 extra parameter `argument`.
template <int Variants, void (*Initialise)(Prm*), void (*Parameter)(Prm*, int), void (*Extra)(Prm*, int)>
void up_Dispatch(Prm* p, int message, int argument) {
    if (p->variant >= Variants) return;
    if (message == 0) Initialise(p);
    else if (message == 1) Parameter(p, argument);
    else if (message == 2) Extra(p, argument);
}

// The extra handler of a module whose one extra is the output level and
// whose dry/wet parameter (9) places the wet word the level scales.
template <void (*Parameter)(Prm*, int)>
void up_LevelExtraToDryWet(Prm* p, int index) {
    if (index == 0) Parameter(p, 9);
}

// Descriptor coefficient settings (value in the high 16 bits, slot in the
// low) for N consecutive slots from `first`, the values taken in turn from
// `values` and repeated when N is longer.
template <std::size_t N, std::size_t M>
constexpr std::array<uint32_t, N> up_RepeatedSettings(const uint16_t (&values)[M], uint32_t first) {
    std::array<uint32_t, N> w{};
    for (std::size_t i = 0; i < N; ++i) w[i] = (static_cast<uint32_t>(values[i % M]) << 16) | (first + i);
    return w;
}
// The same with each value once.
template <std::size_t N>
constexpr std::array<uint32_t, N> up_Settings(const uint16_t (&values)[N], uint32_t first) {
    return up_RepeatedSettings<N>(values, first);
}

// GetProgram of a module whose descriptor is the same for every variant:
// coefficient settings and, where given, address settings.
template <const auto& Coefficients>
void up_FixedProgram(Prm*, ProgramDescriptor* d) {
    SetProgramDescriptor(d, sizeof Coefficients, std::data(Coefficients), 0, nullptr, 0, nullptr, 0, nullptr);
}
template <const auto& Coefficients, const auto& Addresses>
void up_FixedProgram(Prm*, ProgramDescriptor* d) {
    SetProgramDescriptor(d, sizeof Coefficients, std::data(Coefficients), sizeof Addresses, std::data(Addresses), 0,
                         nullptr, 0, nullptr);
}

// A module record: its program image (the level slots behind it), its
// program and parameter entry points and its dispatch.
template <std::size_t LevelCount>
constexpr EffectTypeModule up_ModuleRecord(uint64_t variantCount, const ProgramImage<LevelCount>& image,
                                           GetProgramFn getProgram, GetParamMapFn paramMap,
                                           GetParamRangeFn paramRange, GetTypeNumberFn typeNumber,
                                           DispatchFn dispatch) {
    return {variantCount, image.program, getProgram, paramMap, paramRange, typeNumber, dispatch, image.levelSlots,
            LevelCount};
}
// The same with the parameter entry points of `Entries` (ModuleEntries or
// SelectedEntries).
template <class Entries, std::size_t LevelCount>
constexpr EffectTypeModule up_ModuleRecord(uint64_t variantCount, const ProgramImage<LevelCount>& image,
                                           GetProgramFn getProgram, DispatchFn dispatch) {
    return up_ModuleRecord(variantCount, image, getProgram, Entries::paramMap, Entries::paramRange,
                           Entries::typeNumber, dispatch);
}

// A word held at the 16-bit limits instead of wrapping.
inline int16_t up_Saturate(int v) { return static_cast<int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// One filter group from `first` on: up_CalFilter's five words (form 2) or
// three (form 1: b0, b1, a1), written in one call; with `mirrorFirst`, the
// same words again from there (the other channel) in a second call.
void up_WriteFilter(Prm* p, int form, int shift, int kind, int frequency, int gain, int q, uint16_t first,
                    int mirrorFirst = -1);
// The same to the first `count` slots of `slots`, in the words' order, and
// to those of `mirror` when given.
void up_WriteFilterTo(Prm* p, int form, int shift, int kind, int frequency, int gain, int q, const uint16_t* slots,
                      int count, const uint16_t* mirror = nullptr);

// The dry and wet words of the dry/wet rule for wet amount `wet` (0-127):
// the dry word at unity level, the wet word at the output level (extra 0),
// both from level table `table` at shift 2.
struct DryWetWords {
    int16_t dry, wet;
};
DryWetWords up_DryWetWords(const Prm* p, int table, int wet);

// The tempo delays from `base`: note parameter `noteIndex` with the offsets
// of parameters 7 and 8 (up_CalTempoDelays); the third delay goes to slots[0]
// and slots[2], the first to slots[1], the second to slots[3], in one call.
void up_WriteTempoDelays(Prm* p, uint32_t base, int noteIndex, const uint16_t (&slots)[4]);

// The wet amount of the common dry/wet rule: 127 with wetForced set when the
// connection is 1 (fully wet), else `value` (at most 127) with wetForced clear.
int up_WetByConnection(Prm* p, int value);

// A change that would click if heard at once: during initialisation `apply`
// runs now; otherwise the words at `muted` go to 0 and `apply` runs `ticks`
// deferred-call ticks later.
template <int N>
void up_MuteThenApply(Prm* p, PrmFunction apply, int ticks, const uint16_t (&muted)[N]) {
    if (p->initialising) return apply(p);
    const int16_t zero[N] = {};
    p->WriteCoefficients(p, N, zero, muted);
    ArmDeferredCall(&p->deferred, apply, p, ticks, 0);
}

// Host service short forms; the lists live on the caller's stack.
template <int N>
inline void up_Coefs(Prm* p, const uint16_t (&slots)[N], const int16_t (&words)[N]) {
    p->WriteCoefficients(p, N, words, slots);
}
template <int N>
inline void up_Addrs(Prm* p, const uint16_t (&slots)[N], const uint32_t (&words)[N]) {
    p->WriteAddresses(p, N, words, slots);
}
template <int N>
inline void up_Commit(Prm* p, int kind, const uint8_t (&numbers)[N]) {
    p->CommitOscillators(p, kind, N, numbers);
}
inline uint16_t* up_Osc(Prm* p, int n) { return p->oscillatorWords + 2 * n; }

}  // namespace keff::up
