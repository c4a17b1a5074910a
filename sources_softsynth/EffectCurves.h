// The effect host's level curves: level codes in 1/64 octave and the tables
// that turn return, send, pan and attenuation values and GM2 effect values
// into them. Built once, before any host exists (main thread); read-only after.
#pragma once

#include <array>
#include <cstdint>

namespace ksyn::spcm::suef {

inline constexpr int kLevelOff = -1024;

// One effect level mode's curves: M the 64 mantissas, R returns and sends
// (index 0-127), P pans (0-128), A attenuation steps (0-255).
struct EffectCurveSet {
    std::array<float, 64> mantissa;
    std::array<int16_t, 128> ret;
    std::array<int16_t, 129> pan;
    std::array<int16_t, 256> att;
};

// Set 0 (mode 0) and set 1 (mode 1 and any other), the latter with the
// linear mantissas of mode 1; Mantissas(mode) picks mode 2's powers of two.
const EffectCurveSet& CurveSet(int set);
const std::array<float, 64>& Mantissas(int mode);

// The GM2 tables, index = the value GM2 sent (0-127).
const std::array<uint8_t, 128>& Gm2ReverbTime();
const std::array<uint8_t, 128>& Gm2ChorusRate();
const std::array<uint8_t, 128>& Gm2ChorusDepthA();
const std::array<uint8_t, 128>& Gm2ChorusDepthC();

// The gain of a level code under the given mantissas: 0 below -1023.
float LevelGain(int code, const std::array<float, 64>& mantissa);

// Index clamps: values with bit 7 set (and above 127) read entry 127; pans
// are limited to 1-127; steps above 255 read entry 255.
inline int ValueIndex(int v) { return v < 0 ? 0 : (v > 127 ? 127 : v); }
inline int PanValue(int v) { return v < 1 ? 1 : (v > 127 ? 127 : v); }
inline int StepIndex(int s) { return s < 0 ? 0 : (s > 255 ? 255 : s); }

}  // namespace ksyn::spcm::suef
