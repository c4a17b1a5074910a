// The dual rotor: a horn and a rotor, each with a slow and a fast speed, its
// own acceleration, drive and level words, a balance between them, stereo
// spread, a two-band equaliser and a speed switch. Oscillators 0-2 turn the
// horn, 3-5 the rotor. A speed change ramps: the state record's deferred call
// steps the current speeds towards their targets every 10 ticks.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/com/up_curves.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

constexpr uint32_t kInitCoefficients[16] = {0x1000000F, 0x1000000E, 0x2000001F, 0x20000045, 0x7FFF0004, 0x7FFF002A,
                                            0x80000003, 0x80000029, 0x01000000, 0x01000005, 0x01000008, 0x0100000C,
                                            0x01000026, 0x0100002B, 0x01000030, 0x01000034};
// Variant 1 keeps its own list with the same values.
constexpr uint32_t kInitCoefficientsB[16] = {0x1000000F, 0x1000000E, 0x2000001F, 0x20000045, 0x7FFF0004, 0x7FFF002A,
                                             0x80000003, 0x80000029, 0x01000000, 0x01000005, 0x01000008, 0x0100000C,
                                             0x01000026, 0x0100002B, 0x01000030, 0x01000034};
constexpr AddressSetting kInitAddresses[18] = {{33, 1},     {3, 2},      {6, 2},      {9, 2},      {12, 2},
                                               {15, 2},     {18, 2},     {36, 2},     {39, 2},     {69, 16385},
                                               {42, 16386}, {45, 16386}, {48, 16386}, {51, 16386}, {54, 16386},
                                               {57, 16386}, {72, 16386}, {75, 16386}};
constexpr OscillatorSetting kInitOscillators[6] = {{0, 0, 0x4400}, {1, 0, 0x4000}, {2, 0, 0x4800},
                                                   {3, 0, 0x4000}, {4, 0, 0x4B00}, {5, 0, 0x4400}};
const ProgramImage<2> kImage{{}, {14, 15}};

#define CODES {119, 121, 120, 122, 123, 124, 52, 53, 54, 164, 21, 22, 28, 29, 56, 125}
#define ROW0 CODES, {63, 63, 127, 127, 127, 127, 127, 127, 127, 127, 40, 76, 58, 76, 60, 1}, \
                    {0, 0, 64, 64, 0, 0, 0, 0, 1, 1, 4, 52, 28, 52, 0, 0}
// Variant 3 lets the fast speeds go down to 0, where the other rows start them at 64, above the
// slow maximum of 63. Only here can fast lie at or below slow, which is why handler C takes the
// absolute distance between them.
#define ROW1 CODES, {63, 63, 127, 127, 127, 127, 127, 127, 127, 127, 40, 76, 58, 76, 60, 1}, \
                    {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 4, 52, 28, 52, 0, 0}
constexpr VariantParams kVariants[5] = {{0x6300, ROW0}, {0x6301, ROW0}, {0x9300, ROW0}, {0x9301, ROW1}, {0x9302, ROW0}};

// Only extra 0 is in use for variants 0 to 3; the positions left out of the two range lists are
// zero.
constexpr uint16_t kExtraCodes[20] = {251, 163, 163, 163, 163, 163, 163, 163, 163, 163,
                                      163, 163, 163, 163, 163, 163, 163, 163, 163, 163};
constexpr uint16_t kExtraMax[20] = {76};
constexpr uint16_t kExtraMin[20] = {52};
// Variant 4 alone uses these: 1 to 4 scale the drive levels in percent, 5 scales the spread, 6 to
// 17 set the four filters, and 18 and 19 scale the deceleration, also in percent.
constexpr uint16_t kExtendedCodes[20] = {251, 715, 716, 717, 718, 719, 720, 163, 722, 723,
                                         724, 725, 726, 727, 728, 729, 730, 731, 785, 786};
