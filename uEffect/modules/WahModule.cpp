// The wah: a resonant filter moved by an LFO (free or on the host tempo), by
// the input level or by a pedal word, in front of the drive stage the
// distortion and drive-delay modules share. Thirteen variants, six handlers:
// A (LFO), B (LFO with a tone stage), C (level), D (level with a tone stage),
// E (pedal), F (pedal with a tone stage); B, D and F hand what they share to
// A, C and E. The parameter tables, and which handler variant 4 uses, follow
// the host's mode flag.
//
// Slot layout (ours): level pairs 0x00/0x01 (the level-fading slots) and
// 0x02/0x03, the flag word 0x04, zero words 0x05-0x07, drive 0x08-0x0A, drive
// pair 0x0B/0x0C, second pair 0x0D/0x0E (C, D), routing six 0x10-0x15, edge
// 0x16-0x1F, post filter 0x20, voicing high-pass 0x25 and low-pass 0x28
// (first order), shelf 0x2B, peak 0x30, tone low-pass 0x35, cutoff 0x3A,
// depth 0x3B, resonance 0x3C/0x3D, EQ low L 0x3E and R 0x41, EQ high L 0x44
// and R 0x47 (first order), sensitivity 0x4A/0x4B, level high-pass 0x4C and
// fixed low-pass 0x4F (first order), shape 0x52-0x55, pedal 0x56.
// Descriptor settings at 0x100 + i.
#include "uEffect/com/up_com.h"
#include "uEffect/families/up_drive_voicing.h"
#include "uEffect/families/up_envelope.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Sets up and updates thirteen wah variants through a table of six handler pairs. Dispatch picks
// the handler from the variant and mode flag, runs its initialise or parameter function, and
// itself adds the steps common to the handlers, such as the post filter. Handlers with a tone
// stage first offer an index to toneAndDrive and pass the rest to their simpler partner, while E
// in turn passes all but the pedal to A. Parameter tables are built at compile time for both flag
// states and picked at run time by paramsOf. Variant numbers are tested in many places, so the
// tables and those tests must change together.
constexpr uint32_t kCoefficients[3] = {0x7FFF0100, 0x7FFF0101, 0x40000102};
constexpr OscillatorSetting kOscillatorLfo[1] = {{0, 0x0000, 0x0000}};
constexpr OscillatorSetting kOscillatorPedal[1] = {{0, 0x0000, 0x0400}};
const ProgramImage<2> kImage{{}, {0x00, 0x01}};

// Parameter kinds.
constexpr uint16_t D = kRangeModeMarker;
// The macros fill fixed column groups: four controls (0-3), seven for the equaliser, wet level and
// drive (4-10), four for tone and volume (11-14) and a last one (15). Each row has to add up to
// sixteen, or later columns slide to the wrong index.
#define EQ_CODES 163, 21, 22, 28, 29, 8, 51
#define EQ_MAX 0, 40, 76, 58, 76, 127, 127
#define EQ_MIN 0, 4, 52, 28, 52, 1, 0
// Same as the EQ group except that the drive in column 10 is blanked with code 163 and maximum 0.
#define NO_DRIVE_CODES 163, 21, 22, 28, 29, 8, 163
#define NO_DRIVE_MAX 0, 40, 76, 58, 76, 127, 0
#define TONE_CODES 23, 26, 7, 43
#define TONE_MAX 76, 76, 60, 127
#define TONE_MIN 52, 52, 34, 0
#define NO_TONE 163, 163, 163, 163
#define ZERO4 0, 0, 0, 0
// index 0-3 of each control
#define LFO_CODES 39, 40, 70, 71
#define LFO_MAX 127, 127, 127, 120
#define LFO_MIN 0, 0, 0, 10
// The cutoff and resonance codes, 70 and 71, sit one column earlier than in the LFO group. That is
// why parameterC reads them from indexes 1 and 2 and parameterA from 2 and 3.
#define LEVEL_CODES 72, 70, 71, 163
#define LEVEL_MAX 127, 127, 120, 0
#define LEVEL_MIN 0, 0, 10, 0
// Column 0 holds a setting from 5 to 29 that lfoRate combines with the tempo, in place of the free
// rate of 0-127.
#define TEMPO_CODES 304, 40, 70, 71
#define TEMPO_MAX 29, 127, 127, 120
#define TEMPO_MIN 5, 0, 0, 10
#define PEDAL_CODES 526, 347, 70, 71
#define PEDAL_MAX 127, 127, 127, 120
#define PEDAL_MIN 0, 0, 0, 10

