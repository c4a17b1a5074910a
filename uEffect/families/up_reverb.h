// The reverb modules' routines (ReverbModuleA and ReverbModuleB): the words of
// the reflection taps, the all-pass chain, the diffusers, the entry delay and
// the room axes, each filling a caller's array, and the delay-memory map.
// Pure functions of their arguments and constant tables.
#pragma once

#include <cstdint>

namespace keff::up {

// The delay-memory map: field 0 the diffusers, fields 1-4 the four all-pass
// or axis sections, field 5 the entry delay line.
struct ReverbMap {
    uint32_t field[6];
};
// The map row at 44.1 kHz as stored (rows 0-7; `moduleA` picks the module).
ReverbMap up_StoredReverbMap(bool moduleA, int row);
// The map row laid out for `rate` at the largest parameter values: each
// region starts one word after the previous one ends.
ReverbMap up_LayOutReverbMap(bool moduleA, int row, uint32_t rate);

struct TapWords {
    int16_t first[12];   // ReverbModuleA: shelf A words; ReverbModuleB: the low-pass words
    int16_t second[12];  // ReverbModuleA: shelf B words
    int16_t level[4];
};
void BuildReflectionShelves(uint32_t rate, bool flag, int reverbTime, int damping, int brightness, int pattern,
                            TapWords* out);
void BuildReflectionLowpass(uint32_t rate, int reverbTime, int damping, int pattern, TapWords* out);

struct ChainAddresses {
    uint32_t a[4][4];  // A0, A1, A2, A3 of sections 0-3
};
void BuildAllpassChain(bool moduleA, uint32_t rate, int diffusion, int pattern, uint32_t start, ChainAddresses* out);

// ReverbModuleB's six diffusers from the pair row `row`.
struct Diffusers;
void BuildDiffusers(uint32_t rate, int density, int diffusion, int row, uint32_t start, Diffusers* out);

struct EntryWords {
    int16_t early[2];
    int16_t late;
    uint32_t addresses[4];
};
void BuildReverbEntry(bool moduleA, uint32_t rate, int initialDelay, int reverbDelay, int diffusion, int balance,
                      int entryRow, uint32_t base, EntryWords* out);

// One room axis: low-pass, shelf and level words, and its four addresses.
struct AxisWords {
    int16_t lowPass[3], shelf[3], level;
};
void BuildRoomReflection(uint32_t rate, int reverbTime, int dimension, int damping, int brightness, int factor,
                         AxisWords* out);
void BuildRoomDelays(uint32_t rate, int diffusion, int axis, int dimension, uint32_t start, uint32_t out[4]);
// The reverb-time index the room search lands on for an axis factor, and the
// search itself: the entry nearest `tenths`, the lower one when halfway.
int up_RoomTimeIndex(int reverbTime, int factor);
int up_NearestTimeIndex(int tenths);

}  // namespace keff::up
