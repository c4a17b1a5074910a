// What the level-following modules (DynaFlanger, DynaFilter, DynaPhaser)
// share: a sweep whose position follows the input level through a curve
// loaded into table memory, follower time constants, thresholds, a trim, a
// two-band equaliser and a click-free sweep-mode switch. Each module gives its
// slots and constants in a DynaLayout.
#pragma once

#include <cstdint>

#include "uEffect/frame/up_frame.h"
#include "uEffect/frame/up_module.h"

namespace keff::up {

// The follower modules' extras: the output level, then the follower's own
// (up_DynaFollowerExtra).
inline constexpr ExtraParams<7> kDynaExtras{
    {251, 268, 269, 272, 273, 270, 271}, {76, 88, 7, 127, 127, 127, 127}, {52, 40, 0, 0, 0, 0, 0}};

struct DynaLayout {
    const char* function;  // named in the table-memory assertion
    int depthIndex, offsetIndex, timeAIndex, timeBIndex, followerWordIndex, modeIndex, followerGainIndex;
    float depthK[4];  // mode flag 1 with sweep mode 1, flag 1 mode 0, flag not 1 mode 1, flag not 1 mode 0
    const float* depthCurve;  // 128 entries
    int offsetScale;
    int16_t modeOn[2], modeOff[2];
    uint16_t depth[4], offset, timeA[2], timeB[2], followerWord, followerGain, modeFade[2], modePair[2];
    uint16_t dryZero[2], dry[2], wet[2];
    uint16_t eqLow[2][3], eqHigh[2][3], trim[2], threshold[3], tableBase[2];
    uint32_t curveOffset = 0;  // where the sweep curve loads, in words above the table base
};

// The follower's own parameters at the layout's indices and the equaliser
// (12-15); `modeSwitch` is the module's deferred sweep-mode switch. False
// when `index` is none of them, for the module to handle.
bool up_DynaFollowerParameter(Prm* p, const DynaLayout& l, int index, PrmFunction modeSwitch);
// Extras 1 (trim), 2-4 (thresholds and curve) and 5-6 (depth); false for
// any other.
bool up_DynaFollowerExtra(Prm* p, const DynaLayout& l, int index);

void up_DynaDepth(Prm* p, const DynaLayout& l);
void up_DynaOffset(Prm* p, const DynaLayout& l);
void up_DynaTimeA(Prm* p, const DynaLayout& l);
void up_DynaTimeB(Prm* p, const DynaLayout& l);
void up_DynaFollowerWord(Prm* p, const DynaLayout& l);
void up_DynaFollowerGain(Prm* p, const DynaLayout& l);
// Outside initialisation: fade to 0 now, `modeSwitch` one tick later.
void up_DynaSweepMode(Prm* p, const DynaLayout& l, PrmFunction modeSwitch);
void up_DynaModeSwitch(Prm* p, const DynaLayout& l);
// Dry-zero and dry words; returns the wet word for the module to place.
int16_t up_DynaDryWet(Prm* p, const DynaLayout& l);
void up_DynaEqLow(Prm* p, const DynaLayout& l);
void up_DynaEqHigh(Prm* p, const DynaLayout& l);
void up_DynaTrim(Prm* p, const DynaLayout& l);
// Thresholds and the sweep curve (extras 2, 3, 4), the curve at the layout's
// offset above the table base.
void up_DynaCurve(Prm* p, const DynaLayout& l);
// The table words the sweep curve takes in the present state: the curve's
// points above the layout's offset while one is selected (extra 2), else 0.
uint32_t up_DynaCurveTableWords(const Prm& p, const DynaLayout& l);
void up_DynaTableBase(Prm* p, const DynaLayout& l);

// A follower module's parameter and extra handlers from its layout: the
// follower takes its own indices, `Own` the rest of the parameters, and
// `DryWet` places the wet word again when the output level (extra 0) moves.
template <const DynaLayout& L, void (*Own)(Prm*, int), void (*DryWet)(Prm*)>
struct DynaHandlers {
    static void modeSwitch(Prm* p) { up_DynaModeSwitch(p, L); }
    static void parameter(Prm* p, int index) {
        if (!up_DynaFollowerParameter(p, L, index, modeSwitch)) Own(p, index);
    }
    static void extra(Prm* p, int index) {
        if (!up_DynaFollowerExtra(p, L, index) && index == 0) DryWet(p);
    }
    // The end of initialisation: the trim (extra 1), then the thresholds and
    // the curve (extra 2).
    static void initialExtras(Prm* p) {
        extra(p, 1);
        extra(p, 2);
    }
};

}  // namespace keff::up