struct Kind {
    uint16_t codes[16], max[16], min[16];
};
// Indexed by mode flag, then by kind. Kinds 0-3 serve the LFO and level variants, 4 and 5 the
// tempo variants, 6 and 7 the pedal variants.
constexpr Kind kKinds[2][8] = {
    {
        {{LFO_CODES, EQ_CODES, NO_TONE, 163}, {LFO_MAX, EQ_MAX, ZERO4, 0}, {LFO_MIN, EQ_MIN, ZERO4, 0}},
        {{LEVEL_CODES, EQ_CODES, NO_TONE, 163}, {LEVEL_MAX, EQ_MAX, ZERO4, 0}, {LEVEL_MIN, EQ_MIN, ZERO4, 0}},
        {{LFO_CODES, EQ_CODES, TONE_CODES, 163}, {LFO_MAX, EQ_MAX, TONE_MAX, 0}, {LFO_MIN, EQ_MIN, TONE_MIN, 0}},
        {{LEVEL_CODES, EQ_CODES, TONE_CODES, 67}, {LEVEL_MAX, EQ_MAX, TONE_MAX, 67}, {LEVEL_MIN, EQ_MIN, TONE_MIN, 52}},
        {{TEMPO_CODES, EQ_CODES, NO_TONE, 305}, {TEMPO_MAX, EQ_MAX, ZERO4, D}, {TEMPO_MIN, EQ_MIN, ZERO4, 0}},
        {{TEMPO_CODES, EQ_CODES, TONE_CODES, 305}, {TEMPO_MAX, EQ_MAX, TONE_MAX, D}, {TEMPO_MIN, EQ_MIN, TONE_MIN, 0}},
        {{PEDAL_CODES, EQ_CODES, NO_TONE, 163}, {PEDAL_MAX, EQ_MAX, ZERO4, 0}, {PEDAL_MIN, EQ_MIN, ZERO4, 0}},
        {{PEDAL_CODES, EQ_CODES, TONE_CODES, 163}, {PEDAL_MAX, EQ_MAX, TONE_MAX, 0}, {PEDAL_MIN, EQ_MIN, TONE_MIN, 0}},
    },
    {
        // With the mode flag 1, kinds 0 and 1 offer no drive and kind 3 no shape.
        {{LFO_CODES, NO_DRIVE_CODES, NO_TONE, 163}, {LFO_MAX, NO_DRIVE_MAX, ZERO4, 0}, {LFO_MIN, EQ_MIN, ZERO4, 0}},
        {{LEVEL_CODES, NO_DRIVE_CODES, NO_TONE, 163}, {LEVEL_MAX, NO_DRIVE_MAX, ZERO4, 0}, {LEVEL_MIN, EQ_MIN, ZERO4, 0}},
        {{LFO_CODES, EQ_CODES, TONE_CODES, 163}, {LFO_MAX, EQ_MAX, TONE_MAX, 0}, {LFO_MIN, EQ_MIN, TONE_MIN, 0}},
        {{LEVEL_CODES, EQ_CODES, TONE_CODES, 163}, {LEVEL_MAX, EQ_MAX, TONE_MAX, 0}, {LEVEL_MIN, EQ_MIN, TONE_MIN, 0}},
        {{TEMPO_CODES, EQ_CODES, NO_TONE, 305}, {TEMPO_MAX, EQ_MAX, ZERO4, D}, {TEMPO_MIN, EQ_MIN, ZERO4, 0}},
        {{TEMPO_CODES, EQ_CODES, TONE_CODES, 305}, {TEMPO_MAX, EQ_MAX, TONE_MAX, D}, {TEMPO_MIN, EQ_MIN, TONE_MIN, 0}},
        {{PEDAL_CODES, EQ_CODES, NO_TONE, 163}, {PEDAL_MAX, EQ_MAX, ZERO4, 0}, {PEDAL_MIN, EQ_MIN, ZERO4, 0}},
        {{PEDAL_CODES, EQ_CODES, TONE_CODES, 163}, {PEDAL_MAX, EQ_MAX, TONE_MAX, 0}, {PEDAL_MIN, EQ_MIN, TONE_MIN, 0}},
    },
};
#undef EQ_CODES
#undef EQ_MAX
#undef EQ_MIN
#undef NO_DRIVE_CODES
#undef NO_DRIVE_MAX
#undef TONE_CODES
#undef TONE_MAX
#undef TONE_MIN
#undef NO_TONE
#undef ZERO4
#undef LFO_CODES
#undef LFO_MAX
#undef LFO_MIN
#undef LEVEL_CODES
#undef LEVEL_MAX
#undef LEVEL_MIN
#undef TEMPO_CODES
#undef TEMPO_MAX
#undef TEMPO_MIN
#undef PEDAL_CODES
#undef PEDAL_MAX
#undef PEDAL_MIN

