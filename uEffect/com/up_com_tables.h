// Shared read-only tables of the common routines. Tables known only at a few
// values are our own curves through those values (TABLES.md says how each is
// made). Everything here is constant except WaveRomFloat, which the load-time
// initialiser fills once before main.
#pragma once

#include <array>
#include <cstdint>

namespace keff::up {

constexpr int kGainIndexMin = 40;
constexpr int kGainIndexMax = 88;
constexpr int kFrequencyCount = 61;
constexpr int kRateBands = 7;

extern const std::array<float, 49> GainTable;      // index - 40
extern const std::array<float, 49> HalfGainTable;  // index - 40
extern const std::array<float, 128> SquareLawTable;
extern const std::array<int16_t, 129> SineFadeTable;
// 129 entries: entry 128 is 32767 as in SineFadeTable, so that a fade index of
// 128 (an effect switched off) reads full scale instead of past the end.
extern const std::array<int16_t, 129> SquareFadeTable;
extern const std::array<float, kFrequencyCount> FrequencyList;
extern const std::array<std::array<float, kFrequencyCount>, kRateBands> PrewarpTables;
extern const std::array<float, 30> NoteTicks;
extern const std::array<float, 20> NoteTwentyFourths;
extern const std::array<uint16_t, 128> DelayTable50;
extern const std::array<uint16_t, 128> DelayTable200;
extern const std::array<uint16_t, 128> DelayTable400;
extern const std::array<uint16_t, 49> DecibelStepTable;
extern const std::array<std::array<uint16_t, 30>, 2> AttackWordTable;
extern const std::array<std::array<uint16_t, 24>, 2> ReleaseWordTable;
extern const std::array<uint16_t, 128> RateCodeTable;
extern const std::array<uint8_t, 128> PhaseCodeTable;

// Level-following modules.
extern const std::array<uint32_t, 128> DynaCoefTableA;
extern const std::array<int32_t, 128> DynaCoefTableB;
extern const std::array<float, 128> QuarticCurve;
extern const std::array<float, 128> LinearCurve;
constexpr int kSweepCurvePoints = 1025;
extern const std::array<std::array<int16_t, kSweepCurvePoints>, 7> DynaSweepCurves;

// Reflection tap gains and levels by level index 0..255 (up_com_reflection.cpp).
extern const std::array<std::array<int16_t, 2>, 256> TapLevelTable;

// Wave tables: 18 tables in one block.
constexpr int kWaveRomSize = 28156;
constexpr int kWaveRomTables = 18;
extern const std::array<int16_t, kWaveRomSize> WaveRom;
extern std::array<float, kWaveRomSize> WaveRomFloat;  // written once at load
struct WaveRomTable {
    uint32_t start;
    uint32_t length;
};
extern const std::array<WaveRomTable, kWaveRomTables> WaveRomTables;

// Walks the 18 wave tables in order, handing each one's start, length and
// first value to `callback`. Called at load with the float conversion.
void up_WalkWaveTables(void (*callback)(uint32_t start, uint32_t length, int16_t first));
void up_ConvertWaveTable(uint32_t start, uint32_t length, int16_t first);

}  // namespace keff::up
