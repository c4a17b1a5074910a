// The rotary speaker: amplitude and pitch modulation by four oscillators, an
// overdrive stage, cabinet filters (fixed or by amp type), a presence filter
// and a two-band equaliser. Variants 0-2 have one rotor and a dry/wet mix;
// variants 3-5 split the sound at a crossover into two paths with a balance.
//
// Slot layout (ours; the host's program keeps these groups): EQ low 0-4/5-9
// and EQ high 10-14/15-19 (variants 0-2), EQ low 85-89 and high 90-94
// (variants 3-5), drive 20-22, presence 23-27, cabinet F1 28-30, F2 31-33,
// F3 34-38, F4 39-43, post-drive set 44-48, clip curve 49-58, depth 59-66,
// dry/wet or balance 67-74, crossover 75-79 and 80-84, descriptor 100-120.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Turns the host's messages into coefficient and oscillator words for the rotary effect. Message 0
// runs initialise, which writes the words that depend on the variant alone and then replays
// parameters through the same parameter function that message 1 uses for a single change. Each
// handler recomputes its words from the values held in Prm, so it can be run again at any time.
// Filters go through filterAt, while oscillator words are edited in place and take a later
// up_Commit. Most indexes mean something different on either side of twoPaths, so a change to an
// index has to be checked for both groups.
constexpr auto descriptorWords(bool setB) {
    constexpr uint16_t a[21] = {0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x7FFF, 0,      0x7FFF, 0,     0x4000,
                                0,      0x4000, 0,      0x4000, 0x4000, 0x4000, 0,      0x4000, 0x4000, 0x4000};
    uint16_t v[21] = {};
    // Set B differs from set A in two entries: 15 and 19 drop from 0x4000 to 0, which are slots
    // 115 and 119.
    for (int i = 0; i < 21; ++i) v[i] = setB && (i == 15 || i == 19) ? 0 : a[i];
    return up_Settings(v, 100);
}
constexpr auto kCoefficientsA = descriptorWords(false);
constexpr auto kCoefficientsB = descriptorWords(true);
constexpr AddressSetting kAddressesA[10] = {{0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 0}, {6, 2}, {7, 2}, {8, 2}, {9, 2}};
// Entries 0-4 repeat set A and 5-9 differ, so a change to the common part has to be made in both
// tables.
constexpr AddressSetting kAddressesB[10] = {{0, 1}, {1, 2}, {2, 2}, {3, 2}, {4, 2},
                                            {5, 0x0801}, {6, 0x0802}, {7, 0x0802}, {8, 0x0802}, {9, 0x0802}};
constexpr OscillatorSetting kOscillatorsA[4] = {{0, 0, 0x0400}, {1, 0, 0x0400}, {2, 0, 0x0800}, {3, 0, 0x0800}};
constexpr OscillatorSetting kOscillatorsB[4] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0x0800}, {3, 0, 0x0800}};
// These are the two slots where dryWet puts its first word r; moving that word to other slots
// means changing this pair too.
const ProgramImage<2> kImage{{}, {67, 71}};

// Each KIND expands to three lists of sixteen (codes, maxima, minima), and a column's position is
// the index that parameter() receives. The columns with code 163 have a maximum of 0 and no effect
// in parameter() for the variants that use them.
#define KIND0 {39, 40, 163, 163, 163, 21, 22, 28, 29, 8, 163, 163, 163, 51, 7, 43}, \
              {127, 127, 0, 0, 0, 40, 76, 58, 76, 127, 0, 0, 0, 127, 60, 127}, \
              {0, 0, 0, 0, 0, 4, 52, 28, 52, 1, 0, 0, 0, 0, 34, 0}
// Differs from KIND0 in column 2 alone: code 78 with range 0-3 is the amp type that ampType reads
// for variant 2.
#define KIND1 {39, 40, 78, 163, 163, 21, 22, 28, 29, 8, 163, 163, 163, 51, 7, 43}, \
              {127, 127, 3, 0, 0, 40, 76, 58, 76, 127, 0, 0, 0, 127, 60, 127}, \
              {0, 0, 0, 0, 0, 4, 52, 28, 52, 1, 0, 0, 0, 0, 34, 0}
#define KIND2 {50, 52, 53, 54, 163, 21, 22, 28, 29, 164, 55, 56, 163, 51, 7, 43}, \
              {127, 127, 127, 127, 0, 40, 76, 58, 76, 127, 54, 60, 0, 127, 60, 127}, \
              {0, 0, 0, 1, 0, 4, 52, 28, 52, 1, 14, 0, 0, 0, 34, 0}
