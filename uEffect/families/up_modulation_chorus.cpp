// The chorus, centred chorus, chorus-with-tremolo, flanger and symphonic
// handlers of the modulation and delay family.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_curves.h"
#include "uEffect/families/up_modulation.h"
#include "uEffect/frame/up_module.h"

namespace keff::up::modulation {
namespace {

// Centre tables of the centred choruses, by depth: our monotone curves through
// the known entries (0-7, 60 and 127); the first is never below the second.
constexpr curves::Anchor kCentreAnchorsA[] = {{0, 0},  {1, 8},  {2, 16}, {3, 23},   {4, 32},
                                              {5, 39}, {6, 49}, {7, 56}, {60, 484}, {127, 1025}};
// Keeping these entries at or below the first table's matters to centredTaps: it takes the
// difference as unsigned, and a negative one would become a large tap shift.
constexpr curves::Anchor kCentreAnchorsB[] = {{0, 0},  {1, 5},  {2, 10}, {3, 15},   {4, 20},
                                              {5, 25}, {6, 31}, {7, 36}, {60, 310}, {127, 657}};
template <std::size_t N>
constexpr std::array<int16_t, 128> centreTable(const curves::Anchor (&a)[N]) {
    std::array<int16_t, 128> t{};
    for (int i = 0; i < 128; ++i) t[static_cast<std::size_t>(i)] = curves::toWord(curves::monotoneAt(a, i));
    return t;
}
// Both tables are built at compile time, so the curve functions they call must stay usable in
// constant expressions.
constexpr auto kCentreA = centreTable(kCentreAnchorsA);
constexpr auto kCentreB = centreTable(kCentreAnchorsB);

int clamp127(int v) { return v < 0 ? 0 : v > 127 ? 127 : v; }

constexpr int kShifts0[5] = {0, 0, 0, 0, 0};

// Either index of a pair rewrites the whole filter from both parameters, which is why the initial
// lists name just 5, 7 and 10. An index outside these ranges does nothing.
void eqCases(Prm* p, int index) {
    if (index == 5 || index == 6) eqLow(p, p->param[5], p->param[6]);
    else if (index == 7 || index == 8) eqHigh(p, p->param[7], p->param[8]);
    else if (index >= 10 && index <= 12) midEq(p);
}

// Nonzero puts the second tap group on the halfSplit address; zero puts both groups on delayBase.
bool stereo(const Prm* p) { return p->param[14] != 0; }

// C's delay step with `offset` as the offset parameter.
void chorusTaps(Prm* p, int offset) {
    const uint32_t c = offsetSamples(p, p->param[offset]);
    const uint32_t b = delayBase(p) + c;
    // Each group has two tap positions 64 addresses apart, and each position fills two slots: a
    // delayBase of 1000 and an offset of 200 give 1201 and 1265.
    const uint32_t first[4] = {b + 1, b + 1, b + 65, b + 65};
    static constexpr uint16_t kFirst[4] = {0x00, 0x01, 0x02, 0x03};
    addresses(p, 4, kFirst, first);
    int16_t w0, w1;
    uint32_t a, d;
    // The choice of base also sets wetForced, but no dry or wet word is written here. chorusDryWet
    // sets the flag again from the connection before it writes them.
    if (stereo(p)) {
        p->wetForced = 0;
        w0 = 0x7FFF, w1 = 0;
        a = d = halfSplit(p);
    } else {
        p->wetForced = 1;
        // Two halves share the signal evenly here, where the stereo branch gives one route full
        // scale and the other 0.
        w0 = w1 = 0x4000;
        a = 0, d = delayBase(p);
    }
    // In mono d is delayBase, so these four taps repeat the first group's addresses; in stereo
    // they lie at the same distances above the split.
    const uint32_t second[5] = {a, c + d + 1, c + d + 1, c + d + 65, c + d + 65};
    static constexpr uint16_t kSecond[5] = {0x04, 0x05, 0x06, 0x07, 0x08};
    addresses(p, 5, kSecond, second);
    word(p, slot::kRouting[0], w0);
    word(p, slot::kRouting[1], w1);
}

// The centred choruses' delay step: the taps move by half the difference of
// the two depth words the host's image holds.
void centredTaps(Prm* p, int offset) {
    // The depth words must be in the image before this runs, so centredDepth writes them first.
    // Without an image both read as 0 and the shift h is 0.
    const int16_t* image = p->coefficientImage;
    const int e = image ? image[slot::kCentreA] : 0;
    const int dd = image ? image[slot::kCentreB] : 0;
    // The shift by 4 undoes the factor 16 of centredDepth. For depth entries 1025 and 657 the
    // words are 16400 and 10512, half their difference is 2944, and h is 184, half of 1025 - 657.
    const uint32_t h = static_cast<uint16_t>((e - dd) >> 1) >> 4;
    const uint32_t m = p->mode == 1 ? 1 : 0;
    const uint32_t delay = offsetSamples(p, p->param[offset]);
    const uint32_t i = delayBase(p) + delay;
    // The second position has m where the second group has a fixed 1: in mode 1 the two groups
    // have equal distances, in other modes this pair sits one address lower.
    const uint32_t first[4] = {i + 1, i + 1, i + h + m, i + h + m};
    static constexpr uint16_t kFirst[4] = {0x00, 0x01, 0x02, 0x03};
    addresses(p, 4, kFirst, first);
    int16_t w0, w1;
    uint32_t g, k;
    if (stereo(p)) {
        p->wetForced = 0;
        w0 = 0x7FFF, w1 = 0;
        g = k = halfSplit(p);
    } else {
        // Unlike chorusTaps, mono alone does not force the wet level; the connection must be 1 as
        // well.
        p->wetForced = p->connection == 1 ? 1 : 0;
        w0 = w1 = 0x4000;
        g = 0, k = delayBase(p);
    }
    const uint32_t j = delay + k + 1;
    const uint32_t second[5] = {g, j, j, j + h, j + h};
    static constexpr uint16_t kSecond[5] = {0x04, 0x05, 0x06, 0x07, 0x08};
    addresses(p, 5, kSecond, second);
    word(p, slot::kRouting[0], w0);
    word(p, slot::kRouting[1], w1);
}

// Writes the depth words and then moves the taps, because the tap shift is derived from those
// words. A depth change without the second step would leave the taps centred for the old depth.
void centredDepth(Prm* p, int depthIndex, int offset) {
    const int d = clamp127(p->param[depthIndex]);
    const auto a = static_cast<int16_t>(kCentreA[static_cast<std::size_t>(d)] * 16);
    const auto b = static_cast<int16_t>(kCentreB[static_cast<std::size_t>(d)] * 16);
    const int16_t w[4] = {a, a, b, b};
    words(p, 4, slot::kDepth, w);
    centredTaps(p, offset);
}

void pitchDepth(Prm* p, int index) {
    const auto w = static_cast<int16_t>(up_CalWordB((2 * p->param[index]) & ~1));
    const int16_t ws[4] = {w, w, w, w};
    words(p, 4, slot::kDepth, ws);
}

// The count picks how far the word reaches: 2 fills the straight pair, 4 the cross pair too. It
// must not exceed the four words held here.
void feedbackTo(Prm* p, int scale, int index, int count) {
    const int16_t w = feedbackWord(scale, p->param[index]);
    const int16_t ws[4] = {w, w, w, w};
    words(p, count, slot::kFeedback, ws);
}

// Dry/wet with table 0: wetForced follows the connection (C, C3), or the
// connection in mono only (C2, C4).
void chorusDryWet(Prm* p, bool monoOnly) {
    // The conditional covers the whole or-expression. With the connection at 1 and monoOnly set, a
    // nonzero parameter 14 gives 0 and a zero one gives 1.
    if (p->connection == 1) p->wetForced = !monoOnly || !stereo(p) ? 1 : 0;
    else p->wetForced = 0;
    dryWet(p, 0, wetOf(p));
}

void applyC(Prm* p, int index) {
    switch (index) {
    case 0: oscillatorRate(p, p->param[0], kShifts0, 4); break;
    case 1: pitchDepth(p, 1); break;
    case 2: feedbackTo(p, 376, 2, 2); break;
    case 3:
    // Parameter 14 moves the base of the second tap group, so it repeats the delay step, which
    // reads it through stereo().
    case 14: chorusTaps(p, 3); break;
    case 9: chorusDryWet(p, false); break;
    default: eqCases(p, index); break;
    }
}

void applyC2(Prm* p, int index) {
    switch (index) {
    case 0: oscillatorRate(p, p->param[0], kShifts0, 4); break;
    case 1: centredDepth(p, 1, 3); break;
    case 2: feedbackTo(p, 250, 2, 4); break;
    case 3:
    case 14: centredTaps(p, 3); break;
    case 9: chorusDryWet(p, true); break;
    default: eqCases(p, index); break;
    }
}

void applyC3(Prm* p, int index) {
    switch (index) {
    case 0: oscillatorRate(p, p->param[0], kShifts0, 4); break;
    case 1: {
        const auto w = static_cast<int16_t>(up_CalNegWord(p->param[1]));
        const int16_t ws[4] = {w, w, w, w};
        words(p, 4, slot::kAmplitude, ws);
        break;
    }
    case 2: pitchDepth(p, 2); break;
    case 3: feedbackTo(p, 376, 3, 2); break;
    case 4:
    case 14: chorusTaps(p, 4); break;
    case 9: chorusDryWet(p, false); break;
    default: eqCases(p, index); break;
    }
}

void applyC4(Prm* p, int index) {
    switch (index) {
    case 0: oscillatorRate(p, p->param[0], kShifts0, 4); break;
    case 1: {
        const auto w = static_cast<int16_t>(up_CalNegWord(0));
        const int16_t ws[4] = {w, w, w, w};
        words(p, 4, slot::kAmplitude, ws);
        break;
    }
    case 2: centredDepth(p, 2, 4); break;
    case 3: feedbackTo(p, 250, 3, 4); break;
    case 4:
    case 14: centredTaps(p, 4); break;
    case 9: chorusDryWet(p, true); break;
    default: eqCases(p, index); break;
    }
}

// Variant 32 takes parameter 0 as a note for syncRate, shifts the phase of parameter 13, and lets
// tempo messages restart the oscillators.
bool tempoFlanger(const Prm* p) { return p->variant == 32; }

void applyF(Prm* p, int index) {
    switch (index) {
    case 0:
        if (tempoFlanger(p)) syncRate(p, p->param[0], 2);
        else oscillatorRate(p, p->param[0], kShifts0, 2);
        break;
    case 1: {
        const auto w = static_cast<int16_t>(up_CalWordB(p->param[1]));
        word(p, slot::kDepth[0], w);
        word(p, slot::kDepth[2], w);
        break;
    }
    case 2: feedbackTo(p, feedbackScaleByMode(p), 2, 2); break;
    // Both sides share one offset on different bases, and the slots skip 0x02 and 0x03.
    case 3: {
        const uint32_t w = offsetSamples(p, p->param[3]);
        const uint32_t a = firstBase(p) + w + 1, b = secondBase(p) + w + 1;
        const uint32_t taps[4] = {a, a, b, b};
        static constexpr uint16_t kTaps[4] = {0x00, 0x01, 0x04, 0x05};
        addresses(p, 4, kTaps, taps);
        break;
    }
    case 13: {
        int phase = p->param[13];
        // Adds 30 and wraps by 120, so the result stays in 4 to 123 for parameters 0-127: 0
        // becomes 30, 93 becomes 123 and 94 becomes 4.
        if (tempoFlanger(p)) phase = phase <= 93 ? phase + 30 : phase - 90;
        phaseField(p, 1, phase, 2);
        break;
    }
    case 9: dryWet(p, 0, wetOf(p)); break;
    default: eqCases(p, index); break;
    }
}

void applyS(Prm* p, int index) {
    switch (index) {
    case 0: {
        const int v = p->param[0];
        // Oscillators 0-2 take the same edit; 3 is given 0, and 4 the same value with a different
        // third argument. All five are edited before the single commit below.
        for (int n = 0; n < 3; ++n) EditOscillatorWord(1, v, 0, up_Osc(p, n));
        EditOscillatorWord(1, 0, 0, up_Osc(p, 3));
        EditOscillatorWord(1, v, 3, up_Osc(p, 4));
        static constexpr uint8_t kAll[5] = {0, 1, 2, 3, 4};
        p->CommitOscillators(p, 1, 5, kAll);
        break;
    }
    case 1: {
        // The two depths are five and three eighths of the parameter, rounded down: 127 gives 635
        // >> 3 = 79 and 381 >> 3 = 47.
        const auto a = static_cast<int16_t>(up_CalWordB(((p->param[1] * 5) >> 3) & 0xFF));
        const auto b = static_cast<int16_t>(up_CalWordB(((p->param[1] * 3) >> 3) & 0xFF));
        static constexpr uint16_t kSlots[6] = {0x04, 0x05, 0x06, 0x30, 0x31, 0x32};
        const int16_t w[6] = {a, a, a, b, b, b};
        words(p, 6, kSlots, w);
        break;
    }
    case 2: {
        const uint32_t c = delayBase(p) + offsetSamples(p, p->param[2]);
        // Three tap positions at a spacing of 64, each written to two slots.
        const uint32_t taps[6] = {c + 2, c + 2, c + 66, c + 66, c + 130, c + 130};
        static constexpr uint16_t kTaps[6] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05};
        addresses(p, 6, kTaps, taps);
        break;
    }
    case 9:
        p->wetForced = p->connection == 1 ? 1 : 0;
        dryWet(p, 0, wetOf(p));
        break;
    default: eqCases(p, index); break;
    }
}

}  // namespace

