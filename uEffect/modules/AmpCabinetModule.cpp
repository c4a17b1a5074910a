// The amplifier and cabinet module: five amplifier types (drive curves and
// six tone filters each), six speaker cabinets of 21 variations, and in
// variants 2-5 a delay section: three free delay taps (2, 3) or a stereo delay
// on the host tempo (4, 5). Variants sharing a handler behave identically.
//
// Slot layout (ours): level pairs 0x00/0x01 and 0x02/0x03, the word 2048
// 0x04, the flat filter 0x05 (first order), drive words 0x08-0x0A, type words
// 0x0B-0x0F, amplifier filters 0x10 (first order), 0x13, 0x18 (first order),
// 0x1B (first order), 0x1E, 0x23 (first order), cabinet filters 0x26, 0x2B
// and 0x2E (first order), stored cabinet words 0x31-0x35 and 0x36-0x38,
// output pair 0x39/0x3A (the level-fading slots) and its complement 0x3B,
// dry/wet four 0x3C-0x3F, feedback 0x40, delay level 0x41/0x42, balance
// 0x43-0x45, delay input 0x46/0x47, delay output 0x48/0x49; addresses 0-1
// (delay 1 or the tempo taps 0-3), 2 and 3. Descriptor settings at 0x100 + i.
#include <array>
#include <cmath>

#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Turns the parameters of an amplifier and cabinet instance into coefficient and address words.
// dispatch passes a changed index to parameter, which picks a small writer, and the writers read
// their inputs afresh from the Prm, so they can be rerun in any state. Some writers share slots:
// amplifierType loads a whole set of filters and driveAndLevel then overrides the gain of one of
// them, while the type, cabinet and tempo paths all go through outputLevel for 0x39-0x3B.
// initialise writes the fixed words and runs the same writers.
constexpr uint32_t kCoefficients[5] = {0x7FFF0100, 0x00000101, 0xE2230102, 0x00000103, 0x5CCD0104};
const ProgramImage<2> kImage{{}, {0x39, 0x3A}};

// Stands in the maxima of DELAYS for the three tap times: a marker for a limit that depends on the
// memory, not a limit itself.
constexpr uint16_t M = kRangeMemory;
#define AMP_HEAD 134, 135, 136, 137, 138
#define AMP_HEAD_MAX 100, 4, 5, 20, 100
// The three lists are codes, maxima and minima, indexed by parameter number. Code 163 fills the
// positions that have the range 0 to 0 and no handler in parameter.
#define AMP {AMP_HEAD, 163, 163, 163, 163, 8, 163, 163, 163, 163, 163, 163}, \
            {AMP_HEAD_MAX, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
#define DELAYS {AMP_HEAD, 139, 140, 104, 105, 8, 106, 12, 163, 163, 163, 163}, \
               {AMP_HEAD_MAX, M, M, M, 127, 127, 127, 10, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0}
#define TEMPO {AMP_HEAD, 130, 105, 127, 128, 8, 106, 12, 163, 163, 163, 163}, \
              {AMP_HEAD_MAX, 19, 127, 127, 127, 127, 127, 10, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 0, 0}
// The position is the variant number, and withDelays (2, 3) and withTempo (4, 5) rely on this
// order. Moving a row without changing them would pair a parameter list with the wrong handlers.
constexpr VariantParams kVariants[6] = {{0x6202, AMP},    {0x6200, AMP},   {0x6203, DELAYS},
                                        {0x6201, DELAYS}, {0x6701, TEMPO}, {0x6700, TEMPO}};
#undef AMP_HEAD
#undef AMP_HEAD_MAX
#undef AMP
#undef DELAYS
#undef TEMPO
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra);

// Drive words for drives 0 to 100. Type 0 reads curve A, types 1 and 4 curve B, types 2 and 3
// curve C.
constexpr int16_t kCurveA[101] = {
    8, 18, 25, 33, 42, 51, 61, 72, 84, 97, 111, 126, 142, 160, 179, 200, 222, 246, 272, 300, 330, 361, 395, 432,
    470, 512, 555, 602, 652, 705, 761, 821, 884, 951, 1021, 1096, 1176, 1260, 1348, 1442, 1540, 1644, 1754,
    1870, 1991, 2119, 2254, 2396, 2545, 2702, 2866, 3039, 3221, 3411, 3610, 3820, 4039, 4269, 4510, 4762, 5025,
    5301, 5590, 5892, 6208, 6538, 6883, 7243, 7619, 8012, 8421, 8849, 9295, 9760, 10246, 10751, 11279, 11828,
    12400, 12996, 13617, 14263, 14935, 15635, 16363, 17120, 17908, 18727, 19578, 20463, 21383, 22338, 23331,
    24362, 25433, 26545, 27699, 28896, 30140, 31429, 32767};
