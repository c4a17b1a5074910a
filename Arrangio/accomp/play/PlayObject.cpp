// The play object: check timing, play sequence, groove, section and style
// changes, metrics.
#include "Arrangio/accomp/play/PlayObject.h"

#include <array>
#include <cstring>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/play/Effects.h"
#include "Arrangio/accomp/frame/Mixer.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/tracks/TrackControllers.h"
#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::accomp {
namespace {

namespace host = Arrangio::styleconv;

using BeatGrooves = std::array<std::array<std::int64_t, kBeatGrooveValues>, kBeatGrooveCount>;
using MeasGrooves = std::array<std::array<std::int64_t, kMeasGrooveValues>, kMeasGrooveCount>;

// Template 0 is the identity; 1 plays the second eighth of each beat later, 2
// twice as late. Templates no one has designed yet copy template 0.
constexpr BeatGrooves makeBeatGrooves() {
    // Values 0 to 11 are offsets and 12 to 23 slopes, one pair for each 160-tick step of a
    // 1920-tick beat. In template 1 the delay grows to 80 ticks at mid-beat (160 - 160 * 960 /
    // 1920) and shrinks back to 0 at the next beat, so the two halves meet without a jump.
    BeatGrooves g{};
    for (int k = 0; k < 12; ++k) {
        g[1][k] = k < 6 ? 0 : 160;
        g[1][12 + k] = k < 6 ? 160 : -160;
        g[2][k] = 2 * g[1][k];
        g[2][12 + k] = 2 * g[1][12 + k];
    }
    return g;
}
constexpr MeasGrooves makeMeasGrooves() {
    // Value 0 is the length of the repeating span, 1 to 5 are offsets and 6 to 10 slopes, one pair
    // per 1920 ticks. Template 1 spans 3840 ticks: tick 1920 lands 40 early (-80 + 40), and the
    // shift is back to 0 at 3840.
    MeasGrooves g{};
    for (auto& t : g) t[0] = 1920;
    g[1] = {3840, 0, -80, 80, -160, 160, -40, 40, -40, 40, -40};
    return g;
}
constexpr BeatGrooves kBeatGrooves = makeBeatGrooves();
constexpr MeasGrooves kMeasGrooves = makeMeasGrooves();

constexpr std::uint8_t T = kTmgNone, M = kTmgMeasure;
// The timing a section gets as soon as it begins: a fill leaves at the next bar line, while the
// others have no change scheduled and play on until a request or the end of their data.
constexpr std::uint8_t kSectChgTmgForSectChg[20] = {T, T, T, T, M, M, M, M, T, T, T, T, T, T, T, T, M, M, M, M};

std::uint64_t minOf(std::uint64_t a, std::uint64_t b) { return a < b ? a : b; }

const std::uint8_t* nextEffectData() { return acc_PEffectDataOf(acc_psNewHeader); }
const std::uint8_t* currentEffectData() { return acc_PEffectDataOf(acc_psHeader); }

bool running(const PlayObject* po) { return po->runFlag != 0; }

// Plays the read objects due now; the ticks to the earliest next event.
std::uint64_t playReadObjects(PlayObject* po, ReadObject* const* objects, bool main, std::uint64_t t) {
    // The first object without data ends the list, so active objects must fill the slots from the
    // front.
    for (int i = 0; i < 17; ++i) {
        ReadObject* ro = objects[i];
        if (!ro->readPtr) break;
        std::uint64_t d;
        if (ro->eventTime == po->nowTime) {
            d = ro->readFn(ro);
            if (d == 0) {
                // Only the first main object decides the section's length. At the bar line measPos
                // has been wrapped to 0, so the step becomes 0, which acc_LPlayObjPlaySequence
                // takes as the section end.
                if (main && i == 0) {
                    // The section ends at the bar line of its last measure.
                    d = po->measPos != 0 ? po->measLen - po->measPos : 0;
                    ro->eventTime += d;
                } else {
                    // Any other object that runs out stays silent until its data pointer is set
                    // again, and no longer shortens the step.
                    ro->eventTime = d = kNoEvent;
                }
            }
        } else {
            // An event time already behind nowTime counts as no event; the unsigned subtraction
            // would otherwise wrap around.
            d = ro->eventTime > po->nowTime ? ro->eventTime - po->nowTime : kNoEvent;
        }
        t = minOf(t, d);
    }
    return t;
}

void tracksForSection(PlayObject* po) {
    // Reads curSect and nowTime, so acc_VPlayObjSendSectChg and any change of the clock must come
    // before this. The chord is given last, once the tracks point at the new section's data.
    acc_VTrkObjAllTrkSetCtabDataPtr(acc_psHeader, po->curSect, acc_hExistPartFlg);
    acc_VTrkObjAllTrkInitTrkDatKonBuf();
    acc_VPlayObjSendAllDspPrm(currentEffectData(), po);
    acc_VReadObjAllTrkSetSeqDataPtr(acc_psHeader, po->curSect, po->nowTime);
    acc_VTrkObjAllTrkSetChord(acc_uChord);
}

void tracksOnOrInitial(PlayObject* po) {
    if (running(po)) acc_VTrkObjAllTrkOn();
    else acc_VTrkObjAllTrkSendInitData();
}

void wexSectTrigger(PlayObject* po) {
    // A pending section target is used up by the first section change after it. It installs the
    // real trigger only when the link is both on and accepted; the pointer then stays installed
    // for later changes.
    if (acc_bTunescoutSectTo != 0xFF) {
        if (acc_bWEXLinkOnOff && acc_bWEXLinkOkNg) po->wexSectChgTriggerFn = acc_VWEXTriggerSectChg;
        acc_bTunescoutSectTo = 0xFF;
    }
    po->wexSectChgTriggerFn(po);
}

// A full change to nextSect (steps 3 and 4 of a section change).
void changeFully(PlayObject* po) {
    // The old section's tracks are switched off before acc_VPlayObjSendSectChg replaces curSect,
    // and the new data is attached before the tracks sound again.
    acc_VTrkObjAllTrkOff();
    wexSectTrigger(po);
    if (acc_BIsMainIntroEnding(po->nextSect)) acc_VReadObjSendRelTmp(nullptr);
    acc_VPlayObjSendSectChg(po);
    tracksForSection(po);
    tracksOnOrInitial(po);
}

void metricsOf(PlayObject* po, std::uint8_t n, std::uint8_t e) {
    // The denominator is a power of two, so 6/8 comes as 6 and 3: beats of 960, a measure of 5760,
    // checks every 480 and a change point of 5280. The limits keep the lengths above 0, which the
    // remainders below depend on.
    if (e > 5) e = 5;
    if (n == 0) n = 1;
    po->beatLen = 7680u >> e;
    po->measLen = n * po->beatLen;
    po->checkInterval = po->beatLen / 2 ? po->beatLen / 2 : 1;
    po->changePoint = po->measLen - po->checkInterval;
    // Keeps the place in the bar when the meter shrinks: position 7000 in 4/4 becomes 1240 in 6/8.
    // The section time restarts from that position, so the style continues in its first measure.
    po->outputPos %= po->measLen;
    po->measPos %= po->measLen;
    po->beatPos = po->measPos % po->beatLen;
    po->checkCount = po->measPos % po->checkInterval;
    po->nowTime = po->measPos;
}

// Step 9 of check timing: the style changes at this boundary.
void styleChangeHere(PlayObject* po) {
    // With no section change due, only the style is exchanged and the same section carries on in
    // the new one.
    if (po->forceSectChg == 0 && po->sectChgState == kTmgNone) {
        acc_VPlayObjChgStyle(po);
        return;
    }
    // Moves to the new section first, because acc_VPlayObjChgStyle attaches the data of curSect.
    acc_VPlayObjSendSectChg(po);
    if (po->fillToEnding) {
        po->fillToEnding = 0;
        po->nextSect = 12;
        po->sectChgState = kTmgMeasure;
    } else {
        po->nextSect = po->mainSect;
        po->sectChgState = kSectChgTmgForSectChg[po->curSect < 20 ? po->curSect : 0];
    }
    po->forceSectChg = 0;
    acc_VPlayObjChgStyle(po);
}

}  // namespace

