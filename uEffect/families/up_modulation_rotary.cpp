// The rotary, two-rotor rotary, tremolo, auto-pan, phase-offset and switched
// modulation handlers of the modulation and delay family: oscillators that
// modulate amplitude, pan or a rotating speaker rather than a chorus delay.
#include "uEffect/com/up_com.h"
#include "uEffect/families/up_modulation.h"
#include "uEffect/frame/up_module.h"

namespace keff::up::modulation {
namespace {

void eqCases(Prm* p, int index) {
    if (index == 5 || index == 6) eqLow(p, p->param[5], p->param[6]);
    else if (index == 7 || index == 8) eqHigh(p, p->param[7], p->param[8]);
    else if (index >= 10 && index <= 12) midEq(p);
}

void pairTo(Prm* p, uint16_t a, uint16_t b, uint16_t w) {
    word(p, a, static_cast<int16_t>(w));
    word(p, b, static_cast<int16_t>(w));
}

bool tempoTwin(const Prm* p) { return p->variant == 37 || p->variant == 38; }

void rateOf2(Prm* p) {
    static constexpr int kShifts[2] = {0, 0};
    if (tempoTwin(p)) syncRate(p, p->param[0], 2);
    else oscillatorRate(p, p->param[0], kShifts, 2);
}

void forcedByConnection(Prm* p) { p->wetForced = p->connection == 1 ? 1 : 0; }

void applyR1(Prm* p, int index) {
    switch (index) {
    case 0: {
        static constexpr int kShifts[4] = {0, 0, 0, 1};
        oscillatorRate(p, p->param[0], kShifts, 4);
        break;
    }
    case 1: {
        const int d = p->param[1];
        const auto a = static_cast<int16_t>(up_CalNegWord(d < 32 ? 2 * d : 64));
        const auto b = static_cast<int16_t>(up_CalWordB(d >> 2));
        const int16_t amplitude[3] = {a, a, a};
        const int16_t depth[4] = {b, b, b, b};
        words(p, 3, slot::kAmplitude, amplitude);
        words(p, 4, slot::kDepth, depth);
        break;
    }
    case 9:
        forcedByConnection(p);
        dryWet(p, 0, wetOf(p));
        break;
    default: eqCases(p, index); break;
    }
}

void applyR2(Prm* p, int index) {
    switch (index) {
    case 0: {
        static constexpr int kShifts[4] = {0, 1, 0, 1};
        oscillatorRate(p, p->param[0], kShifts, 4);
        break;
    }
    case 1:
        pairTo(p, slot::kAmplitude[0], slot::kAmplitude[1], up_CalNegWord(p->param[1]));
        pairTo(p, slot::kDepth[0], slot::kDepth[1], up_CalWordB(p->param[1] >> 2));
        break;
    case 2:
        pairTo(p, slot::kAmplitude[2], slot::kAmplitude[3], up_CalNegWord(p->param[2]));
        pairTo(p, slot::kDepth[2], slot::kDepth[3], up_CalWordB(p->param[2] >> 3));
        break;
    case 3: {
        const int b = p->param[3] > 127 ? 127 : p->param[3];
        const int16_t r = up_GetWetCoe(0, 128 - b, 64, 0), w = up_GetWetCoe(0, b, 64, 0);
        const int16_t ws[4] = {r, r, w, w};
        static constexpr uint16_t kSlots[4] = {slot::kDryL, slot::kDryR, slot::kWetL, slot::kWetR};
        words(p, 4, kSlots, ws);
        break;
    }
    case 5:
    case 6: filterGroup(p, 2, 4, 2, p->param[5], p->param[6], 0, slot::kRotorEqLow); break;
    case 7:
    case 8: filterGroup(p, 2, 4, 3, p->param[7], p->param[8], 0, slot::kEqHighL); break;
    case 9: forcedByConnection(p); break;
    case 10:
        filterGroup(p, 2, 1, 0, p->param[10], 64, 7, slot::kCrossoverLow);
        filterGroup(p, 2, 1, 1, p->param[10], 64, 7, slot::kCrossoverHigh);
        break;
    case 11: {
        EditOscillatorWord(4, p->param[11] + 4, 0, up_Osc(p, 1));
        EditOscillatorWord(4, p->param[11] + 64, 0, up_Osc(p, 2));
        static constexpr uint8_t kNumbers[2] = {1, 2};
        p->CommitOscillators(p, 3, 2, kNumbers);
        break;
    }
    default: break;
    }
}

// Tremolo and switched modulation: the stereo addresses and routing.
void stereoTaps(Prm* p, uint16_t first, int count) {
    uint32_t a[5];
    uint16_t s[5];
    const bool on = p->param[14] != 0;
    int16_t w0 = 0x4000, w1 = 0x4000;
    if (on) {
        p->wetForced = 0;
        w0 = 0x7FFF, w1 = 0;
    } else {
        forcedByConnection(p);
    }
    for (int i = 0; i < count; ++i) {
        s[i] = static_cast<uint16_t>(first + i);
        a[i] = on ? (i == 0 ? 1024u : 1025u) : (i == 0 ? 0u : delayBase(p) + 1);
    }
    addresses(p, count, s, a);
    word(p, slot::kRouting[0], w0);
    word(p, slot::kRouting[1], w1);
}

void amplitudeAndPitch(Prm* p, int index) {
    if (index == 1) pairTo(p, slot::kAmplitude[0], slot::kAmplitude[1], up_CalNegWord(p->param[1]));
    else pairTo(p, slot::kDepth[0], slot::kDepth[1], up_CalWordB(p->param[2] >> 2));
}

void applyM(Prm* p, int index) {
    switch (index) {
    case 0: rateOf2(p); break;
    case 1:
    case 2: amplitudeAndPitch(p, index); break;
    case 9: p->wetForced = p->connection == 1 && p->param[14] == 0 ? 1 : 0; break;
    case 13: phaseField(p, 1, p->param[13], 3); break;
    case 14: stereoTaps(p, 0x00, 3); break;
    default: eqCases(p, index); break;
    }
}

void applyAuto(Prm* p, int index) {
    switch (index) {
    case 0: rateOf2(p); break;
    case 1: pairTo(p, slot::kAmplitude[0], slot::kAmplitude[1], up_CalNegWord(p->param[1])); break;
    case 2: {
        const bool frontRear = p->param[3] == 3 || p->param[3] == 4;
        pairTo(p, slot::kDepth[0], slot::kDepth[1], up_CalWordB(frontRear ? p->param[2] >> 2 : 0));
        break;
    }
    case 3: {
        static constexpr int kPhases[5][2] = {{64, 124}, {84, 64}, {64, 84}, {94, 64}, {64, 94}};
        const int d = p->param[3];
        const bool panned = d <= 4;
        for (int n = 0; n < 2; ++n) {
            uint16_t* w = up_Osc(p, n);
            EditOscillatorWord(2, panned ? 0 : 1, 0, w);
            EditOscillatorWord(3, panned ? 4 : 0, 0, w);
            EditOscillatorWord(4, panned ? kPhases[d][n] : kPhases[0][n], 0, w);
        }
        static constexpr uint8_t kNumbers[2] = {0, 1};
        p->CommitOscillators(p, 3, 2, kNumbers);
        const int16_t a[4] = {0, 0, 0x0800, 0x0800};
        const int16_t b[4] = {0x4000, 0x4000, 0x3C00, 0x3C00};
        words(p, 4, slot::kPan, panned ? a : b);
        applyAuto(p, 1);
        applyAuto(p, 2);
        break;
    }
    case 9: forcedByConnection(p); break;
    default: eqCases(p, index); break;
    }
}

void applyP(Prm* p, int index) {
    switch (index) {
    case 0: {
        const uint32_t m = delayBase(p) + offsetSamples(p, p->param[0]) + 1;
        const uint32_t a[4] = {m, m, m, m};
        static constexpr uint16_t kTaps[4] = {0x00, 0x01, 0x02, 0x03};
        addresses(p, 4, kTaps, a);
        break;
    }
    case 1:
        word(p, slot::kOutput[0], static_cast<int16_t>(p->param[1] == 1 ? 0x8000 : 0x7FFF));
        word(p, slot::kOutput[1], static_cast<int16_t>(p->param[1] == 1 ? 0x7FFF : 0x8000));
        break;
    case 9:
        forcedByConnection(p);
        dryWet(p, 0, wetOf(p));
        break;
    default:
        if (index >= 5 && index <= 8) eqCases(p, index);
        break;
    }
}

void applyE(Prm* p, int index) {
    switch (index) {
    case 0: {
        static constexpr int kShifts[2] = {0, 0};
        oscillatorRate(p, p->param[0], kShifts, 2);
        break;
    }
    case 1:
    case 2: amplitudeAndPitch(p, index); break;
    case 9:
        p->wetForced = p->connection == 1 && p->param[14] == 0 ? 1 : 0;
        dryWet(p, 0, wetOf(p));
        break;
    case 13: phaseField(p, 1, p->param[13], 3); break;
    case 14: stereoTaps(p, 0x02, 5); break;
    case 15: {
        const bool on = p->param[15] != 0;
        const int16_t w[4] = {on ? int16_t{0x7FFF} : int16_t{0}, on ? int16_t{0} : int16_t{0x7FFF},
                              on ? int16_t{0x7FFF} : int16_t{0}, on ? int16_t{0} : int16_t{0x7FFF}};
        words(p, 4, slot::kOutput, w);
        break;
    }
    default: eqCases(p, index); break;
    }
}

}  // namespace

void rotaryR1(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyR1, [](Prm* q) { applyAll(q, applyR1, {0, 1, 5, 7, 9, 10}); });
}

