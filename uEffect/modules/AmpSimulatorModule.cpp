// The amplifier simulator: a drive stage, seven amplifier types of five tone
// filters each, a first-order low-pass and dry/wet mixing. A type change mutes
// the output and loads the new filters four deferred-call ticks later, so the
// switch is not heard.
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Converts the simulator's parameters into coefficient words through a few writers that parameter
// and extraParameter select. Parameters that feed the same words share a writer, such as drive and
// level. A type change is split in two: lowPass runs at once, while loadFilters runs behind a mute
// and ends with levelWords, which gives the muted slots their level back. Each word below holds a
// value in its upper half and a slot in its lower half, so 0xE223001A puts 0xE223 in slot 26.
constexpr uint32_t kInitCoefficients[] = {0x00000017, 0xE223001A, 0x0000001B, 0x5CCD001C, 0x7FFF0016,
                                          0x20000000, 0x20000001, 0x20000042, 0x20000043};
const ProgramImage<2> kImage{{}, {0, 1}};

constexpr uint16_t kExtraCodes[] = {251, 268};
constexpr uint16_t kExtraMax[] = {76, 76};
constexpr uint16_t kExtraMin[] = {52, 52};
constexpr VariantParams kVariants[1] = {
    {0x4B01,
     {107, 78, 7, 43, 163, 163, 163, 163, 163, 8, 163, 163, 163, 163, 163, 163},
     {127, 6, 60, 127, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0},
     {0, 0, 34, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}},
};
constexpr ModuleParams kParams{1, kVariants, 2, kExtraCodes, kExtraMax, kExtraMin, nullptr};

// Indexed by the drive rescaled from 0-127 to 0-100: drive 64 reads entry 6400 / 127 = 50, which
// is 2340.
constexpr uint16_t kDriveCurve[101] = {
    8,     9,     14,    19,    24,    29,    36,    43,    51,    59,    69,    79,    90,    103,   116,
    131,   147,   164,   182,   203,   224,   248,   273,   301,   330,   362,   395,   432,   470,   512,
    556,   603,   654,   708,   765,   826,   891,   960,   1033,  1111,  1194,  1281,  1374,  1473,  1577,
    1687,  1804,  1927,  2057,  2194,  2340,  2493,  2654,  2825,  3004,  3193,  3392,  3602,  3823,  4055,
    4298,  4555,  4824,  5107,  5404,  5716,  6043,  6387,  6747,  7124,  7520,  7934,  8369,  8823,  9300,
    9798,  10319, 10865, 11435, 12032, 12656, 13307, 13988, 14700, 15443, 16219, 17028, 17874, 18756, 19676,
    20636, 21636, 22680, 23768, 24901, 26083, 27313, 28595, 29930, 31320, 32767};
// Indexed by the unscaled drive. The last entry equals the 4096 used above drive 6, so the factor
// has no step there.
constexpr uint16_t kLowDriveGain[7] = {32767, 13307, 9162, 6880, 5404, 4369, 4096};
constexpr auto kOutputCurve = [] {
    std::array<int16_t, 101> c{};
    for (int i = 0; i <= 100; ++i) c[i] = static_cast<int16_t>(32767.0 * i * i / 10000.0 + 0.5);
    return c;
}();

struct FilterSetting {
    uint8_t kind, frequency, gain, q;
};
// Rows are amplifier types and columns match kFilterSlots. Type 0 is flat in all five places.
constexpr FilterSetting kAmpFilterSets[7][5] = {
    {{11, 0, 64, 0}, {11, 0, 64, 0}, {11, 0, 64, 0}, {11, 0, 64, 0}, {11, 0, 64, 0}},
    {{1, 25, 64, 0}, {0, 48, 64, 0}, {11, 0, 64, 0}, {2, 25, 76, 0}, {7, 38, 76, 0}},
    {{1, 23, 64, 0}, {0, 51, 64, 0}, {11, 0, 64, 0}, {2, 26, 69, 0}, {10, 34, 58, 19}},
    {{1, 26, 64, 0}, {0, 41, 64, 0}, {11, 0, 64, 0}, {2, 15, 76, 0}, {10, 43, 76, 20}},
    {{1, 11, 64, 0}, {0, 47, 64, 0}, {10, 14, 68, 20}, {10, 35, 69, 20}, {10, 41, 74, 20}},
    {{1, 14, 64, 0}, {0, 47, 64, 0}, {10, 14, 69, 20}, {10, 34, 61, 50}, {3, 38, 70, 30}},
    {{1, 11, 64, 0}, {0, 47, 64, 0}, {2, 14, 66, 0}, {10, 21, 56, 60}, {10, 36, 52, 60}},
};
struct FilterSlots {
    int form, shift, count;
    uint16_t slots[5];
};
// Filter words are not stored in slot order: the first goes to the highest slot of its group. The
// first-order filter has a count of 3, and its two trailing zeros must stay outside that count,
// since slot 0 holds a level word.
constexpr FilterSlots kFilterSlots[5] = {{2, 2, 5, {8, 4, 5, 6, 7}},
                                         {1, 1, 3, {11, 9, 10, 0, 0}},
                                         {2, 1, 5, {37, 33, 34, 35, 36}},
                                         {2, 2, 5, {42, 38, 39, 40, 41}},
                                         {2, 4, 5, {47, 43, 44, 45, 46}}};

