// The resonator bank: four filter sections whose twelve coefficients come as
// one of five sets, a host control passed on through SetHold, an input drive,
// an output level and a fixed high-pass and envelope set.
//
// Slot layout (ours): output level 0-1 (the level-fading slots), the four
// sections 2-4, 5-7, 8-10, 11-13, drive 14, level 15, high-pass L 16-18 and
// R 19-21, the words 128, attack, release and threshold 22-25, the two
// address slots 0-1, descriptor settings at 0x100 + i.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"

namespace keff::up {
namespace {

// Each row is one set: four sections of three fractions, stored section by section. Every value
// must stay below 1.0, because coefficientSet scales by 32767 into a signed 16-bit word.
constexpr float kSets[5][12] = {
    {0.11783f, 0.56872f, 0.14286f, 0.16171f, 0.56872f, 0.14286f, 0.39523f, 0.62797f, 0.25f, 0.48428f, 0.62797f, 0.25f},
    {0.04274f, 0.79433f, 0.1f, 0.36331f, 0.52705f, 0.16667f, 0.47843f, 0.50238f, 0.2f, 0.5984f, 0.56101f, 0.5f},
    {0.054f, 0.88258f, 0.11111f, 0.20588f, 0.79057f, 0.25f, 0.33425f, 0.56502f, 0.4f, 0.48499f, 0.62947f, 0.5f},
    {0.06212f, 0.79433f, 0.1f, 0.27355f, 0.63246f, 0.2f, 0.36787f, 0.62631f, 0.22222f, 0.47658f, 0.62947f, 0.5f},
    {0.07024f, 0.79433f, 0.1f, 0.10586f, 0.78869f, 0.125f, 0.40777f, 0.70459f, 0.25f, 0.48499f, 0.50357f, 0.4f},
};

constexpr uint16_t kDescriptorValues[10] = {0x2000, 0x0800, 0x0000, 0x4000, 0x7FFF,
                                            0xF800, 0x0020, 0x0100, 0x8000, 0x1000};
constexpr auto kCoefficients = up_RepeatedSettings<30>(kDescriptorValues, 0x100);
constexpr AddressSetting kAddresses[2] = {{0, 0}, {1, 0}};
// These two slots are the ones outputLevel writes, so the two lists have to change together.
const ProgramImage<2> kImage{{}, {0, 1}};

// The three rows are codes, maxima and minima by parameter index. Index 0 runs 0 to 4, one value
// per row of kSets, and index 1 runs 1 to 62; entries with code 163 have an empty 0 to 0 range.
constexpr VariantParams kVariants[1] = {{0x5D00,
                                         {94, 95, 51, 43, 163, 163, 163, 163, 163, 164, 163, 163, 163, 163, 163, 163},
                                         {4, 62, 127, 127, 0, 0, 0, 0, 0, 127, 0, 0, 0, 0, 0, 0},
                                         {0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kLevelExtra);

void write(Prm* p, uint16_t slot, int16_t w) { p->WriteCoefficients(p, 1, &w, &slot); }

void coefficientSet(Prm* p) {
    // Values above 4 use the last set, which keeps the index inside kSets.
    const int set = p->param[0] > 4 ? 4 : p->param[0];
    for (int section = 0; section < 4; ++section) {
        int16_t w[3];
        uint16_t s[3];
        for (int i = 0; i < 3; ++i) {
            // The cast truncates: 0.25 becomes 8191, not 8192. For section 2 and i = 1 the source
            // is entry 7 of the row and the target is slot 9.
            w[i] = static_cast<int16_t>(kSets[set][section * 3 + i] * 32767.0f);
            s[i] = static_cast<uint16_t>(2 + section * 3 + i);
        }
        p->WriteCoefficients(p, 3, w, s);
    }
}

void outputLevel(Prm* p) {
    const int16_t g = up_GetLvlCoe(p->extra[0], 2);
    up_Coefs(p, {0, 1}, {g, g});
}

void parameter(Prm* p, int index) {
    switch (index) {
    case 0: coefficientSet(p); break;
    case 1: p->SetHold(p, p->param[1]); break;
    // Full scale 127 gives 16384, and 64 gives 8256 after truncation.
    case 2: write(p, 14, static_cast<int16_t>(p->param[2] / 127.0f * 16384.0f)); break;
    // Half the scale of the drive: 127 gives 8192.
    case 3: write(p, 15, static_cast<int16_t>(p->param[3] / 127.0f * 8192.0f)); break;
    // This index writes no coefficient; it only sets the flag from the connection, whatever value
    // param[9] holds.
    case 9: p->wetForced = p->connection == 1 ? 1 : 0; break;
    default: break;
    }
}

// The result depends on the sample rate but on no parameter, so initialise is the only caller.
// Three of the five words in the buffer are written, which is why the two channels sit three slots
// apart, at 16 and 19.
void highPass(Prm* p, uint16_t first) {
    int16_t w[5];
    up_CalFilter(p->sampleRate, 1, 1, 1, 1, 44, 64, 0, w);
    const uint16_t s[3] = {first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)};
    p->WriteCoefficients(p, 3, w, s);
}

void initialise(Prm* p) {
    p->initialising = 1;
    highPass(p, 16);
    highPass(p, 19);
    write(p, 22, 128);
    uint16_t attack = 0;
    up_GetAttackWord(p->sampleRate, 0, &attack);
    write(p, 23, static_cast<int16_t>(attack));
    uint16_t release[2] = {};
    up_GetReleaseWord(p->sampleRate, 2, release);
    write(p, 24, static_cast<int16_t>(release[1]));
    uint16_t threshold[5] = {};
    up_GetThresholdA(100, threshold);
    write(p, 25, static_cast<int16_t>(threshold[2]));
    uint32_t start = 0;
    up_GetRomTableStart(4, &start);
    up_Addrs(p, {0, 1}, {start, start});
    // Indices 4 to 8 have no case in parameter and are left out. The output level comes from
    // extra[0], which parameter does not handle, so it needs its own call afterwards.
    for (int index : {0, 1, 2, 3, 9}) parameter(p, index);
    outputLevel(p);
    p->initialising = 0;
}

// Message 0 sets everything up, 1 updates one parameter and 2 updates the output level; other
// messages, out-of-range arguments and nonzero variants are ignored.
void dispatch(Prm* p, int message, int argument) {
    if (p->variant != 0) return;
    if (message == 0) initialise(p);
    else if (message == 1 && argument >= 0 && argument <= 9) parameter(p, argument);
    else if (message == 2 && argument == 0) outputLevel(p);
}

}  // namespace

const EffectTypeModule ResonatorBankModule =
    up_ModuleRecord<ModuleEntries<kParams>>(1, kImage, up_FixedProgram<kCoefficients, kAddresses>, dispatch);

}  // namespace keff::up
