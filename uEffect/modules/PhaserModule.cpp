// The phaser: an LFO-swept chain of all-pass stages (oscillator 0 of the
// instance) with a stage-output selection, feedback, a two-band EQ and a mid
// EQ set by the extra parameters. Handler A (variants 0 and 3) runs one chain
// with an output phase switch; handler B (variants 1 and 2) a stereo pair with
// a colour word. Variants 3 and 2 follow the host tempo.
//
// Slot layout (ours): depth and manual 0x00-0x03, feedback 0x04-0x07, EQ low
// L 0x08 and R 0x0B, EQ high L 0x0E and R 0x11 (first order), dry/wet
// 0x14-0x17 (level fading: 0x15 and 0x17), stage selection L 0x18-0x21 and R
// 0x22-0x2B, routing 0x2C-0x30, final level 0x31-0x33, mid L 0x34 and R 0x39,
// colour 0x3E, descriptor settings at 0x100 + i.
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint16_t kDescriptorValues[6] = {0x2000, 0x2000, 0x2000, 0x2000, 0x7FFE, 0x7FFE};
constexpr auto kCoefficients = up_Settings(kDescriptorValues, 0x100);
constexpr OscillatorSetting kOscillators[1] = {{0, 0, 0xAC00}};
const ProgramImage<2> kImage{{}, {0x15, 0x17}};

constexpr uint16_t kExtraCodes[] = {251, 250, 253, 254, 255};
constexpr uint16_t kExtraMax[] = {76, 76, 54, 76, 120};
constexpr uint16_t kExtraMin[] = {52, 52, 14, 52, 1};
// The three brace groups hold codes, maxima and minima, and a column's position is its parameter
// index. Column 10, for example, allows 4 to 22 stages here and 3 to 11 in STEREO, the same tops
// that stages() clamps to.
#define CHAIN(rateCode, rateMax, rateMin, syncCode, syncMax)                                                     \
    {rateCode, 40, 62, 13, syncCode, 21, 22, 28, 29, 8, 63, 3, 163, 163, 163, 163},                             \
        {rateMax, 127, 127, 127, syncMax, 40, 76, 58, 76, 127, 22, 1, 0, 0, 0, 0}, {                             \
        rateMin, 0, 0, 1, 0, 4, 52, 28, 52, 1, 4, 0, 0, 0, 0, 0                                                  \
    }
#define STEREO(rateCode, rateMax, rateMin, syncCode, syncMax)                                                    \
    {rateCode, 40, 62, 13, syncCode, 21, 22, 28, 29, 8, 63, 163, 41, 163, 163, 163},                            \
        {rateMax, 127, 127, 127, syncMax, 40, 76, 58, 76, 127, 11, 0, 124, 0, 0, 0}, {                           \
        rateMin, 0, 0, 1, 0, 4, 52, 28, 52, 1, 3, 0, 4, 0, 0, 0                                                  \
    }
// The row order is tied to chain() and synced(), which test the variant number: rows 0 and 3 must
// stay CHAIN, and rows 2 and 3 must stay the ones with a sync range.
constexpr VariantParams kVariants[4] = {
    {0x4800, CHAIN(39, 127, 0, 163, 0)},
    {0x4808, STEREO(39, 127, 0, 163, 0)},
    {0x6C00, STEREO(304, 29, 5, 305, kRangeModeMarker)},
    {0xA600, CHAIN(304, 29, 5, 305, kRangeModeMarker)},
};
#undef CHAIN
#undef STEREO
// Gives parameter 4 its maximum in the synced variants: 2 in mode 1, otherwise 0. event() restarts
// the oscillators only for the values 1 and 2.
uint16_t resolveMarker(Prm* p, uint16_t marker, bool, int) {
    return marker == kRangeModeMarker ? (p->mode == 1 ? 2 : 0) : up_MemoryRangeMax(p);
}
constexpr ModuleParams kParams{4, kVariants, 5, kExtraCodes, kExtraMax, kExtraMin, resolveMarker};

bool chain(const Prm* p) { return p->variant == 0 || p->variant == 3; }
bool synced(const Prm* p) { return p->variant == 2 || p->variant == 3; }

void write(Prm* p, uint16_t first, int n, const int16_t* w) {
    for (int i = 0; i < n; ++i) {
        const auto s = static_cast<uint16_t>(first + i);
        p->WriteCoefficients(p, 1, &w[i], &s);
    }
}

