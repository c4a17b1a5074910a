// Level codes (20-bit attenuations: 0 unity, 0x100000 silence, 16 bits of
// fraction per 6.02 dB octave) and pitch codes (1/65536 octave) as the voice
// channel counts them. Pure functions: any thread.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ksyn::spcm::svtg {

constexpr int32_t kLevelSilent = 0x100000;
constexpr int32_t kLevelFloor = 0xFF000;  // the envelopes' bottom

// 2^e for the octaves of a level code (exact in a double).
constexpr double kLevelOctave[16] = {1.0,    2.0,    4.0,    8.0,     16.0,    32.0,    64.0,    128.0,
                                     256.0,  512.0,  1024.0, 2048.0,  4096.0,  8192.0,  16384.0, 32768.0};

inline double LevelGainExact(int32_t c) {
    if (c < 1) return 1.0;
    if (c >= kLevelSilent) return 0.0;
    int e = c >> 16, m = c & 0xFFFF;
    return (131071.0 - m) / (131071.0 * kLevelOctave[e]);
}
inline float LevelGain(int32_t c) { return static_cast<float>(LevelGainExact(c)); }

// The code of a gain, the exact inverse of LevelGainExact; a NaN gain is
// silence.
inline int32_t GainLevel(double g) {
    if (g >= 1.0) return 0;
    double x = g * 131071.0;
    if (!(x >= 2.0)) return 0xFFFFF;
    int e = 0;
    auto w = static_cast<int64_t>(x);
    while (!(w & 0x10000)) {
        w <<= 1;
        ++e;
    }
    auto y = static_cast<int64_t>(x * kLevelOctave[e & 15]);
    return (e << 16) | (0xFFFF - static_cast<int32_t>(y & 0xFFFF));
}

// A level parameter 0-255 (0 loudest) as a code: 16 steps an octave.
inline int32_t ParamLevel(int p) {
    if (p > 254) return kLevelSilent;
    if (p < 0) return 0;
    return p << 12;
}

// Cents to pitch code, limited to +/-`limit` cents.
inline int32_t CentsToPitch(int32_t cents, int32_t limit = 9600) {
    if (cents < -limit) return -static_cast<int32_t>((int64_t(limit) * 4096) / 75);
    cents = std::min(cents, limit);
    return static_cast<int32_t>(int64_t(cents) * 4096 / 75);
}

// A time in 1/100 s as frames at `rate`.
inline int32_t CentiSecondsToFrames(int t, float rate) {
    double s = t < 0 ? 0.0 : std::min(t, 2000) * 0.01;
    return static_cast<int32_t>(s * rate);
}

}  // namespace ksyn::spcm::svtg