const std::int64_t (&acc_stBeatGroove)[kBeatGrooveCount][kBeatGrooveValues] =
    reinterpret_cast<const std::int64_t (&)[kBeatGrooveCount][kBeatGrooveValues]>(kBeatGrooves);
const std::int64_t (&acc_stMeasGroove)[kMeasGrooveCount][kMeasGrooveValues] =
    reinterpret_cast<const std::int64_t (&)[kMeasGrooveCount][kMeasGrooveValues]>(kMeasGrooves);
const std::uint8_t (&acc_btSectChgTmgForSectChg)[20] = kSectChgTmgForSectChg;

PlayObject acc_sPlayObject;

// The set bits are 0 to 3 and 8 to 15: mains, intros and endings. What remains are the two groups
// of fills.
bool acc_BIsMainIntroEnding(int s) { return s >= 0 && s < 20 && ((0xFF0Fu >> s) & 1); }
bool acc_BIsFill(int s) { return (s >= 4 && s <= 7) || (s >= 16 && s <= 19); }

// Returns null when the style has no setup block or when the block would reach beyond the image,
// so callers must be ready for null.
const std::uint8_t* acc_PEffectDataOf(const StyleHeader* h) {
    if (!h || h->lISetupOfs <= 0 || std::size_t(h->lISetupOfs) + kISetupBlockSize > kImageCapacity) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(h) + h->lISetupOfs;
}

