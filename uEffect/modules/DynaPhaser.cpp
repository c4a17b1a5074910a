// DynaPhaser: a stereo phaser whose sweep follows the input level through a
// selectable curve, with feedback, a choice of the tapped stage, a two-band
// equaliser and dry/wet mixing.
//
// Slots beyond the descriptor's are ours: feedback 55/61, mode pair 44/43,
// dry-zero 65/69, dry 66/70, wet 64/68, stage matrix 72-89.
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_dyna_follower.h"
#include "uEffect/frame/up_module.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/frame/up_table_memory.h"

namespace keff::up {
namespace {

// Builds one phaser effect on the shared follower code, configured by kLayout. Feedback, dry/wet
// and the tapped stage are handled locally through ownParameter, while the handlers generated from
// the layout take the messages first. Initialisation sets the table base and then replays the
// parameters, so the same functions serve start-up and later changes.
constexpr uint32_t kInitCoefficients[16] = {0x7FFF0025, 0x80000027, 0x00000019, 0x0400002A, 0x20000000, 0x20000008,
                                            0x20000007, 0x2000000F, 0x20000043, 0x20000047, 0x00000035, 0x7FFF0036,
                                            0x00000022, 0x07FF001A, 0x07FF001B, 0x4000001C};
// The last two numbers, 65 and 69, are the dry-zero pair of kLayout; keep the two lists in step.
const ProgramImage<4> kImage{{}, {0, 8, 65, 69}};

constexpr VariantParams kVariants[1] = {{0x6F00,
                                       {212, 213, 13, 247, 248, 214, 215, 216, 163, 8, 63, 163, 21, 22, 28, 29},
                                       {127, 127, 127, 127, 127, 127, 1, 127, 127, 127, 6, 127, 40, 76, 58, 76},
                                       {0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 4, 0, 4, 52, 28, 52}}};
constexpr ModuleParams kParams = up_ParamsOf(kVariants, kDynaExtras);

constexpr DynaLayout kLayout{
    "DynaPhaser", 0, 1, 3, 4, 5, 6, 7,
    {73.15902f, 33.83f, 134.67601f, 169.548f}, QuarticCurve.data(), 258,
    {0x7F9F, 0}, {0, static_cast<int16_t>(0x8000)},
    {16, 17, 18, 19}, 38, {22, 23}, {31, 32}, 30, 21, {67, 71}, {44, 43},
    {65, 69}, {66, 70}, {64, 68},
    {{3, 1, 2}, {11, 9, 10}}, {{6, 4, 5}, {14, 12, 13}}, {7, 15}, {53, 54, 34}, {45, 48}};

void feedback(Prm* p) {
    const int16_t w = up_CalCentred(516, p->param[2]);
    up_Coefs(p, {55, 61}, {w, w});
}

void dryWet(Prm* p) {
    const int16_t w = up_DynaDryWet(p, kLayout);
    // The word returned by the shared calculation is stored here, in the layout's wet pair.
    up_Coefs(p, {64, 68}, {w, w});
}

void stage(Prm* p) {
    int16_t m[18] = {};
    int v = p->param[10];
    // The lower limit also protects the array: a setting of 0 would index m[19], beyond the 18
    // words.
    if (v < 4) v = 4;
    if (v >= 10) {
        for (int i = 0; i < 10; ++i) m[i] = 0x4000;
    } else {
        // The matrix is two groups of nine, and the same position is set in each. Setting 6 gives
        // m[4] and m[13], slots 76 and 85; setting 4 gives slots 78 and 87.
        m[10 - v] = 0x4000;
        m[19 - v] = 0x4000;
    }
    uint16_t slots[18];
    for (int i = 0; i < 18; ++i) slots[i] = static_cast<uint16_t>(72 + i);
    // Writing the zeros along with the chosen words clears the tap selected earlier.
    p->WriteCoefficients(p, 18, m, slots);
}

void ownParameter(Prm* p, int index) {
    if (index == 2) feedback(p);
    else if (index == 9) dryWet(p);
    else if (index == 10) stage(p);
}
using Handlers = DynaHandlers<kLayout, ownParameter, dryWet>;

void initialise(Prm* p) {
    p->initialising = 1;
    up_DynaTableBase(p, kLayout);
    // 10 has to be in this list, since stage is what fills the tap matrix.
    for (int index : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 14}) Handlers::parameter(p, index);
    Handlers::initialExtras(p);
    p->initialising = 0;
}

}  // namespace

uint32_t up_DynaPhaserTableWords(const Prm& p) { return p.variant == 0 ? up_DynaCurveTableWords(p, kLayout) : 0; }

const EffectTypeModule DynaPhaser = up_ModuleRecord<ModuleEntries<kParams>>(
    1, kImage, up_FixedProgram<kInitCoefficients>, up_Dispatch<1, initialise, Handlers::parameter, Handlers::extra>);

}  // namespace keff::up