int ampType(const Prm* p) { return p->param[1] > 6 ? 6 : p->param[1]; }

void driveAndLevel(Prm* p) {
    const int drive = p->param[0] > 127 ? 127 : p->param[0];
    const int level = p->param[3] > 127 ? 127 : p->param[3];
    const auto w0 = static_cast<int16_t>(kDriveCurve[drive * 100 / 127]);
    const int16_t w1 = drive == 0 ? 0x0800 : 0x1000;
    const uint32_t e = drive <= 6 ? kLowDriveGain[drive] : 4096u;
    const auto g = static_cast<uint32_t>(kOutputCurve[level * 100 / 127]);
    // Rounded product of level and drive factor. Full level at drive 6 or more gives 4096, which
    // is written as it stands in mode 1 and as 4096 >> 3 = 512 otherwise.
    const uint32_t l = (g * e + 0x4000) >> 15;
    const auto w2 = static_cast<int16_t>(p->mode == 1 ? static_cast<int16_t>(l) : static_cast<int16_t>(l) >> 3);
    up_Coefs(p, {12, 21, 29}, {w0, w1, w2});
}

// Combines the level trim with the gain from extra parameter 1. The level is halved first, which
// leaves a factor of two for the gain before the cast to 16 bits. Slot 49 takes the complement of
// the trim, with the scale argument swapped between the modes.
void levelWords(Prm* p) {
    const int16_t a = up_GetLvlCoe(p->levelTrim, p->mode == 1 ? 1 : 2);
    const auto c = static_cast<int16_t>(up_GainUnclamped(p->extra[1]) * static_cast<float>(a >> 1));
    up_Coefs(p, {0, 1}, {c, c});
    const int16_t out = up_GetLvlCoe(128 - p->levelTrim, p->mode == 1 ? 2 : 1);
    up_Coefs(p, {49}, {out});
}

// Reads the type when it runs, not when the change was requested, so the filters match the
// parameter's value at that tick.
void loadFilters(Prm* p) {
    const FilterSetting* set = kAmpFilterSets[ampType(p)];
    for (int i = 0; i < 5; ++i) {
        const FilterSlots& s = kFilterSlots[i];
        up_WriteFilterTo(p, s.form, s.shift, set[i].kind, set[i].frequency, set[i].gain, set[i].q, s.slots, s.count);
    }
    levelWords(p);
}

// Gain and q depend on the amplifier type as well as the frequency on parameter 2, so both
// parameters lead here.
void lowPass(Prm* p) {
    int gain = 64, q = 7;
    switch (ampType(p)) {
    case 1: gain = 56, q = 15; break;
    case 2: gain = 64, q = 15; break;
    case 6: gain = 67, q = 15; break;
    default: break;
    }
    static constexpr uint16_t kSlots[3] = {32, 30, 31};
    up_WriteFilterTo(p, 1, 2, 0, p->param[2], gain, q, kSlots, 3);
}

// Connection 1 overrides the parameter with full wet and records that in wetForced. The other
// branch resets the flag and slot 48, so nothing of the override remains after the connection
// changes.
void dryWet(Prm* p) {
    int wet = p->param[9] > 127 ? 127 : p->param[9];
    if (p->connection == 1) {
        p->wetForced = 1;
        up_Coefs(p, {48}, {0x4000});
        wet = 127;
    } else {
        p->wetForced = 0;
        up_Coefs(p, {48}, {11599});
    }
    const auto [d, w] = up_DryWetWords(p, 0, wet);
    up_Coefs(p, {66, 67, 60, 63, 61, 64, 62, 65}, {0x2000, 0x2000, d, d, w, w, 0, 0});
}

void parameter(Prm* p, int index) {
    switch (index) {
    case 0:
    case 3: driveAndLevel(p); break;
    case 1:
        // The muted slots are exactly those that levelWords writes. A slot added here without a
        // matching write there would stay silent after a type change.
        up_MuteThenApply(p, loadFilters, 4, {0, 1, 49});
        lowPass(p);
        break;
    case 2: lowPass(p); break;
    case 9: dryWet(p); break;
    default: break;
    }
}

void extraParameter(Prm* p, int index) {
    if (index == 0) dryWet(p);
    else if (index == 1) levelWords(p);
}

void initialise(Prm* p) {
    p->initialising = 1;
    up_Coefs(p, {14, 16, 17, 19, 20}, {0, 0x0080, 0x0080, 0x2000, 0x2000});
    levelWords(p);
    // Index 0 covers the level (3) as well, because both lead to driveAndLevel.
    for (int index : {0, 1, 2, 9}) parameter(p, index);
    extraParameter(p, 0);
    p->initialising = 0;
}

}  // namespace

const EffectTypeModule AmpSimulatorModule = up_ModuleRecord<ModuleEntries<kParams>>(
    1, kImage, up_FixedProgram<kInitCoefficients>, up_Dispatch<1, initialise, parameter, extraParameter>);

}  // namespace keff::up
