// The modulation and delay family: one program image for 40 variants of
// chorus, flanger, symphonic, delay, echo, tempo delay, rotary, tremolo,
// auto-pan, phase-offset and switched-modulation effects. This file holds what
// the variants share: the variant table, the program descriptors, the
// parameter maps and ranges with their marker maxima, and the entry points;
// the handlers are in up_modulation_chorus.cpp, up_modulation_delay.cpp and
// up_modulation_rotary.cpp, and the slot layout in up_modulation.h.
//
// Descriptor settings (ours): coefficient setting i goes to slot 0x100 + i,
// address setting i to address slot i; the oscillator settings are the
// oscillators' first programs.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/families/up_modulation.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

using namespace modulation;

constexpr auto kCoefficients1 = up_Settings<12>({0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x2000, 0x0800, 0x4000, 0x2000, 0x0800}, slot::kDescriptor);
constexpr auto kCoefficients2 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x7FFF, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients3 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients4 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x4000, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0, 0x7FFF, 0, 0x7FFF, 0, 0, 0x0800, 0x0800, 0, 0x5555, 0xAAAA}, slot::kDescriptor);
constexpr auto kCoefficients5 = up_Settings<22>({0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x4000, 0, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients6 = up_Settings<22>({0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x4000, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients7 = up_Settings<22>({0x2000, 0x2000, 0x2000, 0x2000, 0x7FFF, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients8 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x4000, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0, 0, 0, 0x7FFF, 0x7FFF, 0x7FFF, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients9 = up_Settings<28>({0x1000, 0x1000, 0x2000, 0x2000, 0x1000, 0x1000, 0x7FFF, 0, 0x7FFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients10 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients11 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x4000, 0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0x4000, 0x4000, 0x3C00, 0x3C00, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients12 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x4000, 0x4000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients13 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x7FFF, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients14 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x7FFF, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0, 0x7FFF, 0, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);
constexpr auto kCoefficients15 = up_Settings<26>({0x2000, 0x2000, 0x2000, 0x2000, 0x7FFF, 0, 0x7FFF, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0, 0x7FFF, 0x7FFF, 0, 0, 0, 0x0800, 0x0800, 0, 0, 0}, slot::kDescriptor);

constexpr AddressSetting addressesOf(uint32_t i, const uint32_t (&v)[10]) { return {i, v[i]}; }
constexpr std::array<AddressSetting, 10> addressList(const uint32_t (&v)[10]) {
    std::array<AddressSetting, 10> a{};
    for (uint32_t i = 0; i < 10; ++i) a[i] = addressesOf(i, v);
    return a;
}
constexpr auto kAddressesPlain = addressList({1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
constexpr auto kAddresses8 = addressList({1, 2, 2, 2, 2, 0, 2, 2, 2, 2});
constexpr auto kAddresses9 = addressList({1, 2, 2, 2, 2, 0x801, 0x802, 0x802, 0x802, 0x802});
constexpr auto kAddresses10 = addressList({1, 2, 2, 0, 0, 0, 0, 0, 0, 0});
constexpr auto kAddresses11 = addressList({1, 2, 2, 0, 0, 0, 2, 2, 0, 0});

constexpr OscillatorSetting kOscillators2[] = {{0, 0, 0}, {1, 0, 0x0800}};
constexpr OscillatorSetting kOscillators3[] = {{0, 0, 0x4000}, {1, 0, 0x4500}, {2, 0, 0x4B00}, {3, 0, 0x4B00}};
constexpr OscillatorSetting kOscillators4[] = {
    {0, 0, 0x4000}, {1, 0, 0x4500}, {2, 0, 0x4B00}, {3, 0, 0}, {4, 0, 0xAC00}};
constexpr OscillatorSetting kOscillators8[] = {{0, 0, 0x4000}, {1, 0, 0x4500}, {2, 0, 0x4B00}, {3, 0, 0x4400}};
constexpr OscillatorSetting kOscillators9[] = {{0, 0, 0x4000}, {1, 0, 0x4E00}, {2, 0, 0x4600}, {3, 0, 0x4800}};
constexpr OscillatorSetting kOscillators10[] = {{0, 0, 0x4000}, {1, 0, 0x4000}};
constexpr OscillatorSetting kOscillators13[] = {{0, 0, 0x0500}, {1, 0, 0x0B00}, {2, 0, 0x4D00}, {3, 0, 0x4300}};

struct Descriptor {
    const uint32_t* coefficients;
    uint16_t coefficientCount;
    const AddressSetting* addresses;
    uint16_t addressCount;
    const OscillatorSetting* oscillators;
    uint16_t oscillatorCount;
};
#define COEF(k) kCoefficients##k.data(), static_cast<uint16_t>(kCoefficients##k.size())
#define ADDR(a) a.data(), 10
#define OSC(o) o, static_cast<uint16_t>(sizeof o / sizeof o[0])
const Descriptor kDescriptors[16] = {
    {nullptr, 0, nullptr, 0, nullptr, 0},
    {COEF(1), nullptr, 0, nullptr, 0},
    {COEF(2), ADDR(kAddressesPlain), OSC(kOscillators2)},
    {COEF(3), ADDR(kAddressesPlain), OSC(kOscillators3)},
    {COEF(4), ADDR(kAddressesPlain), OSC(kOscillators4)},
    {COEF(5), ADDR(kAddressesPlain), nullptr, 0},
    {COEF(6), ADDR(kAddressesPlain), nullptr, 0},
    {COEF(7), ADDR(kAddressesPlain), nullptr, 0},
    {COEF(8), ADDR(kAddresses8), OSC(kOscillators8)},
    {COEF(9), ADDR(kAddresses9), OSC(kOscillators9)},
    {COEF(10), ADDR(kAddresses10), OSC(kOscillators10)},
    {COEF(11), ADDR(kAddresses11), OSC(kOscillators2)},
    {COEF(12), ADDR(kAddressesPlain), nullptr, 0},
    {COEF(13), ADDR(kAddressesPlain), OSC(kOscillators13)},
    {COEF(14), ADDR(kAddressesPlain), OSC(kOscillators2)},
    {COEF(15), ADDR(kAddressesPlain), OSC(kOscillators13)},
};
#undef COEF
#undef ADDR
#undef OSC

using Handler = void (*)(Prm*, int, int);

struct Variant {
    uint16_t typeNumber;
    uint8_t descriptor, map, range;
    Handler handler;
};
constexpr uint16_t type(int t, int s) { return static_cast<uint16_t>(t * 256 + s); }
const Variant kVariants[40] = {
    {type(0, 0), 0, 0, 0, nullptr},          {type(64, 0), 1, 0, 0, nullptr},
    {type(65, 0), 2, 1, 1, chorusC},         {type(65, 1), 2, 1, 1, chorusC},
    {type(65, 2), 13, 1, 1, chorusC2},       {type(65, 8), 2, 1, 1, chorusC},
    {type(66, 0), 3, 1, 1, chorusC},         {type(66, 1), 3, 1, 1, chorusC},
    {type(66, 2), 3, 1, 1, chorusC},         {type(66, 8), 3, 1, 1, chorusC},
    {type(65, 3), 2, 1, 1, chorusC},         {type(65, 4), 2, 1, 1, chorusC},
    {type(65, 5), 2, 1, 1, chorusC},         {type(65, 6), 2, 1, 1, chorusC},
    {type(65, 7), 2, 1, 1, chorusC},         {type(67, 0), 2, 2, 2, flangerF},
    {type(67, 1), 2, 2, 2, flangerF},        {type(67, 8), 2, 2, 2, flangerF},
    {type(67, 7), 2, 2, 2, flangerF},        {type(68, 0), 4, 3, 3, symphonicS},
    {type(5, 0), 5, 4, 4, delayD1},          {type(6, 0), 6, 5, 5, delayD2},
    {type(7, 0), 7, 6, 6, delayD3},          {type(8, 0), 7, 7, 7, delayD4},
    {type(21, 0), 6, 8, 8, tempoT1},         {type(21, 8), 6, 8, 8, tempoT2},
    {type(22, 0), 7, 9, 9, tempoT3},         {type(69, 0), 8, 10, 10, rotaryR1},
    {type(86, 0), 9, 11, 11, rotaryR2},      {type(70, 0), 10, 12, 12, tremoloM},
    {type(71, 0), 11, 13, 13, autoPan},      {type(88, 0), 12, 14, 14, phaseP},
    {type(107, 0), 2, 15, 15, flangerF},     {type(141, 0), 6, 5, 16, delayD5},
    {type(119, 0), 10, 16, 17, switchedE},   {type(148, 0), 14, 17, 18, chorusC3},
    {type(148, 1), 15, 17, 18, chorusC4},    {type(120, 0), 10, 18, 19, tremoloM},
    {type(121, 0), 11, 19, 20, autoPan},     {type(150, 0), 4, 3, 3, symphonicS},
};

// Parameter codes by map kind; 163 marks an index without a parameter.
constexpr uint16_t N = 163;
constexpr uint16_t kMaps[20][16] = {
    {N, N, N, N, N, N, N, N, N, N, N, N, N, N, N, N},
    {39, 40, 13, 38, N, 21, 22, 28, 29, 8, 24, 25, 27, N, 46, N},            // C, C2
    {39, 40, 13, 38, N, 21, 22, 28, 29, 8, 24, 25, 27, 41, N, N},            // F
    {39, 40, 38, N, N, 21, 22, 28, 29, 8, 24, 25, 27, N, N, N},              // S
    {81, 82, 83, 84, 13, 20, 12, N, N, 8, N, N, 21, 22, 28, 29},             // D1
    {81, 82, 85, 86, 13, 12, N, N, N, 8, N, N, 21, 22, 28, 29},              // D2, D5
    {87, 14, 88, 15, 12, 89, 90, 30, N, 8, N, N, 21, 22, 28, 29},            // D3
    {91, 92, 13, 31, 12, N, N, N, N, 8, N, N, 21, 22, 28, 29},               // D4
    {130, 13, 12, 127, 128, N, N, N, N, 8, N, N, 21, 22, 28, 29},            // T1, T2
    {131, 132, 13, 31, 12, 128, N, N, N, 8, N, N, 21, 22, 28, 29},           // T3
    {39, 40, N, N, N, 21, 22, 28, 29, 8, 24, 25, 27, N, N, N},               // R1
    {50, 52, 53, 54, N, 21, 22, 28, 29, 164, 55, 56, N, N, N, N},            // R2
    {39, 57, 58, N, N, 21, 22, 28, 29, 164, 24, 25, 27, 41, 46, N},          // M
    {39, 59, 60, 61, N, 21, 22, 28, 29, 164, 24, 25, 27, N, N, N},           // auto
    {37, 42, N, N, N, 21, 22, 28, 29, 8, N, N, N, N, N, N},                  // P
    {304, 40, 13, 38, 305, 21, 22, 28, 29, 8, 24, 25, 27, 41, N, N},         // tempo flanger
    {243, 244, 245, N, N, 21, 22, 28, 29, 8, 24, 25, 27, 41, 46, 246},       // E
    {39, 57, 58, 13, 38, 21, 22, 28, 29, 8, 24, 25, 27, N, 46, N},           // C3, C4
    {304, 57, 58, N, N, 21, 22, 28, 29, 164, 24, 25, 27, 41, 46, 305},       // tempo tremolo
    {304, 59, 60, 61, N, 21, 22, 28, 29, 164, 24, 25, 27, N, N, 305},        // tempo auto-pan
};

// Ranges by range kind, (minimum, maximum) per index. Maxima 0xFFFD, 0xFFFE
// and 0xFFFF are markers resolved at the call.
constexpr uint16_t kSync = 0xFFFD, kHalf = 0xFFFE, kWhole = 0xFFFF;
struct Range {
    uint16_t min, max;
};
constexpr Range Z{0, 0}, R127{0, 127}, FB{1, 127}, WET{1, 127}, EQF{4, 40}, EQG{52, 76}, EQH{28, 58},
    MIDF{14, 54}, MIDQ{1, 120}, PH{4, 124}, ST{0, 1}, DMP{1, 10}, NOTE{0, 19}, OFS{1, 127}, MODE{0, 2},
    D{1, kWhole}, DH{1, kHalf}, SYNCR{0, kSync}, NOTE2{5, 29};
#define EQ4 EQF, EQG, EQH, EQG
#define MID3 MIDF, EQG, MIDQ
constexpr Range kRanges[21][16] = {
    {Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z},
    {R127, R127, FB, R127, Z, EQ4, WET, MID3, Z, ST, Z},                // C, C2
    {R127, R127, FB, R127, Z, EQ4, WET, MID3, PH, Z, Z},                // F
    {R127, R127, R127, Z, Z, EQ4, WET, MID3, Z, Z, Z},                  // S
    {D, D, D, D, FB, R127, DMP, Z, Z, WET, Z, Z, EQ4},                  // D1
    {D, D, D, D, FB, DMP, Z, Z, Z, WET, Z, Z, EQ4},                     // D2
    {DH, FB, DH, FB, DMP, DH, DH, R127, Z, WET, Z, Z, EQ4},             // D3
    {DH, DH, FB, MODE, DMP, Z, Z, Z, Z, WET, Z, Z, EQ4},                // D4
    {NOTE, FB, DMP, OFS, OFS, Z, Z, Z, Z, WET, Z, Z, EQ4},              // T1, T2
    {NOTE, NOTE, FB, MODE, DMP, OFS, Z, Z, Z, WET, Z, Z, EQ4},          // T3
    {R127, R127, Z, Z, Z, EQ4, WET, MID3, Z, Z, Z},                     // R1
    {R127, R127, R127, FB, Z, EQ4, WET, MIDF, {0, 60}, Z, Z, Z, Z},     // R2
    {R127, R127, R127, Z, Z, EQ4, WET, MID3, PH, ST, Z},                // M
    {R127, R127, R127, {0, 5}, Z, EQ4, WET, MID3, Z, Z, Z},             // auto
    {R127, ST, Z, Z, Z, EQ4, WET, Z, Z, Z, Z, Z, Z},                    // P
    {NOTE2, R127, FB, R127, SYNCR, EQ4, WET, MID3, PH, Z, Z},           // tempo flanger
    {DH, DH, DH, DH, FB, DMP, Z, Z, Z, WET, Z, Z, EQ4},                 // D5
    {R127, R127, R127, Z, Z, EQ4, WET, MID3, PH, ST, ST},               // E
    {R127, R127, R127, FB, R127, EQ4, WET, MID3, Z, ST, Z},             // C3, C4
    {NOTE2, R127, R127, Z, Z, EQ4, WET, MID3, PH, ST, SYNCR},           // tempo tremolo
    {NOTE2, R127, R127, {0, 5}, Z, EQ4, WET, MID3, Z, Z, SYNCR},        // tempo auto-pan
};
#undef EQ4
#undef MID3

const ProgramImage<4> kImage{{}, {slot::kDryL, slot::kDryR, slot::kWetL, slot::kWetR}};

const Variant* variantOf(const Prm* p) { return p->variant < 40 ? &kVariants[p->variant] : nullptr; }

uint16_t resolveMaximum(Prm* p, uint16_t stored) {
    if (stored == kSync) return p->mode == 1 ? 2 : 0;
    if (stored == kHalf) return up_MemoryRangeMax(p, 5000);
    if (stored == kWhole) return up_MemoryRangeMax(p);
    return stored;
}

void getProgram(Prm* p, ProgramDescriptor* d) {
    const Variant* v = variantOf(p);
    const Descriptor& k = kDescriptors[v ? v->descriptor : 0];
    SetProgramDescriptor(d, k.coefficientCount * 4u, k.coefficients, k.addressCount * static_cast<unsigned>(sizeof(AddressSetting)),
                         k.addresses, k.oscillatorCount * static_cast<unsigned>(sizeof(OscillatorSetting)), k.oscillators, 0,
                         nullptr);
}

void getParamMap(Prm* p, int request, uint16_t* count, const uint16_t** list) {
    *count = 0;
    *list = nullptr;
    const Variant* v = variantOf(p);
    if (request == 0 && v) *count = 16, *list = kMaps[v->map];
    else if (request == 1) *count = 1, *list = kLevelExtra.codes;
}

uint16_t getParamRange(Prm* p, int request, int index) {
    if (request == 2 || request == 3) return index == 0 ? (request == 2 ? kLevelExtra.max[0] : kLevelExtra.min[0]) : 0;
    const Variant* v = variantOf(p);
    if (!v || index < 0 || index > 15) return 0;
    const Range& r = kRanges[v->range][index];
    if (request == 0) return resolveMaximum(p, r.max);
    if (request == 1) return r.min;
    return 0;
}

uint16_t getTypeNumber(Prm* p, int request) {
    const Variant* v = variantOf(p);
    return request == 0 && v ? v->typeNumber : 0;
}

void dispatch(Prm* p, int message, int argument) {
    const Variant* v = variantOf(p);
    if (!v) return;
    if (p->variant == 1) p->wetForced = 0;
    if (v->handler) v->handler(p, message, argument);
}

}  // namespace

const EffectTypeModule ModulationFamily =
    up_ModuleRecord(40, kImage, getProgram, getParamMap, getParamRange, getTypeNumber, dispatch);

}  // namespace keff::up
