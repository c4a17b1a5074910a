// The delay, echo and tempo-delay handlers of the modulation and delay family.
// Delays are in tenths of a millisecond; the tempo delays derive theirs from
// the tempo and a note length and bring a change in through the Prm's
// deferred call, four ticks after muting feedback and wet.
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_modulation.h"
#include "uEffect/frame/up_module.h"

namespace keff::up::modulation {
namespace {

// Indexed by parameter in the plain delays and by position in recompute, where a shorter count
// uses just the first entries.
constexpr uint16_t kTaps[4] = {0x00, 0x01, 0x02, 0x03};

uint32_t delayAt(const Prm* p, uint32_t base, int index) { return base + up_CalDly10(p->sampleRate, p->param[index]); }

// Each filter needs both parameters of its pair, so 12 or 13 rewrites the low one and 14 or 15 the
// high one. Other indices fall through without effect.
void eqCases(Prm* p, int index) {
    if (index == 12 || index == 13) eqLow(p, p->param[12], p->param[13]);
    else if (index == 14 || index == 15) eqHigh(p, p->param[14], p->param[15]);
}

// One pair of words serves both groups. D1 asks for the left group alone.
void damping(Prm* p, int index, bool bothGroups) {
    int16_t w[2];
    up_CalMixPair(1, 0, p->param[index], 64, w);
    const uint16_t l[2] = {slot::kDampingL, static_cast<uint16_t>(slot::kDampingL + 1)};
    const uint16_t r[2] = {slot::kDampingR, static_cast<uint16_t>(slot::kDampingR + 1)};
    words(p, 2, l, w);
    if (bothGroups) words(p, 2, r, w);
}

void level(Prm* p, int index) {
    // Values above 127 read entry 127, and the factor 32767 lets a table value of 1.0 fit the
    // 16-bit word.
    const int v = p->param[index] > 127 ? 127 : p->param[index];
    const auto w = static_cast<int16_t>(static_cast<double>(SquareLawTable[static_cast<std::size_t>(v)]) * 32767.0);
    const int16_t ws[2] = {w, w};
    words(p, 2, slot::kLevel, ws);
}

int16_t feedback(const Prm* p, int index) { return feedbackWord(feedbackScaleByMode(p), p->param[index]); }

void plainDryWet(Prm* p) {
    p->wetForced = p->connection == 1 ? 1 : 0;
    dryWet(p, 1, wetOf(p));
}

// D4 and T3: with the connection at 1 only mode 0 forces the wet level.
void crossDryWet(Prm* p, int table) {
    p->wetForced = p->connection == 1 && p->param[3] == 0 ? 1 : 0;
    dryWet(p, table, wetOf(p));
}

void routing(Prm* p, int16_t a, int16_t b, int16_t c) {
    const int16_t w[3] = {a, b, c};
    words(p, 3, slot::kRouting, w);
}

// D4's and T3's mode step (parameter 3).
void crossMode(Prm* p) {
    // Mode 1 exchanges the two split addresses, and swapped() exchanges the tap bases to match.
    // The callers therefore place the taps again after this step.
    const int mode = p->param[3];
    const uint32_t h = halfSplit(p);
    if (mode == 1) {
        p->wetForced = p->connection == 1 ? 1 : 0;
        routing(p, 0x4000, 0x4000, 0);
        address(p, slot::kSplit1, h);
        address(p, slot::kSplit2, 1);
    } else {
        if (mode == 2) {
            // Mode 2 leaves wetForced as it stands; crossDryWet sets it before the next dry/wet
            // write.
            routing(p, 0x7FFF, 0, 0x7FFF);
        } else {
            routing(p, 0x4000, 0x4000, 0);
            p->wetForced = p->connection == 1 ? 1 : 0;
        }
        address(p, slot::kSplit1, 1);
        address(p, slot::kSplit2, h);
    }
}

void applyD1(Prm* p, int index) {
    if (index >= 0 && index <= 3) address(p, kTaps[index], delayAt(p, firstBase(p), index));
    else if (index == 4) word(p, slot::kFeedback[0], feedback(p, 4));
    else if (index == 5) level(p, 5);
    else if (index == 6) damping(p, 6, false);
    else if (index == 9) plainDryWet(p);
    else eqCases(p, index);
}

// Differs from D1 in sending half the feedback word to each of two slots, so that together they
// carry about what D1 sends to one: a word of 10000 becomes 5000 twice.
void applyD2(Prm* p, int index) {
    if (index >= 0 && index <= 3) {
        address(p, kTaps[index], delayAt(p, firstBase(p), index));
    } else if (index == 4) {
        const auto half = static_cast<int16_t>(feedback(p, 4) >> 1);
        word(p, slot::kFeedback[0], half);
        word(p, slot::kFeedback[1], half);
    } else if (index == 5) {
        damping(p, 5, true);
    } else if (index == 9) {
        plainDryWet(p);
    } else {
        eqCases(p, index);
    }
}

void applyD5(Prm* p, int index) {
    if (index >= 0 && index <= 3) {
        // Even taps count from the first base and odd ones from the second, so parameters 0 and 2
        // share one line and 1 and 3 the other.
        address(p, kTaps[index], delayAt(p, index % 2 == 0 ? firstBase(p) : secondBase(p), index));
    } else if (index == 4) {
        const int16_t f = feedback(p, 4);
        word(p, slot::kFeedback[0], f);
        word(p, slot::kFeedback[1], f);
    } else {
        // Damping, dry/wet and the equaliser are D2's own. Taps and feedback have to be caught
        // above, or D2 would put all taps on one base and halve the feedback.
        applyD2(p, index);
    }
}

// Parameter numbers do not follow slot order: 0 and 5 are taps on the first base at 0x00 and 0x02,
// 2 and 6 on the second at 0x01 and 0x03.
void applyD3(Prm* p, int index) {
    switch (index) {
    case 0: address(p, 0x00, delayAt(p, firstBase(p), 0)); break;
    case 2: address(p, 0x01, delayAt(p, secondBase(p), 2)); break;
    case 5: address(p, 0x02, delayAt(p, firstBase(p), 5)); break;
    case 6: address(p, 0x03, delayAt(p, secondBase(p), 6)); break;
    case 1: word(p, slot::kFeedback[0], feedback(p, 1)); break;
    case 3: word(p, slot::kFeedback[1], feedback(p, 3)); break;
    case 4: damping(p, 4, true); break;
    case 7: level(p, 7); break;
    case 9: plainDryWet(p); break;
    default: eqCases(p, index); break;
    }
}

// True for mode 1 alone; modes 0 and 2 keep the bases in their plain order.
bool swapped(const Prm* p) { return p->param[3] == 1; }

void applyD4(Prm* p, int index) {
    switch (index) {
    case 0: address(p, 0x00, delayAt(p, swapped(p) ? secondBase(p) : firstBase(p), 0)); break;
    case 1: address(p, 0x01, delayAt(p, swapped(p) ? firstBase(p) : secondBase(p), 1)); break;
    case 2: {
        const int16_t h = feedback(p, 2);
        // The word goes to the straight pair, or in mode 1 to the cross pair. Writing all four
        // slots clears the pair the previous mode used.
        const int16_t w[4] = {swapped(p) ? int16_t{0} : h, swapped(p) ? int16_t{0} : h, swapped(p) ? h : int16_t{0},
                              swapped(p) ? h : int16_t{0}};
        words(p, 4, slot::kFeedback, w);
        break;
    }
    case 3:
        crossMode(p);
        // The taps follow the bases the mode picks.
        applyD4(p, 0);
        applyD4(p, 1);
        // Feedback has to follow the mode too, as it may move to the other pair.
        applyD4(p, 2);
        break;
    case 4: damping(p, 4, true); break;
    case 9: crossDryWet(p, 1); break;
    default: eqCases(p, index); break;
    }
}

// ---- Tempo delays ----

int32_t noteLength(const Prm* p, int note) {
    // The note is clamped to the table's 20 entries, and a tempo of 0 counts as 1 so that the
    // division below stays defined.
    const int n = note < 0 ? 0 : note > 19 ? 19 : note;
    const uint16_t tempo = p->tempo == 0 ? 1 : p->tempo;
    // Tempo is in tenths of a beat per minute: 1200 gives 6000000 / 1200 = 5000, or 500 ms, for an
    // entry of 24; an entry of 12 gives 2500.
    return static_cast<int32_t>((6000000.0 / tempo) * (static_cast<double>(NoteTwentyFourths[static_cast<std::size_t>(n)]) / 24.0));
}
// Centres the parameter on 64 in steps of a millisecond: 0 gives -640, 64 gives 0 and 127 gives
// 630 tenths.
int32_t offsetOf(const Prm* p, int index) { return static_cast<int16_t>(p->param[index] * 10 - 640); }
// A negative offset can outweigh the note length, so a sum below 1 becomes one sample before it
// could be cast to a huge unsigned value.
uint32_t samples(const Prm* p, int32_t sum) { return sum < 1 ? 1u : up_CalDly10(p->sampleRate, static_cast<uint32_t>(sum)); }

// One tap of a tempo delay: its offset from the note length, its base and the
// address it must stay below.
struct Tap {
    int32_t offset;
    uint32_t base;
    uint32_t bound;
};

// Halves the note length q until every tap fits, stopping at q = 0; a tap that
// still does not fit is clamped to its bound - 1 (at least one sample).
void fitTaps(const Prm* p, int32_t q, const Tap* taps, int n, uint32_t* out) {
    // Captures q by reference, so every halving is tested afresh against all the taps. As they
    // share one q, a single tap that is too long shortens the whole group, for example from 5000
    // to 2500.
    auto fits = [&] {
        for (int i = 0; i < n; ++i)
            if (taps[i].base + samples(p, q + taps[i].offset) >= taps[i].bound) return false;
        return true;
    };
    while (!fits() && q != 0) q /= 2;
    for (int i = 0; i < n; ++i) {
        uint32_t length = samples(p, q + taps[i].offset);
        // The comparison comes before the subtraction so that unsigned arithmetic cannot wrap.
        // Base 1000 and bound 5000 leave room for 3999, making 4999 the highest address.
        const uint32_t room = taps[i].bound > taps[i].base + 1 ? taps[i].bound - taps[i].base - 1 : 1;
        if (length > room) length = room;
        out[i] = taps[i].base + length;
    }
}

// Variant 26 reads its feedback from parameter 2, the others from 1. Variant 24 feeds the first
// slot alone, 25 the first and third, and 26 the same two, or the second and fourth when swapped.
// The zeros clear what an earlier mode left.
void tempoFeedback(Prm* p) {
    const int16_t f = feedback(p, p->variant == 26 ? 2 : 1);
    int16_t w[4] = {f, 0, 0, 0};
    if (p->variant == 25) w[2] = f;
    if (p->variant == 26) {
        if (swapped(p)) w[0] = 0, w[1] = f, w[2] = 0, w[3] = f;
        else w[2] = f;
    }
    words(p, 4, slot::kFeedback, w);
}

void tempoDryWet(Prm* p) {
    if (p->variant == 26) crossDryWet(p, tableByMode(p));
    else {
        p->wetForced = p->connection == 1 ? 1 : 0;
        dryWet(p, tableByMode(p), wetOf(p));
    }
}

// Deferred-call and initialisation thread of the instance: new tap addresses,
// then the feedback and wet that a mute took away.
void recompute(Prm* p) {
    const uint32_t m = memorySize(p), b1 = firstBase(p), b2 = secondBase(p);
    if (p->variant == 26) {
        const int32_t o = offsetOf(p, 5);
        const bool s = swapped(p);
        // Each tap is bounded by the end of the half it lies in, m / 2 or m, so exchanging the
        // bases must exchange the bounds as well.
        const Tap left{o, s ? b2 : b1, s ? m : m / 2};
        const Tap right{o, s ? b1 : b2, s ? m / 2 : m};
        uint32_t l, r;
        // The two notes are fitted separately: halving one that is too long leaves the other at
        // its full length.
        fitTaps(p, noteLength(p, p->param[0]), &left, 1, &l);
        fitTaps(p, noteLength(p, p->param[1]), &right, 1, &r);
        // The tap of parameter 1 goes to slot 0x00 and that of parameter 0 to 0x01.
        const uint32_t a[2] = {r, l};
        addresses(p, 2, kTaps, a);
    } else {
        // Parameter 4 moves all taps together and parameter 3 spreads two of them about the third:
        // with a = 20 and b = 0 they lie at q + 20, q - 20 and q.
        const int32_t a = offsetOf(p, 3), b = offsetOf(p, 4);
        const int32_t q = noteLength(p, p->param[0]);
        uint32_t out[3];
        if (p->variant == 24) {
            const Tap taps[3] = {{a + b, b1, m}, {b - a, b1, m}, {b, b1, m}};
            fitTaps(p, q, taps, 3, out);
            // The middle tap fills slots 0x00 and 0x02, the outer two 0x01 and 0x03.
            const uint32_t w[4] = {out[2], out[0], out[2], out[1]};
            addresses(p, 4, kTaps, w);
        } else {
            const Tap taps[3] = {{a + b, b1, m / 2}, {b - a, b2, m}, {b, b2, m}};
            fitTaps(p, q, taps, 3, out);
            // Recovers the fitted length of the middle tap from its address on the second base, so
            // the first base can use the same delay.
            const uint32_t l3 = out[2] - b2;
            const uint32_t w[4] = {b1 + l3, out[0], out[2], out[1]};
            addresses(p, 4, kTaps, w);
        }
    }
    // The addresses are in place by now; bringing feedback and wet back earlier would let the old
    // delay be heard again.
    tempoFeedback(p);
    tempoDryWet(p);
}

void muteAndDefer(Prm* p) {
    // During initialisation the taps are set at once, with no mute and no deferred call.
    if (p->initialising) {
        recompute(p);
        return;
    }
    const int16_t zero[4] = {0, 0, 0, 0};
    words(p, 4, slot::kFeedback, zero);
    word(p, slot::kWetL, 0);
    word(p, slot::kWetR, 0);
    // recompute reads the parameters when it runs, so it picks up changes made while the call was
    // waiting.
    ArmDeferredCall(&p->deferred, recompute, p, 4, 0);
}

// Lists the parameters that enter into recompute's addresses. Any of them has all the taps worked
// out again, not just its own.
bool tapParameter(const Prm* p, int index) {
    if (p->variant == 26) return index == 0 || index == 1 || index == 5;
    return index == 0 || index == 3 || index == 4;
}

void applyTempo(Prm* p, int index) {
    if (tapParameter(p, index)) {
        muteAndDefer(p);
        return;
    }
    const bool cross = p->variant == 26;
    if (index == (cross ? 2 : 1)) tempoFeedback(p);
    else if (index == (cross ? 4 : 2)) damping(p, index, true);
    else if (cross && index == 3) {
        // The split addresses and routing change first, then the taps. This path runs at once,
        // without the mute.
        crossMode(p);
        recompute(p);
    } else if (index == 9) tempoDryWet(p);
    else eqCases(p, index);
}

void tempoHandler(Prm* p, int message, int argument, void (*init)(Prm*)) {
    // Both this message and argument 11 of message 20 re-apply parameter 0, a tap parameter in
    // every variant, so the delays are derived from the tempo again. Other arguments of message 20
    // are ignored.
    if (message == 2 && argument == 1) applyTempo(p, 0);
    else if (message == 20) {
        if (argument == 11) applyTempo(p, 0);
    } else runHandler(p, message, argument, applyTempo, init);
}

}  // namespace

void delayD1(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyD1, [](Prm* q) {
        flatMidPair(q);
        applyAll(q, applyD1, {0, 1, 2, 3, 4, 5, 6, 9, 12, 14});
    });
}