constexpr int kVariantCount = 13;
// The position here is the variant number that handlerOf, tempoVariant, voicingOf and kKindOf rely
// on.
constexpr uint16_t kTypeNumbers[kVariantCount] = {0x4E00, 0x5200, 0x4E01, 0x4E02, 0x5201, 0x5202, 0x5208,
                                                  0x4F00, 0x4F01, 0x4F02, 0x7A00, 0x7A01, 0x7A02};
// Each variant's kind, with the mode flag not 1 and 1.
constexpr uint8_t kKindOf[2][kVariantCount] = {{0, 1, 2, 2, 1, 3, 3, 4, 5, 5, 6, 7, 7},
                                               {0, 1, 2, 2, 3, 3, 3, 4, 5, 5, 6, 7, 7}};

// Joins type numbers and kinds into one table per flag state. Variant 4 shows the effect of the
// flag: it takes kind 1 in table 0 and kind 3 in table 1, in step with handlerOf switching it from
// C to D.
constexpr auto variantTable(int flag) {
    struct Table {
        VariantParams v[kVariantCount];
    } t{};
    for (int i = 0; i < kVariantCount; ++i) {
        const Kind& k = kKinds[flag][kKindOf[flag][i]];
        t.v[i].typeNumber = kTypeNumbers[i];
        for (int j = 0; j < 16; ++j) t.v[i].codes[j] = k.codes[j], t.v[i].max[j] = k.max[j], t.v[i].min[j] = k.min[j];
    }
    return t;
}
constexpr auto kVariants0 = variantTable(0);
constexpr auto kVariants1 = variantTable(1);

// The two extras with code 0 take ranges by kind: kinds 0, 1, 3; kind 2; kinds 4-7.
constexpr uint16_t kExtraCodes[7] = {251, 252, 253, 254, 255, 0, 0};
constexpr uint16_t kExtraMin[7] = {52, 0, 0, 40, 1, 0, 0};
// The rows differ in the last two extras alone: row 0 allows both, row 1 just the first, row 2
// neither. paramsOf picks the row from the kind.
constexpr uint16_t kExtraMax[3][7] = {{76, 11, 60, 88, 120, 19, 15}, {76, 11, 60, 88, 120, 19, 0},
                                      {76, 11, 60, 88, 120, 0, 0}};

// The marker is the maximum of column 15 for the tempo kinds, the restart choice that tempoEvent
// tests. Without the flag the maximum is 0, so no restart can be chosen.
uint16_t resolveMarker(Prm* p, uint16_t marker, bool, int) { return marker == kRangeModeMarker && p->mode == 1 ? 2 : 0; }