void rotaryR2(Prm* p, int message, int argument) {
    runHandler(
        p, message, argument, applyR2,
        [](Prm* q) {
            filterGroup(q, 2, 2, 5, 8, 64, 7, slot::kMidL);
            filterGroup(q, 2, 2, 10, 45, 70, 10, slot::kMidR);
            applyAll(q, applyR2, {0, 1, 2, 3, 5, 7, 9, 10, 11});
            outputLevel(q);
        },
        outputLevel);
}

void tremoloM(Prm* p, int message, int argument) {
    if (message == 20) {
        tempoEvent(p, argument, p->variant == 37, 15, applyM, 0);
        return;
    }
    runHandler(
        p, message, argument, applyM,
        [](Prm* q) {
            applyAll(q, applyM, {0, 1, 2, 5, 7, 10, 13, 14});
            outputLevel(q);
        },
        outputLevel);
}

void autoPan(Prm* p, int message, int argument) {
    if (message == 20) {
        tempoEvent(p, argument, p->variant == 38, 15, applyAuto, 0);
        return;
    }
    runHandler(
        p, message, argument, applyAuto,
        [](Prm* q) {
            applyAll(q, applyAuto, {0, 3, 5, 7, 9, 10});
            outputLevel(q);
        },
        outputLevel);
}

void phaseP(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyP, [](Prm* q) {
        flatMidPair(q);
        applyAll(q, applyP, {0, 1, 5, 7, 9});
    });
}

void switchedE(Prm* p, int message, int argument) {
    runHandler(p, message, argument, applyE, [](Prm* q) {
        const uint32_t a[2] = {2, 2};
        static constexpr uint16_t kPair[2] = {0x00, 0x01};
        addresses(q, 2, kPair, a);
        applyAll(q, applyE, {0, 1, 2, 5, 7, 10, 13, 14, 15, 9});
    });
}

}  // namespace keff::up::modulation
