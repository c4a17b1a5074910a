// Play control: start, step, stop, chords, section requests and their timing,
// style-load notices.
#include "Arrangio/accomp/play/PlayControl.h"

#include <algorithm>
#include <array>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/play/Effects.h"
#include "Arrangio/accomp/tracks/SetupReception.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "Arrangio/accomp/tracks/TrackControllers.h"
#include "Arrangio/accomp/tracks/TrackTiming.h"
#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::accomp {
namespace {

namespace host = Arrangio::styleconv;

using Row = std::array<std::uint8_t, 20>;
using Matrix = std::array<Row, 20>;

constexpr Row rowOf(const char (&text)[21]) {
    Row r{};
    for (int i = 0; i < 20; ++i) r[i] = std::uint8_t(text[i]);
    return r;
}

// Rows: the requested section; columns: the current one.
constexpr Matrix makeMatrix(bool beat) {
    // Each letter is stored as its character code, and timingOf puts that code straight into
    // sectChgState, where acc_VSectChgChkTmg compares it with the kTmg constants. The letters and
    // those constants must therefore agree.
    Matrix m{};
    // In row s the only columns that differ are the main itself (T) and its two fills, s + 4 and s
    // + 16 (R). Row 1, for example, has T in column 1 and R in columns 5 and 17.
    const char* mainsMeasure[4] = {"TMMMRMMMMMMMMMMMRMMM", "MTMMMRMMMMMMMMMMMRMM", "MMTMMMRMMMMMMMMMMMRM",
                                   "MMMTMMMRMMMMMMMMMMMR"};
    const char* mainsBeat[4] = {"TBBBRBBBBBBBBBBBRBBB", "BTBBBRBBBBBBBBBBBRBB", "BBTBBBRBBBBBBBBBBBRB",
                                "BBBTBBBRBBBBBBBBBBBR"};
    for (int s = 0; s < 20; ++s) {
        // Fill rows (4 to 7 and 16 to 19) read R whatever is playing, in both modes. Intros and
        // endings read M throughout in beat mode. In measure mode an intro asked for during an
        // ending, or an ending asked for during an intro or ending, reads T.
        const char* row = s < 4 ? (beat ? mainsBeat[s] : mainsMeasure[s])
                          : (s < 8 || s >= 16) ? "RRRRRRRRRRRRRRRRRRRR"
                          : s < 12 ? (beat ? "MMMMMMMMMMMMMMMMMMMM" : "MMMMMMMMMMMMTTTTMMMM")
                                   : (beat ? "MMMMMMMMMMMMMMMMMMMM" : "BBBBBBBBTTTTTTTTBBBB");
        // Copies 20 letters, which leaves out the string's terminating zero.
        for (int c = 0; c < 20; ++c) m[s][c] = std::uint8_t(row[c]);
    }
    return m;
}
constexpr Matrix kMeasureTiming = makeMatrix(false);
constexpr Matrix kBeatTiming = makeMatrix(true);

constexpr std::array<std::uint8_t, 40> makeChgToPnl() {
    // Folds 40 request codes, in five groups of eight, onto the 20 section numbers: intros, mains,
    // first fills, second fills, endings. The upper four codes of a group all fall on its last
    // section, so code 10 gives main 2 while codes 12 to 15 all give main 3.
    std::array<std::uint8_t, 40> t{};
    for (int i = 0; i < 8; ++i) {
        t[i] = std::uint8_t(i < 4 ? 8 + i : 11);
        t[8 + i] = std::uint8_t(i < 4 ? i : 3);
        t[16 + i] = std::uint8_t(i < 4 ? 4 + i : 7);
        t[24 + i] = std::uint8_t(i < 4 ? 16 + i : 19);
        t[32 + i] = std::uint8_t(i < 4 ? 12 + i : 15);
    }
    return t;
}
constexpr std::array<std::uint8_t, 40> kChgToPnl = makeChgToPnl();
// The reverse of kChgToPnl for the first four codes of each group: section 5 gives 0x11, and
// kChgToPnl[0x11] gives 5 again. A change to one table needs the same change in the other.
constexpr std::uint8_t kChgToKmcs[20] = {0x08, 0x09, 0x0A, 0x0B, 0x10, 0x11, 0x12, 0x13, 0x00, 0x01,
                                         0x02, 0x03, 0x20, 0x21, 0x22, 0x23, 0x18, 0x19, 0x1A, 0x1B};
// Both fills of a main lead back to it, so 5 and 17 give 1. Intros and endings belong to no main
// and give 0xFF, which must be tested before use as an index.
constexpr std::uint8_t kMainOf[20] = {0, 1, 2, 3, 0, 1, 2, 3, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                      0, 1, 2, 3};
constexpr std::uint8_t kIsFill[20] = {0, 0, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
constexpr std::uint8_t kIsIntro[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
constexpr std::uint8_t kIsEnding[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F};
constexpr std::uint8_t kIsIntroEnding[20] = {0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F,
                                             0x7F, 0x7F, 0x7F, 0x7F};
// Indexed by the wanted main and the four lowest mask bits. The wanted main wins if present, then
// the nearest lower one, then the nearest higher one. With mains 0 and 3 only (mask 9), wanted 2
// gives 0; with main 3 only (mask 8) it gives 3. An empty mask gives 0xFF.
constexpr std::uint8_t kReplaceMain[4][16] = {
    {0xFF, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0},
    {0xFF, 0, 1, 1, 2, 0, 1, 1, 3, 0, 1, 1, 2, 0, 1, 1},
    {0xFF, 0, 1, 1, 2, 2, 2, 2, 3, 0, 1, 1, 2, 2, 2, 2},
    {0xFF, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3},
};

PlayObject* po() { return &acc_sPlayObject; }
bool isIntroEnding(int s) { return s >= 8 && s <= 15; }
// The range test comes first, so a section of 0xFF simply counts as absent and never indexes
// lt_Bit.
bool inMask(std::uint32_t mask, int s) { return s >= 0 && s < 20 && (mask & lt_Bit[s]); }
// Without a header the mask is 0, so every section reads as absent.
std::uint32_t newMask() { return acc_psNewHeader ? acc_psNewHeader->lSectExistFlg : 0; }
const std::uint8_t* nextEffects() { return acc_PEffectDataOf(acc_psNewHeader); }
StyleHeader* emptyHeader() { return reinterpret_cast<StyleHeader*>(acc_ltStylePlayTemp + kStylePlayTempHeader); }

std::uint8_t defaultSect(std::uint8_t s) { return s < 20 ? s : 0xFF; }

// A current section of 20 or more, such as the 0xFF set by a kind 7 request, is timed as if main 0
// were playing. The wanted section is not checked and must be below 20.
std::uint8_t timingOf(std::uint8_t wanted, std::uint8_t current) {
    const Matrix& m = acc_bSectChgTimingMode == 0x7F ? kBeatTiming : kMeasureTiming;
    return m[wanted][current < 20 ? current : 0];
}

}  // namespace

alignas(16) std::uint8_t acc_ltStylePlayTemp[kStylePlayTempSize];
StyleHeader* acc_psHeader = nullptr;
StyleHeader* acc_psNewHeader = nullptr;
std::uint8_t* acc_lWEXHeaderPtr = nullptr;
std::uint8_t acc_bSectChgTimingMode = 0x7F;
// Load handshake: acc_VStyleLoadStart turns 1 into 2, acc_VStyleLoadEnd accepts only 2, and
// acc_VStyleExtendEnd accepts only 3. Either end notice leaves 0, so a repeated notice is ignored
// until the status is 2 again.
std::uint8_t acc_bStyLoadStatus = 2;
std::uint8_t acc_bSectSet = 0xFF;
std::uint32_t acc_uChord = 0x22002200;
std::uint8_t acc_bABCMode = 14, acc_bSmallAbcMd = 0;
std::uint8_t acc_bWEXLinkOnOff = 0, acc_bWEXLinkOkNg = 0, acc_bWEXLinkTiming = 0x7F;
std::uint8_t acc_bAcmpTouch = 0;
std::uint16_t acc_hPnlPlayPartFlg = 0xFF00, acc_hExistPartFlg = 0xFF00;
std::uint32_t acc_lRgstBankNum = 0xFFFFFFFF;
std::uint64_t acc_lTunescoutTempo = 0;
std::uint8_t acc_bTunescoutSectFrom = 0xFF, acc_bTunescoutSectTo = 0xFF;
std::int64_t acc_lStopTotalTime = 0;
std::uint8_t acc_bPlaySequenceBackupSect = 0;
// Callers go through these pointers, so the reaction to chords and style loads can be swapped
// without touching the callers. acc_VInitModule puts these same defaults back.
ChgChordHook acc_VVirtChgChord = acc_VChgChord_On;
SetSectHook acc_VVirtSetSect = acc_VSetSectAtStyle_On;
ChkSectHook acc_VVirtChkSectNum = acc_BChkSectNumAtStyle_Normal;

// The public names are references to the tables above, not copies; the cast only shows a
// std::array as the plain array type the header declares.
const std::uint8_t (&acc_btChgToPnlSect)[40] = reinterpret_cast<const std::uint8_t (&)[40]>(kChgToPnl);
const std::uint8_t (&acc_btChgToKmcsSect)[20] = kChgToKmcs;
const std::uint8_t (&acc_btMainSectFromSectNum)[20] = kMainOf;
const std::uint8_t (&acc_btIsFillInSect)[20] = kIsFill;
const std::uint8_t (&acc_btIsIntroSect)[20] = kIsIntro;
const std::uint8_t (&acc_btIsEndingSect)[20] = kIsEnding;
const std::uint8_t (&acc_btIsIntroEndingSect)[20] = kIsIntroEnding;
const std::uint8_t (&acc_btSectSetReplaceMain)[4][16] = kReplaceMain;
const std::uint8_t (&acc_ptSectNumChgTmg)[20][20] = reinterpret_cast<const std::uint8_t (&)[20][20]>(kMeasureTiming);
const std::uint8_t (&acc_ptSectNumChgTmg_Beat)[20][20] = reinterpret_cast<const std::uint8_t (&)[20][20]>(kBeatTiming);

// Works on mains only: a wanted value above 3 gives 0xFF at once, the same answer as for a style
// without mains.
std::uint8_t acc_BReplaceMain(std::uint8_t wanted, std::uint32_t mask) {
    if (wanted > 3) return 0xFF;
    return kReplaceMain[wanted][mask & 0xF];
}

// Repeats the static initial values, so calling it again returns the control state to its starting
// point, and then resets the part, track, read and play objects.
void acc_VInitModule() {
    acc_bSectChgTimingMode = 0x7F;
    acc_bStyLoadStatus = 2;
    acc_bSectSet = 0xFF;
    acc_uChord = 0x22002200;
    acc_VVirtChgChord = acc_VChgChord_On;
    acc_VVirtSetSect = acc_VSetSectAtStyle_On;
    acc_VVirtChkSectNum = acc_BChkSectNumAtStyle_Normal;
    acc_bABCMode = 14;
    acc_bSmallAbcMd = 0;
    acc_bWEXLinkOnOff = acc_bWEXLinkOkNg = 0;
    acc_bWEXLinkTiming = 0x7F;
    acc_bAcmpTouch = 0;
    acc_hPnlPlayPartFlg = acc_hExistPartFlg = 0xFF00;
    acc_lRgstBankNum = 0xFFFFFFFF;
    acc_lTunescoutTempo = 0;
    acc_bTunescoutSectFrom = acc_bTunescoutSectTo = 0xFF;
    acc_lStopTotalTime = 0;
    // Both pointers name the empty header rather than null, so code that reads a header works
    // before the first load. loadedHeader tells the two cases apart by the tempo of 0.
    acc_psHeader = acc_psNewHeader = emptyHeader();
    acc_lWEXHeaderPtr = acc_ltStylePlayTemp + kStylePlayTempWex;
    for (int part = kFirstPart; part < kFirstPart + kPartObjectCount; ++part)
        acc_VInitPartObject(acc_PartObjOf(part), part);
    // The second argument repeats every 16 objects, so object 17 would get the same number as
    // object 1.
    for (int i = 0; i < kTrackObjectCount; ++i) acc_VInitTrackObject(&acc_sTrackObject[i], i & 15);
    for (int i = 0; i < kReadObjectCount; ++i) acc_VInitReadObject(&acc_sReadObject[i], i);
    acc_VInitPlayObject(&acc_sPlayObject);
    std::fill(std::begin(acc_sEffectData), std::end(acc_sEffectData), 0xFF);
    acc_VTrkObjClearRpnNrpn();
    acc_bPlaySequenceBackupSect = 0;
}

// Playback begins at whatever position the play object holds; nothing is rewound here. Automatic
// section changes are switched on unless bit 0 or bit 3 of the run module value is set.
std::int64_t acc_LPlayStart() {
    apm_VSendMsg(0x160000, -1);
    po()->runFlag = 0x7F;
    acc_VTrkObjAllTrkOn();
    if ((apm_LGetRunModule() & 9) == 0) po()->autoSectChg = 0x7F;
    return 0;
}

// The position is recorded first, because the resets further down may move the clock. Afterwards
// the play object is left on the section from which the next start will play.
void acc_VPlayStop(std::int64_t offset) {
    PlayObject* p = po();
    acc_VTrkObjAllTrkOff();
    acc_VReadObjSendRelTmp(nullptr);
    // Swaps the straight position in the measure for the one actually output with groove, then
    // takes off the offset. A negative result is counted back from the section end: at time 0 with
    // offset 10 in a section of two 7680-tick measures, it becomes 15350.
    std::int64_t total = std::int64_t(p->nowTime + p->outputPos) - (std::int64_t(p->measPos) + offset);
    if (total < 0) total += std::int64_t(p->measLen * p->sectMeasNum);
    acc_lStopTotalTime = total;
    p->fillToEnding = p->forceSectChg = p->runFlag = p->fillHold = 0;
    p->breakOn = p->breakReserve = p->breakRelease = 0;
    // With automatic changes on, the next start plays the main section. With them off, the present
    // section is kept for the next start, and automatic changes are switched on again.
    if (p->autoSectChg) {
        p->curSect = p->nextSect = p->mainSect;
        p->wexSectChgTriggerFn(p);
    } else {
        p->autoSectChg = 0x7F;
        p->nextSect = p->curSect;
    }
    p->sectChgState = kTmgNone;
    if (host::_getOutInitSetupMode() == 1) {
        acc_VPartObjAllPartSetOffsetVolume(80);
        acc_VPlayObjSetTime(p, 0);
        // Both branches above left nextSect equal to curSect, so this call announces the section
        // without moving to another one.
        acc_VPlayObjSendSectChg(p);
        p->nextSect = p->mainSect;
        // curSect can be 0xFF after a kind 7 request made while stopped, and that value must not
        // be used to look up section data.
        if (p->curSect < 20) {
            acc_VTrkObjAllTrkSetCtabDataPtr(acc_psHeader, p->curSect, acc_hExistPartFlg);
            acc_VTrkObjAllTrkInitTrkDatKonBuf();
            acc_VPlayObjSendAllDspPrm(acc_PEffectDataOf(acc_psHeader), p);
            acc_VReadObjAllTrkSetSeqDataPtr(acc_psHeader, p->curSect, p->nowTime);
        }
        acc_VTrkObjAllTrkSetChord(acc_uChord);
        acc_VTrkObjAllTrkSendInitData();
    }
    // Moves unfinished effect preparation on by one stage, 3 to 2 or 2 to 1, without waiting for
    // the tick at which acc_VPlayObjChkTiming would have done it.
    if (p->dspStage == 3) {
        p->setDspPrmFn(nextEffects(), p);
        p->dspStage = 2;
    } else if (p->dspStage == 2) {
        p->playDspPrmFn(nextEffects(), p);
        p->dspStage = 1;
    }
    // A style still waiting for its beat or bar line is applied now, since a stopped clock will
    // not reach that boundary. The effect messages go out before the change, as they do during
    // playback.
    if (p->styleChgState != kStyChgNone) {
        p->sendDspSysExFn(nextEffects(), p);
        acc_VPlayObjChgStyle(p);
    }
}

// Stays in the same section at the position the listener has reached, grooved rather than
// straight: with nowTime 9600, measPos 1920, outputPos 1900 and offset 0 the new time is 9580. The
// time has to be set before the readers are placed, because they take nowTime.
void acc_VPlayPause(std::int64_t offset) {
    PlayObject* p = po();
    acc_VTrkObjAllTrkOff();
    p->runFlag = 0;
    acc_VPlayObjSetTime(p, std::uint64_t(std::int64_t(p->nowTime + p->outputPos) - offset - std::int64_t(p->measPos)));
    acc_VTrkObjAllTrkInitTrkDatKonBuf();
    acc_VPlayObjSendAllDspPrm(acc_PEffectDataOf(acc_psHeader), p);
    acc_VReadObjAllTrkResetSeqDataPtr(p->nowTime);
    acc_VTrkObjAllTrkSendInitData();
}

// Moves the position only while stopped. A tick of 0 also carries out the section change to
// nextSect, and that part applies during playback too.
void acc_VSetAPoint(std::uint64_t, std::uint64_t ticks) {
    PlayObject* p = po();
    if (!p->runFlag) {
        acc_VTrkObjAllTrkOff();
        acc_VPlayObjSetTime(p, ticks);
        acc_VTrkObjAllTrkInitTrkDatKonBuf();
        acc_VPlayObjSendAllDspPrm(acc_PEffectDataOf(acc_psHeader), p);
        acc_VReadObjAllTrkResetSeqDataPtr(p->nowTime);
        acc_VTrkObjAllTrkSendInitData();
        acc_VTrkObjAllTrkSetChord(acc_uChord);
    }
    if (ticks == 0) acc_VPlayObjChgSect(p);
}

// Plays what is due and returns the ticks until the next call is needed; 0 means that playback has
// stopped. Each pass checks boundaries, plays the data due at nowTime, then advances the clock by
// the step found. A pass that yields no output ticks, such as a section restart, is followed by
// another at once.
std::uint64_t acc_LPlaySequence() {
    PlayObject* p = po();
    acc_LResetSeqData(p);
    // A section whose data ends where it begins would restart itself at the
    // same moment for ever: after this many passes without a tick played,
    // playback stops.
    constexpr int kMostPassesInPlace = 4096;
    for (int passes = 0; p->runFlag; ++passes) {
        if (passes == kMostPassesInPlace) {
            acc_VPlayStop(-1);
            break;
        }
        acc_VPlayObjChkTiming(p);
        // The backup section makes the host's note clearing happen once per section change instead
        // of on every pass.
        if (host::_getSeqMode() == 0 && p->curSect != acc_bPlaySequenceBackupSect) {
            host::_clearInputMidiNote(0);
            acc_bPlaySequenceBackupSect = p->curSect;
        }
        acc_VTrkObjAllTrkChkNgenOff();
        const std::uint64_t t = acc_LPlayObjPlaySequence(p);
        // Leaving here keeps the clock and gate times from advancing past the position
        // acc_VPlayStop has just set.
        if (!p->runFlag) break;  // the section end stopped playback
        acc_VTrkObjAllTrkNgenGateTime(t);
        // t is in straight ticks and moves the track timers, while r is the grooved distance
        // handed to the caller. The two can differ, and r can be 0 when t is not.
        const std::uint64_t r = p->deltaTimeFn(p, t);
        acc_VTrkObjAllTrkUpdateDeltaTime(t);
        if (r != 0) return r;
    }
    return 0;
}

void acc_VChgChord(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType) {
    acc_VVirtChgChord(root, type, bassRoot, bassType);
}

// The packed chord is stored even while stopped, so section and style changes can give it to the
// tracks later. During playback the tracks change first, then those waiting to send are switched
// according to kind: channels 8 and 9 as rhythm, the rest as normal.
void acc_VChgChord_On(std::uint8_t root, std::uint8_t type, std::uint8_t bassRoot, std::uint8_t bassType) {
    acc_uChord = std::uint32_t(root) | (std::uint32_t(type) << 8) | (std::uint32_t(bassRoot) << 16) |
                 (std::uint32_t(bassType) << 24);
    PlayObject* p = po();
    if (!p->runFlag) {
        acc_VTrkObjAllTrkSetChord(acc_uChord);
        return;
    }
    apm_VSendMsg(0x380000, -1);
    bool retrigger = false;
    for (TrackObject& t : acc_sTrackObject) {
        if (!t.ctab) continue;
        acc_VTrkObjChgChord(&t, acc_uChord);
        if (t.retriggerWait) retrigger = true;
    }
    // A separate pass, so every track already has the new chord before any waiting track is
    // switched. Tracks that are off, have no part or are muted are passed over.
    for (TrackObject& t : acc_sTrackObject) {
        if (!t.sendAllPending || t.trkOff != 0 || !t.part || t.part->muteFlags != 0) continue;
        if (t.part->channel == 8 || t.part->channel == 9) acc_VTrkObjChdChgOffTrkOnRhythm(&t);
        else acc_VTrkObjChdChgOffTrkOnNormal(&t);
    }
    acc_VTrkObjChdChgAllTrkRsvOff();
    // Looks up the tick before the present one within a 960-tick span. Adding 959 instead of
    // subtracting 1 keeps position 0 from underflowing: 0 reads entry 959 and 1 reads entry 0.
    if (retrigger) p->retriggerPending = acc_btRetriggerOnOff[(p->measPos + 959) % 960];
}

// While this is installed as the hook, incoming chords are dropped and acc_uChord keeps its last
// value.
void acc_VChgChord_Off(std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t) {}

// Sends the stored chord again. It calls the On version directly, so it works whichever hook is
// installed.
void my_acc_VChgChord() {
    acc_VChgChord_On(std::uint8_t(acc_uChord), std::uint8_t(acc_uChord >> 8), std::uint8_t(acc_uChord >> 16),
                     std::uint8_t(acc_uChord >> 24));
}

// The request is packed as switch in bits 0 to 7, request code in bits 8 to 14 and kind in bits 16
// to 23. For example 0x082001 is kind 8, code 0x20, switch 1, which asks for ending 12.
void acc_VSectChgSectNum(std::uint32_t code) {
    PlayObject* p = po();
    const std::uint8_t s = (code >> 8) & 0x7F;
    const std::uint8_t kind = (code >> 16) & 0xFF;
    const std::uint8_t sw = code & 0xFF;
    if (s > 39) return;
    const std::uint8_t e = kChgToPnl[s];
    const std::uint32_t mask = newMask();
    // Only kind 7 may name a section the new style lacks; any other kind is dropped here.
    if (kind != 7 && !inMask(mask, e)) return;
    // A release requests nothing. For a fill it ends the hold, so the fill stops repeating.
    if (sw == 0) {
        if (acc_BIsFill(e)) p->fillHold = 0;
        return;
    }
    // A main or a fill also decides where play returns afterwards: fill 6 sets mainSect to 2.
    // Intros and endings leave mainSect alone, so play goes back to the earlier main.
    if (!isIntroEnding(e)) {
        std::uint8_t m = kMainOf[e];
        if (!inMask(mask, m)) {
            if (kind != 7) return;
            m = acc_BReplaceMain(m, mask);
            if (m == 0xFF) m = 0;
        }
        p->mainSect = m;
    }
    // While a fill is leading into the ending, asking again for the section now playing changes
    // nothing more; going on would clear fillToEnding and lose the ending.
    if (p->fillToEnding && p->curSect == e) return;
    p->fillToEnding = 0;
    p->fillHold = 0;
    p->nextSect = e;
    p->sectChgState = timingOf(e, p->curSect);
    switch (kind) {
        case 6: p->autoSectChg = 0; break;
        case 7:
            p->autoSectChg = 0;
            // No request can equal 0xFF, so the comparison in acc_VSectChgChkTmg finds a
            // difference and makes the full change even if the same section is asked for again.
            if (!p->runFlag) p->curSect = 0xFF;
            break;
        case 8:
            // Reaches the ending through the current main's fill. With main 1, fill 5 comes next,
            // and acc_VPlayObjChgSectSetNextSect then schedules 12. If the style lacks that fill,
            // 12 is requested directly; either way the timing is looked up again, since the target
            // changed.
            if (s == 0x20 && p->runFlag) {
                p->fillToEnding = 0x7F;
                p->nextSect = std::uint8_t(p->mainSect + 4);
                if (!inMask(mask, p->nextSect)) {
                    p->fillToEnding = 0;
                    p->nextSect = 12;
                }
                p->sectChgState = timingOf(p->nextSect, p->curSect);
            }
            p->autoSectChg = 0x7F;
            break;
        default:
            p->autoSectChg = 0x7F;
            // A fill requested this way repeats until its release arrives; any other section
            // clears the hold.
            p->fillHold = kIsFill[e];
            break;
    }
    // The flag is set just for the timing check, so it covers a section change made inside that
    // call and is cleared before later ones.
    acc_VPartObjAllPartSetSendExp();
    acc_VSectChgChkTmg(p);
    acc_VPartObjAllPartClrSendExp();
}

// Decides whether the request is carried out now or left in sectChgState for
// acc_VPlayObjChkTiming. While stopped there is no boundary to wait for, so a different section is
// taken at once.
void acc_VSectChgChkTmg(PlayObject* p) {
    if (!p->runFlag) {
        if (p->curSect != p->nextSect) {
            acc_VPlayObjChgSect(p);
        } else {
            p->nextSect = p->mainSect;
            p->sectChgState = p->curSect < 20 ? acc_btSectChgTmgForSectChg[p->curSect] : kTmgNone;
        }
        return;
    }
    switch (p->sectChgState) {
        case kTmgMeasure:
            // Within the first beat the new section is joined at the same position in the bar.
            // Later than that it waits: with 1920-tick beats, a request at tick 1000 acts now and
            // one at tick 3000 is left to acc_VPlayObjChkTiming.
            if (p->measPos <= p->beatLen) acc_VPlayObjChgSect(p);
            else p->sectChgState = kTmgBeat;
            return;
        case kTmgNone:
            if (p->curSect == p->nextSect) p->nextSect = acc_BPlayObjGetNextSect(p);
            else p->sectChgState = kTmgBeat;
            return;
        case kTmgFill:
            // In 4/4, up to tick 960 the whole band changes; up to tick 6720 a fill replaces only
            // the rhythm tracks. After that the state is left as it is, and the change happens at
            // the bar line.
            if (p->measPos <= p->checkInterval) acc_VPlayObjChgSect(p);
            else if (p->measPos <= p->changePoint) acc_VPlayObjChgSectFill(p);
            return;
        default: return;
    }
}

void acc_VSetSectSet(std::uint8_t set) { acc_bSectSet = set; }

void acc_VStyleLoadStart() {
    if (acc_bStyLoadStatus == 1) acc_bStyLoadStatus = 2;
}

void acc_VStyleLoadEnd(std::uint8_t, std::uint8_t* workArea) {
    // A null work area leaves the status at 2, so a later notice with a valid area is still
    // accepted. In that area the style header follows a block of kWexAreaSize bytes.
    if (acc_bStyLoadStatus != 2 || !workArea) return;
    acc_psNewHeader = reinterpret_cast<StyleHeader*>(workArea + kWexAreaSize);
    if (acc_psNewHeader->lAliasFlg != 0) {
        acc_bStyLoadStatus = 3;
        // The extension request goes out, but nothing here carries it out
        // (the message box does not keep it; what spreading can resolve it
        // resolves during the load). So the style plays as loaded, its ghost
        // references reading as absent, instead of waiting for an end
        // notice that never comes.
        apm_LSendMsg8(0x0D, 0x1700000D, 0);
        acc_VStyleExtendEnd(0, workArea);
        return;
    }
    acc_bStyLoadStatus = 0;
    acc_VStyleChgChkTmg(po());
}

void acc_VStyleExtendEnd(std::uint8_t, std::uint8_t* workArea) {
    if (acc_bStyLoadStatus != 3 || !workArea) return;
    acc_psNewHeader = reinterpret_cast<StyleHeader*>(workArea + kWexAreaSize);
    acc_bStyLoadStatus = 0;
    acc_VStyleChgChkTmg(po());
}

// Fits the section choice to the new style first, then decides when the change happens. mainSect
// is repaired before the hooks run because they fall back on it.
void acc_VStyleChgChkTmg(PlayObject* p) {
    const std::uint32_t mask = newMask();
    if (!inMask(mask, p->mainSect)) {
        const std::uint8_t r = acc_BReplaceMain(p->mainSect, mask);
        if (r != 0xFF) p->mainSect = r;
    }
    const std::uint8_t s = acc_VVirtChkSectNum(p, mask);
    if (s != p->curSect) {
        p->nextSect = s;
        p->forceSectChg = 0x7F;
    }
    acc_VVirtSetSect(p, mask, acc_bSectSet);
    // Without a forced change, a pending section the new style lacks would have no data, so the
    // main section takes its place.
    if (p->forceSectChg == 0 && !inMask(mask, p->nextSect)) p->nextSect = p->mainSect;
    // Places the effect preparation points for the present tempo and sets dspStage to 3. The
    // branches below adjust the stage from there.
    acc_VPlayObjChgTempo(p, apm_HGetAbsoluteTmp());
    // At the start of a measure nothing has to be waited for, so the change is made now. Stage 1
    // is set before acc_VPlayObjChgStyle because that call sends the bar trigger only in stage 1.
    if (p->measPos == 0) {
        if (p->forceSectChg) {
            acc_VPlayObjSendSectChg(p);
            p->nextSect = p->mainSect;
            p->sectChgState = p->curSect < 20 ? acc_btSectChgTmgForSectChg[p->curSect] : kTmgNone;
            p->forceSectChg = 0;
        }
        p->dspStage = 0;
        p->setDspPrmFn(nextEffects(), p);
        p->dspStage = 1;
        p->sendDspSysExFn(nextEffects(), p);
        acc_VPlayObjChgStyle(p);
        return;
    }
    // The check at changePoint, where measure mode sends the effect messages, may already be over.
    // They are sent here, so the style is ready for the coming bar line.
    if (p->measPos >= p->changePoint) {
        p->styleChgState = kStyChgLoaded;
        p->sendDspSysExFn(nextEffects(), p);
        p->styleChgState = kStyChgMeasure;
        // In the last measure of an intro the section change is forced along with the style, so
        // styleChangeHere moves on to nextSect instead of carrying on with the intro.
        if (p->curSect >= 8 && p->curSect <= 11 && p->countdownMeas == 1) p->forceSectChg = 0x7F;
    } else if (acc_bSectChgTimingMode == 0x7F && p->beatPos >= p->beatLen / 2) {
        p->sendDspSysExFn(nextEffects(), p);
        p->styleChgState = kStyChgMeasure;
    } else {
        p->styleChgState = kStyChgLoaded;
    }
    // If the set point is still ahead, stage 3 leaves the work to acc_VPlayObjChkTiming; otherwise
    // the parameters are set at once and only the play point is awaited.
    if (p->measPos < p->dspSetPoint) {
        p->dspStage = 3;
    } else {
        p->setDspPrmFn(nextEffects(), p);
        p->setMuteInsPartFn(nextEffects(), p);
        p->dspStage = 2;
    }
}

void my_acc_VStyleChgChkTmg() { acc_VStyleChgChkTmg(po()); }

// Keeps the current section where the new style has it. A fill of 4 to 7 also needs its own main;
// a missing intro or ending gives way to the style's default one, and then to mainSect.
std::uint8_t acc_BChkSectNumAtStyle_Normal(PlayObject* p, std::uint32_t mask) {
    const std::uint8_t c = p->curSect;
    const StyleHeader* h = acc_psNewHeader;
    if (c < 4) return inMask(mask, c) ? c : p->mainSect;
    if (c < 8) return inMask(mask, c) && inMask(mask, c - 4) ? c : p->mainSect;
    if (c < 12) {
        if (inMask(mask, c)) return c;
        return h && inMask(mask, h->bDefIntroSect) ? h->bDefIntroSect : p->mainSect;
    }
    if (c < 16) {
        if (inMask(mask, c)) return c;
        return h && inMask(mask, h->bDefEndingSect) ? h->bDefEndingSect : p->mainSect;
    }
    return inMask(mask, c) ? c : p->mainSect;
}

// Unlike the normal version, it does not try the style's default intro or ending: a missing one
// goes straight to mainSect.
std::uint8_t acc_BChkSectNumAtStyle_Regist(PlayObject* p, std::uint32_t mask) {
    const std::uint8_t c = p->curSect;
    if (c >= 4 && c < 8) return inMask(mask, c) && inMask(mask, c - 4) ? c : p->mainSect;
    return inMask(mask, c) ? c : p->mainSect;
}

// Acts only while stopped. sectSet is a request code here: 8 to 15 pick a main, replaced if
// missing, so code 10 with only mains 0 and 1 present gives 1. A value of 0 picks the default
// intro, and the initial 0xFF changes nothing.
void acc_VSetSectAtStyle_On(PlayObject* p, std::uint32_t mask, std::uint8_t sectSet) {
    if (p->runFlag) return;
    const StyleHeader* h = acc_psNewHeader;
    if (sectSet >= 8 && sectSet <= 15) {
        const std::uint8_t m = acc_BReplaceMain(kChgToPnl[sectSet], mask);
        if (m != 0xFF) {
            p->nextSect = p->mainSect = m;
            p->forceSectChg = 0x7F;
        }
    } else if (sectSet == 0 && h && inMask(mask, h->bDefIntroSect)) {
        p->nextSect = defaultSect(h->bDefIntroSect);
        p->forceSectChg = 0x7F;
    }
}

void acc_VSetSectAtStyle_Off(PlayObject*, std::uint32_t, std::uint8_t) {}

std::uint8_t acc_BGSetSectChgTmgMode() { return acc_bSectChgTimingMode; }

// Sequencer mode 1 (host-supplied data) is not used by this host, which
// answers mode 0.
std::int64_t acc_LResetSeqData(PlayObject*) {
    if (host::_getSeqMode() != 1 || !host::_isInitAcmpSequenceData()) return 0;
    host::_setInitAcmpSequenceData(0);
    return 0;
}

const StyleHeader* loadedHeader() {
    const StyleHeader* h = acc_psHeader;
    return h && h->lTempo != 0 ? h : nullptr;
}

}  // namespace Arrangio::accomp