// Differs from KIND2 in column 12 alone, where variant 5 keeps its amp type; variant 2 has the
// same control in column 2.
#define KIND3 {50, 52, 53, 54, 163, 21, 22, 28, 29, 164, 55, 56, 78, 51, 7, 43}, \
              {127, 127, 127, 127, 0, 40, 76, 58, 76, 127, 54, 60, 3, 127, 60, 127}, \
              {0, 0, 0, 1, 0, 4, 52, 28, 52, 1, 14, 0, 0, 0, 34, 0}
// The position in this table is p->variant. twoPaths, getProgram and the per-variant switches test
// these positions, so reordering the rows changes which code runs.
constexpr VariantParams kVariants[6] = {{0x4501, KIND0}, {0x4502, KIND0}, {0x4503, KIND1},
                                      {0x5601, KIND2}, {0x5602, KIND2}, {0x5603, KIND3}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra);

// Gain stands before frequency here, while up_CalFilter takes frequency first; filterAt swaps
// them. {1, 64, 25, 0} is therefore kind 1, gain 64, frequency 25, q 0.
struct Record {
    uint8_t kind, gain, frequency, q;
};
constexpr Record kFlat{11, 64, 0, 0};
// Rows are amp types 0-3, columns the filters F1-F4. amp() replaces row 1 for variant 2 and row 3
// for variant 5, so row 1 serves variant 5 and row 3 serves variant 2.
constexpr Record kAmpPresets[4][4] = {
    {kFlat, kFlat, kFlat, kFlat},
    {{1, 64, 25, 0}, {0, 64, 48, 0}, {2, 76, 25, 0}, {7, 76, 38, 0}},
    {{1, 64, 23, 0}, {0, 64, 51, 0}, {2, 69, 26, 0}, {10, 58, 34, 19}},
    {{1, 64, 26, 0}, {0, 64, 41, 0}, {2, 76, 15, 0}, {10, 76, 43, 20}},
};
constexpr Record kVariant2Type1[4] = {{1, 64, 25, 0}, {0, 64, 46, 0}, {2, 76, 25, 0}, {10, 67, 34, 10}};
constexpr Record kVariant5Type3[4] = {kFlat, {0, 64, 43, 0}, {6, 73, 25, 0}, {10, 72, 40, 10}};

bool twoPaths(const Prm* p) { return p->variant >= 3; }

// Computes one filter and writes it to consecutive slots from first. The caller must leave room
// for the form it asks for: form 1 at 28 fills 28-30, form 2 at 34 fills 34-38.
void filterAt(Prm* p, int form, int shift, const Record& r, uint16_t first) {
    int16_t w[5];
    up_CalFilter(p->sampleRate, form, shift, shift, r.kind, r.frequency, r.gain, r.q, w);
    const int n = form == 1 ? 3 : 5;
    uint16_t slots[5];
    for (int i = 0; i < n; ++i) slots[i] = static_cast<uint16_t>(first + i);
    p->WriteCoefficients(p, n, w, slots);
}

void cabinet(Prm* p, const Record (&f)[4]) {
    filterAt(p, 1, 1, f[0], 28);
    filterAt(p, 1, 1, f[1], 31);
    filterAt(p, 2, 1, f[2], 34);
    filterAt(p, 2, 4, f[3], 39);
}

// All four oscillators are edited before the single commit. Oscillators 0 and 2 pass 0 as the
// third argument, 1 and 3 pass 1.
void speed(Prm* p) {
    for (int n = 0; n < 4; ++n) EditOscillatorWord(1, p->param[0], n & 1, up_Osc(p, n));
    up_Commit(p, 1, {0, 1, 2, 3});
}

// Rewrites both bands whichever of indexes 5-8 changed. With one rotor each band goes to two slot
// groups, with two paths to one, and the low band's shift is then 4 instead of 1.
void eq(Prm* p) {
    if (twoPaths(p)) {
        filterAt(p, 2, 4, {2, static_cast<uint8_t>(p->param[6]), static_cast<uint8_t>(p->param[5]), 0}, 85);
        filterAt(p, 2, 4, {7, static_cast<uint8_t>(p->param[8]), static_cast<uint8_t>(p->param[7]), 0}, 90);
    } else {
        const Record low{2, static_cast<uint8_t>(p->param[6]), static_cast<uint8_t>(p->param[5]), 0};
        const Record high{7, static_cast<uint8_t>(p->param[8]), static_cast<uint8_t>(p->param[7]), 0};
        filterAt(p, 2, 1, low, 0);
        filterAt(p, 2, 1, low, 5);
        filterAt(p, 2, 4, high, 10);
        filterAt(p, 2, 4, high, 15);
    }
}

void drive(Prm* p) {
    int16_t w[3];
    // Mode 1 takes 3 off the level trim before the drive words are computed: a trim of 64 goes in
    // as 61.
    up_CalDrive(p->param[13], p->param[15], p->connection, p->levelTrim - (p->mode == 1 ? 3 : 0), w);
    up_Coefs(p, {20, 21, 22}, {w[0], w[1], w[2]});
}

