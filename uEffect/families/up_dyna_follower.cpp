/*
 * Turns parameter and extra values into coefficient words and addresses, sent through the Prm's
 * host calls to the slots a DynaLayout gives. up_DynaFollowerParameter and up_DynaFollowerExtra
 * route a changed index to the step that rewrites its words. The steps keep no state of their own
 * and recompute from the Prm, so they can be repeated in isolation. A sweep-mode change is the
 * exception to direct writing: it passes through a mute, and up_DynaModeSwitch finishes it.
 */
#include "uEffect/families/up_dyna_follower.h"

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_assert.h"

namespace keff::up {
namespace {
// Keeps a table index inside 128 entries: -3 reads entry 0 and 200 reads entry 127.
int index127(int v) { return v < 0 ? 0 : v > 127 ? 127 : v; }
void words(Prm* p, int n, const int16_t* w, const uint16_t* slots) { p->WriteCoefficients(p, n, w, slots); }
}  // namespace

void up_DynaDepth(Prm* p, const DynaLayout& l) {
    const bool sweep1 = p->param[l.modeIndex] != 0;
    const int x = index127(p->extra[sweep1 ? 6 : 5]);
    // Mode 1 takes the first pair of constants, other modes the second; mode 0 with the sweep mode
    // off reads entry 2 + 1 = 3.
    const float k = l.depthK[(p->mode == 1 ? 0 : 2) + (sweep1 ? 0 : 1)];
    const auto w = static_cast<int16_t>(LinearCurve[x] * k * 127.0f * l.depthCurve[index127(p->param[l.depthIndex])]);
    const int16_t d[4] = {w, w, w, w};
    words(p, 4, d, l.depth);
}

void up_DynaOffset(Prm* p, const DynaLayout& l) {
    const auto w = static_cast<int16_t>(p->param[l.offsetIndex] * l.offsetScale);
    words(p, 1, &w, &l.offset);
}

void up_DynaTimeA(Prm* p, const DynaLayout& l) {
    const uint32_t v = DynaCoefTableA[index127(p->param[l.timeAIndex])];
    // Two words share one entry: bits 1-15 and bits 16-31, bit 0 being dropped. 0x00030005 gives 2
    // and 3.
    const int16_t w[2] = {static_cast<int16_t>((v >> 1) & 0x7FFF), static_cast<int16_t>(v >> 16)};
    words(p, 2, w, l.timeA);
}

void up_DynaTimeB(Prm* p, const DynaLayout& l) {
    const int32_t v = DynaCoefTableB[index127(p->param[l.timeBIndex])];
    // Here the split is at bit 15 and no bit is dropped: 98309 = 3 * 32768 + 5 gives 5 and 3.
    const int16_t w[2] = {static_cast<int16_t>(v & 0x7FFF), static_cast<int16_t>(v >> 15)};
    words(p, 2, w, l.timeB);
}

void up_DynaFollowerWord(Prm* p, const DynaLayout& l) {
    const auto w = static_cast<int16_t>(p->param[l.followerWordIndex]);
    words(p, 1, &w, &l.followerWord);
}

void up_DynaFollowerGain(Prm* p, const DynaLayout& l) {
    const auto w = static_cast<int16_t>(QuarticCurve[index127(p->param[l.followerGainIndex])] * 32767.0f);
    words(p, 1, &w, &l.followerGain);
}

void up_DynaModeSwitch(Prm* p, const DynaLayout& l) {
    words(p, 2, p->param[l.modeIndex] != 0 ? l.modeOn : l.modeOff, l.modePair);
    // Depth depends on the sweep mode through both its extra and its constant, so it is rewritten
    // while the fade is still at 0; the fade words come last.
    up_DynaDepth(p, l);
    const int16_t fade[2] = {0x2000, 0x2000};
    words(p, 2, fade, l.modeFade);
}

void up_DynaSweepMode(Prm* p, const DynaLayout& l, PrmFunction modeSwitch) {
    up_MuteThenApply(p, modeSwitch, 1, l.modeFade);
}

int16_t up_DynaDryWet(Prm* p, const DynaLayout& l) {
    const int16_t zero[2] = {0, 0};
    words(p, 2, zero, l.dryZero);
    const int wet = up_WetByConnection(p, p->param[9]);
    const DryWetWords dw = up_DryWetWords(p, 0, wet);
    const int16_t dry[2] = {dw.dry, dw.dry};
    words(p, 2, dry, l.dry);
    return dw.wet;
}

void up_DynaEqLow(Prm* p, const DynaLayout& l) {
    // The buffer holds five words but three are sent, the same three to both filter rows.
    int16_t w[5];
    up_CalFilter(p->sampleRate, 1, 1, 1, 2, p->param[12], p->param[13], 7, w);
    words(p, 3, w, l.eqLow[0]);
    words(p, 3, w, l.eqLow[1]);
}

void up_DynaEqHigh(Prm* p, const DynaLayout& l) {
    int16_t w[5];
    up_CalFilter(p->sampleRate, 1, 2, 2, 3, p->param[14], p->param[15], 7, w);
    words(p, 3, w, l.eqHigh[0]);
    words(p, 3, w, l.eqHigh[1]);
}

void up_DynaTrim(Prm* p, const DynaLayout& l) {
    int16_t g = up_GetLvlCoe(p->levelTrim, 2);
    if (p->mode != 1) g = static_cast<int16_t>(g >> 1);
    const auto w = static_cast<int16_t>(static_cast<float>(g) * up_GainUnclamped(p->extra[1]));
    const int16_t t[2] = {w, w};
    words(p, 2, t, l.trim);
}

void up_DynaCurve(Prm* p, const DynaLayout& l) {
    // Maps 0-127 onto 0-32767, truncating: 64 gives 16512 and 127 gives 32767.
    const auto hi = static_cast<int32_t>(static_cast<float>(p->extra[4]) * 258.00787f);
    const auto lo = static_cast<int32_t>(static_cast<float>(p->extra[3]) * 258.00787f);
    // Extras 3 and 4 at 100 and 64 give 25800 - 16512 = 9288; the other way round the difference
    // is held at 0.
    const auto e = static_cast<int16_t>(lo >= hi ? lo - hi : 0);
    const int curve = p->extra[2];
    // Without a curve the difference goes to the second slot and table memory is left alone; with
    // one it goes to the first.
    if (curve == 0) {
        const int16_t t[3] = {0, e, static_cast<int16_t>(hi)};
        words(p, 3, t, l.threshold);
        return;
    }
    const int16_t t[3] = {e, 0, static_cast<int16_t>(hi)};
    words(p, 3, t, l.threshold);
    UP_ASSERT(p->TableSize >= up_DynaCurveTableWords(*p, l), "Prm->TableSize >= 1025", l.function);
    p->SetTableAccess(p, 1);
    // Selection 1 loads curve 0. A selection above 7 loads nothing, yet access is still closed
    // afterwards.
    if (curve <= 7) p->LoadTable(p, p->tableBase + l.curveOffset, kSweepCurvePoints, DynaSweepCurves[curve - 1].data());
    p->SetTableAccess(p, 0);
}

uint32_t up_DynaCurveTableWords(const Prm& p, const DynaLayout& l) {
    return p.extra[2] != 0 ? l.curveOffset + kSweepCurvePoints : 0;
}

// The layout's indices are tested first, so one that equalled 12-15 would take that index from the
// equaliser.
bool up_DynaFollowerParameter(Prm* p, const DynaLayout& l, int index, PrmFunction modeSwitch) {
    if (index == l.depthIndex) up_DynaDepth(p, l);
    else if (index == l.offsetIndex) up_DynaOffset(p, l);
    else if (index == l.timeAIndex) up_DynaTimeA(p, l);
    else if (index == l.timeBIndex) up_DynaTimeB(p, l);
    else if (index == l.followerWordIndex) up_DynaFollowerWord(p, l);
    else if (index == l.modeIndex) up_DynaSweepMode(p, l, modeSwitch);
    else if (index == l.followerGainIndex) up_DynaFollowerGain(p, l);
    else if (index == 12 || index == 13) up_DynaEqLow(p, l);
    else if (index == 14 || index == 15) up_DynaEqHigh(p, l);
    else return false;
    return true;
}

// Extras 3 and 4 also reload a selected curve, since up_DynaCurve does both jobs.
bool up_DynaFollowerExtra(Prm* p, const DynaLayout& l, int index) {
    if (index == 1) up_DynaTrim(p, l);
    else if (index >= 2 && index <= 4) up_DynaCurve(p, l);
    else if (index == 5 || index == 6) up_DynaDepth(p, l);
    else return false;
    return true;
}

void up_DynaTableBase(Prm* p, const DynaLayout& l) {
    const uint32_t w[2] = {p->tableBase, p->tableBase};
    p->WriteAddresses(p, 2, w, l.tableBase);
}

}  // namespace keff::up