constexpr uint16_t kExtendedMax[20] = {76, 200, 200, 200, 200, 100, 60, 0, 60, 120, 11, 60, 82, 120, 11, 60, 82, 120, 300, 300};
constexpr uint16_t kExtendedMin[20] = {52, 50, 50, 50, 50, 0, 0, 0, 0, 1, 0, 0, 46, 1, 0, 0, 46, 1, 50, 50};
constexpr ModuleParams kParams{5, kVariants, 20, kExtraCodes, kExtraMax, kExtraMin, nullptr};
constexpr ModuleParams kExtendedParams{5, kVariants, 20, kExtendedCodes, kExtendedMax, kExtendedMin, nullptr};
// Must agree with the tests for variant 4 in the code below, which read extras that only the
// extended table gives a range.
const ModuleParams& paramsOf(const Prm* p) { return p->variant == 4 ? kExtendedParams : kParams; }

// Speeds in Hz by speed value: our monotone curve through the quoted values.
constexpr curves::Anchor kSpeedAnchors[] = {{0, 0},      {8, 0.336},  {16, 0.673},  {24, 1.009},  {32, 1.346},
                                            {40, 1.682}, {48, 2.019}, {56, 2.355},  {64, 2.692},  {72, 3.365},
                                            {80, 4.374}, {88, 5.72},  {96, 8.411},  {104, 12.11}, {112, 17.5},
                                            {120, 27.59}, {127, 39.7}};
// Built at compile time. The entries must not fall with rising index, because valueForHz walks
// them in order; value 64, for instance, is 2.692 Hz.
constexpr auto kSpeedTable = [] {
    std::array<float, 128> t{};
    for (int i = 0; i < 128; ++i) t[i] = static_cast<float>(curves::monotoneAt(kSpeedAnchors, i));
    return t;
}();

// The highest slot comes first, then the other four in order; the position in the list ties each
// coefficient to its slot.
constexpr uint16_t kFilterA[5] = {20, 16, 17, 18, 19};
constexpr uint16_t kFilterB[5] = {58, 54, 55, 56, 57};
constexpr uint16_t kFilterC[5] = {25, 21, 22, 23, 24};
constexpr uint16_t kFilterD[5] = {63, 59, 60, 61, 62};

enum class Handler { None, A, B, C };
// A covers variants 0, 2 and 4, which differ only by tests on the variant number. B has its own
// drive curves, and C ramps in Hz instead of speed values.
Handler handlerOf(const Prm* p) {
    switch (p->variant) {
    case 0:
    case 2:
    case 4: return Handler::A;
    case 1: return Handler::B;
    case 3: return Handler::C;
    default: return Handler::None;
    }
}

// On selects the fast speeds, param[2] and param[3]; off selects the slow ones, param[0] and
// param[1].
bool switchOn(const Prm* p) { return p->param[15] != 0; }

void filterTo(Prm* p, int kind, int f, int g, int q, const uint16_t (&slots)[5]) {
    up_WriteFilterTo(p, 2, 1, kind, f, g, q, slots, 5);
}

// Callers do pass more than 127: a rotor drive of 127 at slow speed gives 7 * 127 / 6 = 148, and
// variant 4 can scale further.
int16_t levelWord(int l) {
    // A scaled level past 127 would pass 16 bits: held at full scale.
    const uint16_t w = up_CalWordC(l > 254 ? 254 : l);
    return static_cast<int16_t>(w > 32767 ? 32767 : w);
}
int16_t neg(int v) { return static_cast<int16_t>(up_CalNegWord(v)); }