#define PARAMS(flag, group) \
    ModuleParams { kVariantCount, kVariants##flag.v, 7, kExtraCodes, kExtraMax[group], kExtraMin, resolveMarker }
constexpr ModuleParams kParams[2][3] = {{PARAMS(0, 0), PARAMS(0, 1), PARAMS(0, 2)},
                                        {PARAMS(1, 0), PARAMS(1, 1), PARAMS(1, 2)}};
#undef PARAMS

bool flagged(const Prm* p) { return p->mode == 1; }
// A variant beyond the table falls back to kind 0, so paramsOf still returns a valid table.
int kindOf(const Prm* p) { return p->variant < kVariantCount ? kKindOf[flagged(p)][p->variant] : 0; }
const ModuleParams& paramsOf(const Prm* p) {
    const int k = kindOf(p);
    // Maps kinds to the rows of kExtraMax: kind 2 to row 1, kinds 4-7 to row 2 and kinds 0, 1 and
    // 3 to row 0.
    return kParams[flagged(p)][k == 2 ? 1 : k >= 4 ? 2 : 0];
}

// The order of A to F is the order of kHandlers, which dispatch indexes with the enum value. None
// has to stay last because it has no entry there.
enum class Handler { A, B, C, D, E, F, None };
// Has to agree with kKindOf, since a handler reads parameters at the positions its kind gives
// them. Variant 4 is the one case where the flag changes the answer.
Handler handlerOf(const Prm* p) {
    switch (p->variant) {
    case 0:
    case 7: return Handler::A;
    case 2:
    case 3:
    case 8:
    case 9: return Handler::B;
    case 1: return Handler::C;
    case 4: return flagged(p) ? Handler::D : Handler::C;
    case 5:
    case 6: return Handler::D;
    case 10: return Handler::E;
    case 11:
    case 12: return Handler::F;
    default: return Handler::None;
    }
}
bool toneStage(Handler h) { return h == Handler::B || h == Handler::D || h == Handler::F; }
bool tempoVariant(const Prm* p) { return p->variant >= 7 && p->variant <= 9; }

// Picks the second voicing for variants 3, 5, 9 and 12 and the first for the others. The bass,
// middle, high-pass, low-pass and edge settings all come from this choice.
const DriveVoicing& voicingOf(const Prm* p) {
    const int v = p->variant;
    return kDriveVoicings[v == 3 || v == 5 || v == 9 || v == 12 ? 1 : 0];
}

void word(Prm* p, uint16_t slot, int16_t w) { p->WriteCoefficients(p, 1, &w, &slot); }
// Writes the same first-order filter for both channels. Each takes three slots, so left and right
// have to be at least three apart, as 0x3E and 0x41 are.
void firstOrderBoth(Prm* p, int shift, int kind, int frequency, int gain, uint16_t left, uint16_t right) {
    up_WriteFilter(p, 1, shift, kind, frequency, gain, 7, left);
    up_WriteFilter(p, 1, shift, kind, frequency, gain, 7, right);
}

// Shared steps.
void lfoRate(Prm* p) {
    uint16_t* w = up_Osc(p, 0);
    // On the tempo the code replaces the low ten bits of the oscillator word and keeps the upper
    // six: 0x8412 with code 0x0155 becomes 0x8555. Masking the code as well stops a larger one
    // from spilling into the kept bits.
    if (tempoVariant(p)) w[0] = static_cast<uint16_t>((w[0] & ~0x03FFu) | (up_SyncLfoRateCode(p->tempo, p->param[0]) & 0x03FFu));
    else EditOscillatorWord(1, p->param[0], 0, w);
    up_Commit(p, 1, {0});
}

// Scaled so that the top setting 127 just fits 16 bits: 32742 with the flag and 32746 without. A
// setting of 128 would already pass 32767, so the range limit in the tables matters.
int16_t cutoffWord(const Prm* p, int cutoff) {
    return static_cast<int16_t>(flagged(p) ? ((cutoff * 3277) >> 4) + 6731 : ((cutoff * 3117) >> 4) + 8005);
}
void cutoffAndDepth(Prm* p) {
    const int16_t c = cutoffWord(p, p->param[2]);
    const auto depth = static_cast<unsigned>(p->param[1] > 127 ? 127 : p->param[1]);
    // Depth is a share of the room left above the cutoff word, so the sum of the two cannot exceed
    // 32767. Without the flag, cutoff 64 gives 20473, and depth 64 then gives 12294 * 64 / 127 =
    // 6195. A new cutoff changes the depth word too, so both parameters come here.
    up_Coefs(p, {0x3A, 0x3B}, {c, static_cast<int16_t>(static_cast<unsigned>(32767 - c) * depth / 127u)});
}

// The index is passed in because the LFO and pedal handlers keep resonance in parameter 3 and the
// level handlers in 2.
void resonance(Prm* p, int index) {
    const int r = p->param[index];
    // Inversely proportional to r: 20 gives -16384 and 120 gives -2730. At r = 10 the quotient is
    // exactly -32768, the lowest value int16_t holds, so smaller settings stay there, which also
    // keeps 0 out of the division.
    const int16_t w = r > 10 ? static_cast<int16_t>(-327680 / r) : static_cast<int16_t>(-32768);
    up_Coefs(p, {0x3C, 0x3D}, {w, w});
}

void eqLow(Prm* p) { firstOrderBoth(p, 1, 2, p->param[5], p->param[6], 0x3E, 0x41); }
void eqHigh(Prm* p) { firstOrderBoth(p, 2, 3, p->param[7], p->param[8], 0x44, 0x47); }

void bass(Prm* p, int gain) { up_WriteFilter(p, 2, 4, 6, voicingOf(p).bass, gain, 7, 0x2B); }
void middle(Prm* p, int gain) { up_WriteFilter(p, 2, 1, 10, voicingOf(p).middle, gain, 10, 0x30); }
void toneLowPass(Prm* p, int frequency) { up_WriteFilter(p, 2, 1, 4, frequency, 64, 7, 0x35); }
// Handlers A, C and E have no tone controls but still need words in the tone slots, so their start
// writes these fixed settings.
void toneDefaults(Prm* p) {
    bass(p, 72);
    middle(p, 74);
    toneLowPass(p, 53);
}

// Computes all words that depend on drive, volume, wet level, trim and connection in one pass.
// Indexes 9, 10 and 14 and the level message lead here because those values feed the same slots.
void driveGroup(Prm* p) {
    const Handler h = handlerOf(p);
    const bool x = flagged(p);
    int drive, volume;
    if (toneStage(h)) {
        drive = p->param[10], volume = p->param[14];
    } else {
        drive = x ? 0 : p->param[10];
        // Handlers without a tone stage have no volume parameter and use a constant: 48 for
        // variant 4, 57 for the others.
        volume = h == Handler::C && p->variant == 4 ? 48 : 57;
    }
    int16_t w[3];
    up_CalDrive(drive, volume, p->connection, x ? p->levelTrim - 3 : p->levelTrim, w);
    // Doubling can leave the 16-bit range, for example 20000 gives 40000, hence the saturation.
    if (x) w[2] = up_Saturate(2 * w[2]);
    up_Coefs(p, {0x08, 0x09, 0x0A}, {w[0], w[1], w[2]});
    int wet;
    const bool level = h == Handler::C || h == Handler::D;
    const int16_t g = up_GetLvlCoe(p->levelTrim, 1);
    // Connection 1 ignores the wet parameter and uses 127, and wetForced records that. The else
    // branch has to clear the flag again, or it would outlast a change of connection.
    if (p->connection == 1) {
        p->wetForced = 1;
        wet = 127;
        up_Coefs(p, {0x0B, 0x0C}, {0x07FF, 0x07FF});
        if (level) up_Coefs(p, {0x0D, 0x0E}, {g, g});
    } else {
        p->wetForced = 0;
        wet = p->param[9] > 127 ? 127 : p->param[9];
        up_Coefs(p, {0x0B, 0x0C}, {1448, 1448});
        // Scales the level by about 0.7071 when the connection is not 1: 10000 becomes 7071. This
        // pair of slots is written for the level handlers alone.
        const auto h2 = static_cast<int16_t>(static_cast<float>(g) * 0.70710677f);
        if (level) up_Coefs(p, {0x0D, 0x0E}, {h2, h2});
    }
    const auto [d, v] = up_DryWetWords(p, 0, wet);
    // The wet word goes to 0x14/0x15 when there is drive and to 0x12/0x13 when drive is 0. All six
    // slots are written together, so the pair not in use is set to 0 whenever drive moves to or
    // from 0.
    if (drive != 0) up_Coefs(p, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}, {d, d, 0, 0, v, v});
    else up_Coefs(p, {0x10, 0x11, 0x12, 0x13, 0x14, 0x15}, {d, d, v, v, 0, 0});
}