// Never returns 0: a missing header, a bad section or an empty entry counts as one measure, so the
// measure countdown has something to count.
std::uint8_t acc_BSectMeasures(const StyleHeader* h, int s) {
    if (!h || s < 0 || s >= kSectionCount || h->btSectMeasure[s] == 0) return 1;
    return h->btSectMeasure[s];
}

// Without a header this gives 4/4, 4 * 1920 = 7680 ticks. A numerator of 0 also reads as 4, and
// denominators above 5 are held at 5.
std::uint64_t acc_LMeasLenOf(const StyleHeader* h) {
    const unsigned e = !h ? 2 : h->bBeatDenom > 5 ? 5 : h->bBeatDenom;
    const unsigned n = !h || h->bBeatNumer == 0 ? 4 : h->bBeatNumer;
    return std::uint64_t(n) * (7680u >> e);
}

void acc_VInitPlayObject(PlayObject* po) {
    // Clears everything first, so only the values that must not start at 0 are set below. The
    // lengths are those of 4/4, with the change point half a beat before the bar line.
    std::memset(po, 0, sizeof *po);
    po->measLen = 7680;
    po->beatLen = 1920;
    po->checkInterval = 960;
    po->changePoint = 6720;
    po->dspSetPoint = 6719;
    po->dspPlayPoint = 6720;
    po->sectMeasNum = po->countdownMeas = 1;
    po->autoSectChg = 0x7F;
    po->sectChgState = kTmgNone;
    po->styleChgState = kStyChgNone;
    po->announced[0] = 4;
    po->announced[1] = 0x10;
    po->beatGroove = kBeatGrooves[0].data();
    po->measGroove = kMeasGrooves[0].data();
    // Main and fill readers are separate sets of 17, so a fill can run while the main section's
    // other tracks keep reading.
    for (int i = 0; i < 17; ++i) {
        po->mainReadObj[i] = &acc_sReadObject[i];
        po->fillReadObj[i] = &acc_sReadObject[kFillReadObject + i];
    }
    po->deltaTimeFn = acc_LGrooveDeltaTime;
    po->sendDspSysExFn = acc_VSendDspSysExAll;
    po->setMuteInsPartFn = acc_VSetMuteInsPart;
    po->setDspPrmFn = acc_VSetDspPrm;
    po->playDspPrmFn = acc_VPlayDspPrm;
    po->sendDspBarTriggerFn = acc_VSendDspBarTrigger;
    po->sendVarPrmFn = acc_VPlayObjSendVarPrm;
    po->sendInsPrmFn = acc_VPlayObjSendInsPrm;
    // The triggers start as dummies, so they can be called without a null test.
    po->wexStyChgTriggerFn = acc_VWEXTriggerDummy;
    po->wexSectChgTriggerFn = acc_VWEXTriggerDummy;
    po->cancelPrmLockFn = acc_LCancelPrmLockDummy;
    po->sendStyChgFn = acc_VSendStyChgDummy;
    po->playPartAllOnFn = acc_VPlayPartAllOn;
}