// Writes two things from one parameter: four negative words that rise steeply and then hold, and
// four level words that keep following it. Outside handler B both depend on the speed switch, so
// this has to run again when the switch changes.
void hornDrive(Prm* p) {
    const int v = p->param[6];
    int l;
    if (handlerOf(p) == Handler::B) {
        const int16_t w = neg(v < 43 ? 3 * v : 127);
        up_Coefs(p, {2, 7, 10, 11}, {w, w, w, w});
        l = v;
    } else if (switchOn(p)) {
        // The limit sits where the product nears 127: 33 gives 123, and from 34 on it is held. The
        // second pair of slots gets 13/20 of the first.
        const int P = v > 33 ? 127 : (15 * v) >> 2;
        up_Coefs(p, {2, 7, 10, 11}, {neg(P), neg(P), neg(13 * P / 20), neg(13 * P / 20)});
        // The extra is a percentage, so 100 gives variant 4 the same level as the other variants.
        l = p->variant == 4 ? v * p->extra[2] / 100 : v;
    } else {
        // At slow speed the curve is steeper and is held from 18 on, where 57 * 18 / 8 would be
        // 128. A drive of 10 gives 71 for the first pair, 46 for the second and a level of 12.
        const int P = v > 17 ? 127 : (57 * v) >> 3;
        up_Coefs(p, {2, 7, 10, 11}, {neg(P), neg(P), neg(25 * P / 38), neg(25 * P / 38)});
        // With the extra at 100 this equals 5/4 of the drive, the level the other variants get.
        l = p->variant == 4 ? v * p->extra[1] * 5 / 400 : (5 * v) >> 2;
    }
    const int16_t w = levelWord(l);
    up_Coefs(p, {1, 6, 9, 13}, {w, w, w, w});
}

// Works as hornDrive does, with its own slots and limits.
void rotorDrive(Prm* p) {
    const int v = p->param[7];
    int l;
    if (handlerOf(p) == Handler::B) {
        const int16_t w = neg(v < 32 ? 2 * v : 64);
        up_Coefs(p, {40, 45, 50, 51}, {w, w, w, w});
        l = v;
    } else if (switchOn(p)) {
        const int P = v > 51 ? 64 : 5 * v / 4;
        // Here the second pair is the larger one: the held value 64 gives 26 * 64 / 15 = 110.
        up_Coefs(p, {40, 45, 50, 51}, {neg(P), neg(P), neg(26 * P / 15), neg(26 * P / 15)});
        l = p->variant == 4 ? v * p->extra[4] / 100 : v;
    } else {
        // Held from 23 on: 22 still gives 69, and 23 would give 72.
        const int P = v > 22 ? 70 : 19 * v / 6;
        up_Coefs(p, {40, 45, 50, 51}, {neg(P), neg(P), neg(15 * P / 19), neg(15 * P / 19)});
        l = p->variant == 4 ? v * p->extra[3] * 7 / 600 : 7 * v / 6;
    }
    const int16_t w = levelWord(l);
    up_Coefs(p, {39, 44, 49, 53}, {w, w, w, w});
}

// The two fades read the same table from opposite ends, so at 64 both read entry 64 and are equal.
// The horn words come from h and the rotor words from f.
void balance(Prm* p) {
    const int b = p->param[8] > 127 ? 127 : p->param[8];
    const int h = SineFadeTable[128 - b], f = SineFadeTable[b];
    // Each part becomes three words in fixed proportions. If h and f were both 20000, the words
    // would be 15000, -2500, 20000 and 9000, -2250, 18000. The same six go to both slot groups.
    const int16_t w[6] = {static_cast<int16_t>(h / 4 * 3), static_cast<int16_t>(-h / 8), static_cast<int16_t>(h),
                          static_cast<int16_t>(9 * (f / 20)), static_cast<int16_t>(9 * (-f / 80)),
                          static_cast<int16_t>(9 * (f / 10))};
    const uint16_t first[6] = {81, 82, 83, 84, 85, 86}, second[6] = {88, 89, 90, 91, 92, 93};
    p->WriteCoefficients(p, 6, w, first);
    p->WriteCoefficients(p, 6, w, second);
}

// Frequency and gain share one filter, so a change of either parameter rewrites all five
// coefficients; eqHigh does the same with kind 3.
void eqLow(Prm* p) {
    static constexpr uint16_t kSlots[5] = {30, 26, 27, 28, 29};
    up_WriteFilterTo(p, 2, 4, 2, p->param[10], p->param[11], 0, kSlots, 5);
}
void eqHigh(Prm* p) {
    static constexpr uint16_t kSlots[5] = {68, 64, 65, 66, 67};
    up_WriteFilterTo(p, 2, 4, 3, p->param[12], p->param[13], 0, kSlots, 5);
}