// Extras 1-4 go in as kind, frequency, gain and q of a single filter, so a change to one of them
// rewrites all its words.
void postFilter(Prm* p) { up_WriteFilter(p, 2, 1, p->extra[1], p->extra[2], p->extra[3], p->extra[4], 0x20); }

// Main-thread readout of the two filter registers.
int readout(Prm* p, uint16_t* out) {
    // Keeps the upper 16 bits of each register; the caller has to supply room for two words.
    out[0] = static_cast<uint16_t>(p->ReadRegister(p, 37) >> 16);
    out[1] = static_cast<uint16_t>(p->ReadRegister(p, 40) >> 16);
    return 0;
}

// The start every handler shares: level pairs, voicing filters, edge words.
void levelPairs(Prm* p) {
    const int16_t l = up_GetLvlCoe(64, 2);
    up_Coefs(p, {0x00, 0x01, 0x02, 0x03}, {l, l, l, l});
}
void voicing(Prm* p) {
    const DriveVoicing& r = voicingOf(p);
    // Gives the post filter a starting setting of kind 11 and gain 64; dispatch calls postFilter
    // after the handler's start, which replaces it with the extras' values.
    up_WriteFilter(p, 2, 1, 11, 0, 64, 0, 0x20);
    up_WriteFilter(p, 1, 1, 1, r.highPass, 64, 7, 0x25);
    up_WriteFilter(p, 1, 1, 0, r.lowPass, 64, 7, 0x28);
    int16_t block[13] = {};
    up_CalClipCurve(r.edge, block);
    const uint16_t s[10] = {0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F};
    // The edge slots take the ten words from block[3] on, in one call.
    p->WriteCoefficients(p, 10, block + 3, s);
}
int16_t flagWord(const Prm* p) { return static_cast<int16_t>(flagged(p) ? 0 : 128); }