// Has a meaning for variants 2 and 5, which keep the type in different parameters. Values above 3
// become 3 so that the result can index the four rows of kAmpPresets.
int ampType(const Prm* p) {
    const int t = p->variant == 2 ? p->param[2] : p->param[12];
    return t > 3 ? 3 : t;
}

// The frequency is parameter 14, while gain and q come from the variant. For variants 2 and 5 the
// amp type decides: type 1 gives gain 56 and q 15, type 2 gives 64 and 15, types 0 and 3 keep 64
// and 7.
void presence(Prm* p) {
    int gain = 64, q = 7;
    if (p->variant == 3 || p->variant == 4) {
        q = 8;
    } else if (p->variant == 2 || p->variant == 5) {
        const int t = ampType(p);
        if (t == 1) gain = 56, q = 15;
        else if (t == 2) q = 15;
    }
    filterAt(p, 2, 1, {4, static_cast<uint8_t>(gain), static_cast<uint8_t>(p->param[14]), static_cast<uint8_t>(q)}, 23);
}

void amp(Prm* p) {
    const int t = ampType(p);
    if (p->variant == 2) cabinet(p, t == 1 ? kVariant2Type1 : kAmpPresets[t]);
    else cabinet(p, t == 3 ? kVariant5Type3 : kAmpPresets[t]);
    // The presence gain and q depend on the amp type, so without this call they would stay at the
    // previous type's values.
    presence(p);
}

void depth(Prm* p) {
    const int d = p->param[1];
    const auto a = static_cast<int16_t>(up_CalNegWord(d));
    // The two shares truncate separately: d = 127 gives 3 here and 8 from d / 15, and d below 15
    // gives 0 for both.
    const auto b = static_cast<int16_t>(up_CalWordB(d >> 5));
    const auto c = static_cast<int16_t>(up_CalWordB(d / 15));
    up_Coefs(p, {59, 60, 61, 62, 63, 64, 65, 66}, {a, a, a, a, b, b, c, c});
}

// Handles the first path's half of the eight depth slots; depthB fills the other four, so the two
// together cover what depth writes in one go.
void depthA(Prm* p) {
    const auto a = static_cast<int16_t>(up_CalNegWord(p->param[1]));
    const auto b = static_cast<int16_t>(up_CalWordB(p->param[1] >> 2));
    up_Coefs(p, {59, 60, 63, 64}, {a, a, b, b});
}

// Takes its depth from parameter 2 and divides by 8 where depthA divides by 4: 127 becomes 15 here
// and 31 there.
void depthB(Prm* p) {
    const auto a = static_cast<int16_t>(up_CalNegWord(p->param[2]));
    const auto b = static_cast<int16_t>(up_CalWordB(p->param[2] >> 3));
    up_Coefs(p, {61, 62, 65, 66}, {a, a, b, b});
}

void dryWet(Prm* p) {
    const int wet = up_WetByConnection(p, p->param[9]);
    const auto [r, w] = up_DryWetWords(p, 0, wet);
    up_Coefs(p, {67, 68, 69, 70, 71, 72, 73, 74}, {r, w, w, w, r, w, w, w});
}

void balance(Prm* p) {
    const int b = p->param[3] > 127 ? 127 : p->param[3];
    // The two arguments add up to 128, so b = 64 gives both paths the same word. With b at most
    // 127 the first argument never falls below 1, while the second reaches 0.
    const int16_t r = up_GetWetCoe(0, 128 - b, 64, 1), w = up_GetWetCoe(0, b, 64, 1);
    for (uint16_t s = 67; s <= 70; ++s) {
        const int16_t word = s < 69 ? r : w;
        p->WriteCoefficients(p, 1, &word, &s);
    }
}

// Places the two filters around the chosen frequency x. Variant 3 leaves a gap, so x = 14 gives 12
// and 17; variants 4 and 5 overlap, giving 15 and 13. The range 14-54 keeps x - 2 from wrapping in
// the cast.
void crossover(Prm* p) {
    const int x = p->param[10];
    if (p->variant == 3) {
        filterAt(p, 2, 1, {4, 64, static_cast<uint8_t>(x - 2), 10}, 75);
        filterAt(p, 2, 1, {5, 64, static_cast<uint8_t>(x + 3), 15}, 80);
    } else {
        filterAt(p, 2, 1, {4, 64, static_cast<uint8_t>(x + 1), 10}, 75);
        filterAt(p, 2, 1, {5, 64, static_cast<uint8_t>(x - 1), 13}, 80);
    }
}

