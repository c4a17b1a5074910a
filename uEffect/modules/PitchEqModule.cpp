// Pitch shifters, detunes and equalisers on one program: eight variants in
// seven kinds. Kind 0 (variants 0, 1) shifts two voices by one pitch with two
// fine offsets, kind 1 (2) detunes two voices in opposite directions with a
// two-band EQ, kinds 2-4 (3-5) are a three-band EQ, a two-band EQ and a cut
// filter, kind 5 (6) shifts two voices each by its own pitch, kind 6 (7) is
// kind 1 with a stereo width. The pitch voices read a moving window whose
// speed oscillators 0 and 1 set; the increment and direction words steer it.
//
// Slot layout (ours; both channels where a step writes left and right):
// dry 0x00/0x01, wet six 0x02-0x07, increments 0x08 (voice 1) and 0x09
// (voice 2), directions 0x0A-0x0C and 0x0D-0x0F, feedback 0x10/0x11, pan and
// level 0x12/0x13 (voice 1) and 0x14/0x15 (voice 2), final level 0x16-0x19,
// anti-alias low-pass L 0x1A and R 0x1F, high-pass L 0x24 and R 0x27 (first
// order), first-order pair L 0x2A and R 0x2D (flat, or the low EQ / cut
// low-pass), biquad pair L 0x30 and R 0x35 (flat, or the high EQ), width
// 0x3A-0x3D, low shelves L 0x40/0x46 and R 0x43/0x49, mid L 0x4C and R 0x51,
// high L 0x56 and R 0x5B, input words L 0x60/0x61 and R 0x62/0x63, EQ final
// level 0x64/0x65. Addresses: voice 1 0-4, voice 2 5-9. Level slots 0x00,
// 0x01, 0x02, 0x05. Descriptor settings at 0x100 + i.
#include <array>
#include <cmath>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_pitch.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Descriptors: the pitch and detune kinds, then the equalisers.
constexpr uint32_t kVoiceCoefficients[14] = {0x20000100, 0x20000101, 0x20000102, 0x20000103, 0x7FFF0104,
                                             0x7FFF0105, 0x80000106, 0x80000107, 0x80000108, 0x80000109,
                                             0xA000010A, 0xA000010B, 0xE000010C, 0xE000010D};
constexpr OscillatorSetting kVoiceOscillators[2] = {{0, 0x0000, 0xA000}, {1, 0x0000, 0xA000}};
constexpr uint32_t kEqCoefficients[2] = {0x20000100, 0x20000101};
const ProgramImage<4> kImage{{}, {0x00, 0x01, 0x02, 0x05}};