void delayD2(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyD2, [](Prm* q) {
        flatMidPair(q);
        applyAll(q, applyD2, {0, 1, 2, 3, 4, 5, 9, 12, 14});
    });
}

void delayD5(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyD5, [](Prm* q) {
        // These splits and routing words equal what crossMode writes for mode 2; D5 has no mode
        // parameter, so they are set once.
        address(q, slot::kSplit1, 1);
        address(q, slot::kSplit2, halfSplit(q));
        routing(q, 0x7FFF, 0, 0x7FFF);
        // Clears the cross feedback slots 0x0E and 0x0F and the second cross pair, which applyD5
        // does not write.
        const int16_t zero[2] = {0, 0};
        words(q, 2, slot::kFeedback + 2, zero);
        words(q, 2, slot::kCrossPair2, zero);
        flatMidPair(q);
        applyAll(q, applyD5, {0, 1, 2, 3, 4, 5, 9, 12, 14});
    });
}

void delayD3(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyD3, [](Prm* q) {
        address(q, slot::kSplit1, halfSplit(q));
        flatMidPair(q);
        applyAll(q, applyD3, {0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 14});
    });
}

void delayD4(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyD4, [](Prm* q) {
        flatMidPair(q);
        // The mode goes first and itself applies 0, 1 and 2, which is why feedback has no entry of
        // its own.
        applyAll(q, applyD4, {3, 0, 1, 4, 9, 12, 14});
    });
}

void tempoT1(Prm* p, int message, int argument) {
    tempoHandler(p, message, argument, [](Prm* q) {
        routing(q, 0x4000, 0x4000, 0);
        flatMidPair(q);
        // One tap parameter is enough: while initialising, 0 runs recompute, which reads 3 and 4
        // too.
        applyAll(q, applyTempo, {0, 1, 2, 9, 12, 14});
    });
}

void tempoT2(Prm* p, int message, int argument) {
    tempoHandler(p, message, argument, [](Prm* q) {
        address(q, slot::kSplit1, halfSplit(q));
        routing(q, 0x7FFF, 0, 0x7FFF);
        flatMidPair(q);
        applyAll(q, applyTempo, {0, 1, 2, 9, 12, 14});
    });
}

void tempoT3(Prm* p, int message, int argument) {
    tempoHandler(p, message, argument, [](Prm* q) {
        flatMidPair(q);
        // Parameter 3 leads so that splits and routing are set before the taps; 1 and 5 are
        // covered by recompute.
        applyAll(q, applyTempo, {3, 0, 2, 4, 9, 12, 14});
    });
}

}  // namespace keff::up::modulation