void spread(Prm* p) {
    // The parameter is halved, and variant 4 first scales it by a percentage, so 100 there matches
    // the others. The maximum of 60 gives 30, which puts the horn pair at 64 and 124 and the rotor
    // pair at 34 and 94.
    const int s = p->variant == 4 ? p->extra[5] * p->param[14] / 200 : p->param[14] / 2;
    EditOscillatorWord(4, 94 - s, 0, up_Osc(p, 1));
    EditOscillatorWord(4, 94 + s, 0, up_Osc(p, 2));
    // Both oscillators of a pair are edited before one commit covers them. Oscillators 0 and 3 are
    // not touched.
    up_Commit(p, 2, {1, 2});
    EditOscillatorWord(4, 64 - s, 0, up_Osc(p, 4));
    EditOscillatorWord(4, 64 + s, 0, up_Osc(p, 5));
    up_Commit(p, 2, {4, 5});
}

// Moves `current` towards `target` by `step` without passing it.
float approach(float current, float target, float step) {
    // The step must not be negative. On arrival the target itself is returned, not a sum close to
    // it, because the callers compare for exact equality to end the ramp.
    if (current < target) return current + step >= target ? target : current + step;
    return current - step <= target ? target : current - step;
}

// One element in speed values (handlers A and B): the step is the fast-slow
// distance over the acceleration. An acceleration of 0 (or, for variant 4's
// slowing, a scaled one of 0) reaches the target in one step.
float stepValues(const Prm* p, float c, int slow, int fast, int acceleration, int decelerationExtra) {
    const float t = static_cast<float>(switchOn(p) ? fast : slow);
    if (c == t) return c;
    int divisor = acceleration;
    // Only slowing down is scaled, and a larger percentage makes it slower. From 20 to 100 with an
    // acceleration of 40 the step is 2; coming back at 200 percent the divisor is 80 and the step
    // 1.
    if (p->variant == 4 && t < c) divisor = acceleration * p->extra[decelerationExtra] / 100;
    if (divisor == 0) return t;
    const float step = static_cast<float>(fast - slow) / static_cast<float>(divisor);
    // A fast speed at or below the slow one gives no usable step, so the target is taken at once.
    if (!(step > 0.0f)) return t;
    return approach(c, t, step);
}

// The speed value to show for a speed in Hz: the nearest table entry from the
// side of travel, not passing the target value.
int valueForHz(float hz, bool rising, int targetValue) {
    // Rising gives the highest value whose speed is not above hz, falling the lowest whose speed
    // is not below it. With hz at 3.0 and a target of 80, rising stops between 64 (2.692 Hz) and
    // 72 (3.365 Hz). The target bound also keeps v + 1 inside the table.
    if (rising) {
        int v = 0;
        while (v < targetValue && kSpeedTable[v + 1] <= hz) ++v;
        return v;
    }
    int v = 127;
    while (v > targetValue && kSpeedTable[v - 1] >= hz) --v;
    return v;
}

// The three oscillators of one rotor get the same speed and are committed together.
void writeSpeed(Prm* p, int value, int firstOscillator) {
    for (int n = firstOscillator; n < firstOscillator + 3; ++n) EditOscillatorWord(1, value, 0, up_Osc(p, n));
    const uint8_t n0 = static_cast<uint8_t>(firstOscillator);
    up_Commit(p, 1, {n0, static_cast<uint8_t>(n0 + 1), static_cast<uint8_t>(n0 + 2)});
}

