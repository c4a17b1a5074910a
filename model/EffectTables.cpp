/*
 * Builds the read-only catalogue of effect types for the reverb, chorus and variation blocks, and
 * converts tempo-synced note lengths to delay times. Small builder functions describe families of
 * similar types and hand their named slots to makeType, which fills in the full set of 16. The
 * Tables constructor assembles the three lists, with variation reusing entries of the other two,
 * so those are built first. The lists are created on first use and reached through effectTypes and
 * effectType; a type's position in its list is its type index.
 */
#include "model/EffectTables.h"

#include <initializer_list>
#include <vector>

namespace nw::model {
namespace {

namespace tx = effect_texts;

// One named slot as the tables list it: slot number 1..16, name, range,
// default and the value-name table (nullptr: the number itself is shown).
struct Named {
    int slot;
    const char* name;
    // Rows list minimum, maximum, then default, while EffectParamDesc takes the default first;
    // makeType does the reordering.
    std::int64_t minimum, maximum, defaultValue;
    const ValueNameTable* texts;
};

// Gives every slot a neutral descriptor first, then overwrites the listed ones, so the order of
// the rows in named does not matter. If a slot is listed twice, the later row wins.
EffectTypeDesc makeType(const char* name, int msb, int lsb, const std::vector<Named>& named) {
    EffectTypeDesc type;
    type.name = name;
    // The two bytes packed into one number: HALL 2 with 1 and 1 gives 257, CHORUS 1 with 65 and 0
    // gives 16640.
    type.typeNumber = msb * 256 + lsb;
    const bool noEffect = msb == 0 && lsb == 0;
    // Unnamed slots: 0 / 0 / 0, except slot 10 of a real type, which is held
    // at 127 and still sent whenever the type's defaults are applied.
    for (int i = 0; i < kEffectParamSlots; ++i) {
        EffectParamDesc& p = type.params[static_cast<std::size_t>(i)];
        // Index 9 is slot 10. Using v for default, minimum and maximum alike leaves an unnamed
        // slot just one legal value.
        const std::int64_t v = (!noEffect && i == 9) ? 127 : 0;
        p = EffectParamDesc{nullptr, v, v, v, nullptr};
    }
    // The slot number is not checked, so a row outside 1 to 16 would write outside the array.
    for (const Named& n : named)
        type.params[static_cast<std::size_t>(n.slot - 1)] =
            EffectParamDesc{n.name, n.defaultValue, n.minimum, n.maximum, n.texts};
    return type;
}

// The reverb family differs only in defaults (and GM PLATE in three names).
EffectTypeDesc reverbType(const char* name, int msb, int lsb, int time, int initialDelay, int hpf, int lpf,
                          int revDelay, int density, int balance, bool longNames = false) {
    // The descriptors keep the addresses of the text tables, so those tables must live as long as
    // the catalogue. Slots 6 to 9, 14 and 16 stay unnamed and hold 0; slot 10 holds 127.
    return makeType(name, msb, lsb,
                    {{1, "Reverb Time", 0, 69, time, &tx::reverbTime()},
                     {2, "Diffusion", 0, 10, 10, nullptr},
                     {3, "Initial Delay", 0, 63, initialDelay, &tx::delay()},
                     {4, longNames ? "HPF Cutoff Frequency" : "HPF Cutoff", 0, 52, hpf, &tx::frequency()},
                     {5, longNames ? "LPF Cutoff Frequency" : "LPF Cutoff", 34, 60, lpf, &tx::frequency()},
                     {11, longNames ? "Reverb Delay" : "Rev Delay", 0, 63, revDelay, &tx::delay()},
                     {12, "Density", 0, 3, density, nullptr},
                     {13, "Er/Rev Balance", 1, 127, balance, &tx::balance()},
                     {15, "Feedback Level", 1, 127, 64, &tx::feedback()}});
}

// Slot 5 is unnamed for the whole family. offsetMax exists because the delay offset runs to 127
// for the chorus types but only to 63 for the flangers.
EffectTypeDesc chorusType(const char* name, int msb, int lsb, int lfo, int depth, int feedback, int offsetMax,
                          int offset, int lowGain, int highFreq, int highGain, bool flanger) {
    // A flanger adds the LFO phase slot and takes stereo input by default.
    std::vector<Named> slots = {{1, "LFO Frequency", 0, 127, lfo, &tx::lfoFrequency()},
                                {2, "LFO Depth", 0, 127, depth, &tx::depth()},
                                {3, "Feedback Level", 1, 127, feedback, &tx::chorusFeedback()},
                                {4, "Delay Offset", 0, offsetMax, offset, &tx::delayOffset()},
                                {6, "EQ Low Frequency", 8, 40, 28, &tx::frequency()},
                                {7, "EQ Low Gain", 52, 76, lowGain, &tx::gain()},
                                {8, "EQ High Frequency", 28, 58, highFreq, &tx::frequency()},
                                {9, "EQ High Gain", 52, 76, highGain, &tx::gain()}};
    // Appending slot 14 after slot 9 is fine, as makeType places rows by slot number.
    if (flanger) slots.push_back({14, "LFO Phase Difference", 4, 124, 4, &tx::phase()});
    slots.push_back({15, "Input Mode", 0, 1, flanger ? 1 : 0, &tx::inputMode()});
    return makeType(name, msb, lsb, slots);
}

// Two layouts of one effect. With tempo set, slots 1 to 4 hold note-length indexes 0 to 11;
// otherwise they hold times in 0.1 ms. Index 7 is half a beat, which at tempo 120 is 2500, the
// same as the left delay's default in the timed layout. Both variants get type number 1536 (6 x
// 256), so the number alone does not tell them apart; the type index does.
EffectTypeDesc delayLR(const char* name, bool tempo) {
    const ValueNameTable* len = &tx::noteLength();
    std::initializer_list<Named> tempoSlots = {
        {1, "Lch Delay", 0, 11, 7, len},          {2, "Rch Delay", 0, 11, 10, len},
        {3, "Feedback Delay 1", 0, 11, 7, len},   {4, "Feedback Delay 2", 0, 11, 7, len},
        {5, "Feedback Level", 1, 127, 87, &tx::feedback()}, {6, "High Damp", 1, 10, 10, &tx::tenths()},
        {13, "EQ Low Frequency", 8, 40, 28, &tx::frequency()}, {14, "EQ Low Gain", 52, 76, 64, &tx::gain()},
        {15, "EQ High Frequency", 28, 58, 46, &tx::frequency()}, {16, "EQ High Gain", 52, 76, 64, &tx::gain()}};
    std::initializer_list<Named> timeSlots = {
        {1, "Lch Delay", 1, 7150, 2500, nullptr},        {2, "Rch Delay", 1, 7150, 3750, nullptr},
        {3, "Feedback Delay 1", 1, 7150, 3752, nullptr}, {4, "Feedback Delay 2", 0, 7150, 3750, nullptr},
        {5, "Feedback Level", 1, 127, 87, &tx::feedback()}, {6, "High Damp", 1, 10, 10, &tx::tenths()},
        {13, "EQ Low Frequency", 8, 40, 28, &tx::frequency()}, {14, "EQ Low Gain", 52, 76, 64, &tx::gain()},
        {15, "EQ High Frequency", 28, 58, 46, &tx::frequency()}, {16, "EQ High Gain", 52, 76, 64, &tx::gain()}};
    // Copying an initializer_list does not copy its elements. The two named lists keep their
    // arrays alive for this call, and makeType receives a vector built from the chosen one.
    return makeType(name, 6, 0, tempo ? tempoSlots : timeSlots);
}

EffectTypeDesc earlyReflection(const char* name, int msb, int lsb, const ValueNameTable* typeTexts, int type,
                               int room, int diffusion, int initialDelay, int hpf, int lpf, int liveness,
                               int density) {
    // The range of slot 1 follows from which text table was passed, compared by address: 0 to 5
    // with erType, 0 to 1 with another table. A new text table of a different length needs its own
    // case here.
    return makeType(name, msb, lsb,
                    {{1, "Type", 0, typeTexts == &tx::erType() ? 5 : 1, type, typeTexts},
                     {2, "Room Size", 0, 44, room, &tx::roomSize()},
                     {3, "Diffusion", 0, 10, diffusion, nullptr},
                     {4, "Initial Delay", 0, 63, initialDelay, &tx::delay()},
                     {5, "Feedback Level", 1, 127, 64, &tx::feedback()},
                     {6, "HPF Cutoff", 0, 52, hpf, &tx::frequency()},
                     {7, "LPF Cutoff", 34, 60, lpf, &tx::frequency()},
                     {11, "Liveness", 0, 10, liveness, nullptr},
                     {12, "Density", 0, 3, density, nullptr},
                     {13, "High Damp", 1, 10, 10, &tx::tenths()}});
}

// The arguments are plain ints in slot order, so two swapped ones still compile. DISTORTION reads
// as drive 40, low EQ 20 and 72, low-pass 53, output 48, mid EQ 43 and 74, edge 120. The low byte
// is fixed at 0, which makes its type number 73 x 256 = 18688.
EffectTypeDesc driveType(const char* name, int msb, int drive, int lowFreq, int lowGain, int lpf, int out, int midFreq,
                         int midGain, int edge) {
    return makeType(name, msb, 0,
                    {{1, "Drive", 0, 127, drive, nullptr},
                     {2, "EQ Low Frequency", 8, 40, lowFreq, &tx::frequency()},
                     {3, "EQ Low Gain", 52, 76, lowGain, &tx::gain()},
                     {4, "LPF Cutoff", 34, 60, lpf, &tx::frequency()},
                     {5, "Output Level", 0, 127, out, &tx::level()},
                     {7, "EQ Mid Frequency", 28, 54, midFreq, &tx::frequency()},
                     {8, "EQ Mid Gain", 52, 76, midGain, &tx::gain()},
                     {9, "EQ Mid Width", 10, 120, 10, &tx::tenths()},
                     {11, "Edge", 0, 127, edge, nullptr}});
}

// The position in each vector is the type index that EffectModel stores in its type fields.
// Inserting or reordering entries would therefore change what an already stored index means; new
// types belong at the end.
struct Tables {
    std::vector<EffectTypeDesc> reverb, chorus, variation;

