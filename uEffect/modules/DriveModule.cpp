// The distortion family: a drive stage (input gain, clip curve, output
// compensation), tone filters, an optional compressor, an optional delay
// (free, three taps or tempo-synchronised) and dry/wet mixing, plus a user
// filter set by extra parameters. Sixteen variants; 12 to 15 have parameter
// tables but no handler.
#include "uEffect/com/up_com.h"
#include "uEffect/families/up_envelope.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint32_t kInitCoefficients[] = {0x80000000, 0x00000001, 0x7FFF000C};
const ProgramImage<2> kImage{{}, {2, 3}};

// Stands as the maximum at the delay-time positions: index 0 for the single delay, indexes 0 to 2
// for the three taps.
constexpr uint16_t M = kRangeMemory;

// The three ROW0 lists hold eleven entries each and must stay the same length. Variants 0 and 1
// pad them to sixteen with five unused entries, while variant 3 appends four compressor parameters
// and one pad. Code 163 with the range 0 to 0 marks an unused position.
#define ROW0_CODES 51, 21, 22, 7, 43, 163, 24, 25, 27, 8, 64
#define ROW0_MAX 127, 40, 76, 60, 127, 0, 54, 76, 120, 127, 127
#define ROW0_MIN 0, 4, 52, 34, 0, 0, 14, 52, 1, 1, 0
#define ROW1 {51, 78, 7, 43, 163, 163, 163, 163, 163, 8, 64, 163, 163, 163, 163, 163}, \
             {127, 3, 60, 127, 0, 0, 0, 0, 0, 127, 127, 0, 0, 0, 0, 0}, {0, 0, 34, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
// The ranges are kept apart from the codes because variants 12 and 14 take the same ranges with
// another code list; ROW4_RANGES serves 13 and 15 in the same way.
#define ROW3_RANGES {M, 127, 127, 127, 127, 76, 76, 0, 0, 127, 19, 15, 121, 7, 0, 0}, \
                    {1, 1, 0, 0, 0, 52, 52, 0, 0, 1, 0, 0, 79, 0, 0, 0}
#define ROW3 {129, 105, 106, 107, 108, 109, 110, 163, 163, 8, 111, 112, 113, 114, 163, 163}, ROW3_RANGES
#define ROW4_RANGES {M, M, M, 127, 127, 127, 127, 76, 76, 127, 0, 0, 0, 0, 0, 0}, \
                    {1, 1, 1, 1, 0, 0, 0, 52, 52, 1, 0, 0, 0, 0, 0, 0}
#define ROW4 {81, 82, 104, 105, 106, 107, 108, 109, 110, 8, 163, 163, 163, 163, 163, 163}, ROW4_RANGES
#define ROW5 {130, 105, 106, 107, 108, 109, 110, 127, 128, 8, 111, 112, 113, 114, 163, 163}, \
             {19, 127, 127, 127, 127, 76, 76, 127, 127, 127, 19, 15, 121, 7, 0, 0}, \
             {0, 1, 0, 0, 0, 52, 52, 1, 1, 1, 0, 0, 79, 0, 0, 0}
#define ROW6 {130, 105, 106, 107, 108, 109, 110, 127, 128, 8, 163, 163, 163, 163, 163, 163}, \
             {19, 127, 127, 127, 127, 76, 76, 127, 127, 127, 0, 0, 0, 0, 0, 0}, \
             {0, 1, 0, 0, 0, 52, 52, 1, 1, 1, 0, 0, 0, 0, 0, 0}
#define CODES_5_20 {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}

// The position in this table is the variant number that handlerOf switches on, so rows cannot be
// reordered on their own. The parameter positions within a row must agree with layoutOf.
constexpr VariantParams kVariants[16] = {
    {0x4900, {ROW0_CODES, 163, 163, 163, 163, 163}, {ROW0_MAX, 0, 0, 0, 0, 0}, {ROW0_MIN, 0, 0, 0, 0, 0}},
    {0x4A00, {ROW0_CODES, 163, 163, 163, 163, 163}, {ROW0_MAX, 0, 0, 0, 0, 0}, {ROW0_MIN, 0, 0, 0, 0, 0}},
    {0x4B00, ROW1},
    {0x4901, {ROW0_CODES, 65, 66, 68, 69, 163}, {ROW0_MAX, 19, 15, 121, 7, 0}, {ROW0_MIN, 0, 0, 79, 0, 0}},
    {0x6000, ROW3},
    {0x6001, ROW3},
    {0x5F00, ROW4},
    {0x5F01, ROW4},
    {0x6500, ROW5},
    {0x6501, ROW5},
    {0x6400, ROW6},
    {0x6401, ROW6},
    {0xF300, CODES_5_20, ROW3_RANGES},
    {0xF301, CODES_5_20, ROW4_RANGES},
    {0xF302, CODES_5_20, ROW3_RANGES},
    {0xF303, CODES_5_20, ROW4_RANGES},
};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelAndFilterExtras);