constexpr int16_t kCurveB[101] = {
    8, 9, 14, 19, 24, 29, 36, 43, 51, 59, 69, 79, 90, 103, 116, 131, 147, 164, 182, 203, 224, 248, 273, 301,
    330, 362, 395, 432, 470, 512, 556, 603, 654, 708, 765, 826, 891, 960, 1033, 1111, 1194, 1281, 1374, 1473,
    1577, 1687, 1804, 1927, 2057, 2194, 2340, 2493, 2654, 2825, 3004, 3193, 3392, 3602, 3823, 4055, 4298, 4555,
    4824, 5107, 5404, 5716, 6043, 6387, 6747, 7124, 7520, 7934, 8369, 8823, 9300, 9798, 10319, 10865, 11435,
    12032, 12656, 13307, 13988, 14700, 15443, 16219, 17028, 17874, 18756, 19676, 20636, 21636, 22680, 23768,
    24901, 26083, 27313, 28595, 29930, 31320, 32767};
constexpr int16_t kCurveC[101] = {
    8, 8, 8, 8, 8, 10, 12, 15, 18, 22, 26, 31, 36, 42, 48, 56, 64, 72, 82, 92, 104, 117, 131, 146, 162, 181,
    200, 221, 245, 270, 297, 326, 358, 392, 429, 469, 512, 558, 607, 660, 717, 778, 844, 914, 989, 1069, 1154,
    1246, 1343, 1448, 1559, 1677, 1803, 1937, 2080, 2232, 2393, 2565, 2747, 2940, 3145, 3362, 3593, 3837, 4096,
    4369, 4659, 4966, 5290, 5633, 5996, 6379, 6784, 7211, 7661, 8137, 8639, 9168, 9726, 10313, 10933, 11585,
    12271, 12994, 13755, 14555, 15397, 16282, 17213, 18191, 19219, 20298, 21432, 22622, 23872, 25183, 26559,
    28002, 29516, 31103, 32767};
// Level factors for drives 0 to 6, which lower the output level as the drive rises; above 6 the
// factor is 4096. Table B reaches 4096 at drive 6, while table A goes from 4271 to 4096 at drive
// 7.
constexpr int16_t kCorrectionA[7] = {32767, 14263, 10106, 7758, 6208, 5101, 4271};
constexpr int16_t kCorrectionB[7] = {32767, 13307, 9162, 6880, 5404, 4369, 4096};
// Second drive word and level factor for drives 0 to 4 of types 2 and 3. Their product stays near
// 2^26 (5792 * 11585, 16384 * 4096), so a rise in one is offset by the other. The last pair holds
// for all higher drives.
constexpr int16_t kPairs[5][2] = {{2048, 32767}, {5792, 11585}, {8910, 7531}, {12400, 5411}, {16384, 4096}};
// Square-law level with rounding: 50 gives 8192, a quarter of the 32767 reached at 100.
constexpr auto kLevelCurve = [] {
    std::array<int32_t, 101> t{};
    for (int l = 0; l <= 100; ++l) t[static_cast<std::size_t>(l)] = (32767 * l * l + 5000) / 10000;
    return t;
}();