// What every handler shares: the equaliser (5-8) and the drive (9, 10).
void eqAndDrive(Prm* p, int index) {
    switch (index) {
    case 5:
    case 6: eqLow(p); break;
    case 7:
    case 8: eqHigh(p); break;
    case 9:
    case 10: driveGroup(p); break;
    default: break;
    }
}
// Any index other than 11 or 12 is taken as the low-pass frequency, so the caller has to limit the
// range to 11-13, as toneAndDrive does.
void toneParameter(Prm* p, int index) {
    if (index == 11) bass(p, p->param[11]);
    else if (index == 12) middle(p, p->param[12]);
    else toneLowPass(p, p->param[13]);
}
// What the handlers with a tone stack (B, D, F) add: the drive (9, 10, 14)
// and the tone (11-13). False for any other index.
bool toneAndDrive(Prm* p, int index) {
    // Claims 9 and 10 before eqAndDrive can see them and adds 14, the volume that handlers without
    // a tone stage do not read.
    if (index == 9 || index == 10 || index == 14) driveGroup(p);
    else if (index >= 11 && index <= 13) toneParameter(p, index);
    else return false;
    return true;
}

// Handler A and, for what they share, B.
void parameterA(Prm* p, int index) {
    switch (index) {
    case 0: lfoRate(p); break;
    case 1:
    case 2: cutoffAndDepth(p); break;
    case 3: resonance(p, 3); break;
    default: eqAndDrive(p, index); break;
    }
}
void parameterB(Prm* p, int index) {
    // The tone stage gets the first chance at an index and parameterA receives what it declines,
    // except index 4, which has no control.
    if (!toneAndDrive(p, index) && index != 4) parameterA(p, index);
}

// Event 11 recomputes the rate from the tempo. Events 12 and 13 restart the oscillators, but just
// when parameter 15 is 1 or 2 respectively; at 0 neither does.
void tempoEvent(Prm* p, int number) {
    if (!tempoVariant(p)) return;
    if (number == 11) lfoRate(p);
    else if ((number == 12 && p->param[15] == 1) || (number == 13 && p->param[15] == 2)) p->RestartOscillators(p);
}

// Also the last part of the pedal start, so a change here reaches handlers A, B, E and F.
void startA(Prm* p) {
    levelPairs(p);
    word(p, 0x04, flagWord(p));
    up_Coefs(p, {0x05, 0x06, 0x07}, {0, 0, 0});
    voicing(p);
}
void initialiseA(Prm* p) {
    startA(p);
    toneDefaults(p);
    // Index 1 also covers 2, 5 covers 6, 7 covers 8 and 9 covers 10, because each pair shares a
    // function.
    for (int index : {0, 1, 3, 5, 7, 9}) parameterA(p, index);
}
void initialiseB(Prm* p) {
    startA(p);
    for (int index : {0, 1, 3, 5, 7}) parameterA(p, index);
    // Goes through parameterB because the tone indexes 11-13 do nothing in parameterA.
    for (int index : {9, 11, 12, 13}) parameterB(p, index);
}

