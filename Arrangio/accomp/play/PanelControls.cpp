/*
 * Stores the panel's settings and answers queries about the engine. The functions share one play
 * object, the acc_ globals and the loaded style header; nothing is cached here. Setters store a
 * value or swap a hook pointer, while break and accompaniment touch also act at once on the tracks
 * or parts; acc_VMailJob calls them on coded commands. Section getters turn engine section numbers
 * into codes through codeOf. Two compile-time tables convert groove templates to beat, swing and
 * variant and back, without reading any engine state.
 */
#include "Arrangio/accomp/play/PanelControls.h"

#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/play/Effects.h"
#include "Arrangio/accomp/tracks/PartObject.h"
#include "Arrangio/accomp/play/PlayControl.h"

namespace Arrangio::accomp {
namespace {

PlayObject& po() { return acc_sPlayObject; }
bool running() { return po().runFlag != 0; }
// Engine sections 0-19 have a code; the bound keeps larger values, such as the 0xFF of an unset
// default section, out of the table and returns 0xFF for them.
std::uint8_t codeOf(std::uint8_t sect) { return sect < 20 ? acc_btChgToKmcsSect[sect] : 0xFF; }
const StyleHeader* header() { return loadedHeader(); }

constexpr std::size_t kPlayTempArea = 0x1015C0;
constexpr std::size_t kHeaderInLoadImage = 0xAE0;

// Groove templates by beat (bits 16-23), swing (8-15) and variant (0-7).
struct GrooveTables {
    std::uint64_t toBeatSwing[54];
    std::uint8_t fromBeatSwing[14 * 6];
};
// Each run gives consecutive templates one beat and swing with rising variants. Template 8 lies in
// the run that starts at 6 with variant 1, so it becomes beat 1, swing 0, variant 3, or 0x10003.
// Variant 0 of that pair is template 49, in a run of its own, so a change to the runs needs the
// same change in groups.
constexpr GrooveTables makeGrooveTables() {
    GrooveTables t{};
    struct Run {
        int first, count, beat, swing, variant0;
    };
    constexpr Run runs[] = {{0, 6, 0, 0, 0},  {6, 5, 1, 0, 1},  {11, 6, 1, 1, 0}, {17, 1, 1, 2, 0},
                            {18, 6, 2, 1, 0}, {24, 6, 2, 2, 0}, {30, 6, 2, 3, 0}, {36, 6, 3, 1, 0},
                            {42, 6, 3, 3, 0}, {48, 1, 3, 2, 0}, {49, 1, 1, 0, 0}, {50, 1, 2, 0, 0},
                            {51, 1, 3, 0, 0}, {52, 1, 0, 1, 0}, {53, 1, 1, 3, 0}};
    for (const Run& r : runs)
        for (int i = 0; i < r.count; ++i)
            t.toBeatSwing[r.first + i] = (std::uint64_t(r.beat) << 16) | (std::uint64_t(r.swing) << 8) |
                                         std::uint64_t(r.variant0 + i);
    // The groups of the inverse table: their templates by variant.
    constexpr int groups[14][6] = {{0, 1, 2, 3, 4, 5},      {52},  {49, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16},
                                   {17},                    {53},  {50},                 {18, 19, 20, 21, 22, 23},
                                   {24, 25, 26, 27, 28, 29}, {30, 31, 32, 33, 34, 35}, {51},
                                   {36, 37, 38, 39, 40, 41}, {48},  {42, 43, 44, 45, 46, 47}};
    // Groups with a single template have zeros for variants 1-5, so those variants convert to
    // template 0.
    for (int g = 0; g < 14; ++g)
        for (int v = 0; v < 6; ++v) t.fromBeatSwing[g * 6 + v] = std::uint8_t(groups[g][v]);
    return t;
}
constexpr GrooveTables kGroove = makeGrooveTables();
// Indexed by beat * 4 + swing. Beat 0 with swing 2 or 3 has no group of its own and shares group 0
// with swing 0.
constexpr std::uint8_t kBeatToGrooveGroup[16] = {0, 1, 0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};

}  // namespace

void acc_VSetSectChgTmgMode(std::uint8_t mode) { acc_bSectChgTimingMode = mode; }
void acc_VChgBeatGroove(std::uint16_t n) { acc_VPlayObjSetBeatGroove(&po(), n); }
void acc_VChgMeasGroove(std::uint16_t n) { acc_VPlayObjSetMeasGroove(&po(), n); }
void acc_VSetAutoSectChg() { po().autoSectChg = 0x7F; }
void acc_VChgSetAllPartOn(std::uint8_t on) { po().playPartAllOnFn = on ? acc_VPlayPartAllOn : acc_VPlayPartAllOnDummy; }

// Switching on toggles: a break in force ends at once. Otherwise the position in the measure
// decides: up to changePoint the break starts now, past it the break is only reserved. Tracks are
// touched only while running; when stopped, just the flags change.
void acc_VBreakCtrl(std::uint8_t on) {
    PlayObject& p = po();
    if (on) {
        if (p.breakOn) {
            p.breakOn = p.breakRelease = 0;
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
        // Switching off while running leaves breakOn and the tracks alone and only marks the
        // release. A break that is still reserved gets the mark too.
        p.breakRelease = p.breakOn || p.breakReserve ? 0x7F : 0;
    }
}

void acc_VAcmpTouchOnOff(std::uint8_t on) {
    if (on) {
        if (!acc_bAcmpTouch) acc_VPartObjAllPartSetAcmpTouchOn();
        acc_bAcmpTouch = 0x7F;
        return;
    }
    // The part call is made only on a real change, but the offset volume returns to 80 on every
    // switch-off. While touch is off acc_VOffsetVol ignores new volumes, so it cannot disturb that
    // 80.
    if (acc_bAcmpTouch) acc_VPartObjAllPartSetAcmpTouchOff();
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
    // Any area outside 0-2, negative ones included, selects the fourth: 1 gives offset 0x1015C0, 7
    // gives 0x304140.
    const std::size_t n = area >= 0 && area <= 2 ? std::size_t(area) : 3;
    return acc_ltStylePlayTemp + n * kArea;
}

// Moves nowTime from measPos to outputPos. An outputPos below measPos has passed into the next
// measure, so one measure is added: with nowTime 5000, measPos 1900, outputPos 20 and measLen 1920
// the result is 5040, 40 ahead.
std::uint64_t acc_LGetTotalTime() {
    const PlayObject& p = po();
    std::uint64_t t = p.nowTime + p.outputPos - p.measPos;  // the delta time of this host is 0
    if (p.outputPos < p.measPos) t += p.measLen;
    return t;
}

std::int64_t acc_LGetStopTotalTime() { return acc_lStopTotalTime; }
std::uint32_t acc_LGetSectDataFlg() { return header() ? header()->lSectExistFlg : 0; }
std::uint8_t acc_BGetTriplet() { return header() ? header()->bTriplet : 0; }
std::uint8_t acc_BGetSectNumInKmcs() { return codeOf(po().curSect); }
std::uint8_t acc_BGetMainSectInKmcs() { return codeOf(po().mainSect); }
// While a fill leads to the ending, curSect is still the fill or what came before it; the ending
// code 0x20 is reported instead.
std::uint8_t acc_BGetSectNumForRgst() { return po().fillToEnding ? 0x20 : codeOf(po().curSect); }
std::uint8_t acc_BGetNextSectInKmcs() { return codeOf(po().nextSect); }
std::uint8_t acc_BGetSectSet() { return acc_bSectSet; }
std::uint8_t acc_BGetDefaultIntro() { return header() ? codeOf(header()->bDefIntroSect) : 0xFF; }
std::uint8_t acc_BGetDefaultEnding() { return header() ? codeOf(header()->bDefEndingSect) : 0xFF; }
std::uint8_t acc_BGetWEXLinkOnOff() { return acc_bWEXLinkOnOff; }
std::uint8_t acc_BGetWEXLinkTiming() { return acc_bWEXLinkTiming; }
std::uint8_t acc_BGetAcmpTouchOnOff() { return acc_bAcmpTouch; }

std::uint8_t acc_BGetStyleSectMeasNum(std::uint8_t code) {
    if (!header() || code >= 40) return 0;
    return header()->btSectMeasure[acc_btChgToPnlSect[code]];
}

std::uint8_t acc_BGetSectMeasureNum() { return po().sectMeasNum; }
// Only the intros, sections 8-11, report a countdown.
std::uint8_t acc_BGetCountdownMeasure() {
    return po().curSect >= 8 && po().curSect <= 11 ? po().countdownMeas : 0;
}
std::uint8_t acc_BGetMeasureCnt() { return std::uint8_t(po().sectMeasNum - po().countdownMeas); }
std::uint16_t acc_HGetOnPart() { return acc_hPnlPlayPartFlg; }
std::uint16_t acc_HGetExistPart() {
    // Without a style the mask 0xFF00 lets parts 8-15 through.
    return std::uint16_t(acc_hExistPartFlg & (header() ? header()->hRvcePartFlg : 0xFF00));
}
// Points at the values in force, whereas the reverb and chorus getters below read the style's own
// effect block and can return null.
const std::uint8_t* acc_PBGetVariationPrmPtr() { return acc_sEffectData + 0x40; }
std::uint16_t acc_HGetBeatGrooveTemplate() { return po().beatGrooveNum; }
std::uint16_t acc_HGetMeasGrooveTemplate() { return po().measGrooveNum; }
// The installed hook is itself the state; there is no separate flag to keep in step.
std::uint8_t acc_BGetStsAllPartOn() { return po().playPartAllOnFn == acc_VPlayPartAllOn ? 0x7F : 0; }
std::uint8_t acc_BGetStsStyleChgReserved() { return po().styleChgState != kStyChgNone ? 0x7F : 0; }

std::uint8_t* acc_LGetPlayTempAdr() {
    return acc_psHeader ? reinterpret_cast<std::uint8_t*>(acc_psHeader) - kHeaderInLoadImage : nullptr;
}

std::uint8_t* acc_LGetNewPlayTempAdr() {
    std::uint8_t* second = acc_ltStylePlayTemp + kPlayTempArea;
    return reinterpret_cast<std::uint8_t*>(acc_psHeader) > second ? acc_ltStylePlayTemp : second;
}

// Mains wrap here whether or not the style has them: from Main A, switch 18 gives (0 + 3) % 4 = 3,
// so fill 7. acc_VSectChgPanelSw skips absent mains, so its choice can differ.
std::uint8_t acc_BGetNextSectFromPnlSw(std::uint8_t sw) {
    const PlayObject& p = po();
    const StyleHeader* h = header();
    const std::uint8_t m = p.mainSect & 3;
    std::uint8_t s;
    switch (sw) {
        case 16: s = std::uint8_t(4 + (m + 1) % 4); break;  // Main D wraps to Main A
        case 17: s = std::uint8_t(4 + m); break;
        case 18: s = std::uint8_t(4 + (m + 3) % 4); break;
        case 19: s = h ? h->bDefIntroSect : 0xFF; break;
        case 20: s = h ? h->bDefEndingSect : 0xFF; break;
        default: s = sw < 16 ? sw : 0xFF; break;
    }
    return s < kSectionCount ? codeOf(s) : 0x08;
}

// Keeps the current section if the style still has it, otherwise takes the replacement found for
// the main; code 8 if there is none.
std::uint8_t acc_BGetNextSectExitStyleCreator() {
    const PlayObject& p = po();
    const std::uint32_t mask = acc_LGetSectDataFlg();
    if (p.curSect < kSectionCount && ((mask >> p.curSect) & 1)) return codeOf(p.curSect);
    const std::uint8_t r = acc_BReplaceMain(p.mainSect, mask);
    return r < kSectionCount ? codeOf(r) : 0x08;
}

const std::uint8_t* acc_PBGetReverbPrmPtr() { return acc_PEffectDataOf(acc_psHeader); }
const std::uint8_t* acc_PBGetChorusPrmPtr() {
    const std::uint8_t* e = acc_PEffectDataOf(acc_psHeader);
    return e ? e + 0x20 : nullptr;
}
const std::uint8_t* acc_PBGetReverbPrmPtrNextStyle() { return acc_PEffectDataOf(acc_psNewHeader); }
const std::uint8_t* acc_PBGetChorusPrmPtrNextStyle() {
    const std::uint8_t* e = acc_PEffectDataOf(acc_psNewHeader);
    return e ? e + 0x20 : nullptr;
}
const std::uint8_t* acc_PBGetVariationPrmPtrNextStyle() {
    const std::uint8_t* e = acc_PEffectDataOf(acc_psNewHeader);
    return e ? e + 0x40 : nullptr;
}

std::uint16_t acc_HGetDynamicsTemplate(int part) {
    const int object = part >= 9 && part <= 15 ? part - 8 : 0;
    return acc_PartObjOf(kFirstPart + object)->dynTemplateNum;
}

// Out-of-range input returns 0, which is also a valid template number, so callers cannot tell the
// two apart. Beat 1, swing 0, variant 3 gives group 2, entry 3: template 8.
std::uint8_t acc_BBeatConvertSwingToGroove(std::uint8_t beat, std::uint8_t swing, std::uint8_t variant) {
    if (beat > 3 || swing > 3 || variant > 5) return 0;
    return kGroove.fromBeatSwing[kBeatToGrooveGroup[beat * 4 + swing] * 6 + variant];
}

std::uint64_t acc_LGrooveToBeatSwing(int n) { return n >= 0 && n < 54 ? kGroove.toBeatSwing[n] : 0; }

}  // namespace Arrangio::accomp