struct Filter {
    uint8_t kind, frequency, gain, q;
};
constexpr Filter kFlat{11, 0, 64, 0};
// Rows are amplifier types and columns match kAmpPlaces. The gain of row 1, column 4 and of row 4,
// column 5 is only a starting value, because driveAndLevel writes those two filters again with a
// gain that follows the drive.
constexpr Filter kAmpFilters[5][6] = {
    {{1, 18, 64, 0}, {4, 56, 64, 7}, kFlat, {3, 50, 66, 0}, kFlat, {2, 16, 66, 0}},
    {{1, 19, 64, 0}, {4, 54, 64, 7}, {1, 18, 64, 0}, {0, 54, 64, 0}, {10, 22, 64, 30}, {2, 5, 76, 0}},
    {{1, 15, 64, 0}, {8, 32, 64, 9}, kFlat, {2, 14, 70, 0}, {7, 51, 52, 0}, kFlat},
    {{1, 30, 64, 0}, {10, 29, 70, 2}, {0, 54, 64, 0}, {2, 14, 74, 0}, {10, 32, 55, 9}, {2, 14, 74, 0}},
    {{1, 15, 64, 0}, kFlat, {0, 55, 64, 0}, kFlat, {10, 34, 54, 15}, {2, 25, 64, 0}},
};
// Form, shift and first slot of each amplifier filter.
struct Place {
    uint8_t form, shift;
    uint16_t slot;
};
// Form 1 takes three slots and form 2 takes five, so the filters lie end to end: 0x10 + 3 = 0x13,
// 0x13 + 5 = 0x18, and so on up to 0x26, where the cabinet filters begin. Changing a form moves
// everything after it.
constexpr Place kAmpPlaces[6] = {{1, 1, 0x10}, {2, 2, 0x13}, {1, 1, 0x18}, {1, 2, 0x1B}, {2, 2, 0x1E}, {1, 2, 0x23}};
constexpr Filter kCabinetFilters[6][3] = {
    {kFlat, kFlat, kFlat},
    {{10, 31, 70, 50}, {1, 14, 64, 0}, kFlat},
    {{10, 34, 58, 35}, {1, 8, 64, 0}, {2, 26, 66, 0}},
    {{10, 36, 52, 50}, {1, 8, 64, 0}, {2, 16, 67, 0}},
    {{5, 22, 64, 7}, kFlat, kFlat},
    {{5, 30, 64, 7}, {1, 30, 64, 0}, kFlat},
};
constexpr Place kCabinetPlaces[3] = {{2, 2, 0x26}, {1, 1, 0x2B}, {1, 2, 0x2E}};

