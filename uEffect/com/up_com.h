// The common effect routines: parameter values to delay lengths, level and
// crossfade words, filter coefficients, oscillator words and small converters,
// plus the deferred-call list and the program descriptor helper. Pure functions
// over constant tables (up_com_tables.h); any thread may call them once the
// load-time initialisers have run.
#pragma once

#include <cstdint>

#include "uEffect/frame/up_frame.h"

namespace keff::up {

// Sample-rate band 0..6 (11025, 22050, 25000, 32000, 44100, 48000, 50000).
int up_RateBand(uint32_t rate);

uint32_t up_CalDly100(uint32_t rate, uint32_t hundredthsMs);
uint32_t up_CalDly10(uint32_t rate, uint32_t tenthsMs);
int16_t up_CalCentred(int scale, int value);

// Gain of index i (40..88 clamped; 64 = 0 dB) and its square root.
float up_Gain(int index);
float up_HalfGain(int index);
// The same without clamping, for the routines whose callers keep the index in range.
float up_GainUnclamped(int index);

int16_t up_GetLvlCoe(int level, int shift);
int16_t up_GetWetCoe(int table, int index, int level, int shift);
int16_t up_GetOutCoe(int curve, int index, int level, int shift);
void up_CalDrive(int drive, int volume, int connection, int level, int16_t out[3]);
void up_CalClipCurve(int value, int16_t block[13]);
void up_GetAttackWord(uint32_t rate, int index, uint16_t* out);
void up_GetReleaseWord(uint32_t rate, int index, uint16_t record[2]);
void up_GetThresholdA(int value, uint16_t record[5]);
void up_GetThresholdB(int value, uint16_t record[5]);
void up_GetRomTableStart(int number, uint32_t* start);
void up_CalTempoDelays(uint32_t rate, uint16_t tempo, uint32_t limit, int note, int offsetA, int offsetB,
                       uint32_t out[3]);
uint16_t up_LfoRateCode(float hz);
uint16_t up_SyncLfoRateCode(uint16_t tempo, int note);

// Filter coefficients. Kinds 0..11 (see up_com_filter.cpp), form 1 (first
// order: b0, b1, a1, 0, 0), form 2 (b0, b1, b2, a1, a2), other forms (b0, b2,
// a1, a2, 0). Words saturate at -32768 and 32767.
void up_CalFilter(uint32_t rate, int form, int numeratorShift, int denominatorShift, int kind, int frequencyIndex,
                  int gainIndex, int q, int16_t out[5]);
void up_CalMixPair(int shift, int form, int balance, int gainIndex, int16_t out[2]);

uint16_t up_CalWordA(int v);
uint16_t up_CalWordB(int v);
uint16_t up_CalWordC(int v);
uint16_t up_CalNegWord(int v);

// Edits one field of an oscillator word pair (0 on bit, 1 rate, 2 flag, 3 mode,
// 4 phase, 5 depth).
void EditOscillatorWord(int field, int value, int shift, uint16_t pair[2]);

void ArmDeferredCall(DeferredCall* entry, PrmFunction function, Prm* argument, int count, uint32_t priority);
void CancelDeferredCall(DeferredCall* entry);

void SetProgramDescriptor(ProgramDescriptor* d, unsigned bytes1, const void* list1, unsigned bytes2,
                          const void* list2, unsigned bytes3, const void* list3, unsigned bytes4, const void* list4);

}  // namespace keff::up

namespace keff::up {

// Early reflections: 18 level words and 20 addresses (the start, the 18 taps,
// the last tap again). A tap beyond `lastAddress` gets that address and level 0.
struct Reflections {
    int16_t words[18];
    uint32_t addresses[20];
};
void up_CalReflections(int preDelay, int patternBase, int type, int liveness, int roomSize, uint32_t start,
                       uint32_t lastAddress, uint32_t rate, Reflections* out);

// Diffuser sections laid end to end from `start`: four words, a start and an
// end address each. Form 4: four sections; 2: two; others: six, and two more
// above form 6.
struct Diffusers {
    int count;
    int16_t words[32];
    uint32_t starts[8];
    uint32_t ends[8];
};
void up_CalDiffusers(int density, int spread, int reverbTime, int pattern, int form, uint32_t start, uint32_t rate,
                     Diffusers* out);

// The four-section diffuser lengths of row `row`, each with its two guard
// words: the span `up_CalDiffusers` form 4 lays out from its start.
uint32_t up_DiffuserSpan4(int row, uint32_t rate);

}  // namespace keff::up
