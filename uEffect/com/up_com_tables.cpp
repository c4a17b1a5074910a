// Shared tables, built at compile time from their defining formulas or from the
// quoted anchor values (up_curves.h).
#include "uEffect/com/up_com_tables.h"

#include <array>

#include "uEffect/com/up_curves.h"

namespace keff::up {
namespace {

using curves::Anchor;

// Calls f with each index from 0 to N - 1 and converts the result to T. T and N are named by the
// caller and F is deduced; f must be usable in a constant expression, which is why the formulas
// below use compiler builtins for powers, sines and logarithms.
template <typename T, std::size_t N, typename F>
constexpr std::array<T, N> build(F f) {
    std::array<T, N> a{};
    for (std::size_t i = 0; i < N; ++i) a[i] = f(static_cast<int>(i));
    return a;
}

// Decibels from -24 to +24 in steps of one: entry 24 is 1.0 and entry 48 is about 15.85. The
// public index starts at 40, so readers subtract 40 first.
constexpr auto kGain = build<float, 49>([](int i) { return static_cast<float>(__builtin_pow(10.0, (i - 24) / 20.0)); });
// The divisor 40 makes each entry the square root of its kGain neighbour, so applying it twice
// gives the full gain: entry 48 is about 3.98.
constexpr auto kHalfGain =
    build<float, 49>([](int i) { return static_cast<float>(__builtin_pow(10.0, (i - 24) / 40.0)); });
constexpr auto kSquareLaw = build<float, 128>([](int i) { return static_cast<float>((i / 127.0) * (i / 127.0)); });
// A quarter sine spread over entries 1 to 127, with entry 0 held at silence and entry 128 at full
// scale. Entry 64 is halfway, sin(45 degrees), or 23170.
constexpr auto kSineFade = build<int16_t, 129>([](int i) -> int16_t {
    if (i <= 1) return 0;
    if (i == 128) return 32767;
    return curves::toWord(32767.0 * __builtin_sin(3.14159265358979323846 / 2 * (i - 1) / 126.0));
});
// The square law reaches full scale at entry 64, half the fade range, and holds there. Entry 32 is
// (31/63) squared of full scale, 7934.
constexpr auto kSquareFade = build<int16_t, 129>([](int i) -> int16_t {
    if (i <= 1) return 0;
    if (i >= 64) return 32767;
    const double x = (i - 1) / 63.0;
    return curves::toWord(32767.0 * x * x);
});

constexpr float kFrequencies[kFrequencyCount] = {
    20,   22,   25,   28,   32,   36,   40,   45,   50,    56,    63,    70,    80,    90,    100,   110,
    125,  140,  160,  180,  200,  225,  250,  280,  315,   355,   400,   450,   500,   560,   630,   700,
    800,  900,  1000, 1100, 1200, 1400, 1600, 1800, 2000,  2200,  2500,  2800,  3200,  3600,  4000,  4500,
    5000, 5600, 6300, 7000, 8000, 9000, 10000, 11000, 12000, 14000, 16000, 18000, 20000};
constexpr double kBandRates[kRateBands] = {11025, 22050, 25000, 32000, 44100, 48000, 50000};

// Holds tan(pi * f / fs) for each rate and listed frequency, limited to 8. At 44100, 20000 Hz
// gives about 6.8; at 25000, 12000 Hz would give about 15.9 and is stored as 8.
constexpr auto kPrewarp = [] {
    std::array<std::array<float, kFrequencyCount>, kRateBands> t{};
    for (int b = 0; b < kRateBands; ++b)
        for (int f = 0; f < kFrequencyCount; ++f) {
            const double fs = kBandRates[b];
            float k = 8.0f;
            // At or above half the rate the tangent has passed its pole and no longer rises from
            // zero, so those entries keep the limit instead of being computed.
            if (kFrequencies[f] < fs / 2) {
                const float v = static_cast<float>(__builtin_tan(3.14159265358979323846 * kFrequencies[f] / fs));
                if (v <= 8.0f) k = v;
            }
            t[b][f] = k;
        }
    return t;
}();

// Three joined pieces: the index itself up to 100, steps of 11 up to 155 at index 105, then a
// rounded line that ends at 500.
constexpr auto kDelay50 = build<uint16_t, 128>([](int i) -> uint16_t {
    if (i <= 100) return static_cast<uint16_t>(i);
    if (i <= 105) return static_cast<uint16_t>(100 + 11 * (i - 100));
    return static_cast<uint16_t>(curves::roundHalfAway(155 + 345.0 * (i - 105) / 22.0));
});
constexpr auto kDelay200 =
    build<uint16_t, 128>([](int i) { return static_cast<uint16_t>(curves::roundHalfAway(1 + 1999.0 * i / 127.0)); });
constexpr auto kDelay400 =
    build<uint16_t, 128>([](int i) { return static_cast<uint16_t>(curves::roundHalfAway(1 + 3999.0 * i / 127.0)); });

// The code step halves at indices 8, 16 and 32 while each code comes to stand for twice as much.
// On the linear scale that EditOscillatorWord encodes from, entries up to 64 therefore stand for
// 16 * i: index 20 is 320, encoded as 208. Beyond 76 the tail is listed, with its first value
// belonging to index 77.
constexpr auto kRateCodes = build<uint16_t, 128>([](int i) -> uint16_t {
    constexpr uint16_t tail[51] = {348, 352, 356, 360, 364, 368, 372, 376, 380, 384, 386, 388, 392,
                                   396, 400, 404, 408, 412, 416, 420, 424, 428, 432, 436, 440, 448,
                                   452, 456, 460, 464, 468, 472, 476, 480, 484, 488, 492, 500, 508,
                                   514, 518, 522, 526, 530, 534, 538, 542, 546, 550, 558, 566};
    if (i <= 8) return static_cast<uint16_t>(16 * i);
    if (i <= 16) return static_cast<uint16_t>(128 + 8 * (i - 8));
    if (i <= 32) return static_cast<uint16_t>(192 + 4 * (i - 16));
    if (i <= 76) return static_cast<uint16_t>(256 + 2 * (i - 32));
    return tail[i - 77];
});

// Run-length form: ends holds the last index of each run and codes its value, so index 10 falls in
// the run ending at 16 and yields 9. The final end of 127 stops the search, and no code exceeds
// 15, which lets it fit the four-bit field in EditOscillatorWord.
constexpr auto kPhaseCodes = build<uint8_t, 128>([](int i) -> uint8_t {
    constexpr int ends[] = {3, 8, 16, 21, 28, 38, 45, 50, 57, 69, 76, 81, 89, 99, 106, 111, 119, 124, 127};
    constexpr uint8_t codes[] = {0, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0};
    int k = 0;
    while (i > ends[k]) ++k;
    return codes[k];
});

// Geometric fall between the two quoted ends: monotone, and smooth in level.
constexpr double geometric(double first, double last, int i) {
    // Computes first * (last / first) ^ (i / 127) through the logarithm, so both ends must be
    // nonzero and of the same sign.
    return first * __builtin_exp(__builtin_log(last / first) * i / 127.0);
}
// The last entry is spelled out so that rounding in the exponential and logarithm cannot shift it;
// at index 0 the exponent is zero and the first value comes out as given.
constexpr auto kCoefA = build<uint32_t, 128>([](int i) {
    return i == 127 ? 0x00345422u : static_cast<uint32_t>(curves::roundHalfAway(geometric(0x7844BCA2, 0x00345422, i)));
});
constexpr auto kCoefB = build<int32_t, 128>([](int i) {
    return i == 127 ? 358966 : static_cast<int32_t>(curves::roundHalfAway(geometric(297842232, 358966, i)));
});
constexpr auto kQuartic = build<float, 128>([](int i) {
    const double x = i / 127.0;
    return static_cast<float>(x * x * x * x);
});
// Values are i / 127 rounded to three decimals, except for two fixed entries: the formula would
// give 0.520 at 66 and 0.850 at 108.
constexpr auto kLinear = build<float, 128>([](int i) {
    if (i == 66) return 0.522f;
    if (i == 108) return 0.852f;
    return static_cast<float>(curves::roundHalfAway(1000.0 * i / 127.0) / 1000.0);
});

constexpr Anchor kSweep0[] = {{0, 0}, {256, 2051}, {512, 8207}, {768, 18467}, {1024, 32767}};
constexpr Anchor kSweep1[] = {{0, 0}, {256, 4807}, {512, 16408}, {768, 27995}, {1024, 32767}};
constexpr Anchor kSweep2[] = {{0, 0}, {256, 11593}, {512, 16383}, {768, 21208}, {1024, 32767}};
constexpr Anchor kSweep3[] = {{0, 0}, {256, 12551}, {512, 23187}, {768, 30287}, {1024, 32767}};
constexpr Anchor kSweep4[] = {{0, 0}, {512, 32766}, {1024, 0}};
constexpr Anchor kSweep5[] = {{0, 32766}, {512, 100}, {1024, 32766}};
// This curve is not monotone: it falls from 24915 to 23223 between 512 and 768. monotoneAt gives
// zero slope where the direction turns, so the dip stays between its anchors.
constexpr Anchor kSweep6[] = {{0, 0}, {256, 21221}, {512, 24915}, {768, 23223}, {1024, 32767}};

constexpr auto kSweeps = [] {
    std::array<std::array<int16_t, kSweepCurvePoints>, 7> c{};
    for (int i = 0; i < kSweepCurvePoints; ++i) {
        c[0][i] = curves::toWord(curves::monotoneAt(kSweep0, i));
        c[1][i] = curves::toWord(curves::monotoneAt(kSweep1, i));
        c[2][i] = curves::toWord(curves::monotoneAt(kSweep2, i));
        c[3][i] = curves::toWord(curves::monotoneAt(kSweep3, i));
        // Curves 4 and 5 are triangles and use straight segments; the cubic would flatten out at
        // their turning point and bend the sides.
        c[4][i] = curves::toWord(curves::linearAt(kSweep4, i));
        c[5][i] = curves::toWord(curves::linearAt(kSweep5, i));
        c[6][i] = curves::toWord(curves::monotoneAt(kSweep6, i));
    }
    return c;
}();

// The tables lie back to back: each start is the previous start plus its length, and the last one
// ends at 24059 + 4097 = 28156, the size of the block. A changed length must be carried into every
// later start and into kWaveRomSize.
constexpr WaveRomTable kWaveTables[kWaveRomTables] = {
    {0, 512},     {512, 512},   {1024, 512},  {1536, 512},  {2048, 512},  {2560, 512},
    {3072, 512},  {3584, 512},  {4096, 512},  {4608, 512},  {5120, 2149}, {7269, 2149},
    {9418, 2149}, {11567, 2149}, {13716, 2149}, {15865, 4097}, {19962, 4097}, {24059, 4097}};

constexpr double kDecayEnds[8] = {4187, 1497, 535, 235, 165, 126, 93, 68};
constexpr double kFallEnds[5] = {22515, 19247, 17725, 17181, 16809};
constexpr Anchor kRise9[] = {{0, 0}, {5, 0}, {128, 8192}, {384, 24575}, {511, 32767}};
// Flat at both limits with a rise between 889 and 3207, centred on zero at index 2048.
constexpr Anchor kSaturation16[] = {{0, -32768}, {889, -32768}, {2048, 0}, {3207, 32767}, {4096, 32767}};
constexpr Anchor kCompanion17[] = {{0, 0}, {4096, 32767}};

// Newton's iteration, usable at compile time. The early return avoids dividing zero by zero. Table
// 15 truncates its result, and the small 1e-9 added there keeps an exact root from dropping by
// one: entry 1024 is 16384 * 0.5 = 8192.
constexpr double isqrt(double v) {
    if (v <= 0) return 0;
    double r = v;
    for (int i = 0; i < 60; ++i) r = 0.5 * (r + v / r);
    return r;
}

constexpr auto kWaveRom = [] {
    std::array<int16_t, kWaveRomSize> w{};
    for (int t = 0; t < kWaveRomTables; ++t) {
        const auto [start, length] = kWaveTables[t];
        for (uint32_t i = 0; i < length; ++i) {
            double v = 0;
            if (t == 0) {
                v = 32767;
            } else if (t <= 8) {
                // Tables 1 to 8 hold full scale through index 2 and then fall to their own end
                // value at index 511, so table 1 finishes at 4187.
                const Anchor a[] = {{0, 32767}, {2, 32767}, {511, kDecayEnds[t - 1]}};
                v = curves::monotoneAt(a, i);
            } else if (t == 9) {
                v = curves::monotoneAt(kRise9, i);
            } else if (t <= 14) {
                // With two anchors both end slopes equal the secant, which reduces the cubic to a
                // straight line from 30720 down to the table's end value.
                const Anchor a[] = {{0, 30720}, {2148, kFallEnds[t - 10]}};
                v = curves::monotoneAt(a, i);
            } else if (t == 15) {
                // Truncated, as the square-root table is defined.
                v = static_cast<double>(static_cast<int64_t>(16384.0 * isqrt(i / 4096.0) + 1e-9));
            } else if (t == 16) {
                v = curves::monotoneAt(kSaturation16, i);
            } else {
                v = curves::monotoneAt(kCompanion17, i);
            }
            w[start + i] = curves::toWord(v);
        }
    }
    return w;
}();

}  // namespace

// Each exported table is initialised from a constant expression, so it lives
// in read-only data and is complete before any dynamic initialiser runs.
const std::array<float, 49> GainTable = kGain;
const std::array<float, 49> HalfGainTable = kHalfGain;
const std::array<float, 128> SquareLawTable = kSquareLaw;
const std::array<int16_t, 129> SineFadeTable = kSineFade;
const std::array<int16_t, 129> SquareFadeTable = kSquareFade;
const std::array<float, kFrequencyCount> FrequencyList = std::to_array(kFrequencies);
const std::array<std::array<float, kFrequencyCount>, kRateBands> PrewarpTables = kPrewarp;
// Ascending, so a higher note index gives a slower synchronised rate. Entries serve as divisors in
// up_SyncLfoRateCode and must not be zero.
const std::array<float, 30> NoteTicks = {40,   45,   60,   80,   90,   120,  160,  180,  240,  320,
                                         360,  480,  640,  720,  960,  1280, 1440, 1920, 2400, 2880,
                                         3360, 3840, 4320, 4800, 5280, 5760, 6240, 6720, 7200, 7680};
// Each entry is the NoteTicks value at the same index divided by 20, for example 480 / 20 = 24 at
// index 11; keep the two lists in step.
const std::array<float, 20> NoteTwentyFourths = {2,  2.25f, 3,  4,  4.5f, 6,  8,  9,   12,  16,
                                                 18, 24,    32, 36, 48,   64, 72, 96, 120, 144};
const std::array<uint16_t, 128> DelayTable50 = kDelay50;
const std::array<uint16_t, 128> DelayTable200 = kDelay200;
const std::array<uint16_t, 128> DelayTable400 = kDelay400;
// Each entry is one decibel below the one before, from full scale: entry 20 is a tenth, 3276, and
// entry 40 a hundredth, 327.
const std::array<uint16_t, 49> DecibelStepTable = {
    32767, 29204, 26028, 23197, 20675, 18426, 16422, 14636, 13045, 11626, 10362, 9235, 8230, 7335, 6538, 5827, 5193,
    4628,  4125,  3676,  3276,  2920,  2602,  2319,  2067,  1842,  1642,  1463,  1304, 1162, 1036, 923,  823,  733,
    653,   582,   519,   462,   412,   367,   327,   292,   260,   231,   206,   184,  164,  146,  130};
const std::array<std::array<uint16_t, 30>, 2> AttackWordTable = {{
    {12053, 5992, 3987, 2988, 2388, 1989, 1704, 1491, 1325, 1191, 993, 851, 744, 661, 595,
     517,   458,  397,  340,  298,  238,  198,  170,  149,  119,  99,  85,  74,  66,  59},
    {11179, 5510, 3668, 2745, 2194, 1826, 1565, 1369, 1216, 1094, 912, 781, 684, 607, 546,
     475,   420,  364,  312,  273,  219,  182,  156,  137,  109,  91,  78,  68,  61,  55},
}};
const std::array<std::array<uint16_t, 24>, 2> ReleaseWordTable = {{
    {1190, 792, 475, 340, 264, 216, 183, 158, 140, 119, 103, 85, 70, 52, 35, 17, 14, 12, 10, 8, 7, 6, 5, 4},
    {1092, 728, 437, 312, 243, 199, 168, 146, 128, 109, 95, 78, 64, 47, 32, 16, 13, 11, 7, 7, 6, 5, 4, 3},
}};
const std::array<uint16_t, 128> RateCodeTable = kRateCodes;
const std::array<uint8_t, 128> PhaseCodeTable = kPhaseCodes;
const std::array<uint32_t, 128> DynaCoefTableA = kCoefA;
const std::array<int32_t, 128> DynaCoefTableB = kCoefB;
const std::array<float, 128> QuarticCurve = kQuartic;
const std::array<float, 128> LinearCurve = kLinear;
const std::array<std::array<int16_t, kSweepCurvePoints>, 7> DynaSweepCurves = kSweeps;
const std::array<int16_t, kWaveRomSize> WaveRom = kWaveRom;
const std::array<WaveRomTable, kWaveRomTables> WaveRomTables = std::to_array(kWaveTables);
// Holds zeros until up_ConvertWaveTable has been run over the tables, so a reader must come after
// that pass.
std::array<float, kWaveRomSize> WaveRomFloat{};

// The callback gets positions in WaveRom, not pointers, so it can address WaveRomFloat with the
// same start.
void up_WalkWaveTables(void (*callback)(uint32_t start, uint32_t length, int16_t first)) {
    for (const WaveRomTable& t : WaveRomTables) callback(t.start, t.length, WaveRom[t.start]);
}

// The unnamed parameter is there to fit the callback type of up_WalkWaveTables. Dividing by 32768
// maps -32768 to exactly -1.0 and 32767 to just under 1.0, and a float holds both without
// rounding.
void up_ConvertWaveTable(uint32_t start, uint32_t length, int16_t /*first*/) {
    for (uint32_t i = 0; i < length; ++i) WaveRomFloat[start + i] = static_cast<float>(WaveRom[start + i]) / 32768.0f;
}

}  // namespace keff::up