// Runs before the data of each pass is played, so a change at a boundary takes effect before the
// first event there. Effect stages are checked on every call, the rest only at half-beat checks.
void acc_VPlayObjChkTiming(PlayObject* po) {
    if (po->dspStage == 3 && po->measPos >= po->dspSetPoint) {
        po->setDspPrmFn(nextEffectData(), po);
        po->setMuteInsPartFn(nextEffectData(), po);
        po->dspStage = 2;
    } else if (po->dspStage == 2 && po->measPos >= po->dspPlayPoint) {
        po->playDspPrmFn(nextEffectData(), po);
        po->dspStage = 1;
    }
    // The test for equality works because acc_LPlayObjPlaySequence never steps beyond the next
    // check. A change that lets the clock jump over it would miss the boundary.
    if (po->checkCount != po->checkInterval) return;
    po->checkCount = 0;
    const bool beatMode = acc_bSectChgTimingMode == 0x7F;
    if (!beatMode) {
        // In measure mode a waiting request can still join at the checks within the first beat.
        // After that it stays until the bar line.
        if (po->sectChgState == kTmgBeat && po->measPos <= po->beatLen) acc_VPlayObjChgSect(po);
        // The effect messages for a waiting style go out half a beat before the bar line, at tick
        // 6720 in 4/4, and the style itself follows at the line.
        if (po->styleChgState == kStyChgLoaded && po->measPos == po->changePoint) {
            po->sendDspSysExFn(nextEffectData(), po);
            po->styleChgState = kStyChgMeasure;
        }
    } else if (po->styleChgState == kStyChgLoaded) {
        po->sendDspSysExFn(nextEffectData(), po);
        po->styleChgState = kStyChgMeasure;
    }
    if (po->beatPos < po->beatLen) return;
    po->beatPos -= po->beatLen;
    // A beat inside the measure. Measure mode changes nothing here; beat mode lets a ready style
    // go before a waiting section, as styleChangeHere deals with the section too.
    if (po->measPos < po->measLen) {
        if (!beatMode) return;
        if (po->styleChgState == kStyChgMeasure) styleChangeHere(po);
        else if (po->sectChgState == kTmgBeat) acc_VPlayObjChgSect(po);
        return;
    }
    po->measPos -= po->measLen;
    if (po->countdownMeas) --po->countdownMeas;
    // Breaks begin and end only on a bar line. If both flags are set, the break starts here and
    // the release waits for a later bar.
    if (po->breakReserve) {
        po->breakOn = 0x7F;
        po->breakReserve = 0;
        acc_VTrkObjAllTrkOff();
    } else if (po->breakRelease) {
        po->breakRelease = 0;
        po->breakOn = 0;
        acc_VTrkObjAllTrkOn();
    }
    // A held fill would otherwise return to its main at this bar line, so it is made its own
    // successor.
    if (po->fillHold && acc_BIsMainIntroEnding(po->nextSect) && acc_BIsFill(po->curSect)) po->nextSect = po->curSect;
    if (po->styleChgState == kStyChgMeasure) {
        styleChangeHere(po);
        return;
    }
    switch (po->sectChgState) {
        case kTmgNone: return;
        case kTmgMeasure:
            // Without automatic changes a fill does not return to the main by itself but starts
            // again.
            if (po->autoSectChg == 0 && acc_BIsFill(po->curSect)) po->nextSect = po->curSect;
            acc_VPlayObjChgSect(po);
            return;
        default: acc_VPlayObjChgSect(po); return;
    }
}