// The buffer has five words, but three are written for a first-order section, so left and right
// sections can sit three slots apart.
void firstOrder(Prm* p, int ns, int kind, int frequency, int gain, uint16_t first) {
    int16_t w[5];
    up_CalFilter(p->sampleRate, 1, ns, 0, kind, frequency, gain, 0, w);
    write(p, first, 3, w);
}

void rate(Prm* p) {
    uint16_t* w = up_Osc(p, 0);
    if (synced(p)) {
        const uint16_t code = up_SyncLfoRateCode(p->tempo, p->param[0]);
        // The rate code occupies the low ten bits and the upper six must survive. With 0x4812 in
        // the word and code 0x2A5, the result is 0x4AA5.
        w[0] = static_cast<uint16_t>((w[0] & ~0x03FFu) | (code & 0x03FFu));
    } else {
        EditOscillatorWord(1, p->param[0], 0, w);
    }
    up_Commit(p, 1, {0});
}

// Depth scales the headroom that manual leaves, so offset plus sweep cannot pass 32767. In the
// chain, manual 64 and depth 127 give 16512 + 16255 = 32767. The stereo pair uses 242 instead of
// 258 for its second offset, 15488 at manual 64, with a correspondingly larger second sweep.
void depthAndManual(Prm* p) {
    const int manual = p->param[2], depth = p->param[1];
    const auto e = static_cast<int16_t>(manual * 258);
    const auto e2 = static_cast<int16_t>(chain(p) ? manual * 258 : manual * 242);
    const auto d = static_cast<int16_t>((32767 - e) * depth / 127);
    const auto d2 = static_cast<int16_t>((32767 - e2) * depth / 127);
    const int16_t words[4] = {e, e2, d, d2};
    const int16_t chainWords[4] = {e, e, d, d};
    write(p, 0x00, 4, chain(p) ? chainWords : words);
}

void feedback(Prm* p) {
    const int16_t f = up_CalCentred(p->mode == 1 ? 516 : 500, p->param[3]);
    const int16_t a[4] = {0, f, 0, 32767}, b[4] = {f, 0, f, 0};
    write(p, 0x04, 4, chain(p) ? a : b);
}

bool phaseInverted(const Prm* p) { return chain(p) && p->param[11] == 1; }

void dryWet(Prm* p) {
    // On connection 1 the stereo handler ignores parameter 9 and runs fully wet at 127.
    const int wet = chain(p) ? up_WetByConnection(p, p->param[9]) : (p->connection == 1 ? 127 : p->param[9] > 127 ? 127 : p->param[9]);
    const auto [r, w] = up_DryWetWords(p, 0, wet);
    // Inverting the output phase flips the sign of the second wet word alone, so this must be
    // rewritten whenever parameter 11 changes; outputPhase() does so.
    const int16_t words[4] = {r, w, r, phaseInverted(p) ? static_cast<int16_t>(-w) : w};
    write(p, 0x14, 4, words);
}

// The clamp protects stageSelect(), which subtracts the result from 22 or 11 to get an array
// index; a larger count would make that index negative.
int stages(const Prm* p) {
    const int top = chain(p) ? 22 : 11;
    return p->param[10] > top ? top : p->param[10];
}

// The routing word used for the switched phase depends on the stage count: the fifth above 13
// stages, the third otherwise. A stage change must therefore come back through here, as
// stageSelect() does for the chain.
void outputPhase(Prm* p) {
    int16_t w[5] = {0, 0x4000, 0, 0, 0};
    if (p->param[11] == 1) {
        w[1] = 0;
        w[stages(p) > 13 ? 4 : 2] = 0x4000;
    }
    write(p, 0x2C, 5, w);
    dryWet(p);
}

void stageSelect(Prm* p) {
    const int s = stages(p);
    int left, right;
    if (chain(p)) {
        // Up to 13 stages the left tap moves while the right stays at 9; above that the right sits
        // at 0 and the left starts again. So 5 stages give left 8, 13 give 0, 14 give 8 and 22
        // give 0.
        left = s <= 4 ? 9 : s <= 13 ? 13 - s : 22 - s;
        right = s <= 13 ? 9 : 0;
    } else {
        left = right = s <= 3 ? 8 : 11 - s;
    }
    // All twenty words are rewritten from zero, which clears the previous tap and leaves a single
    // 0x4000 in each ten-word bank.
    int16_t w[20] = {};
    w[left] = 0x4000;
    w[10 + right] = 0x4000;
    write(p, 0x18, 20, w);
    if (chain(p)) outputPhase(p);
}

