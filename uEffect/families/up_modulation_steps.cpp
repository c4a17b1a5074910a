// The steps every handler of the modulation and delay family shares.
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_modulation.h"
#include "uEffect/frame/up_module.h"

namespace keff::up::modulation {

void word(Prm* p, uint16_t s, int16_t w) { p->WriteCoefficients(p, 1, &w, &s); }
void words(Prm* p, int n, const uint16_t* s, const int16_t* w) {
    for (int i = 0; i < n; ++i) word(p, s[i], w[i]);
}
void address(Prm* p, uint16_t s, uint32_t a) { p->WriteAddresses(p, 1, &a, &s); }
void addresses(Prm* p, int n, const uint16_t* s, const uint32_t* a) { p->WriteAddresses(p, n, a, s); }

void filterGroup(Prm* p, int form, int shift, int kind, int frequency, int gain, int q, uint16_t first) {
    up_WriteFilter(p, form, shift, kind, frequency, gain, q, first);
}

void eqLow(Prm* p, int frequency, int gain) {
    filterGroup(p, 2, 1, 2, frequency, gain, 0, slot::kEqLowL);
    filterGroup(p, 2, 1, 2, frequency, gain, 0, slot::kEqLowR);
}

void eqHigh(Prm* p, int frequency, int gain) {
    filterGroup(p, 2, 4, 3, frequency, gain, 0, slot::kEqHighL);
    filterGroup(p, 2, 4, 3, frequency, gain, 0, slot::kEqHighR);
}

void midEq(Prm* p) {
    filterGroup(p, 2, 2, 10, p->param[10], p->param[11], p->param[12], slot::kMidL);
    filterGroup(p, 2, 2, 10, p->param[10], p->param[11], p->param[12], slot::kMidR);
}

void flatMidPair(Prm* p) {
    filterGroup(p, 2, 2, 11, 0, 64, 0, slot::kMidL);
    filterGroup(p, 2, 2, 11, 0, 64, 0, slot::kMidR);
}

void flatInputFilters(Prm* p) {
    filterGroup(p, 1, 1, 11, 0, 64, 0, slot::kInputL);
    filterGroup(p, 1, 1, 11, 0, 64, 0, slot::kInputR);
}

int wetOf(const Prm* p) {
    if (p->connection == 1) return 127;
    return p->param[9] > 127 ? 127 : p->param[9];
}

void dryWet(Prm* p, int table, int wet) {
    const auto [r, w] = up_DryWetWords(p, table, wet);
    word(p, slot::kDryL, r);
    word(p, slot::kDryR, r);
    word(p, slot::kWetL, w);
    word(p, slot::kWetR, w);
}

int tableByMode(const Prm* p) { return p->mode == 1 ? 0 : 1; }
int16_t feedbackWord(int scale, int feedback) { return up_CalCentred(scale, feedback); }
int feedbackScaleByMode(const Prm* p) { return p->mode == 1 ? 516 : 500; }

uint32_t firstBase(const Prm* p) { return p->memory ? p->memory->base[0] : 0; }
uint32_t secondBase(const Prm* p) { return p->memory ? p->memory->base[1] : 0; }
uint32_t delayBase(const Prm* p) { return firstBase(p); }
uint32_t memorySize(Prm* p) { return p->GetMemorySize ? p->GetMemorySize(p, 0, 0) : 0; }
uint32_t halfSplit(Prm* p) { return memorySize(p) / 2 + 1; }

uint32_t offsetSamples(const Prm* p, int offset) {
    const int i = offset < 0 ? 0 : offset > 127 ? 127 : offset;
    return up_CalDly10(p->sampleRate, DelayTable50[static_cast<std::size_t>(i)]);
}

void oscillatorRate(Prm* p, int value, const int* shifts, int count) {
    uint8_t numbers[8];
    for (int n = 0; n < count; ++n) {
        EditOscillatorWord(1, value, shifts[n], up_Osc(p, n));
        numbers[n] = static_cast<uint8_t>(n);
    }
    p->CommitOscillators(p, 1, count, numbers);
}

void syncRate(Prm* p, int note, int count) {
    const uint16_t code = up_SyncLfoRateCode(p->tempo, note);
    uint8_t numbers[8];
    for (int n = 0; n < count; ++n) {
        uint16_t* w = up_Osc(p, n);
        w[0] = static_cast<uint16_t>((w[0] & ~0x03FFu) | (code & 0x03FFu));
        numbers[n] = static_cast<uint8_t>(n);
    }
    p->CommitOscillators(p, 1, count, numbers);
}

void phaseField(Prm* p, int oscillator, int value, int commitKind) {
    EditOscillatorWord(4, value, 0, up_Osc(p, oscillator));
    const auto n = static_cast<uint8_t>(oscillator);
    p->CommitOscillators(p, commitKind, 1, &n);
}

void tempoEvent(Prm* p, int argument, bool tempoVariant, int syncParameter, void (*reapply)(Prm*, int), int index) {
    if (!tempoVariant) return;
    if (argument == 11) {
        reapply(p, index);
    } else if ((argument == 12 && p->param[syncParameter] == 1) || (argument == 13 && p->param[syncParameter] == 2)) {
        if (p->RestartOscillators) p->RestartOscillators(p);
    }
}

void outputLevel(Prm* p) {
    const int16_t w = up_GetLvlCoe(p->extra[0], 2);
    word(p, slot::kOutput[0], w);
    word(p, slot::kOutput[1], w);
}

void runHandler(Prm* p, int message, int argument, void (*apply)(Prm*, int), void (*init)(Prm*), void (*message2)(Prm*)) {
    if (message == 0) {
        p->initialising = 1;
        init(p);
        p->initialising = 0;
    } else if (message == 1) {
        apply(p, argument);
    } else if (message == 2 && argument == 0) {
        if (message2) message2(p);
        else apply(p, 9);
    }
}

}  // namespace keff::up::modulation