std::uint64_t acc_LPlayObjPlaySequence(PlayObject* po) {
    // Finds the longest step that passes over nothing due: the half-beat check, the retrigger
    // grid, the effect points and the next event. From a fresh bar with 960 ticks to the check,
    // the retrigger grid still limits it to 160.
    std::uint64_t t = po->checkInterval - po->checkCount;
    std::uint64_t r = acc_ltRetriggerDeltaTime[po->nowTime % 960];
    // A table value of 0 means that this tick is itself a retrigger point, so a retrigger
    // requested by a chord change is played now; the next limit is 160 ticks on.
    if (r == 0) {
        if (po->retriggerPending) {
            po->retriggerPending = 0;
            acc_VTrkObjAllTrkRetrigger();
        }
        r = 160;
    }
    t = minOf(t, r);
    // An effect point already reached gives a step of 1, not 0, because 0 is reserved for the
    // section end.
    if (po->dspStage == 3) t = minOf(t, po->dspSetPoint > po->measPos ? po->dspSetPoint - po->measPos : 1);
    else if (po->dspStage == 2) t = minOf(t, po->dspPlayPoint > po->measPos ? po->dspPlayPoint - po->measPos : 1);
    t = playReadObjects(po, po->mainReadObj, true, t);
    t = playReadObjects(po, po->fillReadObj, false, t);
    // In host mode 0, a step of 0 means that the main data has ended. The next section is started
    // here, and the 0 makes acc_LPlaySequence run another pass to play its first events.
    if (t == 0 && host::_getSeqMode() == 0) {
        acc_VPlayObjFoundSectEnd(po);
        host::_clearInputMidiNote(0);
    }
    return t;
}

std::uint64_t acc_LGrooveDeltaTime(PlayObject* po, std::uint64_t t) {
    // The straight clock moves by t, while the returned value is the distance between the last
    // output position and the grooved one. With beat template 1, two steps of 960 return 1040 and
    // then 880, again 1920 in total.
    po->nowTime += t;
    po->measPos += t;
    po->beatPos += t;
    po->checkCount += t;
    const std::int64_t x = std::int64_t(po->nowTime % po->measLen);
    const std::int64_t b = x % 1920;
    const std::int64_t k = b / 160;
    const std::int64_t* bg = po->beatGroove;
    std::int64_t g = x + bg[k] + bg[12 + k] * b / 1920;
    const std::int64_t* mg = po->measGroove;
    const std::int64_t u = mg[0] > 0 ? mg[0] : 1920;
    // Rounds down for negative positions as well: -40 with a span of 1920 gives a base of -1920,
    // so the remainder stays between 0 and the span.
    std::int64_t base = (g >= 0 ? g / u : (g - u + 1) / u) * u;
    g -= base;
    std::int64_t k2 = g / 1920;
    // There are only five pairs of values, so a longer span uses the last pair for its remaining
    // beats.
    if (k2 > 4) k2 = 4;
    const std::int64_t G = base + g + mg[1 + k2] + mg[6 + k2] * g / 1920;
    const std::int64_t len = std::int64_t(po->measLen), out = std::int64_t(po->outputPos);
    // At the end of the measure x has wrapped to 0. The remaining ticks are returned here, so
    // whatever the groove did, each measure keeps its full length.
    if (po->measPos == po->measLen && G == 0) {
        const std::uint64_t r = po->measPos - po->outputPos;
        po->outputPos = 0;
        return r;
    }
    // A groove may not push output beyond the bar line; the position is held there and later steps
    // add nothing.
    if (G > len) {
        po->outputPos = po->measLen;
        return std::uint64_t(len - out);
    }
    // Output never moves backwards. Returning 0 keeps outputPos, and the caller goes on at once to
    // the next step.
    if (G < out) return 0;
    po->outputPos = std::uint64_t(G);
    return std::uint64_t(G - out);
}