void chorusC(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyC, [](Prm* q) {
        flatInputFilters(q);
        // Parameter 9 comes after 3 because the tap step also changes wetForced; the dry/wet step
        // must have the last say before its words go out.
        applyAll(q, applyC, {0, 1, 2, 3, 5, 7, 9, 10});
    });
}

void chorusC2(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyC2, [](Prm* q) {
        flatInputFilters(q);
        // Parameter 3 is absent because depth, parameter 1, already ends by placing the taps with
        // it.
        applyAll(q, applyC2, {0, 1, 2, 5, 7, 9, 10});
    });
}

void chorusC3(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyC3, [](Prm* q) {
        flatInputFilters(q);
        applyAll(q, applyC3, {0, 1, 2, 3, 4, 5, 7, 9, 10});
    });
}

void chorusC4(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyC4, [](Prm* q) {
        flatInputFilters(q);
        // Here depth is parameter 2 and places the taps from parameter 4, so 4 needs no entry of
        // its own.
        applyAll(q, applyC4, {0, 1, 2, 3, 5, 7, 9, 10});
    });
}

void flangerF(Prm* p, int message, int argument) {
    // Tempo messages are taken out before runHandler sees them; the event re-applies parameter 0,
    // the rate.
    if (message == 20) {
        tempoEvent(p, argument, tempoFlanger(p), 4, applyF, 0);
        return;
    }
    runHandler(p, message, argument, applyF, [](Prm* q) {
        // The split address is set once here, as no parameter of applyF changes it.
        address(q, slot::kSplit1, halfSplit(q));
        flatInputFilters(q);
        if (tempoFlanger(q)) EditOscillatorWord(4, 94, 0, up_Osc(q, 0));
        applyAll(q, applyF, {0, 1, 2, 3, 5, 7, 9, 10, 13});
    });
}

void symphonicS(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyS, [](Prm* q) { applyAll(q, applyS, {0, 1, 2, 5, 7, 9, 10}); });
}

}  // namespace keff::up::modulation