// A maximum that memory mode 1 lowers from 127 to 63.
constexpr uint16_t H = kRangeOtherMarker;
constexpr uint16_t kExtraCodes[2] = {251, 250};
constexpr uint16_t kExtraMax[2] = {76, 76};
constexpr uint16_t kExtraMin[2] = {52, 52};
#define NONE 163
// The tails fill columns 9 to 15, after nine columns written out per variant. Kinds 0 and 5 share
// one tail because dual() passes indices from 9 up to pitchVoices(); kinds 1 and 6 share the other
// because both run detune().
#define KIND0_TAIL 8, 76, 44, 77, 45, NONE, NONE
#define KIND0_TAIL_MAX 127, 127, 127, 127, 127, 0, 0
#define KIND0_TAIL_MIN 1, 1, 0, 1, 0, 0, 0
#define KIND1_TAIL 8, 21, 22, 28, 29, NONE, NONE
#define KIND1_TAIL_MAX 127, 40, 76, 58, 76, 0, 0
#define KIND1_TAIL_MIN 1, 4, 52, 28, 52, 0, 0
// Row order must match kKinds in kindOf(), which turns the row number into the handler. The first
// two rows have equal ranges, yet PitchIncrement() and pitchPitch() use different tables for them.
constexpr VariantParams kVariants[8] = {
    {0x5000,
     {73, 5, 74, 75, 13, NONE, NONE, NONE, NONE, KIND0_TAIL},
     {88, H, 114, 114, 127, 0, 0, 0, 0, KIND0_TAIL_MAX},
     {40, 0, 14, 14, 1, 0, 0, 0, 0, KIND0_TAIL_MIN}},
    {0x5001,
     {73, 5, 74, 75, 13, NONE, NONE, NONE, NONE, KIND0_TAIL},
     {88, H, 114, 114, 127, 0, 0, 0, 0, KIND0_TAIL_MAX},
     {40, 0, 14, 14, 1, 0, 0, 0, 0, KIND0_TAIL_MIN}},
    {0x5700,
     {47, 48, 49, NONE, NONE, NONE, NONE, NONE, NONE, KIND1_TAIL},
     {114, 127, 127, 0, 0, 0, 0, 0, 0, KIND1_TAIL_MAX},
     {14, 0, 0, 0, 0, 0, 0, 0, 0, KIND1_TAIL_MIN}},
    {0x4C00,
     {22, 24, 25, 27, 29, 21, 28, NONE, NONE, 164, NONE, NONE, NONE, NONE, 46, NONE},
     {76, 58, 76, 120, 76, 40, 58, 0, 0, 127, 0, 0, 0, 0, 1, 0},
     {52, 14, 52, 1, 52, 8, 28, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    {0x4D00,
     {21, 22, 28, 29, NONE, NONE, NONE, NONE, NONE, 164, NONE, NONE, NONE, NONE, NONE, NONE},
     {40, 76, 58, 76, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0},
     {4, 52, 28, 52, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    {0x5500,
     {NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, NONE, 164, 79, 80, NONE, NONE, NONE, NONE},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 127, 26, 26, 0, 0, 0, 0},
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
    {0x9900,
     {527, 74, 529, 531, 528, 75, 530, 532, NONE, KIND0_TAIL},
     {88, 114, H, 127, 88, 114, H, 127, 0, KIND0_TAIL_MAX},
     {40, 14, 0, 1, 40, 14, 0, 1, 0, KIND0_TAIL_MIN}},
    {0x9901,
     {47, 48, 49, 533, NONE, NONE, NONE, NONE, NONE, KIND1_TAIL},
     {114, 127, 127, 63, 0, 0, 0, 0, 0, KIND1_TAIL_MAX},
     {14, 0, 0, 0, 0, 0, 0, 0, 0, KIND1_TAIL_MIN}},
};
#undef NONE
#undef KIND0_TAIL
#undef KIND0_TAIL_MAX
#undef KIND0_TAIL_MIN
#undef KIND1_TAIL
#undef KIND1_TAIL_MAX
#undef KIND1_TAIL_MIN
// The first marker serves the delay parameters of kinds 0 and 5. A marker matching neither test
// resolves to a maximum of 0.
uint16_t resolveMarker(Prm* p, uint16_t marker, bool, int) {
    if (marker == kRangeOtherMarker) return p->memoryMode == 1 ? 63 : 127;
    return marker == kRangeMemory ? up_MemoryRangeMax(p) : 0;
}
constexpr ModuleParams kParams{8, kVariants, 2, kExtraCodes, kExtraMax, kExtraMin, resolveMarker};

// Pitch tables, indexed by pitch - 40.
constexpr uint16_t kRateA[49] = {512, 518, 538, 532, 508, 496, 496, 496, 492, 484, 512, 476, 512,
                                 472, 460, 472, 456, 428, 414, 400, 386, 358, 336, 264, 128, 272,
                                 340, 400, 422, 438, 452, 488, 500, 524, 518, 520, 576, 544, 548,
                                 582, 586, 584, 590, 592, 602, 614, 630, 624, 640};
// Used by variant 1 and kind 5, while variant 0 uses the table above. Values fall to 192 at pitch
// 64 and rise again on both sides, and all fit the ten-bit field that rateField() replaces.
constexpr uint16_t kRateB[49] = {528, 528, 520, 520, 520, 520, 520, 512, 512, 504, 504, 496, 488,
                                 480, 480, 472, 464, 456, 440, 424, 408, 384, 344, 288, 192, 288,
                                 360, 400, 432, 456, 472, 488, 504, 520, 528, 544, 552, 568, 576,
                                 584, 592, 600, 608, 616, 624, 632, 640, 648, 656};
// Entries above pitch 64 are negative numbers in 16-bit two's complement: 64512 at pitch 76 stands
// for -1024. The zero at pitch 64 is not used, because PitchIncrement() takes that pitch from
// FineStepTable.
constexpr uint16_t PitchStepTable[49] = {
    1536,  1377,  1048,  1096,  1448,  1559,  1513,  1464,  1464,  1519,  1136,  1505,  1024,
    1401,  1513,  1208,  1347,  1615,  1634,  1644,  1639,  1636,  1430,  1635,  0,     63977,
    64007, 64296, 64200, 64048, 63939, 64280, 64209, 64360, 64072, 63920, 64512, 64008, 63904,
    64245, 64190, 64016, 64000, 63900, 63952, 64017, 64112, 63912, 64000};
// Indexed by the distance of fine from 64. The clamp to 14..114 makes 50 the largest distance,
// hence 51 entries.
constexpr uint16_t FineStepTable[51] = {0,    144,  224,  296,  368,  448,  528,  600,  672,  728,  760,
                                        792,  600,  672,  728,  760,  792,  824,  856,  888,  920,  952,
                                        984,  1016, 1048, 1152, 1344, 1376, 1408, 1440, 1472, 1504, 1536,
                                        1568, 1600, 1632, 1664, 1696, 1728, 1760, 1792, 1824, 1856, 1888,
                                        1920, 1952, 1976, 1992, 2008, 2024, 2040};
// Base b and slope s are used as a pair: b + s is b times the pitch ratio. At pitch 76 both are
// 1260.308, so the sum is twice the base, one octave up; at pitch 52 the sum is half the base.
// Change the two tables together.
constexpr float PitchBaseTable[49] = {
    1638.4f,   1638.4f,   1820.444f,  1820.444f,  1820.444f, 1820.444f, 1820.444f, 2048.0f,   2048.0f,
    2184.533f, 2184.533f, 2340.572f,  2520.615f,  2730.667f, 2730.667f, 2978.909f, 3276.8f,   3640.889f,
    4369.067f, 5041.231f, 5957.818f,  8192.0f,    11915.637f, 21845.334f, 65536.0f, 21845.334f, 10082.462f,
    6553.6f,   4681.143f, 3640.889f,  2978.909f,  2520.615f, 2184.533f, 1820.444f, 1638.4f,   1365.333f,
    1260.308f, 1092.267f, 1024.0f,    910.222f,   819.2f,    744.727f,  682.667f,  630.154f,  585.143f,
    546.133f,  512.0f,    455.111f,   409.6f};
constexpr float PitchSlopeTable[49] = {
    -1228.8f,   -1204.444f, -1309.599f, -1279.223f, -1247.04f,  -1212.944f, -1176.82f,  -1280.867f, -1235.251f,
    -1266.05f,  -1211.434f, -1235.969f, -1260.308f, -1284.146f, -1198.132f, -1207.639f, -1212.545f, -1210.887f,
    -1279.67f,  -1264.575f, -1229.095f, -1303.377f, -1300.011f, -1226.084f, 0.0f,       1298.991f,  1234.719f,
    1239.988f,  1216.728f,  1219.115f,  1233.905f,  1256.041f,  1283.197f,  1241.166f,  1280.897f,  1212.073f,
    1260.308f,  1222.166f,  1274.802f,  1254.663f,  1245.055f,  1243.456f,  1248.206f,  1258.174f,  1272.57f,
    1290.833f,  1312.561f,  1263.16f,   1228.8f};
constexpr uint8_t CutFrequencyTable[27] = {0,  2,  4,  6,  8,  10, 12, 13, 14, 15, 16, 18, 20, 22,
                                           24, 26, 28, 30, 32, 34, 36, 38, 40, 42, 44, 46, 48};
// The fine ratio 2^((f - 64)/1200) for f = 0..127 (the parameter stays in 14..114).
const auto kFineRatio = [] {
    // This table is filled during static initialisation, so PitchIncrement() must not be called
    // from a static initialiser in another source file that may run earlier.
    std::array<float, 128> r{};
    for (int f = 0; f < 128; ++f) r[static_cast<std::size_t>(f)] = static_cast<float>(std::exp2((f - 64) / 1200.0));
    return r;
}();

int clampTo(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
// Returns -1 for a variant outside the table; dispatch() tests for that before doing anything
// else.
int kindOf(const Prm* p) {
    static constexpr int8_t kKinds[8] = {0, 0, 1, 2, 3, 4, 5, 6};
    return p->variant < 8 ? kKinds[p->variant] : -1;
}

}  // namespace

// A downward shift gives a positive increment and an upward shift a negative one. Pitch and fine
// are clamped first, because both index tables directly.
int16_t PitchIncrement(const Prm* p, int pitch, int fine) {
    pitch = clampTo(pitch, 40, 88);
    fine = clampTo(fine, 14, 114);
    if (p->variant == 0) {
        // Raising fine by one lowers the increment by one. Pitch 76 with fine 70 gives 64512 + 64
        // - 70 = 64506, which reads as -1030 once cast to a signed word.
        if (pitch != 64) return static_cast<int16_t>(static_cast<uint16_t>(PitchStepTable[pitch - 40] + 64 - fine));
        // At the centre pitch the table is mirrored around fine 64: fine 60 gives 368 and fine 68
        // gives -368.
        return static_cast<int16_t>(fine <= 63 ? FineStepTable[64 - fine] : -FineStepTable[fine - 64]);
    }
    const float b = PitchBaseTable[pitch - 40], s = PitchSlopeTable[pitch - 40];
    // The cast truncates towards zero after 0.5 is added. For pitch 76 and fine 64 the sum is
    // 1260.308 - 2520.616 + 0.5 = -1259.8, stored as -1259.
    return static_cast<int16_t>(b - (b + s) * kFineRatio[static_cast<std::size_t>(fine)] + 0.5f);
}

// Guard is the voice's feedback parameter: outside 32 to 96 the three words are zeroed, as they
// are when there is no shift at all. Callers must therefore run this again when feedback changes,
// not just when pitch or fine does.
void PitchDirection(int pitch, int fine, int guard, int16_t out[3]) {
    if (guard < 32 || guard > 96 || (pitch == 64 && fine == 64)) {
        out[0] = out[1] = out[2] = 0;
        return;
    }
    // Fine decides the direction only at pitch 64; pitch 63 with fine 114 still counts as down.
    // The third word, -0x4000 for down and 0x4000 for up, has the opposite sign to the increment.
    const bool down = pitch < 64 || (pitch == 64 && fine < 64);
    out[0] = out[1] = 0x3000;
    out[2] = static_cast<int16_t>(down ? 0xC000 : 0x4000);
}

namespace {

void word(Prm* p, uint16_t slot, int16_t w) { p->WriteCoefficients(p, 1, &w, &slot); }
void both(Prm* p, int form, int shift, int kind, int frequency, int gain, int q, uint16_t left, uint16_t right) {
    up_WriteFilter(p, form, shift, kind, frequency, gain, q, left);
    up_WriteFilter(p, form, shift, kind, frequency, gain, q, right);
}

// Shared steps.
void antiAlias(Prm* p, int pitch, uint16_t slot) {
    // Shifting up moves content towards the folding limit, so the low-pass frequency index drops
    // by one for every two pitch steps above 64, from 60 to 48 at pitch 88. Shifting down leaves
    // it at 60.
    const int e = pitch <= 64 ? 60 : 60 - ((pitch - 64) >> 1);
    up_WriteFilter(p, 2, 4, 4, e, 64, 7, slot);
}
int16_t feedbackWord(const Prm* p, int feedback) { return up_CalCentred(p->mode == 1 ? 516 : 500, feedback); }

uint32_t halfMemory(Prm* p) { return p->GetMemorySize(p, 0, 0) / 2; }
// Voice 1's five addresses from 0, voice 2's from half the memory; variant 0
// moves the third and fourth of each 384 on.
void voiceAddresses(Prm* p, int voice, uint32_t d) {
    // The voices work in separate halves of the delay memory. Voice 1's furthest address, d + 1 +
    // extra, has to stay within the first half or it would reach voice 2's region.
    const uint32_t from = voice == 0 ? 0 : halfMemory(p) + 1;
    const uint32_t extra = p->variant == 0 ? 384 : 0;
    // For voice 1 with d = 100 the addresses are 0, 101, 101, 101, 101, or 0, 101, 485, 485, 101
    // in variant 0.
    const uint32_t a[5] = {from, from + d + 1, from + d + 1 + extra, from + d + 1 + extra, from + d + 1};
    const uint16_t first = voice == 0 ? 0 : 5;
    const uint16_t s[5] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2),
                           static_cast<uint16_t>(first + 3), static_cast<uint16_t>(first + 4)};
    p->WriteAddresses(p, 5, a, s);
}
uint32_t delaySamples(const Prm* p, const std::array<uint16_t, 128>& table, int delay) {
    return up_CalDly10(p->sampleRate, table[static_cast<std::size_t>(clampTo(delay, 0, 127))]);
}

// On connection 1 parameter 9 is ignored and the result is 127. The flag lets kinds 0 and 5 record
// this in wetForced, while the detune kinds leave the field at the 0 set by detuneInitialise().
int wetOf(Prm* p, bool touchForced) {
    if (p->connection == 1) {
        if (touchForced) p->wetForced = 1;
        return 127;
    }
    if (touchForced) p->wetForced = 0;
    return clampTo(p->param[9], 0, 127);
}
void voiceDryWet(Prm* p) {
    const int wet = wetOf(p, true);
    const auto [r, w] = up_DryWetWords(p, 0, wet);
    // The dry word has its own two slots here, and the wet word goes to one slot in each group of
    // three, 0x02 and 0x05.
    up_Coefs(p, {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, {r, r, w, 0, 0, w, 0, 0});
}
void detuneDryWet(Prm* p) {
    const int wet = wetOf(p, false);
    const auto [r, w] = up_DryWetWords(p, 0, wet);
    // Unlike voiceDryWet(), this mixes dry inside the wet groups, at 0x03 and 0x06, and does not
    // touch 0x00 and 0x01.
    up_Coefs(p, {0x02, 0x03, 0x04, 0x05, 0x06, 0x07}, {w, r, 0, w, r, 0});
}

// Voice 0 takes parameters 10 and 11, voice 1 takes 12 and 13. Left reads the fade table backwards
// from 128 and right reads it forwards, so pan 64 uses entry 64 for both and gives equal levels.
void panLevel(Prm* p, int voice) {
    const int pan = clampTo(p->param[10 + 2 * voice], 0, 128), level = clampTo(p->param[11 + 2 * voice], 0, 127);
    const float x = SquareLawTable[static_cast<std::size_t>(level)];
    const auto left = static_cast<int16_t>(static_cast<int32_t>(x * SineFadeTable[static_cast<std::size_t>(128 - pan)]) >> 1);
    const auto right = static_cast<int16_t>(static_cast<int32_t>(x * SineFadeTable[static_cast<std::size_t>(pan)]) >> 1);
    const auto s = static_cast<uint16_t>(0x12 + 2 * voice);
    up_Coefs(p, {s, static_cast<uint16_t>(s + 1)}, {left, right});
}

// Changes the oscillator word without committing it, so pitchPitch() can set both oscillators and
// then commit them together.
void rateField(Prm* p, int oscillator, uint16_t code) {
    uint16_t* w = up_Osc(p, oscillator);
    w[0] = static_cast<uint16_t>((w[0] & ~0x03FFu) | (code & 0x03FFu));
}

// Voice v's increment and direction words for a pitch, fine and guard.
void voiceSteer(Prm* p, int voice, int pitch, int fine, int guard) {
    // Slots are spaced by voice: voice 1 of the zero-based index gets its increment at 0x09 and
    // its directions at 0x0D to 0x0F.
    word(p, static_cast<uint16_t>(0x08 + voice), PitchIncrement(p, pitch, fine));
    int16_t d[3];
    PitchDirection(pitch, fine, guard, d);
    const auto s = static_cast<uint16_t>(0x0A + 3 * voice);
    up_Coefs(p, {s, static_cast<uint16_t>(s + 1), static_cast<uint16_t>(s + 2)}, {d[0], d[1], d[2]});
}

// The pitch kinds have no EQ parameters, but these filters still lie in the signal path, so they
// are set to pass the signal: the high-pass at frequency index 0 and the other two pairs flat.
void flatVoiceFilters(Prm* p) {
    both(p, 1, 2, 1, 0, 64, 7, 0x24, 0x27);
    both(p, 1, 2, 11, 0, 64, 7, 0x2A, 0x2D);
    both(p, 2, 2, 11, 0, 64, 7, 0x30, 0x35);
}

void loadHook(Prm* p) {
    p->WriteControl(p, 4, 1, 17);
    p->WriteControl(p, 40, 1, 17);
}

// Kind 0.
void pitchVoices(Prm* p, int index);
// One pitch drives both voices, so a change reaches the oscillator rates, both anti-alias filters
// and, last, the steering words of each voice. Leaving out any of these would let rate and
// increment describe different shifts.
void pitchPitch(Prm* p) {
    const int i = clampTo(p->param[0], 40, 88) - 40;
    const uint16_t code = (p->variant == 0 ? kRateA : kRateB)[i];
    rateField(p, 0, code);
    rateField(p, 1, code);
    up_Commit(p, 1, {0, 1});
    antiAlias(p, p->param[0], 0x1A);
    antiAlias(p, p->param[0], 0x1F);
    // These two calls land in the steering case, which does not call back here, so the mutual
    // recursion stops after one level.
    pitchVoices(p, 2);
    pitchVoices(p, 3);
}
void pitchVoices(Prm* p, int index) {
    switch (index) {
    case 0: pitchPitch(p); break;
    case 1: {
        const uint32_t d = delaySamples(p, DelayTable400, p->param[1]);
        voiceAddresses(p, 0, d);
        voiceAddresses(p, 1, d);
        break;
    }
    case 2:
    // Index 2 steers voice 0 with its fine value and index 3 steers voice 1; pitch and feedback
    // are common to both.
    case 3: voiceSteer(p, index - 2, p->param[0], p->param[index], p->param[4]); break;
    case 4: {
        const int16_t f = feedbackWord(p, p->param[4]);
        up_Coefs(p, {0x10, 0x11}, {f, f});
        // Feedback also acts as the steering guard. Moving it from 96 to 97 must zero the
        // direction words, so both voices are steered again.
        voiceSteer(p, 0, p->param[0], p->param[2], p->param[4]);
        voiceSteer(p, 1, p->param[0], p->param[3], p->param[4]);
        break;
    }
    case 9: voiceDryWet(p); break;
    case 10:
    case 11: panLevel(p, 0); break;
    case 12:
    case 13: panLevel(p, 1); break;
    default: break;
    }
}
void voiceFinalLevel(Prm* p) {
    // Half the level goes to all four slots, so a pair adds up to what detuneFinalLevel() puts
    // into a single slot.
    const auto w = static_cast<int16_t>(up_GetLvlCoe(p->extra[1], 1) >> 1);
    up_Coefs(p, {0x16, 0x17, 0x18, 0x19}, {w, w, w, w});
}
void pitchInitialise(Prm* p) {
    // The fine offsets 2 and 3 are missing because 0 and 4 already steer both voices; 10 and 12
    // each cover a pan and level pair.
    for (int index : {0, 1, 4, 9, 10, 12}) pitchVoices(p, index);
    voiceFinalLevel(p);
    flatVoiceFilters(p);
    // The hook is only stored here, not run, and variant 1 goes without it.
    if (p->variant == 0) p->loadHook = loadHook;
}

// Kinds 1 and 6.
void detune(Prm* p, int index) {
    switch (index) {
    case 0: {
        const int t = clampTo(p->param[0], 14, 114);
        // Mirroring around 64 detunes the voices in opposite directions. With t = 74, voice 1 gets
        // fine 54 and increment 377, voice 2 gets fine 74 and increment -379; at 64 both are zero.
        up_Coefs(p, {0x08, 0x09}, {PitchIncrement(p, 64, 128 - t), PitchIncrement(p, 64, t)});
        int16_t w[6] = {};
        if (t != 64) {
            // These match what PitchDirection() returns for the two mirrored fine values, but
            // without a guard, since the detune kinds have no feedback parameter. At t = 64 all
            // six words stay zero.
            const auto dn = static_cast<int16_t>(t > 63 ? 0xC000 : 0x4000), up = static_cast<int16_t>(t > 63 ? 0x4000 : 0xC000);
            w[0] = w[1] = w[3] = w[4] = 0x3000;
            w[2] = dn, w[5] = up;
        }
        up_Coefs(p, {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, {w[0], w[1], w[2], w[3], w[4], w[5]});
        break;
    }
    case 1:
    case 2: voiceAddresses(p, index - 1, delaySamples(p, DelayTable50, p->param[index])); break;
    case 3:
        if (kindOf(p) == 6) {
            // Width 0 gives i = 64, so straight and crossed words are equal; width 63 gives i = 1
            // and takes them from entries 127 and 1. The order a, b, b, a treats both channels
            // alike. Kind 1 never writes these slots.
            const int i = 64 - clampTo(p->param[3], 0, 63);
            const auto a = static_cast<int16_t>(SineFadeTable[static_cast<std::size_t>(128 - i)] >> 1);
            const auto b = static_cast<int16_t>(SineFadeTable[static_cast<std::size_t>(i)] >> 1);
            up_Coefs(p, {0x3A, 0x3B, 0x3C, 0x3D}, {a, b, b, a});
        }
        break;
    case 9: detuneDryWet(p); break;
    case 10:
    case 11: both(p, 1, 2, 2, p->param[10], p->param[11], 7, 0x2A, 0x2D); break;
    case 12:
    case 13: both(p, 2, 4, 3, p->param[12], p->param[13], 7, 0x30, 0x35); break;
    default: break;
    }
}
void detuneFinalLevel(Prm* p) {
    const int16_t w = up_GetLvlCoe(p->extra[1], 1);
    up_Coefs(p, {0x16, 0x17, 0x18, 0x19}, {w, 0, w, 0});
}
// Form and shift are the same as in the later low and high EQ writes to these slots, so only the
// response changes when a band is set.
void flatEqFilters(Prm* p) {
    both(p, 1, 2, 11, 0, 64, 7, 0x2A, 0x2D);
    both(p, 2, 4, 11, 0, 64, 7, 0x30, 0x35);
}
void detuneInitialise(Prm* p) {
    flatEqFilters(p);
    // 0xC0 is 192, the kRateB entry for pitch 64. Detuning stays at that pitch, so the rate is set
    // once here and no parameter changes it.
    rateField(p, 0, 0xC0);
    rateField(p, 1, 0xC0);
    // The detune kinds have no pan parameters, so the slots that panLevel() would fill get fixed
    // equal words.
    up_Coefs(p, {0x12, 0x13}, {0x4000, 0x4000});
    for (int index : {0, 1, 2, 3, 9, 10, 12}) detune(p, index);
    detuneFinalLevel(p);
    p->wetForced = 0;
}

// Kinds 2-4.
void eqFinalLevel(Prm* p) {
    const int16_t w = up_GetLvlCoe(p->extra[1], 2);
    up_Coefs(p, {0x64, 0x65}, {w, w});
}
void threeBandMode(Prm* p) {
    const int16_t v = up_GetLvlCoe(p->extra[0], 2);
    // With parameter 14 at 1 each channel gets its own input at full level; otherwise both get the
    // same blend of two halves. wetForced depends on this choice as well as on the connection, so
    // index 9 also comes through here.
    if (p->param[14] == 1) up_Coefs(p, {0x60, 0x61, 0x62, 0x63}, {v, 0, v, 0});
    else up_Coefs(p, {0x60, 0x61, 0x62, 0x63}, {static_cast<int16_t>(v / 2), static_cast<int16_t>(v / 2),
                                               static_cast<int16_t>(v / 2), static_cast<int16_t>(v / 2)});
    p->wetForced = p->connection == 1 && p->param[14] == 0 ? 1 : 0;
}
void threeBand(Prm* p, int index) {
    switch (index) {
    case 0:
    case 5: {
        const int g = p->param[0];
        // The low gain is shared by two shelves in series, each centred on 64. For gain 75 they
        // get 69 and 70, offsets of 5 and 6 that add up to the wanted 11; the subtraction in the
        // second line keeps odd gains exact.
        both(p, 1, 2, 2, p->param[5], (g >> 1) + 32, 7, 0x40, 0x43);
        both(p, 1, 2, 2, p->param[5], g - (g >> 1) + 32, 7, 0x46, 0x49);
        break;
    }
    case 1:
    case 2:
    case 3: both(p, 2, 2, 10, p->param[1], p->param[2], p->param[3], 0x4C, 0x51); break;
    case 4:
    case 6: both(p, 2, 4, 7, p->param[6], p->param[4], 7, 0x56, 0x5B); break;
    case 9:
    case 14: threeBandMode(p); break;
    default: break;
    }
}
// The cut kind passes negate and so inverts its input. initialise() and extraParameter() must
// agree on this, or changing the input level would flip the polarity.
void inputWords(Prm* p, bool negate) {
    const int16_t v = up_GetLvlCoe(p->extra[0], 2);
    const auto w = static_cast<int16_t>(negate ? -v : v);
    up_Coefs(p, {0x60, 0x62}, {w, w});
}
void twoBand(Prm* p, int index) {
    if (index == 0 || index == 1) both(p, 1, 2, 2, p->param[0], p->param[1], 7, 0x2A, 0x2D);
    else if (index == 2 || index == 3) both(p, 2, 4, 3, p->param[2], p->param[3], 7, 0x30, 0x35);
}
void cut(Prm* p, int index) {
    if (index == 9) {
        // The cut kind has no wet control; the dry words are simply removed on connection 1 and
        // fixed at 0x2000 otherwise.
        const int16_t w = p->connection == 1 ? 0 : 0x2000;
        up_Coefs(p, {0x00, 0x01}, {w, w});
    } else if (index == 10) {
        both(p, 1, 2, 1, CutFrequencyTable[clampTo(p->param[10], 0, 26)], 64, 7, 0x24, 0x27);
    } else if (index == 11) {
        const int s = clampTo(p->param[11], 0, 26);
        // Steps 0 to 25 map to low-pass frequency indices 34 to 59, and the last step, 26,
        // switches to the flat kind, so the top setting does not filter.
        both(p, 1, 2, s < 26 ? 0 : 11, s < 26 ? s + 34 : 0, 64, 7, 0x2A, 0x2D);
    }
}

// Kind 5: voice v has pitch, fine, delay and feedback at 4v .. 4v + 3.
void dualSteer(Prm* p, int voice) {
    const int b = 4 * voice;
    voiceSteer(p, voice, p->param[b], p->param[b + 1], p->param[b + 3]);
}
void dual(Prm* p, int index) {
    if (index >= 9) return pitchVoices(p, index);
    // Index 8 belongs to neither voice; without this return the division below would yield voice 2
    // and address slots outside both voices.
    if (index == 8) return;
    // Index 6, for example, splits into voice 1 and remainder 2, the delay of the second voice.
    const int voice = index / 4, b = 4 * voice;
    switch (index % 4) {
    case 0:
        rateField(p, voice, kRateB[clampTo(p->param[b], 40, 88) - 40]);
        up_Commit(p, 1, {0, 1});
        // Each voice has its own pitch here, so each gets one of the two filters that pitchPitch()
        // sets alike.
        antiAlias(p, p->param[b], voice == 0 ? 0x1A : 0x1F);
        dualSteer(p, voice);
        break;
    case 1: dualSteer(p, voice); break;
    case 2: voiceAddresses(p, voice, delaySamples(p, DelayTable400, p->param[b + 2])); break;
    default:
        word(p, static_cast<uint16_t>(0x10 + voice), feedbackWord(p, p->param[b + 3]));
        dualSteer(p, voice);
        break;
    }
}
void dualInitialise(Prm* p) {
    // Fine indices 1 and 5 are covered by 0 and 4, whose steering reads pitch, fine and feedback
    // together.
    for (int index : {0, 2, 3, 4, 6, 7, 9, 10, 12}) dual(p, index);
    voiceFinalLevel(p);
    flatVoiceFilters(p);
}

void initialise(Prm* p) {
    switch (kindOf(p)) {
    case 0: pitchInitialise(p); break;
    case 1:
    case 6: detuneInitialise(p); break;
    case 2:
        // One index stands for each group: 0 for the low band, 1 for the mid, 4 for the high and
        // 14 for the input mode.
        for (int index : {0, 1, 4, 14}) threeBand(p, index);
        eqFinalLevel(p);
        break;
    case 3:
        flatEqFilters(p);
        twoBand(p, 0);
        twoBand(p, 2);
        inputWords(p, false);
        eqFinalLevel(p);
        break;
    case 4:
        // The cut kind never sets the mid and high biquads afterwards, so they must be made flat
        // here.
        both(p, 2, 2, 11, 0, 64, 7, 0x4C, 0x51);
        both(p, 2, 4, 11, 0, 64, 7, 0x56, 0x5B);
        for (int index : {9, 10, 11}) cut(p, index);
        inputWords(p, true);
        eqFinalLevel(p);
        break;
    case 5: dualInitialise(p); break;
    default: break;
    }
}

void parameter(Prm* p, int index) {
    // Rejecting negative indices matters for dual(), which derives a voice number and a slot from
    // the index.
    if (index < 0 || index > 14 || (index == 14 && kindOf(p) != 2)) return;
    switch (kindOf(p)) {
    case 0: pitchVoices(p, index); break;
    case 1:
    case 6: detune(p, index); break;
    case 2: threeBand(p, index); break;
    case 3: twoBand(p, index); break;
    case 4: cut(p, index); break;
    case 5: dual(p, index); break;
    default: break;
    }
}

// Extra 1 is the final level in every kind. Extra 0 rewrites the dry/wet words in the voice kinds
// and the input words in the equalisers.
void extraParameter(Prm* p, int index) {
    const int k = kindOf(p);
    if (index == 1) {
        if (k == 0 || k == 5) voiceFinalLevel(p);
        else if (k == 1 || k == 6) detuneFinalLevel(p);
        else eqFinalLevel(p);
    } else if (index == 0) {
        if (k == 0 || k == 5) voiceDryWet(p);
        else if (k == 1 || k == 6) detuneDryWet(p);
        else if (k == 2) threeBandMode(p);
        else inputWords(p, k == 4);
    }
}

// The equaliser kinds are described without oscillators, as none of their handlers sets a rate.
void getProgram(Prm* p, ProgramDescriptor* d) {
    const int k = kindOf(p);
    if (k == 0 || k == 1 || k == 5 || k == 6)
        SetProgramDescriptor(d, sizeof kVoiceCoefficients, kVoiceCoefficients, 0, nullptr, sizeof kVoiceOscillators,
                             kVoiceOscillators, 0, nullptr);
    else
        SetProgramDescriptor(d, sizeof kEqCoefficients, kEqCoefficients, 0, nullptr, 0, nullptr, 0, nullptr);
}

// The initialising flag is raised only around the full setup, so single parameter changes run with
// it at 0.
void dispatch(Prm* p, int message, int argument) {
    if (kindOf(p) < 0) return;
    if (message == 0) {
        p->initialising = 1;
        initialise(p);
        p->initialising = 0;
    } else if (message == 1) {
        parameter(p, argument);
    } else if (message == 2) {
        extraParameter(p, argument);
    }
}

}  // namespace

const EffectTypeModule PitchEqModule = up_ModuleRecord<ModuleEntries<kParams>>(8, kImage, getProgram, dispatch);

}  // namespace keff::up