std::uint64_t acc_LNormalDeltaTime(PlayObject* po, std::uint64_t t) {
    // The variant without groove: the caller waits exactly the ticks by which the clock moves.
    po->nowTime += t;
    po->measPos += t;
    po->beatPos += t;
    po->checkCount += t;
    po->outputPos = po->measPos;
    return t;
}

void acc_VPlayObjChgSect(PlayObject* po) {
    // The new section is joined at the present place in the bar, as if in its first measure: at
    // measPos 1000 it starts reading at tick 1000.
    po->nowTime = po->measPos;
    // A main, intro or ending that follows itself is only rewound, without the section trigger,
    // and a main is not announced again. A repeated fill takes the full change below.
    if (po->nextSect == po->curSect && acc_BIsMainIntroEnding(po->nextSect)) {
        acc_VTrkObjAllTrkOffWithoutNgen();
        acc_VReadObjSendRelTmp(nullptr);
        if (!(po->curSect < 4)) acc_VPlayObjSendSectChg(po);
        acc_VTrkObjAllTrkInitTrkDatKonBuf();
        acc_VPlayObjSendAllDspPrm(currentEffectData(), po);
        acc_VReadObjAllTrkSetSeqDataPtr(acc_psHeader, po->curSect, po->nowTime);
        tracksOnOrInitial(po);
    } else if (po->nextSect < 20) {
        changeFully(po);
    }
    acc_VPlayObjChgSectSetNextSect(po);
}

void acc_VPlayObjChgSectFill(PlayObject* po) {
    // Only the rhythm tracks switch to the fill; the others keep playing their main data. Both
    // nowTime and measPos are passed, as the fill is joined inside the bar while the section time
    // runs on.
    if (acc_BIsFill(po->nextSect)) {
        acc_VTrkObjRhmTrkOff();
        acc_VPlayObjSendSectChg(po);
        std::uint16_t parts = 0;
        acc_VTrkObjRhmTrkSetCtabDataPtr(acc_psHeader, po->curSect, parts);
        acc_VTrkObjRhmTrkInitTrkDatKonBuf();
        acc_VReadObjRhmTrkSetSeqDataPtr(acc_psHeader, po->curSect, po->nowTime, po->measPos);
        acc_VTrkObjAllTrkSetChord(acc_uChord);
        acc_VTrkObjRhmTrkOn();
    } else if (po->nextSect < 20) {
        // A section that is not a fill replaces every track, so its time starts again from the bar
        // position, as in acc_VPlayObjChgSect.
        po->nowTime = po->measPos;
        changeFully(po);
    }
    acc_VPlayObjChgSectSetNextSect(po);
}

void acc_VPlayObjChgSectSetNextSect(PlayObject* po) {
    // Plans what follows the section that has just begun, so it must run after curSect is set. For
    // an ending reached through fill 5, curSect is 5 here, nextSect becomes 12, and the measure
    // timing of fills brings the ending at the bar line.
    po->retriggerPending = 0;
    po->forceSectChg = 0;
    po->sectMeasNum = po->countdownMeas = acc_BSectMeasures(acc_psHeader, po->curSect);
    if (running(po) && po->fillToEnding) {
        po->fillToEnding = 0;
        po->nextSect = 12;
    } else {
        po->nextSect = po->mainSect;
    }
    po->sectChgState = po->curSect < 20 ? kSectChgTmgForSectChg[po->curSect] : kTmgNone;
}

