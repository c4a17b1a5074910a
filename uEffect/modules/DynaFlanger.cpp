// DynaFlanger: a stereo flanger whose sweep follows the input level through a
// selectable curve, with feedback, a two-band equaliser and dry/wet mixing.
#include <array>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_dyna_follower.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/frame/up_table_memory.h"

namespace keff::up {
namespace {

// Builds one flanger effect on the shared follower code, which gets its slots, constants and a
// depth curve made here through kLayout. Delay time, feedback and dry/wet are handled locally by
// way of ownParameter, each writing matching values for the two halves of the effect. Fixed words
// that these handlers never touch are written in initialise before the parameters are run through.
constexpr uint32_t kInitCoefficients[16] = {0x7FFF0025, 0x7FFF0028, 0x00000019, 0x0400002B, 0x20000000, 0x20000008,
                                            0x20000007, 0x2000000F, 0x2000005B, 0x2000005F, 0x0000003E, 0x7FFF003F,
                                            0x00000022, 0x07FF001A, 0x07FF001B, 0x4000001C};
const ProgramImage<4> kImage{{}, {0, 8, 89, 93}};

constexpr VariantParams kVariants[1] = {{0x6E00,
                                       {212, 303, 13, 247, 248, 214, 215, 216, 213, 8, 163, 163, 21, 22, 28, 29},
                                       {127, 127, 127, 127, 127, 127, 1, 127, 127, 127, 0, 0, 40, 76, 58, 76},
                                       {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 4, 52, 28, 52}}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kDynaExtras);

// (i/127)^4 up to 110, then a straight rise to 0.7309005 at 127.
constexpr auto kFlangerDepthCurve = [] {
    std::array<float, 128> c{};
    const double at110 = (110.0 / 127) * (110.0 / 127) * (110.0 / 127) * (110.0 / 127);
    for (int i = 0; i < 128; ++i) {
        const double x = i / 127.0;
        // Past 110 the slope replaces the fourth power, which would reach 1.0 at 127: entry 118 is
        // 0.5628 + 8 * 0.0098881, about 0.642.
        c[i] = static_cast<float>(i <= 110 ? x * x * x * x : at110 + (i - 110) * 0.0098881);
    }
    // The slope alone ends near 0.7309000, so the last entry is set outright.
    c[127] = 0.7309005f;
    return c;
}();

constexpr DynaLayout kLayout{
    "DynaFlanger", 0, 8, 3, 4, 5, 6, 7,
    {100.09742f, 60.010002f, 184.266f, 300.756f}, kFlangerDepthCurve.data(), 129,
    {0, 0x7FFF}, {0x7FFF, 0},
    {16, 17, 18, 19}, 38, {22, 23}, {31, 32}, 30, 21, {91, 95}, {42, 41},
    {89, 93}, {90, 94}, {88, 92},
    {{3, 1, 2}, {11, 9, 10}}, {{6, 4, 5}, {14, 12, 13}}, {7, 15}, {62, 63, 34}, {45, 48}};

// Splits the delay memory into two equal halves with the same layout. With a memory size of 8192
// and f = 200, h is 4096 and the addresses are 1, 202, 202, 4097, 4298, 4298. f + 2 has to stay
// within h, or the first half's taps would fall into the second half.
void delay(Prm* p) {
    const uint32_t f = up_CalDly10(p->sampleRate, DelayTable50[p->param[1] > 127 ? 127 : p->param[1]]);
    const uint32_t h = p->GetMemorySize(p, 0, 0) / 2;
    up_Addrs(p, {54, 66, 69, 60, 78, 81}, {1, f + 2, f + 2, h + 1, h + f + 2, h + f + 2});
}

void feedback(Prm* p) {
    const int16_t w = up_CalCentred(516, p->param[2]);
    // These are coefficient slots; the 54 and 60 in delay are address numbers, a separate
    // numbering.
    up_Coefs(p, {54, 60}, {w, w});
}

void dryWet(Prm* p) {
    const int16_t w = up_DynaDryWet(p, kLayout);
    // 88 and 92 are also the last single slot pair in kLayout, so a renumbering has to change both
    // places.
    up_Coefs(p, {88, 92}, {w, w});
}

void ownParameter(Prm* p, int index) {
    if (index == 1) delay(p);
    else if (index == 2) feedback(p);
    else if (index == 9) dryWet(p);
}
using Handlers = DynaHandlers<kLayout, ownParameter, dryWet>;

void initialise(Prm* p) {
    p->initialising = 1;
    up_DynaTableBase(p, kLayout);
    // Neither these two slots nor the four mix slots below are written by ownParameter's handlers,
    // so their values have to be set here.
    up_Coefs(p, {64, 76}, {0x0070, 0x0070});
    int16_t mix[2];
    up_CalMixPair(0, 0, 10, 64, mix);
    up_Coefs(p, {53, 52, 59, 58}, {mix[0], mix[1], mix[0], mix[1]});
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 14}) Handlers::parameter(p, index);
    Handlers::initialExtras(p);
    p->initialising = 0;
}

}  // namespace

uint32_t up_DynaFlangerTableWords(const Prm& p) { return p.variant == 0 ? up_DynaCurveTableWords(p, kLayout) : 0; }

const EffectTypeModule DynaFlanger = up_ModuleRecord<ModuleEntries<kParams>>(
    1, kImage, up_FixedProgram<kInitCoefficients>, up_Dispatch<1, initialise, Handlers::parameter, Handlers::extra>);

}  // namespace keff::up