// Fixed settings for whatever a handler has no parameter for. The input and output corners are
// written for each handler at initialisation; fixed and edge serve only the delay handlers, as
// low-pass frequency and clip curve setting.
struct Corners {
    uint8_t input, output, fixed, lowShelf, mid, edge;
};
constexpr Corners kDriveCorners[2] = {{0, 54, 53, 20, 43, 120}, {8, 44, 45, 24, 41, 104}};

// The fields stand in the order in which up_WriteFilterTo takes them.
struct FilterSetting {
    uint8_t kind, frequency, gain, q;
};
// The row is the amp type, param[1]. The columns go, in order, to the input high-pass, output
// low-pass, mid and low shelf slots, whatever kind of filter the entry holds. Row 0 uses kind 11
// at gain 64 throughout, the setting that initialise also writes to kUnitySlots.
constexpr FilterSetting kSpeakerFilterSets[4][4] = {
    {{11, 0, 64, 0}, {11, 0, 64, 0}, {11, 0, 64, 0}, {11, 0, 64, 0}},
    {{1, 25, 64, 0}, {0, 48, 64, 0}, {2, 25, 76, 0}, {7, 38, 76, 0}},
    {{1, 23, 64, 0}, {0, 51, 64, 0}, {2, 26, 69, 0}, {10, 34, 58, 19}},
    {{1, 26, 64, 0}, {0, 41, 64, 0}, {2, 15, 76, 0}, {10, 43, 76, 20}},
};
// Slot lists of the program image.
constexpr uint16_t kLowShelfSlots[5] = {72, 68, 69, 70, 71};
// The lists are not ascending: the highest slot comes first, then the other four in order. The
// position in the list decides which coefficient lands in which slot, so sorting one would
// scramble the filter.
constexpr uint16_t kMidSlots[5] = {67, 63, 64, 65, 66};
constexpr uint16_t kLowPassSlots[5] = {62, 58, 59, 60, 61};
constexpr uint16_t kInputHighPassSlots[5] = {10, 6, 7, 8, 9};
constexpr uint16_t kOutputLowPassSlots[3] = {29, 30, 31};
constexpr uint16_t kUnitySlots[3] = {73, 75, 74};
constexpr uint16_t kEdgeSlots[10] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55};
constexpr uint16_t kUserFilterSlots[5] = {38, 34, 35, 36, 37};

enum class Handler { None, Distortion, Amp, Compressor, Delay, ThreeTap, TempoCompressor, Tempo };

// Variants 12 to 15 give None, which makes dispatch drop each message before a layout index is
// used.
Handler handlerOf(const Prm* p) {
    switch (p->variant) {
    case 0:
    case 1: return Handler::Distortion;
    case 2: return Handler::Amp;
    case 3: return Handler::Compressor;
    case 4:
    case 5: return Handler::Delay;
    case 6:
    case 7: return Handler::ThreeTap;
    case 8:
    case 9: return Handler::TempoCompressor;
    case 10:
    case 11: return Handler::Tempo;
    default: return Handler::None;
    }
}

