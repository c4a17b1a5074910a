/*
 * Setters and getters that a control panel uses on the shared play object and the engine's
 * globals. Most setters store one flag, number or hook; break and touch also act on the tracks or
 * parts. Getters read the same state back, turning internal section numbers into external codes
 * through a table. Those that need the loaded style's header answer a fixed value when there is
 * none. Playback itself does not advance here.
 */
#include "Arrangio/accomp/PanelControls.h"

#include "Arrangio/accomp/ChordChange.h"
#include "Arrangio/accomp/Effects.h"
#include "Arrangio/accomp/PlayControl.h"

namespace Arrangio::accomp {
namespace {

PlayObject& po() { return acc_sPlayObject; }
bool running() { return po().runFlag != 0; }
// Sections 0..19 index the table; a higher number, such as an unset section, answers 0xFF instead
// of reading past them.
std::uint8_t codeOf(std::uint8_t sect) { return sect < 20 ? acc_btChgToKmcsSect[sect] : 0xFF; }
const StyleHeader* header() { return loadedHeader(); }

}  // namespace

void acc_VSetSectChgTmgMode(std::uint8_t mode) { acc_bSectChgTimingMode = mode; }
void acc_VChgBeatGroove(std::uint16_t n) { acc_VPlayObjSetBeatGroove(&po(), n); }
void acc_VChgMeasGroove(std::uint16_t n) { acc_VPlayObjSetMeasGroove(&po(), n); }
void acc_VSetAutoSectChg() { po().autoSectChg = 0x7F; }
// acc_BGetStsAllPartOn recognises the "on" state by comparing this hook, so another hook put here
// would read as off.
void acc_VChgSetAllPartOn(std::uint8_t on) { po().playPartAllOnFn = on ? acc_VPlayPartAllOn : acc_VPlayPartAllOnDummy; }

// A press (on) toggles the break, and a letting go (off) is only recorded while running, for the
// play path to act on. Pressed before or at the change point, the break starts at once; pressed
// later in the bar, it is reserved.
void acc_VBreakCtrl(std::uint8_t on) {
    PlayObject& p = po();
    if (on) {
        if (p.breakOn) {
            p.breakOn = p.breakRelease = 0;
            // While stopped only the flags change, since there are no running tracks to switch.
            if (running()) acc_VTrkObjAllTrkOn();
        } else if (p.measPos > p.changePoint) {
            p.breakReserve = 0x7F;  // at the next bar line
            p.breakRelease = 0;
        } else {
            p.breakOn = 0x7F;
            if (running()) acc_VTrkObjAllTrkOff();
        }
    } else if (!running()) {
        p.breakOn = p.breakRelease = 0;
    } else {
        // The release counts only if a break is on or reserved; otherwise any old mark is cleared.
        p.breakRelease = p.breakOn || p.breakReserve ? 0x7F : 0;
    }
}

void acc_VAcmpTouchOnOff(std::uint8_t on) {
    if (on) {
        // The parts are told only on a real change, so a repeated "on" does nothing more.
        if (!acc_bAcmpTouch) acc_VPartObjAllPartSetAcmpTouchOn();
        acc_bAcmpTouch = 0x7F;
        return;
    }
    if (acc_bAcmpTouch) acc_VPartObjAllPartSetAcmpTouchOff();
    // Sent on each "off", even a repeated one. acc_VOffsetVol ignores volumes while touch is off,
    // so 80 then stays in force.
    acc_VPartObjAllPartSetOffsetVolume(80);
    acc_bAcmpTouch = 0;
}

void acc_VOffsetVol(std::uint8_t volume) {
    if (acc_bAcmpTouch) acc_VPartObjAllPartSetOffsetVolume(volume);
}

void acc_VWEXLinkTiming(std::uint8_t timing) { acc_bWEXLinkTiming = timing; }

std::uint8_t* acc_LGetWEXTempAdr() { return acc_lWEXHeaderPtr; }

std::uint8_t* acc_LGetTempTopAdr(int area) {
    constexpr std::size_t kArea = 0x1015C0;
    // Areas 0..2 select themselves and any other number, negatives included, selects area 3: area
    // 2 starts at 0x202B80, area -1 at 0x304140.
    const std::size_t n = area >= 0 && area <= 2 ? std::size_t(area) : 3;
    return acc_ltStylePlayTemp + n * kArea;
}

std::uint64_t acc_LGetTotalTime() {
    const PlayObject& p = po();
    // Swaps the measure position inside nowTime for the output position. If output has already
    // wrapped into the next bar, a bar is added back: nowTime 10000, measPos 7600, outputPos 100
    // and measLen 7680 give 2500, then 10180.
    std::uint64_t t = p.nowTime + p.outputPos - p.measPos;  // the delta time of this host is 0
    if (p.outputPos < p.measPos) t += p.measLen;
    return t;
}

std::int64_t acc_LGetStopTotalTime() { return acc_lStopTotalTime; }
std::uint32_t acc_LGetSectDataFlg() { return header() ? header()->lSectExistFlg : 0; }
std::uint8_t acc_BGetTriplet() { return header() ? header()->bTriplet : 0; }
std::uint8_t acc_BGetSectNumInKmcs() { return codeOf(po().curSect); }
std::uint8_t acc_BGetMainSectInKmcs() { return codeOf(po().mainSect); }
std::uint8_t acc_BGetSectNumForRgst() { return po().fillToEnding ? 0x20 : codeOf(po().curSect); }
std::uint8_t acc_BGetNextSectInKmcs() { return codeOf(po().nextSect); }
std::uint8_t acc_BGetSectSet() { return acc_bSectSet; }
std::uint8_t acc_BGetDefaultIntro() { return header() ? codeOf(header()->bDefIntroSect) : 0xFF; }
std::uint8_t acc_BGetDefaultEnding() { return header() ? codeOf(header()->bDefEndingSect) : 0xFF; }
std::uint8_t acc_BGetWEXLinkOnOff() { return acc_bWEXLinkOnOff; }
std::uint8_t acc_BGetWEXLinkTiming() { return acc_bWEXLinkTiming; }
std::uint8_t acc_BGetAcmpTouchOnOff() { return acc_bAcmpTouch; }

std::uint8_t acc_BGetStyleSectMeasNum(std::uint8_t code) {
    // The bound keeps the code inside the map, which turns it into the section index of the
    // measure table.
    if (!header() || code >= 40) return 0;
    return header()->btSectMeasure[acc_btChgToPnlSect[code]];
}

std::uint8_t acc_BGetSectMeasureNum() { return po().sectMeasNum; }
std::uint8_t acc_BGetCountdownMeasure() {
    return po().curSect >= 8 && po().curSect <= 11 ? po().countdownMeas : 0;
}
std::uint8_t acc_BGetMeasureCnt() { return std::uint8_t(po().sectMeasNum - po().countdownMeas); }
std::uint16_t acc_HGetOnPart() { return acc_hPnlPlayPartFlg; }
std::uint16_t acc_HGetExistPart() {
    // Without a header only the upper eight part flags can pass.
    return std::uint16_t(acc_hExistPartFlg & (header() ? header()->hRvcePartFlg : 0xFF00));
}
const std::uint8_t* acc_PBGetVariationPrmPtr() { return acc_sEffectData + 0x40; }
std::uint16_t acc_HGetBeatGrooveTemplate() { return po().beatGrooveNum; }
std::uint16_t acc_HGetMeasGrooveTemplate() { return po().measGrooveNum; }
std::uint8_t acc_BGetStsAllPartOn() { return po().playPartAllOnFn == acc_VPlayPartAllOn ? 0x7F : 0; }
std::uint8_t acc_BGetStsStyleChgReserved() { return po().styleChgState != kStyChgNone ? 0x7F : 0; }

}  // namespace Arrangio::accomp