// Moves both speeds one step and arms itself again until both have arrived. It is entered from
// parameter as well as from the deferred call. The state values are in Hz for handler C and in
// speed values otherwise, and initialise must seed them in the same unit.
void speedStep(Prm* p) {
    float* current = p->state->value;
    bool moving;
    if (handlerOf(p) == Handler::C) {
        const int hornTarget = switchOn(p) ? p->param[2] : p->param[0];
        const int rotorTarget = switchOn(p) ? p->param[3] : p->param[1];
        const float ht = kSpeedTable[hornTarget], rt = kSpeedTable[rotorTarget];
        // The direction is taken before the step, because on arrival current equals target and no
        // longer shows the side of travel.
        const bool hornRising = current[0] < ht, rotorRising = current[1] < rt;
        if (p->param[4] == 0) {
            current[0] = ht;
        } else {
            // The horn moves by a constant amount. From value 32 (1.346 Hz) to 96 (8.411 Hz) with
            // param[4] at 50, each step is 7.065 / 50 = 0.141 Hz. Equal speeds give a step of 0,
            // and the target is then taken directly.
            const float d = kSpeedTable[p->param[2]] - kSpeedTable[p->param[0]];
            const float step = (d < 0 ? -d : d) / static_cast<float>(p->param[4]);
            current[0] = step > 0.0f ? approach(current[0], ht, step) : ht;
        }
        if (p->param[5] == 0) {
            current[1] = rt;
        } else {
            const float remaining = rt - current[1];
            // The rotor step is a share of the distance still left, so it slows as it nears the
            // target: param[5] at 60 covers 1/25 of the rest each time. The added 0.0001 keeps the
            // step from fading to nothing, so the target is reached.
            const float step = remaining / (static_cast<float>(p->param[5]) / 2.4f) + (remaining >= 0 ? 0.0001f : -0.0001f);
            // The step carries the sign of the distance, but approach picks the direction itself
            // and needs the magnitude.
            current[1] = approach(current[1], rt, step < 0 ? -step : step);
        }
        writeSpeed(p, valueForHz(current[0], hornRising, hornTarget), 0);
        writeSpeed(p, valueForHz(current[1], rotorRising, rotorTarget), 3);
        moving = current[0] != ht || current[1] != rt;
    } else {
        current[0] = stepValues(p, current[0], p->param[0], p->param[2], p->param[4], 18);
        // Only the written value is cut to a whole number; the state keeps the fraction, so steps
        // smaller than 1 still add up.
        writeSpeed(p, static_cast<int>(current[0]), 0);
        current[1] = stepValues(p, current[1], p->param[1], p->param[3], p->param[5], 19);
        writeSpeed(p, static_cast<int>(current[1]), 3);
        const float ht = static_cast<float>(switchOn(p) ? p->param[2] : p->param[0]);
        const float rt = static_cast<float>(switchOn(p) ? p->param[3] : p->param[1]);
        moving = current[0] != ht || current[1] != rt;
    }
    // The cancel matters when a parameter change puts the target on the current speed while a call
    // from an earlier step is still pending.
    if (moving) ArmDeferredCall(&p->state->call, speedStep, p, 10, 127);
    else CancelDeferredCall(&p->state->call);
}

// Reads four consecutive extras from first on: kind, frequency, gain and q.
void extendedFilter(Prm* p, int first, const uint16_t (&slots)[5]) {
    filterTo(p, p->extra[first], p->extra[first + 1], p->extra[first + 2], p->extra[first + 3], slots);
}

void extraParameter(Prm* p, int index) {
    if (index == 0) {
        // This level applies to all variants; the remaining extras act on variant 4 only.
        const int16_t w = up_GetLvlCoe(p->extra[0], 2);
        up_Coefs(p, {87, 94}, {w, w});
        return;
    }
    if (p->variant != 4) return;
    if (index == 5) spread(p);
    else if (index == 6 || index == 7) filterTo(p, 0, p->extra[6], 64, p->extra[7], kFilterA);
    else if (index == 8 || index == 9) filterTo(p, 5, p->extra[8], 64, p->extra[9], kFilterB);
    else if (index >= 10 && index <= 13) extendedFilter(p, 10, kFilterC);
    else if (index >= 14 && index <= 17) extendedFilter(p, 14, kFilterD);
    else if ((index >= 1 && index <= 4) || index == 18 || index == 19) hornDrive(p), rotorDrive(p);
}