// Handler C and, for what they share, D.
void sensitivity(Prm* p) {
    const int s = p->param[0];
    int16_t a, b;
    if (flagged(p)) {
        // The limit at 92 keeps the product in 16 bits: 91 * 360 = 32760, while 92 * 360 = 33120
        // would not fit.
        a = static_cast<int16_t>(s < 92 ? s * 360 : 32767);
        // Two straight lines that meet near s = 32: the steep one ends at 72 * 32 + 2048 = 4352
        // and the flat one starts at s = 33 with 4356. The mask 0x7FF8 clears the low three bits.
        b = static_cast<int16_t>(s > 32 ? ((9 * s + 8416) >> 1) & 0x7FFF : (72 * s + 2048) & 0x7FF8);
    } else {
        a = static_cast<int16_t>(p->variant == 1 ? 32767 : 20480);
        // Without the flag the second word is linear, and the top setting gives 127 * 129 = 16383,
        // about half of the 16-bit positive range.
        b = static_cast<int16_t>((129 * s) & 0x7FFF);
    }
    up_Coefs(p, {0x4A, 0x4B}, {a, b});
}
void fixedLowPass(Prm* p) {
    // Frequency 51 and gain 73 apply under the flag and to variant 1; the other level variants get
    // 54 and 64.
    const bool raised = flagged(p) || p->variant == 1;
    up_WriteFilter(p, 1, 0, 0, raised ? 51 : 54, raised ? 73 : 64, 7, 0x4F);
}
// Chosen by flag and variant alone, so no parameter change needs to call it. Handler D fills the
// same four slots from presenceShape instead.
void shapeWords(Prm* p) {
    if (flagged(p)) up_Coefs(p, {0x52, 0x53, 0x54, 0x55}, {32761, 32761, 14, 0});
    else if (p->variant == 4) up_Coefs(p, {0x52, 0x53, 0x54, 0x55}, {32767, 32759, 16, 0});
    else up_Coefs(p, {0x52, 0x53, 0x54, 0x55}, {0, 32767, 0, 0});
}
void presenceShape(Prm* p) {
    // Under the flag the shape is fixed and parameter 15 has no effect, in line with kind 3, which
    // blanks that column there.
    if (flagged(p)) return up_Coefs(p, {0x52, 0x53, 0x54, 0x55}, {32761, 32761, 14, 0});
    // Maps settings 52-67 to table entries 0-15 and holds the ends: 60 reads entry 8, while
    // anything above 67 reads entry 15.
    const int i = p->param[15] < 52 ? 0 : p->param[15] > 67 ? 15 : p->param[15] - 52;
    const auto u = static_cast<int16_t>(PresenceShapeTable[i]);
    // The third word is minus twice the first, which passes the 16-bit limit once u exceeds 16384;
    // u = 20000 would need -40000, so it is saturated.
    up_Coefs(p, {0x52, 0x53, 0x54, 0x55}, {u, u, up_Saturate(-2 * u), 0});
}

void parameterC(Prm* p, int index) {
    switch (index) {
    case 0: sensitivity(p); break;
    // Level handlers have no depth control, so index 1 writes the cutoff word alone where the LFO
    // handlers go through cutoffAndDepth.
    case 1: word(p, 0x3A, cutoffWord(p, p->param[1])); break;
    case 2: resonance(p, 2); break;
    default: eqAndDrive(p, index); break;
    }
}
// Index 15 is the one control D adds beyond tone and drive. Indexes 3 and 4 have no control in the
// level kinds and are dropped.
void parameterD(Prm* p, int index) {
    if (toneAndDrive(p, index)) return;
    if (index == 15) presenceShape(p);
    else if (index != 3 && index != 4) parameterC(p, index);
}

// The counterpart of startA for the level handlers: it adds the level high-pass at 0x4C and leaves
// slots 0x05 and 0x06 alone.
void startC(Prm* p, bool raisedHighPass) {
    levelPairs(p);
    up_Coefs(p, {0x07, 0x04}, {0, flagWord(p)});
    up_WriteFilter(p, 1, 1, 1, 0, raisedHighPass ? 70 : 64, 7, 0x4C);
    voicing(p);
}
void initialiseC(Prm* p) {
    // Handler C raises the high-pass gain from 64 to 70 for variant 1, whereas D makes the same
    // choice from the mode flag.
    startC(p, p->variant == 1);
    toneDefaults(p);
    for (int index : {0, 1, 2, 5, 7, 9}) parameterC(p, index);
}
void initialiseD(Prm* p) {
    startC(p, flagged(p));
    for (int index : {0, 1, 2, 5, 7}) parameterC(p, index);
    // Index 15 has to be in this list because dispatch runs shapeWords for C alone; D's shape
    // slots get their first words here.
    for (int index : {9, 11, 12, 13, 15}) parameterD(p, index);
}