// Even variants take the first set and odd ones the second, so variant 5 gets low-pass frequency
// 44 and edge 104 where variant 4 gets 53 and 120.
const Corners& corners(const Prm* p) { return kDriveCorners[p->variant & 1]; }
bool isDelay(Handler h) {
    return h == Handler::Delay || h == Handler::ThreeTap || h == Handler::TempoCompressor || h == Handler::Tempo;
}
// Not the same split as isDelay: ThreeTap and Tempo are delays without compressor parameters, and
// Compressor has them without a delay.
bool hasCompressor(Handler h) {
    return h == Handler::Compressor || h == Handler::Delay || h == Handler::TempoCompressor;
}
bool isTempo(Handler h) { return h == Handler::TempoCompressor || h == Handler::Tempo; }

// Where each handler keeps its parameters.
struct Layout {
    // Each field is an index into param, or -1 where the handler has no such parameter. A function
    // that reads a field without testing it must only be called for handlers that have it.
    int drive, level, lowFrequency, lowGain, midFrequency, midGain, midQ, lowPass, edge;
    // The attack field is the first of four consecutive positions: attack, release, threshold and
    // ratio.
    int attack, feedback, mix;
};
Layout layoutOf(Handler h) {
    switch (h) {
    case Handler::Distortion:
    // Distortion shares this row although its positions 11 to 14 are unused; the hasCompressor
    // test in parameter keeps them from being treated as compressor settings.
    case Handler::Compressor: return {0, 4, 1, 2, 6, 7, 8, 3, 10, 11, -1, -1};
    case Handler::Amp: return {0, 3, -1, -1, -1, -1, -1, 2, 10, -1, -1, -1};
    case Handler::Delay: return {3, 4, -1, 5, -1, 6, -1, -1, -1, 10, 1, 2};
    case Handler::ThreeTap: return {5, 6, -1, 7, -1, 8, -1, -1, -1, -1, 3, 4};
    case Handler::TempoCompressor: return {3, 4, -1, 5, -1, 6, -1, -1, -1, 10, 1, 2};
    case Handler::Tempo: return {3, 4, -1, 5, -1, 6, -1, -1, -1, -1, 1, 2};
    default: return {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    }
}

// The result depends on the connection as well as on the two parameters, which is why dryWet ends
// by calling it. Each handler but None has both indexes.
void drive(Prm* p) {
    const Layout l = layoutOf(handlerOf(p));
    int16_t w[3];
    up_CalDrive(p->param[l.drive], p->param[l.level], p->connection, p->levelTrim - (p->mode == 1 ? 3 : 0), w);
    if (p->mode == 1) w[2] = static_cast<int16_t>(w[2] * 2);
    up_Coefs(p, {44, 45, 57}, {w[0], w[1], w[2]});
}

void edge(Prm* p) {
    const Handler h = handlerOf(p);
    int16_t block[13] = {};
    // The clip curve fills 13 words, of which the first three are skipped and the other ten go to
    // the ten edge slots.
    up_CalClipCurve(isDelay(h) ? corners(p).edge : p->param[layoutOf(h).edge], block);
    p->WriteCoefficients(p, 10, block + 3, kEdgeSlots);
}

// Amp has no low-gain index, so this must not run for it; speakerLoad fills the same slots there.
void lowShelf(Prm* p) {
    const Layout l = layoutOf(handlerOf(p));
    const int f = l.lowFrequency >= 0 ? p->param[l.lowFrequency] : corners(p).lowShelf;
    up_WriteFilterTo(p, 2, 4, 2, f, p->param[l.lowGain], 0, kLowShelfSlots, 5);
}

// The delay handlers have only a gain parameter here. Variant 5, for example, writes frequency 41
// with q 10 and the gain from param[6].
void mid(Prm* p) {
    const Layout l = layoutOf(handlerOf(p));
    const int f = l.midFrequency >= 0 ? p->param[l.midFrequency] : corners(p).mid;
    const int q = l.midQ >= 0 ? p->param[l.midQ] : 10;
    up_WriteFilterTo(p, 2, 2, 10, f, p->param[l.midGain], q, kMidSlots, 5);
}

void lowPass(Prm* p) {
    const Handler h = handlerOf(p);
    int gain = 64, q = 7;
    // Amp type 1 gets gain 56 and q 15, type 2 keeps gain 64 with q 15, and the others stay at 64
    // and 7. The filter thus depends on the type as well as on its own frequency parameter.
    if (h == Handler::Amp) {
        if (p->param[1] == 1) gain = 56, q = 15;
        else if (p->param[1] == 2) q = 15;
    }
    const int f = isDelay(h) ? corners(p).fixed : p->param[layoutOf(h).lowPass];
    up_WriteFilterTo(p, 2, 1, 4, f, gain, q, kLowPassSlots, 5);
}

// Writes everything that depends on the mix or the connection, so a change of either needs this
// one call.
void dryWet(Prm* p) {
    const Handler h = handlerOf(p);
    const bool comp = hasCompressor(h);
    int wet = p->param[9] > 127 ? 127 : p->param[9];
    const int16_t trim = up_GetLvlCoe(p->levelTrim, 2);
    // Connection 1 ignores the mix parameter and forces wet to 127. Otherwise the levels are
    // scaled by 0.7071: 8192 becomes 5792 and 2048 becomes 1448.
    if (p->connection == 1) {
        p->wetForced = 1;
        up_Coefs(p, {25}, {static_cast<int16_t>(comp ? 8192 : 2048)});
        // Without a compressor, slot 12 keeps the value that initialise wrote, so initialise has
        // to write it before it calls this.
        if (comp) up_Coefs(p, {12}, {trim});
        wet = 127;
    } else {
        p->wetForced = 0;
        up_Coefs(p, {25}, {static_cast<int16_t>(comp ? 5792 : 1448)});
        if (comp) up_Coefs(p, {12}, {static_cast<int16_t>(0.70710677f * static_cast<float>(trim))});
    }
    const auto [d, w] = up_DryWetWords(p, 0, wet);
    up_Coefs(p, {83, 86, 84, 87}, {d, d, w, w});
    // The two mix words run against each other: a wet of 100 gives 100 and 28, and the full 127
    // still leaves 1 for the other side.
    if (isDelay(h)) up_Coefs(p, {77, 78}, {up_GetWetCoe(0, wet, p->extra[0], 1), up_GetWetCoe(0, 128 - wet, 64, 2)});
    // Initialise never calls drive directly; it relies on this call to load the drive words.
    drive(p);
}

void attack(Prm* p, int a) {
    static constexpr uint16_t kSlots[3] = {43, 41, 42};
    up_WriteAttack(p, a, kSlots);
}
void release(Prm* p, int r) {
    static constexpr uint16_t kSlots[4] = {13, 17, 19, 16};
    up_WriteRelease(p, r, kSlots);
}
// Only entries 2 to 4 of the record are used. The threshold parameter reads table A; the fixed
// setting for handlers without a compressor reads table B, so the two scales are not
// interchangeable.
void threshold(Prm* p, int t, bool tableA) {
    uint16_t rec[5] = {};
    if (tableA) up_GetThresholdA(t, rec);
    else up_GetThresholdB(t, rec);
    up_Coefs(p, {21, 27, 28}, {static_cast<int16_t>(rec[2]), static_cast<int16_t>(rec[3]), static_cast<int16_t>(rec[4])});
}
void ratio(Prm* p, int n) {
    // Both addresses get the same table start, and it begins at 0 so that a defined value is
    // written even if the lookup leaves it alone.
    uint32_t start = 0;
    up_GetRomTableStart(n, &start);
    up_Addrs(p, {30, 33}, {start, start});
}

// Only the delay handlers have a feedback index. Mode 1 uses the factor 516 instead of 500, and
// the centred result is halved before it is written.
void feedback(Prm* p) {
    const int f = p->param[layoutOf(handlerOf(p)).feedback];
    up_Coefs(p, {76}, {static_cast<int16_t>(up_CalCentred(p->mode == 1 ? 516 : 500, f) >> 1)});
}
void delayMix(Prm* p) {
    const int16_t w = up_GetOutCoe(1, p->param[layoutOf(handlerOf(p)).mix], 64, 2);
    up_Coefs(p, {85, 88}, {w, w});
}

// Without memory the base is 0, and the addresses computed from it are the bare delay lengths.
uint32_t base(const Prm* p) { return p->memory ? p->memory->base[0] : 0; }

void delay(Prm* p) {
    const uint32_t a = base(p) + up_CalDly10(p->sampleRate, p->param[0]);
    up_Addrs(p, {60, 69, 66, 63}, {a, a, a, a});
}
// Takes index 0, 1 or 2, which is both the parameter position and the tap. The slots are not in
// tap order: tap 0 goes to 63, tap 1 to 69 and tap 2 to 60.
void tap(Prm* p, int index) {
    static constexpr uint16_t kTapSlots[3] = {63, 69, 60};
    const uint32_t a = base(p) + up_CalDly10(p->sampleRate, p->param[index]);
    p->WriteAddresses(p, 1, &a, &kTapSlots[index]);
}

// Runs as the callback of tempoDelay. The level words in slots 4 and 5, the pair handed to
// up_MuteThenApply, must be written last so that the level returns only once the new delays are in
// place.
void tempoCompute(Prm* p) {
    up_WriteTempoDelays(p, base(p), 0, {60, 69, 66, 63});
    const int16_t unity = up_GetLvlCoe(64, 1);
    up_Coefs(p, {4, 5}, {unity, unity});
}
void tempoDelay(Prm* p) { up_MuteThenApply(p, tempoCompute, 1, {4, 5}); }

void speakerLoad(Prm* p) {
    // A type above 3 is held at the last row.
    const FilterSetting* s = kSpeakerFilterSets[p->param[1] > 3 ? 3 : p->param[1]];
    up_WriteFilterTo(p, 2, 1, s[0].kind, s[0].frequency, s[0].gain, s[0].q, kInputHighPassSlots, 5);
    up_WriteFilterTo(p, 1, 1, s[1].kind, s[1].frequency, s[1].gain, s[1].q, kOutputLowPassSlots, 3);
    up_WriteFilterTo(p, 2, 2, s[2].kind, s[2].frequency, s[2].gain, s[2].q, kMidSlots, 5);
    up_WriteFilterTo(p, 2, 4, s[3].kind, s[3].frequency, s[3].gain, s[3].q, kLowShelfSlots, 5);
    // The low-pass gain and q follow the amp type, so they are recomputed with the filter set,
    // before slots 4 and 5 bring the level back.
    lowPass(p);
    up_Coefs(p, {4, 5}, {16384, 16384});
}
void ampType(Prm* p) { up_MuteThenApply(p, speakerLoad, 4, {4, 5}); }

// Extras 1 to 4 are kind, frequency, gain and q of one filter, so a change to one of them rewrites
// all five coefficients.
void userFilter(Prm* p) {
    up_WriteFilterTo(p, 2, 1, p->extra[1], p->extra[2], p->extra[3], p->extra[4], kUserFilterSlots, 5);
}

// Maps a position to the group it belongs to and recomputes that whole group. Positions that match
// nothing, such as the unused 5 of Distortion, do nothing.
void parameter(Prm* p, int index) {
    const Handler h = handlerOf(p);
    const Layout l = layoutOf(h);
    if (index == 9) return dryWet(p);
    if (index == l.drive || index == l.level) return drive(p);
    if (index == l.lowFrequency || index == l.lowGain) return lowShelf(p);
    if (index == l.midFrequency || index == l.midGain || index == l.midQ) return mid(p);
    if (index == l.lowPass) return lowPass(p);
    if (index == l.edge) return edge(p);
    if (index == l.feedback) return feedback(p);
    if (index == l.mix) return delayMix(p);
    // The four positions from attack on are told apart by their offset: for Compressor, position
    // 13 minus 11 is 2, the threshold.
    if (hasCompressor(h) && index >= l.attack && index <= l.attack + 3) {
        const int v = p->param[index];
        switch (index - l.attack) {
        case 0: return attack(p, v);
        case 1: return release(p, v);
        case 2: return threshold(p, v, true);
        default: return ratio(p, v);
        }
    }
    if (h == Handler::Amp && index == 1) return ampType(p);
    if (h == Handler::Delay && index == 0) return delay(p);
    if (h == Handler::ThreeTap && index <= 2) return tap(p, index);
    // For the tempo handlers, positions 7 and 8 act on the delay time as well as position 0, so
    // each of the three recomputes it.
    if (isTempo(h) && (index == 0 || index == 7 || index == 8)) return tempoDelay(p);
}

void initialise(Prm* p) {
    const Handler h = handlerOf(p);
    const Layout l = layoutOf(h);
    const Corners& c = corners(p);
    p->initialising = 1;
    const int16_t unity = up_GetLvlCoe(64, 2);
    up_Coefs(p, {2, 3, 93, 94}, {unity, unity, unity, unity});
    // Common values come first, because later steps overwrite some of them: Amp rewrites slots 4
    // and 5 and both the input and output filters, and dryWet rewrites slot 12 for handlers with a
    // compressor.
    up_Coefs(p, {4, 5, 11, 32}, {0x4000, 0x4000, 0x4000, 0x4000});
    up_WriteFilterTo(p, 1, 1, 11, 0, 64, 0, kUnitySlots, 3);
    up_WriteFilterTo(p, 2, 1, 1, c.input, 64, 0, kInputHighPassSlots, 5);
    up_WriteFilterTo(p, 1, 1, 0, c.output, 64, 0, kOutputLowPassSlots, 3);
    up_Coefs(p, {12}, {static_cast<int16_t>(p->mode == 1 ? 0x4000 : 0x7FFF)});
    if (hasCompressor(h)) {
        for (int i = 0; i < 4; ++i) parameter(p, l.attack + i);
    } else {
        // Handlers without compressor parameters still get a full set of fixed attack, release,
        // threshold and ratio values in the same slots.
        up_Coefs(p, {43, 41, 42}, {367, 367, 32033});
        up_Coefs(p, {13, 17, 19, 16}, {32757, 32757, 11, 0});
        threshold(p, p->mode == 1 ? 73 : 55, false);
        ratio(p, 9);
    }
    switch (h) {
    case Handler::Distortion:
    case Handler::Compressor:
        // One index per group is enough: 1 loads the low shelf, 3 the low-pass, 6 the mid, 9 the
        // mix and drive, and 10 the clip curve.
        for (int index : {1, 3, 6, 9, 10}) parameter(p, index);
        break;
    case Handler::Amp:
        // Also loads the low-pass, mid and shelf slots through speakerLoad, so they need no calls
        // of their own.
        ampType(p);
        dryWet(p);
        edge(p);
        break;
    default:  // the delay handlers
        up_Coefs(p, {79, 81}, {0x7FFF, 0x7FFF});
        lowPass(p);
        lowShelf(p);
        mid(p);
        edge(p);
        if (h == Handler::Delay) delay(p);
        else if (h == Handler::ThreeTap) tap(p, 0), tap(p, 1), tap(p, 2);
        else tempoDelay(p);
        feedback(p);
        delayMix(p);
        dryWet(p);
        break;
    }
    userFilter(p);
    p->initialising = 0;
}

void dispatch(Prm* p, int message, int argument) {
    const Handler h = handlerOf(p);
    if (h == Handler::None) return;
    switch (message) {
    case 0: initialise(p); break;
    case 1: parameter(p, argument); break;
    case 2:
        // Extra 0 feeds the delay mix word, hence the full dryWet; extras 1 to 4 are the user
        // filter.
        if (argument == 0) dryWet(p);
        else if (argument >= 1 && argument <= 4) userFilter(p);
        break;
    case 20:
        // Only the tempo handlers react to this message, by recomputing their delay addresses.
        if (argument == 11 && isTempo(h)) tempoDelay(p);
        break;
    default: break;
    }
}

}  // namespace

const EffectTypeModule DriveModule =
    up_ModuleRecord<ModuleEntries<kParams>>(16, kImage, up_FixedProgram<kInitCoefficients>, dispatch);

}  // namespace keff::up