void speedSpread(Prm* p) {
    // The offsets keep the two oscillators 60 apart: parameter 60 gives 64 and 124. Oscillators 0
    // and 3 are left alone and are not committed.
    EditOscillatorWord(4, p->param[11] + 4, 0, up_Osc(p, 1));
    EditOscillatorWord(4, p->param[11] + 64, 0, up_Osc(p, 2));
    up_Commit(p, 3, {1, 2});
}

void parameter(Prm* p, int index) {
    const bool two = twoPaths(p);
    switch (index) {
    case 0: speed(p); break;
    case 1: two ? depthA(p) : depth(p); break;
    case 2:
        if (two) depthB(p);
        else if (p->variant == 2) amp(p);
        break;
    case 3:
        if (two) balance(p);
        break;
    case 5:
    case 6:
    case 7:
    case 8: eq(p); break;
    case 9:
        // Two-path variants write no coefficient for index 9; it just records whether the
        // connection forces the wet level.
        if (two) p->wetForced = p->connection == 1 ? 1 : 0;
        else dryWet(p);
        break;
    case 10:
        if (two) crossover(p);
        break;
    case 11:
        if (two) speedSpread(p);
        break;
    case 12:
        if (p->variant == 5) amp(p);
        break;
    case 13:
    case 15: drive(p); break;
    case 14: presence(p); break;
    default: break;
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    // Variants 2 and 5 have no case here because their cabinet follows the amp type, which the
    // replay below sets through index 2 or 12.
    switch (p->variant) {
    case 0: cabinet(p, {{1, 64, 0, 0}, {0, 64, 47, 0}, {10, 68, 34, 10}, {10, 68, 40, 15}}); break;
    case 1: cabinet(p, {{1, 64, 0, 0}, {0, 64, 56, 0}, {10, 72, 41, 10}, {2, 68, 24, 0}}); break;
    case 3: cabinet(p, {{1, 64, 0, 0}, {0, 64, 43, 0}, {10, 68, 32, 10}, {2, 69, 27, 0}}); break;
    case 4: cabinet(p, {kFlat, {0, 64, 57, 0}, {10, 70, 34, 11}, {2, 71, 26, 0}}); break;
    default: break;
    }
    filterAt(p, 2, 1, kFlat, 44);
    static constexpr int kHardness[6] = {48, 104, 112, 48, 104, 112};
    int16_t block[13] = {};
    up_CalClipCurve(kHardness[p->variant], block);
    static constexpr uint16_t kClipSlots[10] = {49, 50, 51, 52, 53, 54, 55, 56, 57, 58};
    // Slots 49-58 take the ten words from block[3] on; the first three words of the block are not
    // written.
    p->WriteCoefficients(p, 10, block + 3, kClipSlots);
    if (twoPaths(p)) {
        // One index stands for each group that shares a handler, for example 5 also covers 6, and
        // 13 covers 15. A new parameter with its own handler must be added here or its slots miss
        // their starting words.
        for (int index : {0, 1, 2, 3, 5, 7, 9, 10, 11}) parameter(p, index);
        if (p->variant == 5) parameter(p, 12);
        parameter(p, 13);
        parameter(p, 14);
    } else {
        for (int index : {0, 1}) parameter(p, index);
        if (p->variant == 2) parameter(p, 2);
        for (int index : {5, 7, 9, 13, 14}) parameter(p, index);
    }
    p->initialising = 0;
}

void getProgram(Prm* p, ProgramDescriptor* d) {
    // The sizes passed are in bytes, since sizeof is taken of whole arrays. The threshold has to
    // agree with twoPaths.
    if (p->variant >= 3)
        SetProgramDescriptor(d, sizeof kCoefficientsB, kCoefficientsB.data(), sizeof kAddressesB, kAddressesB,
                             sizeof kOscillatorsB, kOscillatorsB, 0, nullptr);
    else
        SetProgramDescriptor(d, sizeof kCoefficientsA, kCoefficientsA.data(), sizeof kAddressesA, kAddressesA,
                             sizeof kOscillatorsA, kOscillatorsA, 0, nullptr);
}

// The variant check comes first because initialise indexes the six-entry kHardness with it.
// Message 2 with argument 0 refreshes the level, which is the balance (index 3) for two paths and
// dry/wet (index 9) otherwise.
void dispatch(Prm* p, int message, int argument) {
    if (p->variant > 5) return;
    if (message == 0) initialise(p);
    else if (message == 1) parameter(p, argument);
    else if (message == 2 && argument == 0) parameter(p, twoPaths(p) ? 3 : 9);
}

}  // namespace

// The count 6 has to match the length of kVariants and the bound tested in dispatch.
const EffectTypeModule RotaryModule = up_ModuleRecord<ModuleEntries<kParams>>(6, kImage, getProgram, dispatch);

}  // namespace keff::up
