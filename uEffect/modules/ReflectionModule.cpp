// Early reflections and a diffused delay. Variants 0-3 place up to 18
// reflections of a stored pattern behind a pre-delay, scaled by room size and
// liveness, with a four-section diffuser, feedback, filters and damping;
// variants 4-6 are one delay with feedback, filters and the same diffuser.
//
// Slot layout (ours): reflection words 0-17, diffuser words 20-35, feedback
// 36 (and 65 for the delay), high-pass 37-41, low-pass 42-46, dry/wet 47-50,
// damping 51-53, input group 54-57, output group 58-61, delay pair 63-64,
// the delay's extra output word 62, descriptor 70-79. Addresses: reflections
// 0-19, diffuser starts 20-23 and ends 24-27, feedback taps 28-31, delay
// 32-35, descriptor 40.
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint32_t kInitCoefficients[10] = {0x20000046, 0x20000047, 0x20000048, 0x20000049, 0x2000004A,
                                            0x2000004B, 0x4000004C, 0x4000004D, 0x2000004E, 0x7FFF004F};
constexpr AddressSetting kInitAddresses[1] = {{40, 0}};
const ProgramImage<2> kImage{{}, {47, 48}};

#define KIND01(code0, max0) {code0, 34, 2, 4, 13, 6, 7, 163, 163, 8, 35, 10, 12, 163, 163, 163}, \
    {max0, kRangeOtherMarker, 10, 127, 127, 52, 60, 0, 0, 127, 10, 3, 10, 0, 0, 0}, \
    {0, 0, 0, 0, 1, 0, 34, 0, 0, 1, 0, 0, 1, 0, 0, 0}
#define KIND2 {36, 13, 6, 7, 163, 163, 163, 163, 163, 8, 10, 163, 163, 163, 163, 163}, \
    {127, 127, 52, 60, 0, 0, 0, 0, 0, 127, 3, 0, 0, 0, 0, 0}, {0, 1, 0, 34, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}
constexpr VariantParams kVariants[7] = {{0x0900, KIND01(32, 5)}, {0x0901, KIND01(32, 5)}, {0x0A00, KIND01(33, 1)},
                                      {0x0B00, KIND01(33, 1)}, {0x1400, KIND2},         {0x1401, KIND2},
                                      {0x1402, KIND2}};
// The room size reaches 127 unless the host gives the reduced memory.
uint16_t resolveMarker(Prm* p, uint16_t marker, bool, int) {
    if (marker == kRangeOtherMarker) return p->memoryMode == 1 ? 44 : 127;
    return marker == kRangeMemory ? up_MemoryRangeMax(p) : 0;
}
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra, resolveMarker);

constexpr uint8_t kDiffusionNumber[4][6] = {{3, 2, 1, 3, 1, 1}, {0, 0}, {1, 1}, {4}};
constexpr uint8_t kSpread[11] = {0, 2, 4, 7, 10, 15, 20, 30, 40, 80, 127};
constexpr uint8_t kDamping[10] = {46, 48, 50, 51, 52, 53, 54, 55, 58, 60};

bool delayHandler(const Prm* p) { return p->variant >= 4; }
int patternOf(const Prm* p) { return p->variant <= 1 ? 0 : p->variant == 2 ? 1 : p->variant == 3 ? 2 : 3; }
int typeOf(const Prm* p) {
    const int t = p->param[0];
    return p->variant <= 1 ? (t > 5 ? 5 : t) : (t > 1 ? 1 : t);
}
int diffusionRow(const Prm* p) { return kDiffusionNumber[patternOf(p)][delayHandler(p) ? 0 : typeOf(p)]; }
int spreadOf(const Prm* p) { return kSpread[p->param[2] > 10 ? 10 : p->param[2]]; }

// Memory bases by the layout rule for the instance's rate band: the diffuser
// sections end to end from 0, then 258 words of feedback taps, then the
// reflections. At 44.1 kHz this is (0, 1369, 1627) for a row-3 diffuser.
struct Bases {
    uint32_t diffusion, feedback, reflection;
};
Bases basesOf(const Prm* p) {
    const uint32_t feedback = up_DiffuserSpan4(diffusionRow(p), p->sampleRate);
    return {0, feedback, feedback + 258};
}

void diffusion(Prm* p, int density, int spread, int row, uint32_t start) {
    Diffusers d;
    up_CalDiffusers(density, spread, 20, row, 4, start, p->sampleRate, &d);
    static constexpr uint16_t kWordSlots[16] = {20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35};
    static constexpr uint16_t kStartSlots[4] = {20, 21, 22, 23}, kEndSlots[4] = {24, 25, 26, 27};
    p->WriteCoefficients(p, 16, d.words, kWordSlots);
    p->WriteAddresses(p, 4, d.starts, kStartSlots);
    p->WriteAddresses(p, 4, d.ends, kEndSlots);
}