void parameter(Prm* p, int index) {
    switch (index) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 15:
        // Takes the first step at once and arms the rest. The drive words follow because their
        // curves depend on the switch. Positions 4 and 5 need no case: the next step reads the
        // accelerations directly.
        speedStep(p);
        hornDrive(p);
        rotorDrive(p);
        break;
    case 6: hornDrive(p); break;
    case 7: rotorDrive(p); break;
    case 8: balance(p); break;
    case 10:
    case 11: eqLow(p); break;
    case 12:
    case 13: eqHigh(p); break;
    case 14: spread(p); break;
    default: break;
    }
}

void controlHook(Prm* p) {
    p->WriteControl(p, 86, 0, 0x1000);
    p->WriteControl(p, 93, 0, 0x0700);
}

void initialise(Prm* p) {
    const Handler h = handlerOf(p);
    p->initialising = 1;
    // The state starts on the target speed, so the parameter(0) call below finds nothing to ramp
    // and only writes the oscillators. This has to come before that call, and in the unit the
    // handler uses.
    if (h == Handler::C) {
        p->state->value[0] = kSpeedTable[switchOn(p) ? p->param[2] : p->param[0]];
        p->state->value[1] = kSpeedTable[switchOn(p) ? p->param[3] : p->param[1]];
    } else {
        p->state->value[0] = static_cast<float>(switchOn(p) ? p->param[2] : p->param[0]);
        p->state->value[1] = static_cast<float>(switchOn(p) ? p->param[3] : p->param[1]);
    }
    if (p->mode == 1) up_Coefs(p, {15, 14}, {0x2800, 0x2800});
    if (h == Handler::C) {
        const int16_t a[5] = {static_cast<int16_t>(0xFFE2), static_cast<int16_t>(0xFFC4), static_cast<int16_t>(0xFFE2),
                              0x77F3, static_cast<int16_t>(0xC795)};
        const int16_t b[5] = {0x39D1, static_cast<int16_t>(0x8C5E), 0x39D1, 0x730B, static_cast<int16_t>(0xCBC8)};
        // Handler C loads filters A and B from fixed words, which must stand in the slot order of
        // the two lists; C and D are still computed.
        p->WriteCoefficients(p, 5, a, kFilterA);
        p->WriteCoefficients(p, 5, b, kFilterB);
        filterTo(p, 11, 34, 58, 7, kFilterC);
        filterTo(p, 4, 44, 64, 13, kFilterD);
    } else {
        filterTo(p, 0, 22, 64, 7, kFilterA);
        filterTo(p, 5, 32, 64, 13, kFilterB);
        if (p->variant == 2) {
            filterTo(p, 11, 34, 58, 7, kFilterC);
            filterTo(p, 11, 44, 58, 7, kFilterD);
        } else {
            filterTo(p, 0, 34, p->mode == 1 ? 57 : 60, 7, kFilterC);
            filterTo(p, 4, 44, 64, 13, kFilterD);
        }
    }
    // One index per group suffices, since 10 also covers 11, 12 covers 13, and 0 covers the speeds
    // and the switch.
    for (int index : {0, 6, 7, 8, 10, 12, 14}) parameter(p, index);
    extraParameter(p, 0);
    // Runs after the common setup on purpose: these calls replace the fixed filters A to D written
    // above with the ones from the extras.
    if (p->variant == 4)
        for (int index : {1, 5, 6, 8, 10, 14}) extraParameter(p, index);
    if (h == Handler::C) p->loadHook = controlHook;
    p->initialising = 0;
}

void getProgram(Prm* p, ProgramDescriptor* d) {
    // Both lists hold sixteen words, so the one size passed below fits either; a change in length
    // has to be made to both.
    const uint32_t* coefficients = p->variant == 1 ? kInitCoefficientsB : kInitCoefficients;
    SetProgramDescriptor(d, sizeof kInitCoefficients, coefficients, sizeof kInitAddresses, kInitAddresses,
                         sizeof kInitOscillators, kInitOscillators, 0, nullptr);
}

}  // namespace

// Variants 0-4 have handlers (handlerOf), so the dispatch passes those five.
const EffectTypeModule DualRotorModule = up_ModuleRecord<SelectedEntries<paramsOf>>(
    5, kImage, getProgram, up_Dispatch<5, initialise, parameter, extraParameter>);

}  // namespace keff::up