void acc_VPlayObjSendSectChg(PlayObject* po) {
    // The one step that makes nextSect the current section during a change; callers set nextSect
    // beforehand and plan the following one afterwards.
    po->curSect = po->nextSect;
    po->announced[0] = 4;
    po->announced[1] = 0x10;
    const bool intro = po->curSect >= 8 && po->curSect <= 11;
    // A section already announced is not sent again, except an intro, which is announced each time
    // it starts.
    if (po->lastSentSect != po->curSect || intro) {
        po->lastSentSect = po->curSect;
        if (po->curSect >= 8 && po->curSect <= 15) {
            key_LSendMsg(0x150000);
            key_LSendMsg(0x147F00);
        } else {
            key_LSendMsg(0x140000);
        }
        if (po->curSect < 4 || intro) apm_VSendMsg(0x1F0000, -1);
    }
}

std::uint8_t acc_BPlayObjGetNextSect(PlayObject* po) { return po->mainSect; }

void acc_VPlayObjFoundSectEnd(PlayObject* po) {
    // The section starts again from the top of a bar, so every position counter goes to 0 before
    // the next section is chosen.
    po->outputPos = po->measPos = po->beatPos = po->checkCount = 0;
    if (po->fillHold && acc_BIsMainIntroEnding(po->nextSect) && acc_BIsFill(po->curSect)) po->nextSect = po->curSect;
    if (po->styleChgState == kStyChgMeasure) {
        styleChangeHere(po);
        return;
    }
    // Without automatic changes the section loops, unless an intro or ending is waiting. If no
    // valid section follows, playback stops.
    if (po->autoSectChg == 0 && !(po->nextSect >= 8 && po->nextSect <= 15)) po->nextSect = po->curSect;
    if (po->nextSect >= 20) acc_VPlayStop(-1);
    else acc_VPlayObjChgSect(po);
}

void acc_VPlayObjChgStyle(PlayObject* po) {
    // Makes the waiting header current and attaches the tracks to it. The old tracks are silenced
    // while their data is still in place, and everything after the header switch reads the new
    // style.
    StyleHeader* next = acc_psNewHeader;
    const std::uint32_t mask = next ? next->lSectExistFlg : 0;
    const auto present = [&](std::uint8_t s) { return s < 20 && (mask & lt_Bit[s]); };
    if (present(acc_bTunescoutSectFrom)) {
        // Starts the new style in the given section. Its main is set as well, replaced if missing,
        // so play returns to a main the style has.
        po->nextSect = acc_bTunescoutSectFrom;
        const std::uint8_t m = acc_btMainSectFromSectNum[po->nextSect];
        if (m != 0xFF) {
            const std::uint8_t r = acc_BReplaceMain(m, mask);
            if (r != 0xFF) po->mainSect = r;
        }
        po->wexStyChgTriggerFn = acc_VWEXTriggerDummy;
        acc_VPlayObjSendSectChg(po);
        po->nextSect = po->mainSect;
    }
    // Cleared whether or not the section was found, so the request applies to this style change
    // only.
    acc_bTunescoutSectFrom = 0xFF;
    if (present(acc_bTunescoutSectTo)) po->nextSect = acc_bTunescoutSectTo;

    po->sectChgState = kTmgNone;
    acc_VTrkObjAllTrkOff();
    acc_VReadObjSendRelTmp(nullptr);
    po->wexStyChgTriggerFn(po);

    acc_psHeader = next;
    const StyleHeader* h = acc_psHeader;
    po->styleChgState = kStyChgNone;
    po->sectMeasNum = po->countdownMeas = acc_BSectMeasures(h, po->curSect);
    po->retriggerPending = 0;

    acc_VPartObjAllPartSetInsEffectPartOn(0xFF00);
    // The effect block is copied, so later changes to the working data leave the style image
    // alone. Without a block it is filled with 0xFF, as at start-up.
    if (const std::uint8_t* effects = acc_PEffectDataOf(h)) std::memcpy(acc_sEffectData, effects, kEffectDataSize);
    else std::memset(acc_sEffectData, 0xFF, kEffectDataSize);
    if (po->dspStage == 1) {
        po->sendDspBarTriggerFn(acc_sEffectData, po);
        po->dspStage = 0;
    }
    po->playPartAllOnFn(po);
    po->cancelPrmLockFn(16);
    if (h) {
        acc_VPartObjAllPartSetRvcePartOn(h->hRvcePartFlg);
        acc_VPartObjAllPartSetSmallPartOn(acc_bSmallAbcMd ? h->hSmallPartFlg : 0xFF00);
        acc_VPartObjAllPartSetPitchShiftOn(h->hStyleSw2);
        // This also sets nowTime to the bar position, so it must come before the readers are
        // placed further down.
        metricsOf(po, h->bBeatNumer, h->bBeatDenom);
    }
    apm_VSendMsg(0x270000, -1);
    apm_VSendMsg(0x370000, -1);
    apm_VSendMsg(0x220000, -1);

    // The tracks' initial data follows the effect block directly in the setup data.
    if (const std::uint8_t* effects = acc_PEffectDataOf(h)) acc_VTrkObjAllTrkSetInitDataPtr(effects + kEffectDataSize);
    if (po->curSect < 20) {
        acc_VTrkObjAllTrkSetCtabDataPtr(h, po->curSect, acc_hExistPartFlg);
        acc_VReadObjAllTrkSetSeqDataPtr(h, po->curSect, po->nowTime);
    }
    acc_VTrkObjAllTrkSetChord(acc_uChord);
    if (h) {
        auto* records = reinterpret_cast<std::uint8_t*>(acc_psHeader);
        // The offset counts only if all 16 part records fit within the image.
        const bool revoice = h->lRvceOfs > 0 && std::size_t(h->lRvceOfs) + 16 * kPartRecordBytes <= kImageCapacity;
        acc_VPartObjAllPartSetRvceDataPtr(revoice ? records + h->lRvceOfs : records);
    }
    acc_VPlayObjSendDrumSetupData(h);
    tracksOnOrInitial(po);
    po->sendStyChgFn(po);
}