// The chain splits the level into two halves over the first two slots, while the stereo pair puts
// the full level in the first and third.
void finalLevel(Prm* p) {
    const int16_t o = up_GetLvlCoe(p->extra[1], 1);
    const int16_t a[3] = {static_cast<int16_t>(o / 2), static_cast<int16_t>(o / 2), 0}, b[3] = {o, 0, o};
    write(p, 0x31, 3, chain(p) ? a : b);
}

void midEq(Prm* p) {
    // Zero lies outside this gain's range of 52 to 76; in that case both mid filters keep the
    // words they have.
    if (p->extra[3] == 0) return;
    up_WriteFilter(p, 2, 2, 10, p->extra[2], p->extra[3], p->extra[4], 0x34);
    up_WriteFilter(p, 2, 2, 10, p->extra[2], p->extra[3], p->extra[4], 0x39);
}

void parameter(Prm* p, int index) {
    switch (index) {
    case 0: rate(p); break;
    case 1:
    case 2: depthAndManual(p); break;
    case 3: feedback(p); break;
    case 5:
    case 6:
        firstOrder(p, 1, 2, p->param[5], p->param[6], 0x08);
        firstOrder(p, 1, 2, p->param[5], p->param[6], 0x0B);
        break;
    case 7:
    case 8:
        firstOrder(p, 2, 3, p->param[7], p->param[8], 0x0E);
        firstOrder(p, 2, 3, p->param[7], p->param[8], 0x11);
        break;
    case 9: dryWet(p); break;
    case 10: stageSelect(p); break;
    case 11:
        if (chain(p)) outputPhase(p);
        break;
    case 12:
        if (!chain(p)) {
            const auto w = static_cast<int16_t>(up_CalWordA(p->param[12]));
            write(p, 0x3E, 1, &w);
        }
        break;
    default: break;
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    if (chain(p)) {
        // Indices 9 and 11 are left out because stageSelect() ends in outputPhase(), which ends in
        // dryWet(). One index is enough for each pair handled together, such as 1 for depth and
        // manual.
        for (int index : {0, 1, 3, 5, 7, 10}) parameter(p, index);
    } else {
        // The stereo pair needs index 9 listed, since its stageSelect() stops after the tap words.
        for (int index : {0, 1, 3, 5, 7, 9, 10, 12}) parameter(p, index);
    }
    finalLevel(p);
    midEq(p);
    if (!chain(p)) {
        const int16_t w = 0x4000;
        write(p, 0x2C, 1, &w);
        p->wetForced = 0;
    }
    p->initialising = 0;
}

// Argument 11 recomputes the rate code from the tempo. Arguments 12 and 13 restart the oscillators
// only when parameter 4 selects that one, with 1 or 2 respectively.
void event(Prm* p, int argument) {
    if (!synced(p)) return;
    if (argument == 11) rate(p);
    else if ((argument == 12 && p->param[4] == 1) || (argument == 13 && p->param[4] == 2)) p->RestartOscillators(p);
}

void getProgram(Prm*, ProgramDescriptor* d) {
    SetProgramDescriptor(d, sizeof kCoefficients, kCoefficients.data(), 0, nullptr, sizeof kOscillators, kOscillators,
                         0, nullptr);
}

// Parameter 12 is accepted for the stereo pair only, and variants above 3 are dropped before any
// state is touched.
void dispatch(Prm* p, int message, int argument) {
    if (p->variant > 3) return;
    if (message == 0) initialise(p);
    else if (message == 1 && argument >= 0 && argument <= (chain(p) ? 11 : 12)) parameter(p, argument);
    else if (message == 2 && argument == 0) dryWet(p);
    else if (message == 2 && argument == 1) finalLevel(p);
    else if (message == 2 && argument >= 2 && argument <= 4) midEq(p);
    else if (message == 20) event(p, argument);
}

}  // namespace

const EffectTypeModule PhaserModule = up_ModuleRecord<ModuleEntries<kParams>>(4, kImage, getProgram, dispatch);

}  // namespace keff::up