void reflections(Prm* p) {
    const Bases b = basesOf(p);
    Reflections r;
    const uint32_t memory = p->GetMemorySize(p, 0, 0);
    up_CalReflections(p->param[3], patternOf(p), typeOf(p), p->param[10], p->param[1], b.reflection,
                      memory > 0 ? memory - 1 : 0, p->sampleRate, &r);
    if (p->variant == 2) r.words[15] = r.words[16] = r.words[17] = 0;
    uint16_t slots[20];
    for (int i = 0; i < 20; ++i) slots[i] = static_cast<uint16_t>(i);
    p->WriteCoefficients(p, 18, r.words, slots);
    p->WriteAddresses(p, 20, r.addresses, slots);
    diffusion(p, p->param[11], p->param[2], diffusionRow(p), b.diffusion);
    const uint32_t h = b.feedback, i = static_cast<uint32_t>(spreadOf(p));
    up_Addrs(p, {28, 29}, {h, h + i + 1});
    up_Addrs(p, {30, 31}, {h + i + 2, h + 2 * i + 3});
}

// The room filters: unity gain, no Q.
void filterTo(Prm* p, int form, int shift, int kind, int f, uint16_t first) {
    up_WriteFilter(p, form, shift, kind, f, 64, 0, first);
}

void dryWet(Prm* p) {
    const int wet = up_WetByConnection(p, p->param[9]);
    const auto [r, w] = up_DryWetWords(p, 1, wet);
    up_Coefs(p, {47, 48, 49, 50}, {r, w, r, w});
}

void delayTime(Prm* p) {
    const uint32_t m = up_CalDly10(p->sampleRate, DelayTable400[p->param[0] > 127 ? 127 : p->param[0]]) + 8192;
    up_Coefs(p, {63, 64}, {0x4000, 0x4000});
    up_Addrs(p, {32, 33, 34}, {8192, m, m});
    up_Addrs(p, {35}, {m});
}

void delayFeedback(Prm* p) {
    const auto w = static_cast<int16_t>(p->param[1] * 125 - 8000);
    up_Coefs(p, {36, 65}, {w, w});
}

void parameter(Prm* p, int index) {
    if (delayHandler(p)) {
        switch (index) {
        case 0: delayTime(p); break;
        case 1: delayFeedback(p); break;
        case 2: filterTo(p, 2, 1, 1, p->param[2], 37); break;
        case 3: filterTo(p, 2, 2, 0, p->param[3], 42); break;
        case 9: dryWet(p); break;
        case 10: diffusion(p, p->param[10], 5, 4, 1); break;
        default: break;
        }
        return;
    }
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 10: reflections(p); break;
    case 4: up_Coefs(p, {36}, {up_CalCentred(p->mode == 1 ? 516 : 500, p->param[4])}); break;
    case 5: filterTo(p, 2, 1, 1, p->param[5], 37); break;
    case 6: filterTo(p, 2, 2, 0, p->param[6], 42); break;
    case 9: dryWet(p); break;
    case 11: diffusion(p, p->param[11], p->param[2], diffusionRow(p), basesOf(p).diffusion); break;
    case 12: filterTo(p, 1, 1, 0, kDamping[p->param[12] < 1 ? 0 : p->param[12] > 10 ? 9 : p->param[12] - 1], 51); break;
    default: break;
    }
}

void initialise(Prm* p) {
    p->initialising = 1;
    if (delayHandler(p)) {
        parameter(p, 0);
        delayFeedback(p);
        for (int index : {2, 3, 9, 10, 9}) parameter(p, index);
        up_Coefs(p, {54, 55, 56, 57}, {0x4000, 0, 0x4000, 0});
        up_Coefs(p, {58, 59, 60, 61, 62}, {0x7FFF, 0, 0x7FFF, 0, 0x7FFF});
    } else {
        for (int index : {0, 4, 5, 6, 9, 11, 12, 9}) parameter(p, index);
        up_Coefs(p, {54, 55, 56, 57}, {0x4000, 0, 0x4000, 0});
        up_Coefs(p, {58, 59, 60, 61}, {0x7FFF, 0x7FFF, 0x7FFF, 0x7FFF});
    }
    p->initialising = 0;
}

}  // namespace

const EffectTypeModule ReflectionModule =
    up_ModuleRecord<ModuleEntries<kParams>>(7, kImage, up_FixedProgram<kInitCoefficients, kInitAddresses>,
                                            up_Dispatch<7, initialise, parameter, up_LevelExtraToDryWet<parameter>>);

}  // namespace keff::up