// Handler E and, for what they share, F.
void parameterE(Prm* p, int index) {
    // The pedal takes the place of the LFO rate at index 0: position 127 gives 127 * 129 = 16383.
    // Depth, cutoff and resonance go to A unchanged.
    if (index == 0) word(p, 0x56, static_cast<int16_t>(p->param[0] * 129));
    else parameterA(p, index);
}
void parameterF(Prm* p, int index) {
    if (!toneAndDrive(p, index) && index != 4) parameterE(p, index);
}
void startE(Prm* p) {
    uint16_t* w = up_Osc(p, 0);
    // Clears the ten rate bits that lfoRate would set. Neither E nor F routes an index to lfoRate,
    // so the bits stay at zero while the pedal drives the filter.
    w[0] = static_cast<uint16_t>(w[0] & ~0x03FFu);
    up_Commit(p, 1, {0});
    // Comes after the commit, so the restart follows the cleared rate word.
    p->RestartOscillators(p);
    startA(p);
    parameterE(p, 0);
}
void initialiseE(Prm* p) {
    startE(p);
    toneDefaults(p);
    // Index 0 is left out because startE has already written the pedal word.
    for (int index : {1, 3, 5, 7, 9}) parameterE(p, index);
}
void initialiseF(Prm* p) {
    startE(p);
    for (int index : {1, 3, 5, 7}) parameterE(p, index);
    for (int index : {9, 11, 12, 13}) parameterF(p, index);
}

struct HandlerEntry {
    void (*initialise)(Prm*);
    void (*parameter)(Prm*, int);
};
// One row per value of Handler, in the same order; a handler added to the enum needs its row at
// the same position.
constexpr HandlerEntry kHandlers[6] = {{initialiseA, parameterA}, {initialiseB, parameterB},
                                       {initialiseC, parameterC}, {initialiseD, parameterD},
                                       {initialiseE, parameterE}, {initialiseF, parameterF}};

void getProgram(Prm* p, ProgramDescriptor* d) {
    const OscillatorSetting* osc = p->variant >= 10 ? kOscillatorPedal : kOscillatorLfo;
    // Both oscillator tables have one entry, so the byte size of the first holds for whichever is
    // passed. If one of them grows, the size has to follow the choice.
    SetProgramDescriptor(d, sizeof kCoefficients, kCoefficients, 0, nullptr, sizeof kOscillatorLfo, osc, 0, nullptr);
}

void dispatch(Prm* p, int message, int argument) {
    const Handler h = handlerOf(p);
    // Has to come before the table lookup, since None would index one past the last row.
    if (h == Handler::None) return;
    const HandlerEntry& e = kHandlers[static_cast<int>(h)];
    if (message == 0) {
        // Every handler ends with the output level and the post filter; the
        // level handlers add the fixed low-pass and C its shape words.
        p->initialising = 1;
        // The handler runs first because it writes starting words, among them the post filter's,
        // that the steps after it replace with current values.
        e.initialise(p);
        driveGroup(p);
        postFilter(p);
        if (h == Handler::C || h == Handler::D) fixedLowPass(p);
        if (h == Handler::C) shapeWords(p);
        p->initialising = 0;
        p->readoutHook = readout;
    } else if (message == 1 && argument >= 0 && argument < kMainParameterCount) {
        // The index is checked against the main parameter range before any handler reads it.
        e.parameter(p, argument);
    } else if (message == 2) {
        // For message 2 the argument is the number of an extra: 0 is the level, 1-4 the post
        // filter, 5 and 6 the low-pass and the shape words. The last two act for the handlers that
        // use those slots and are ignored by the others.
        const bool level = h == Handler::C || h == Handler::D;
        if (argument == 0) driveGroup(p);
        else if (argument >= 1 && argument <= 4) postFilter(p);
        else if (argument == 5 && level) fixedLowPass(p);
        else if (argument == 6 && h == Handler::C) shapeWords(p);
    } else if (message == 20 && (h == Handler::A || h == Handler::B)) {
        // Tempo events reach the LFO handlers alone, and tempoEvent then narrows them to variants
        // 7-9.
        tempoEvent(p, argument);
    }
}

}  // namespace

// The count 13 has to match kVariantCount. SelectedEntries calls paramsOf, so the ranges follow
// the mode flag and the kind instead of one fixed table.
const EffectTypeModule WahModule = up_ModuleRecord<SelectedEntries<paramsOf>>(13, kImage, getProgram, dispatch);

}  // namespace keff::up