void filterAt(Prm* p, const Place& at, const Filter& f) {
    up_WriteFilter(p, at.form, at.shift, f.kind, f.frequency, f.gain, f.q, at.slot);
}
int clampTo(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
int ampType(const Prm* p) { return clampTo(p->param[1], 0, 4); }
bool flagged(const Prm* p) { return p->mode == 1; }
bool withDelays(const Prm* p) { return p->variant == 2 || p->variant == 3; }
bool withTempo(const Prm* p) { return p->variant == 4 || p->variant == 5; }
// An instance without a memory record counts its delay addresses from 0.
uint32_t delayBase(const Prm* p) { return p->memory ? p->memory->base[0] : 0; }

// The stored words of one cabinet variation. Cabinet 0 variation 0 is a flat
// biquad and the low-pass (402, 402, 19900): gain 1/16 at unit scale, its
// pole 19900. The others are ours, as TABLES.md says: a dip between 8 and
// 16 kHz (where every word fits the unit scale) whose depth and centre follow
// the cabinet and variation, and the same low-pass with its corner moved a
// semitone up per variation and a quarter octave down per cabinet.
void CabinetWords(int cabinet, int variation, int16_t biquad[5], int16_t firstOrder[3]) {
    cabinet = clampTo(cabinet, 0, 5);
    variation = clampTo(variation, 0, 20);
    if (cabinet == 0 && variation == 0) {
        up_CalFilter(44100, 2, 0, 0, 11, 0, 64, 0, biquad);
    } else {
        // The cap keeps the centre at 58 or below: cabinet 5 with variation 20 would give 5 + 2 =
        // 7 steps and is held at 6.
        const int centre = 52 + (variation / 4 + cabinet / 2 > 6 ? 6 : variation / 4 + cabinet / 2);
        // The gain runs from 63 down to 55, the latter for cabinet 5 with variation 20, where 25 /
        // 3 = 8.
        up_CalFilter(44100, 2, 0, 0, 10, centre, 63 - (variation + cabinet) / 3, 10, biquad);
    }
    // 12868 is 32768 - 19900 and 52668 is 32768 + 19900, so with no shift the formula below gives
    // back the pole 19900 exactly, and b = 0.0625 * 12868 / 2 = 402. The widest upward shift, 20
    // semitones, still leaves k below 1 and the pole positive.
    constexpr double kBase = 12868.0 / 52668.0;  // tan of the quoted low-pass's corner
    const double k = std::tan(std::atan(kBase) * std::exp2((variation - 3 * cabinet) / 12.0));
    const double pole = std::round(32768.0 * (1 - k) / (1 + k));
    const auto b = static_cast<int16_t>(std::lround(0.0625 * (32768.0 - pole) / 2));
    firstOrder[0] = b;
    firstOrder[1] = b;
    firstOrder[2] = static_cast<int16_t>(pole);
}

// Sets the output pair from the level trim and 0x3B from its complement to 128. tempoDelay mutes
// these same three slots, so whatever it applies has to end here for the sound to return.
void outputLevel(Prm* p) {
    const int16_t g = up_GetLvlCoe(p->levelTrim, 1);
    up_Coefs(p, {0x39, 0x3A, 0x3B}, {g, g, up_GetLvlCoe(128 - p->levelTrim, 1)});
}

// Drive and level share one writer because the factor v, chosen by the drive, scales the level
// word. For types 1 and 4 the drive also sets a tone filter's gain.
void driveAndLevel(Prm* p) {
    const int t = ampType(p), d = clampTo(p->param[0], 0, 100);
    int a, u, v;
    if (t == 1 || t == 4) {
        a = kCurveB[d], v = d <= 6 ? kCorrectionB[d] : 4096, u = d != 0 ? 4096 : 2048;
    } else if (t == 2 || t == 3) {
        a = kCurveC[d];
        u = d <= 4 ? kPairs[d][0] : 16384;
        v = d <= 4 ? kPairs[d][1] : 4096;
    } else {
        a = kCurveA[d], v = d <= 6 ? kCorrectionA[d] : 4096, u = 1024;
    }
    const int64_t l = kLevelCurve[static_cast<std::size_t>(clampTo(p->param[4], 0, 100))];
    // The shift by 18 brings the product down to a small word: full level with v = 4096 gives
    // 1024, and with v = 32767 gives 8191.
    const auto level = static_cast<int16_t>((l * v * 2 + 32768) >> 18);
    up_Coefs(p, {0x08, 0x09, 0x0A}, {static_cast<int16_t>(a), static_cast<int16_t>(u), level});
    // The gain climbs one step per 16 of drive (per 8 for type 1) and then jumps to its ceiling:
    // drive 48 gives 67 and 49 gives 68; for type 1, drive 56 gives 71 and 57 gives 72.
    if (t == 4) filterAt(p, kAmpPlaces[5], {2, 25, static_cast<uint8_t>(d > 48 ? 68 : 64 + d / 16), 0});
    else if (t == 1) filterAt(p, kAmpPlaces[4], {10, 22, static_cast<uint8_t>(d > 56 ? 72 : 64 + d / 8), 30});
}

void amplifierType(Prm* p) {
    static constexpr int16_t kW[5] = {0, 0, 0, 0, 3328}, kX[5] = {1, 128, 128, 128, 128};
    static constexpr int16_t kY[5] = {0, 0x2000, 0x1000, 0x1000, 0x7FFF};
    const int t = ampType(p);
    up_Coefs(p, {0x0B, 0x0C, 0x0D, 0x0E, 0x0F}, {kW[t], kX[t], kX[t], kY[t], kY[t]});
    for (int i = 0; i < 6; ++i) filterAt(p, kAmpPlaces[i], kAmpFilters[t][i]);
    outputLevel(p);
    // Has to follow the filter loop, which has just put the table gain of 64 into the filter that
    // the drive controls. In the other order the drive's gain would be lost for types 1 and 4.
    driveAndLevel(p);
}

// Serves both the cabinet and the variation parameter. The three tone filters depend on the
// cabinet alone, the stored words on both.
void cabinet(Prm* p) {
    const int c = clampTo(p->param[2], 0, 5);
    for (int i = 0; i < 3; ++i) filterAt(p, kCabinetPlaces[i], kCabinetFilters[c][i]);
    int16_t b[5], f[3];
    CabinetWords(c, p->param[3], b, f);
    up_Coefs(p, {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38}, {b[0], b[1], b[2], b[3], b[4], f[0], f[1], f[2]});
    outputLevel(p);
}

// The dry word comes from 128 - wet and the wet word from wet and extra parameter 0, which is why
// dispatch calls this for message 2 as well. Mode 1 uses other scale arguments.
void dryWet(Prm* p) {
    const int wet = up_WetByConnection(p, p->param[9]);
    const int k = flagged(p) ? 0 : 1;
    const int16_t d = up_GetWetCoe(k, 128 - wet, 64, 2), w = up_GetWetCoe(k, wet, p->extra[0], flagged(p) ? 2 : 1);
    up_Coefs(p, {0x3C, 0x3D, 0x3E, 0x3F}, {d, d, w, w});
}

void delayLevel(Prm* p) {
    const int l = p->param[10];
    const int16_t w = flagged(p) ? up_GetWetCoe(0, l, 64, 0) : up_GetOutCoe(1, l, 64, 1);
    up_Coefs(p, {0x41, 0x42}, {w, w});
}
void balance(Prm* p) {
    int16_t m[2];
    up_CalMixPair(1, 0, p->param[11], 64, m);
    up_Coefs(p, {0x43, 0x44, 0x45}, {m[0], m[1], 0});
}
// The index is passed in because feedback is parameter 8 in the delay variants and parameter 6 in
// the tempo variants.
void feedback(Prm* p, int index) {
    up_Coefs(p, {0x40}, {static_cast<int16_t>(up_CalCentred(flagged(p) ? 516 : 500, p->param[index]) >> 1)});
}
// Parameter 5 drives addresses 0 and 1 together; parameters 6 and 7 map to addresses 2 and 3
// through index - 4.
void tap(Prm* p, int index) {
    const uint32_t a = delayBase(p) + up_CalDly10(p->sampleRate, p->param[index]);
    if (index == 5) up_Addrs(p, {0, 1}, {a, a});
    else up_Addrs(p, {static_cast<uint16_t>(index - 4)}, {a});
}

void tempoUpdate(Prm* p) {
    up_WriteTempoDelays(p, delayBase(p), 5, {0, 1, 2, 3});
    outputLevel(p);
}
// New delay times are applied behind a mute of the output slots, one tick later, so that the jump
// of the addresses is not heard.
void tempoDelay(Prm* p) { up_MuteThenApply(p, tempoUpdate, 1, {0x39, 0x3A, 0x3B}); }

// Indices 0-4 and 9 mean the same in all variants and return from the switch. Indices 5-8 depend
// on the delay section, and 10 and 11 are reached only when there is one.
void parameter(Prm* p, int index) {
    switch (index) {
    case 0:
    case 4: driveAndLevel(p); return;
    case 1: amplifierType(p); return;
    case 2:
    case 3: cabinet(p); return;
    case 9: dryWet(p); return;
    default: break;
    }
    if (withDelays(p)) {
        if (index >= 5 && index <= 7) tap(p, index);
        else if (index == 8) feedback(p, 8);
    } else if (withTempo(p)) {
        if (index == 5 || index == 7 || index == 8) tempoDelay(p);
        else if (index == 6) feedback(p, 6);
    } else {
        return;
    }
    if (index == 10) delayLevel(p);
    else if (index == 11) balance(p);
}

// One index is enough per group: 1 also covers drive and level (0 and 4), and 2 covers the
// variation (3).
void initialise(Prm* p) {
    p->initialising = 1;
    const int16_t l = up_GetLvlCoe(64, 2);
    up_Coefs(p, {0x00, 0x01, 0x02, 0x03}, {l, l, l, l});
    if (!flagged(p)) up_Coefs(p, {0x04}, {2048});
    up_WriteFilter(p, 1, 1, 11, 0, 64, 0, 0x05);
    for (int index : {1, 2, 9}) parameter(p, index);
    if (withDelays(p)) {
        up_Coefs(p, {0x46, 0x47, 0x48, 0x49}, {0x2000, 0x2000, 0x7FFF, 0x7FFF});
        for (int index : {1, 2, 5, 6, 7, 8, 9, 10, 11}) parameter(p, index);
    } else if (withTempo(p)) {
        up_Coefs(p, {0x46, 0x48, 0x49}, {0x2000, 0x7FFF, 0x7FFF});
        // Index 5 stands for 7 and 8 too, since all three lead to tempoDelay.
        for (int index : {1, 2, 5, 6, 9, 10, 11}) parameter(p, index);
    }
    p->initialising = 0;
}

// Variants above 5 and unlisted messages are ignored. Message 20 with argument 11 recomputes the
// delays that follow the host tempo, so it matters only to variants 4 and 5.
void dispatch(Prm* p, int message, int argument) {
    if (p->variant > 5) return;
    if (message == 0) {
        initialise(p);
    } else if (message == 1 && argument >= 0 && argument <= 11) {
        parameter(p, argument);
    } else if (message == 2 && argument == 0) {
        dryWet(p);
        if (withDelays(p) || withTempo(p)) delayLevel(p);
    } else if (message == 20 && argument == 11 && withTempo(p)) {
        tempoDelay(p);
    }
}

}  // namespace

const EffectTypeModule AmpCabinetModule =
    up_ModuleRecord<ModuleEntries<kParams>>(6, kImage, up_FixedProgram<kCoefficients>, dispatch);

}  // namespace keff::up
