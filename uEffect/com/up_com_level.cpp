// Level, crossfade, drive and envelope words.
#include <cstdint>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_assert.h"

namespace keff::up {
namespace {
// Converts parameter values to 16-bit level, fade, drive, envelope and threshold words, mostly by
// clamping an index, reading a constant table and scaling. Gains share one clamp to the table's
// range, and most scaled levels pass through one saturating conversion that truncates instead of
// rounding. The record and block routines write only some elements, so the caller must fill the
// rest.
int clampGain(int i) { return i < kGainIndexMin ? kGainIndexMin : i > kGainIndexMax ? kGainIndexMax : i; }
int16_t levelWord(float x) {
    if (x > 32767.0f) return 32767;
    if (x < -32768.0f) return -32768;
    return static_cast<int16_t>(x);
}
}  // namespace

float up_Gain(int index) { return GainTable[clampGain(index) - kGainIndexMin]; }
float up_HalfGain(int index) { return HalfGainTable[clampGain(index) - kGainIndexMin]; }
float up_GainUnclamped(int index) {
    // Callers keep the index in 40..88; outside it the formula stands in for
    // the table so that no read leaves it.
    if (index >= kGainIndexMin && index <= kGainIndexMax) return GainTable[index - kGainIndexMin];
    return __builtin_powf(10.0f, static_cast<float>(index - 64) / 20.0f);
}

int16_t up_CalCentred(int scale, int value) { return static_cast<int16_t>((value - 64) * scale); }

int16_t up_GetLvlCoe(int level, int shift) {
    return levelWord(static_cast<float>(0x8000 >> shift) * up_Gain(level));
}

int16_t up_GetWetCoe(int table, int index, int level, int shift) {
    UP_ASSERT(table == 0 || table == 1, "0", "up_GetWetCoe");
    if (index < 0) index = 0;
    if (index > 128) index = 128;
    const int16_t entry = table == 0 ? SineFadeTable[index] : SquareFadeTable[index];
    return levelWord(static_cast<float>(entry >> shift) * up_Gain(level));
}

int16_t up_GetOutCoe(int curve, int index, int level, int shift) {
    UP_ASSERT(curve == 0 || curve == 1, "0", "up_GetOutCoe");
    if (index < 0) index = 0;
    if (index > 127) index = 127;
    float x = curve == 1 ? static_cast<float>(0x8000 >> shift) * SquareLawTable[index]
                         : static_cast<float>((index * 32768 / 127) >> shift);
    return levelWord(x * up_Gain(level));
}

void up_CalDrive(int drive, int volume, int connection, int level, int16_t out[3]) {
    if (volume < 0) volume = 0;
    if (volume > 127) volume = 127;
    // Runs from 704 at drive 0 to 32767 at drive 127. The divisor 495616 below is 704 squared, so
    // s starts at 1 and grows with the square of the drive word; above drive 10 it is held near
    // the value reached there.
    const int c = drive * 32063 / 127 + 704;
    const float g = up_Gain(level);
    out[0] = static_cast<int16_t>(4096.0f * g * static_cast<float>(c) / 32768.0f);
    out[1] = static_cast<int16_t>(c);
    const float s = drive <= 10 ? static_cast<float>(c) * static_cast<float>(c) / 495616.0f : 21.0327f;
    float r = SquareLawTable[volume] * 8192.0f / s / g;
    if (connection == 2) r *= 1.4142135f;
    // A small positive result becomes 1, since truncation would turn it into silence; an exact 0
    // stays 0.
    out[2] = (r > 0.0f && r < 1.0f) ? 1 : levelWord(r);
}

void up_CalClipCurve(int v, int16_t block[13]) {
    const auto base = static_cast<int16_t>(4080 - 16 * v);
    // At v = 127 the base is 2048, x and the mean are 1, and block[3] is 32767. Smaller v raises
    // the mean and lowers that word.
    const float x = static_cast<float>(base) / 2048.0f;
    const float mean = (1 + x + x * x + x * x * x + x * x * x * x) / 5;
    block[3] = levelWord(32767.0f / mean);
    for (int i = 4; i <= 7; ++i) block[i] = base;
    for (int i = 8; i <= 12; ++i) block[i] = 6553;
}

void up_GetAttackWord(uint32_t rate, int i, uint16_t* out) {
    if (i < 0) i = 0;
    if (i > 29) i = 29;
    *out = AttackWordTable[rate <= 44100 ? 0 : 1][i];
}

void up_GetReleaseWord(uint32_t rate, int i, uint16_t record[2]) {
    if (i < 0) i = 0;
    if (i > 23) i = 23;
    record[1] = ReleaseWordTable[rate <= 44100 ? 0 : 1][i];
}

namespace {
void threshold(int v, int low, int high, uint16_t w3, uint16_t w4, uint16_t record[5]) {
    v = v < low ? low : v > high ? high : v;
    // Both threshold routines index one table from their own lower bound, so 73 in the first and
    // 55 in the second read the same entry.
    record[2] = DecibelStepTable[v - low];
    record[3] = w3;
    record[4] = w4;
}
}  // namespace
void up_GetThresholdA(int v, uint16_t record[5]) { threshold(v, 73, 121, 0x0080, 0x03FF, record); }
void up_GetThresholdB(int v, uint16_t record[5]) { threshold(v, 55, 97, 0x2000, 0x01FF, record); }

// The tables lie end to end: ten of 512 words, five of 2149, then steps of 4097. Number 10 starts
// at 5120, 15 at 15865 and 16 at 19962. An unknown number gets 0, the same start as table 0.
void up_GetRomTableStart(int n, uint32_t* start) {
    if (n < 0 || n >= 18) *start = 0;
    else if (n <= 9) *start = static_cast<uint32_t>(n * 512);
    else if (n <= 14) *start = static_cast<uint32_t>(n * 2149 - 16370);
    else if (n == 15) *start = 15865;
    else *start = static_cast<uint32_t>(n * 4097 - 45590);
}

// Centred on 64, where 34944 + 30592 = 65536 wraps to 0; 63 wraps to 64990, which is -546 as a
// signed word.
uint16_t up_CalWordA(int v) { return static_cast<uint16_t>(v * 546 + 30592); }
uint16_t up_CalWordB(int v) { return static_cast<uint16_t>(v * 8192 / 127); }
uint16_t up_CalWordC(int v) { return static_cast<uint16_t>(v * 16384 / 127); }
uint16_t up_CalNegWord(int v) {
    // The low byte 0x81 is -127, whose negated value of 32768 would read as -32768 in a signed
    // word.
    if ((v & 0xFF) == 0x81) return 32767;
    return static_cast<uint16_t>(-(v * 32768 / 127));
}

}  // namespace keff::up