void acc_VPlayObjChgMeter(PlayObject* po, std::uint8_t n, std::uint8_t e) { metricsOf(po, n, e); }

void acc_VPlayObjChgTempo(PlayObject* po, std::uint64_t bpm) {
    const std::uint64_t lead = 10;  // plus the tone generator's effect-type change times, 0 here
    // Ten milliseconds expressed in ticks: at 120 bpm it is 120 * 10 * 1920 / 60000 = 38, so in
    // 4/4 the play point is 7642 and the set point 7641. The limit keeps both from going below 0
    // at extreme tempos.
    std::uint64_t ticks = bpm * lead * 1920 / 60000;
    if (ticks >= po->measLen) ticks = po->measLen - 1;
    po->dspPlayPoint = po->measLen - ticks;
    po->dspSetPoint = po->dspPlayPoint - 1;
    po->dspStage = 3;
}

void acc_VPlayObjSetTime(PlayObject* po, std::uint64_t t) {
    // The time wraps within the section. With two measures of 7680, t = 24000 becomes 8640:
    // position 960 in the second measure, with one measure left to count down.
    if (t != 0 && po->sectMeasNum != 0) t %= po->measLen * po->sectMeasNum;
    po->nowTime = t;
    po->outputPos = po->measPos = t % po->measLen;
    po->beatPos = t % po->beatLen;
    po->checkCount = t % po->checkInterval;
    const std::uint64_t done = t / po->measLen;
    po->countdownMeas = std::uint8_t(po->sectMeasNum > done ? po->sectMeasNum - done : 0);
}

void acc_VPlayObjSetBeatGroove(PlayObject* po, std::uint16_t n) {
    // An unknown template number leaves the present groove in use, so the pointer always names a
    // full table.
    if (n >= kBeatGrooveCount) return;
    po->beatGrooveNum = n;
    po->beatGroove = kBeatGrooves[n].data();
}

void acc_VPlayObjSetMeasGroove(PlayObject* po, std::uint16_t n) {
    if (n >= kMeasGrooveCount) return;
    po->measGrooveNum = n;
    po->measGroove = kMeasGrooves[n].data();
}

}  // namespace Arrangio::accomp