    Tables() {
        // EffectModel starts its reverb block at index 1, HALL 1; index 0 is "No Effect" in all
        // three lists.
        reverb = {
            makeType("No Effect", 0, 0, {}),
            reverbType("HALL 1", 1, 0, 18, 8, 13, 49, 0, 3, 50),
            reverbType("HALL 2", 1, 1, 25, 28, 6, 46, 13, 3, 74),
            reverbType("ROOM 1", 2, 0, 5, 16, 4, 49, 5, 3, 64),
            reverbType("ROOM 2", 2, 1, 12, 5, 4, 38, 0, 3, 50),
            reverbType("ROOM 3", 2, 2, 9, 47, 5, 36, 0, 3, 60),
            reverbType("STAGE 1", 3, 0, 19, 16, 7, 54, 0, 3, 64),
            reverbType("STAGE 2", 3, 1, 11, 16, 7, 51, 2, 2, 64),
            reverbType("PLATE", 4, 0, 25, 6, 8, 49, 2, 3, 64),
            reverbType("GM PLATE", 4, 7, 25, 6, 8, 49, 2, 3, 64, true),
        };
        // Must be filled before the variation list, which copies entries 1 to 4.
        chorus = {
            makeType("No Effect", 0, 0, {}),
            chorusType("CHORUS 1", 65, 0, 6, 54, 77, 127, 106, 64, 46, 64, false),
            chorusType("CHORUS 2", 65, 1, 8, 63, 64, 127, 30, 62, 42, 58, false),
            chorusType("FLANGER 1", 67, 0, 14, 14, 104, 63, 2, 64, 46, 64, true),
            chorusType("FLANGER 2", 67, 1, 32, 17, 26, 63, 2, 64, 46, 60, true),
        };
        // The push order below sets the variation indexes, from 0 here to 26 for AUTO WAH.
        variation.push_back(makeType("No Effect", 0, 0, {}));
        // Copies HALL 1 to PLATE to indexes 1 to 8, with the same names, numbers and defaults.
        // Entry 0 is already present and GM PLATE, entry 9, is left out.
        for (int i = 1; i <= 8; ++i) variation.push_back(reverb[static_cast<std::size_t>(i)]);
        // Lands at index 9, the starting variation type in EffectModel. Adding a type above this
        // line would shift it.
        variation.push_back(delayLR("TEMPO DELAY L,R", true));
        variation.push_back(delayLR("DELAY L,R", false));
        // The delay slots have no text table, but their maximum of 3550 makes EffectModel show
        // them as times: 1700 reads "170.0ms".
        variation.push_back(makeType("ECHO", 7, 0,
                                     {{1, "Lch Delay", 1, 3550, 1700, nullptr},
                                      {2, "Lch Feedback Level", 1, 127, 80, &tx::feedback()},
                                      {3, "Rch Delay", 1, 3550, 1780, nullptr},
                                      {4, "Rch Feedback Level", 1, 127, 80, &tx::feedback()},
                                      {5, "High Damp", 1, 10, 10, &tx::tenths()},
                                      {6, "Lch Delay2", 1, 3550, 1700, nullptr},
                                      {7, "Rch Delay2", 1, 3550, 1780, nullptr},
                                      {8, "Delay2 Level", 0, 127, 0, &tx::level()},
                                      {13, "EQ Low Frequency", 8, 40, 28, &tx::frequency()},
                                      {14, "EQ Low Gain", 52, 76, 64, &tx::gain()},
                                      {15, "EQ High Frequency", 28, 58, 46, &tx::frequency()},
                                      {16, "EQ High Gain", 52, 76, 64, &tx::gain()}}));
        // Slots 1 to 5 and 13 to 16 are named, nine in all, so view position 5 on a screen maps to
        // slot 13.
        variation.push_back(makeType("CROSS DELAY", 8, 0,
                                     {{1, "L->R Delay", 1, 3550, 1700, nullptr},
                                      {2, "R->L Delay", 1, 3550, 1750, nullptr},
                                      {3, "Feedback Level", 1, 127, 111, &tx::feedback()},
                                      {4, "Input Select", 0, 2, 1, &tx::inputSelect()},
                                      {5, "High Damp", 1, 10, 10, &tx::tenths()},
                                      {13, "EQ Low Frequency", 8, 40, 28, &tx::frequency()},
                                      {14, "EQ Low Gain", 52, 76, 64, &tx::gain()},
                                      {15, "EQ High Frequency", 28, 58, 46, &tx::frequency()},
                                      {16, "EQ High Gain", 52, 76, 64, &tx::gain()}}));
        // Indexes 13 to 16 share one slot layout; the first two take the six early-reflection
        // types, the two gates a choice of two.
        variation.push_back(earlyReflection("ER 1", 9, 0, &tx::erType(), 0, 19, 5, 16, 0, 46, 5, 0));
        variation.push_back(earlyReflection("ER 2", 9, 1, &tx::erType(), 2, 7, 10, 16, 3, 46, 5, 2));
        variation.push_back(earlyReflection("GATE REVERB", 10, 0, &tx::gateType(), 0, 15, 6, 2, 0, 44, 4, 3));
        variation.push_back(earlyReflection("REVERSE GATE", 11, 0, &tx::gateType(), 1, 19, 8, 3, 0, 47, 6, 3));
        // Copies the two chorus and two flanger types to indexes 17 to 20, leaving out the chorus
        // list's own "No Effect".
        for (int i = 1; i <= 4; ++i) variation.push_back(chorus[static_cast<std::size_t>(i)]);
        // Slots 3 to 5 are unnamed, so they are fixed at 0 and skipped when the named slots are
        // counted, which gives 6.
        variation.push_back(makeType("ROTARY SPEAKER", 69, 0,
                                     {{1, "LFO Frequency", 0, 127, 81, &tx::lfoFrequency()},
                                      {2, "LFO Depth", 0, 127, 35, &tx::depth()},
                                      {6, "EQ Low Frequency", 8, 40, 24, &tx::frequency()},
                                      {7, "EQ Low Gain", 52, 76, 60, &tx::gain()},
                                      {8, "EQ High Frequency", 28, 58, 45, &tx::frequency()},
                                      {9, "EQ High Gain", 52, 76, 54, &tx::gain()}}));
        // Stage runs from 6 to 10, so 0 is not a legal value for it and its default is the
        // minimum.
        variation.push_back(makeType("PHASER", 72, 0,
                                     {{1, "LFO Frequency", 0, 127, 8, &tx::lfoFrequency()},
                                      {2, "LFO Depth", 0, 127, 111, &tx::depth()},
                                      {3, "Phase Shift Offset", 0, 127, 74, nullptr},
                                      {4, "Feedback Level", 1, 127, 104, &tx::feedback()},
                                      {6, "EQ Low Frequency", 8, 40, 28, &tx::frequency()},
                                      {7, "EQ Low Gain", 52, 76, 64, &tx::gain()},
                                      {8, "EQ High Frequency", 28, 58, 46, &tx::frequency()},
                                      {9, "EQ High Gain", 52, 76, 64, &tx::gain()},
                                      {11, "Stage", 6, 10, 6, nullptr}}));
        variation.push_back(driveType("DISTORTION", 73, 40, 20, 72, 53, 48, 43, 74, 120));
        variation.push_back(driveType("OVER DRIVE", 74, 29, 24, 68, 45, 55, 41, 72, 104));
        // Not built with driveType, because the slots differ: the low-pass cutoff is in slot 3 and
        // the output level in slot 4, against 4 and 5 there.
        variation.push_back(makeType("AMP SIMULATOR", 75, 0,
                                     {{1, "Drive", 0, 127, 39, nullptr},
                                      {2, "AMP Type", 0, 3, 1, &tx::ampType()},
                                      {3, "LPF Cutoff", 34, 60, 48, &tx::frequency()},
                                      {4, "Output Level", 0, 127, 55, &tx::level()},
                                      {11, "Edge", 0, 127, 112, nullptr}}));
        // The last entry, index 26; effectType returns null for 27.
        variation.push_back(makeType("AUTO WAH", 78, 0,
                                     {{1, "LFO Frequency", 0, 127, 70, &tx::lfoFrequency()},
                                      {2, "LFO Depth", 0, 127, 56, &tx::depth()},
                                      {3, "Cutoff Frequency Offset", 0, 127, 39, nullptr},
                                      {4, "Resonance", 10, 120, 25, &tx::tenths()},
                                      {6, "EQ Low Frequency", 8, 40, 28, &tx::frequency()},
                                      {7, "EQ Low Gain", 52, 76, 66, &tx::gain()},
                                      {8, "EQ High Frequency", 28, 58, 46, &tx::frequency()},
                                      {9, "EQ High Gain", 52, 76, 64, &tx::gain()}}));
    }
};

const Tables& tables() {
    // A local static is constructed once, even when several threads make the first call. It is
    // const from then on, so the spans and pointers handed out below stay valid until the
    // program's static objects are destroyed.
    static const Tables t;
    return t;
}

}  // namespace

std::span<const EffectTypeDesc> effectTypes(std::int64_t block) {
    const Tables& t = tables();
    switch (block) {
        case kEffectBlockReverb: return t.reverb;
        case kEffectBlockChorus: return t.chorus;
        case kEffectBlockVariation: return t.variation;
        // An unknown block gives an empty span, so effectType's size test then rejects any index
        // and needs no block check of its own.
        default: return {};
    }
}

const EffectTypeDesc* effectType(std::int64_t block, std::int64_t typeIndex) {
    const auto types = effectTypes(block);
    if (typeIndex < 0 || static_cast<std::size_t>(typeIndex) >= types.size()) return nullptr;
    return &types[static_cast<std::size_t>(typeIndex)];
}

namespace {
// Kept as a ratio because thirds of a beat have no exact binary form.
struct Fraction {
    std::int64_t num, den;
};
// Lengths in beats, in the order of the 12 note-length indexes that the tempo delay's slots 1 to 4
// hold. The bounds checks below are written as 11 and must follow a change of size.
constexpr Fraction kTempoDelayBeats[] = {{1, 12}, {1, 8}, {1, 6}, {3, 16}, {1, 4}, {1, 3},
                                         {3, 8},  {1, 2}, {2, 3}, {3, 4},  {1, 1}, {3, 2}};
}  // namespace

double tempoDelayBeats(std::int64_t index) {
    // Returns -1 for a bad index, unlike tempoDelayTime, which returns 0.
    if (index < 0 || index > 11) return -1.0;
    return static_cast<double>(kTempoDelayBeats[index].num) / static_cast<double>(kTempoDelayBeats[index].den);
}

std::int64_t tempoDelayTime(std::int64_t index, std::int64_t tempo) {
    // Rejecting a tempo of 0 or less also keeps the divisor positive, so the division below cannot
    // be by zero.
    if (index < 0 || index > 11 || tempo <= 0) return 0;
    // 60 / tempo x beats x 10000, in exact integers so that 2500 stays 2500
    // at tempi whose reciprocal has no exact binary form.
    // The divisor is widened: a tempo read from a file may be anything up to
    // 2^63 - 1, where den x tempo would overflow; the quotient is then 0.
    const Fraction& f = kTempoDelayBeats[index];
    const __int128 divisor = static_cast<__int128>(f.den) * tempo;
    // The division drops the remainder. Index 7 at tempo 120 gives 600000 x 1 / 240 = 2500; index
    // 0 at 130 gives 600000 / 1560 = 384.6, returned as 384. The result is not limited to a slot's
    // range: index 11 at tempo 40 gives 22500, above the 7150 of the timed delay.
    return static_cast<std::int64_t>(static_cast<__int128>(600000) * f.num / divisor);
}

}  // namespace nw::model
