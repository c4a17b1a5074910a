// The panel's switches: section switches and default sections, ABC mode, the
// small setting, part switches, the WEX link, the style-change source job and
// the mail-job dispatcher that routes coded commands to all of them.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include "Arrangio/accomp/play/PanelSwitches.h"

#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/play/Effects.h"
#include "Arrangio/accomp/play/PanelControls.h"
#include "Arrangio/accomp/tracks/PartObject.h"
#include "Arrangio/accomp/play/PlayControl.h"

namespace Arrangio::accomp {
namespace {

PlayObject& po() { return acc_sPlayObject; }
bool running() { return po().runFlag != 0; }
// While a new style is set, switches are judged by its sections and defaults, not by those of the
// style still playing. Null if there is neither.
StyleHeader* nextHeader() { return acc_psNewHeader ? acc_psNewHeader : acc_psHeader; }
// Bit s stands for section s. Without a header the mask is 0, so the section switches 0-15 lead
// nowhere.
std::uint32_t presentMask() { return nextHeader() ? nextHeader()->lSectExistFlg : 0; }
// The range test comes first because a shift by a negative or too large count is undefined.
bool present(int s) { return s >= 0 && s < kSectionCount && ((presentMask() >> s) & 1); }
bool isIntroOrEnding(int s) { return s >= 8 && s <= 15; }

// Pressing the ending that plays while running: playback ends after it.
std::uint8_t endAfterTheEnding() {
    // The change is made here, not by the caller: the returned 0xFF makes acc_VSectChgPanelSw
    // leave before it would overwrite nextSect and sectChgState.
    po().nextSect = kNoSection;
    po().sectChgState = kTmgNone;
    return 0xFF;
}

std::uint8_t mainSwitch(std::uint8_t s) { return present(s) ? s : 0xFF; }

// A fill needs its main in the style, since that main follows it; if only the fill is missing, the
// switch goes straight to the main. Past changePoint a second press asks for the fill again
// instead of cancelling it.
std::uint8_t fillSwitch(std::uint8_t s) {
    const PlayObject& p = po();
    const std::uint8_t main = acc_btMainSectFromSectNum[s];
    if (!present(main)) return 0xFF;
    if (!present(s)) return main;
    // Pressed again while the fill plays: the fill is cancelled.
    if (p.curSect == s && p.measPos <= p.changePoint) return p.mainSect;
    return s;
}

// A second press while stopped takes the chosen intro back and returns to the main; while running
// the intro is requested again.
std::uint8_t introVariationSwitch(std::uint8_t s) {
    if (!present(s)) return 0xFF;
    if (po().curSect == s && !running()) return po().mainSect;
    return s;
}

// A second press depends on the transport: while running, playback is set to end after this
// ending; when stopped, the choice falls back to the main.
std::uint8_t endingVariationSwitch(std::uint8_t s) {
    if (!present(s)) return 0xFF;
    if (po().curSect != s) return s;
    return running() ? endAfterTheEnding() : po().mainSect;
}

// The present mains as a 4-bit number.
std::uint8_t presentMains() { return std::uint8_t(presentMask() & 0xF); }

// The next (or previous) present main from m, wrapping.
std::uint8_t neighbourMain(std::uint8_t m, int step) {
    const std::uint8_t mains = presentMains();
    if (mains == 0) return 0xFF;
    for (int i = 1; i <= 4; ++i) {
        // The 8 keeps the sum positive for step -1, where % would otherwise give a negative index.
        // With mains A and C present, stepping down from A tries (0 - 1 + 8) % 4 = 3, absent, then
        // 2, which is C. The fourth try returns to m itself, so a style with a single main finds
        // that one.
        const int c = ((m & 3) + step * i + 8) % 4;
        if ((mains >> c) & 1) return std::uint8_t(c);
    }
    return 0xFF;
}

// Leads to the fill of the neighbouring main, or to the main itself if it has no fill.
// acc_VSectChgPanelSw then moves mainSect along, so the next press steps on from there even before
// the fill has played.
std::uint8_t fillUpDownSwitch(int step) {
    const std::uint8_t main = neighbourMain(po().mainSect, step);
    if (main == 0xFF || !present(main)) return 0xFF;
    return present(main + 4) ? std::uint8_t(main + 4) : main;
}

std::uint8_t fillSelfSwitch() {
    const PlayObject& p = po();
    const std::uint8_t m = p.mainSect;
    if (m > 3 || !present(m)) return 0xFF;
    const std::uint8_t fill = std::uint8_t(m + 4);
    if (!present(fill)) return m;
    // As in fillSwitch, a press up to changePoint cancels the playing fill, and a later one
    // repeats it.
    if (p.curSect == fill) return p.measPos > p.changePoint ? fill : m;
    return fill;
}

// The header holds 0xFF when no default intro is set, which ends as no action. Pressing again
// while stopped returns to the main.
std::uint8_t introSwitch() {
    const StyleHeader* h = nextHeader();
    const std::uint8_t s = h ? h->bDefIntroSect : 0xFF;
    if (s >= kSectionCount) return 0xFF;
    if (po().curSect == s && !running()) return po().mainSect;
    return s;
}

std::uint8_t endingSwitch() {
    const StyleHeader* h = nextHeader();
    const std::uint8_t s = h ? h->bDefEndingSect : 0xFF;
    if (s >= kSectionCount) return 0xFF;
    if (po().curSect != s) return s;
    return running() ? endAfterTheEnding() : po().mainSect;
}

// What a switch leads to; 0xFF: nothing happens. Switches 21-24 name no
// engine section (the table's lookups end at the 20 sections): nothing.
std::uint8_t acc_BGetNextSectFromSw(std::uint8_t sw) {
    if (sw < 4) return mainSwitch(sw);
    if (sw < 8) return fillSwitch(sw);
    if (sw < 12) return introVariationSwitch(sw);
    if (sw < 16) return endingVariationSwitch(sw);
    switch (sw) {
        case 16: return fillUpDownSwitch(1);
        case 17: return fillSelfSwitch();
        case 18: return fillUpDownSwitch(-1);
        case 19: return introSwitch();
        case 20: return endingSwitch();
        default: return 0xFF;
    }
}

// Called after part flags have changed. When stopped, the flags are only stored and no track is
// switched on.
void reapplyTracks() {
    if (running()) acc_VTrkObjAllTrkOn();
}

}  // namespace

// Resolves the switch to a section, records the request in the play object and looks up when it
// may take effect; acc_VSectChgChkTmg is then run at once. Switches 21-24, and any switch whose
// section is absent, return before anything is changed here.
void acc_VSectChgPanelSw(std::uint8_t sw) {
    PlayObject& p = po();
    if (sw >= 25) {
        p.fillHold = 0;
        return;
    }
    const std::uint8_t e = acc_BGetNextSectFromSw(sw);
    if (e >= kSectionCount) return;
    // Ending A while running is led in by the fill of the current main: from main 2, nextSect
    // becomes 6 and fillToEnding remembers the ending. Without that fill the ending is requested
    // directly.
    if (e == 12 && running()) {
        p.fillToEnding = 0x7F;
        p.fillHold = 0;
        p.nextSect = std::uint8_t(p.mainSect + 4);
        if (p.mainSect > 3 || !present(p.nextSect)) {
            p.fillToEnding = 0;
            p.nextSect = 12;
        }
    } else {
        // Intros and endings leave mainSect alone, so it still names the main to return to when
        // one of them is cancelled.
        if (!isIntroOrEnding(e)) p.mainSect = acc_btMainSectFromSectNum[e];
        p.fillToEnding = 0;
        p.fillHold = acc_btIsFillInSect[e];
        p.nextSect = e;
    }
    if (p.nextSect < kSectionCount) {
        const auto& timing = acc_bSectChgTimingMode == 0x7F ? acc_ptSectNumChgTmg_Beat : acc_ptSectNumChgTmg;
        // The row is the section asked for, the column the one playing; with no current section
        // column 0 is used.
        p.sectChgState = timing[p.nextSect][p.curSect < kSectionCount ? p.curSect : 0];
    }
    p.autoSectChg = 0x7F;
    // Must follow the update of mainSect, which it compares with the section last reported.
    acc_VSectChgChkWEXTrg(&p);
    // Send-expression is set on the parts only around the timing check and cleared right after it.
    acc_VPartObjAllPartSetSendExp();
    acc_VSectChgChkTmg(&p);
    acc_VPartObjAllPartClrSendExp();
}

// Stores a default in the current header, or 0xFF if the style lacks that section. Codes outside
// both ranges, and calls without a header, do nothing.
void acc_VSetDefaultSect(std::uint32_t code) {
    const std::uint8_t c = code & 0xFF;
    const bool ending = c >= 0x20 && c <= 0x27, intro = c <= 0x07;
    StyleHeader* h = acc_psHeader;
    if ((!ending && !intro) || !h) return;
    const std::uint8_t s = acc_btChgToPnlSect[c];
    std::uint8_t& def = ending ? h->bDefEndingSect : h->bDefIntroSect;
    if (!((h->lSectExistFlg >> s) & 1)) {
        def = 0xFF;
    } else {
        def = s;
        const std::uint8_t cur = po().curSect;
        const bool sameKind = cur < kSectionCount && (ending ? acc_btIsEndingSect[cur] : acc_btIsIntroSect[cur]);
        // If an intro or ending of the same kind is current, the change is carried out at once
        // through switch 19 or 20. These look the default up in the header, so def has to be
        // written first.
        if (sameKind && cur != s) acc_VSectChgPanelSw(ending ? 20 : 19);
    }
    // The field after the pitch-shift part flags: defaults set by the panel.
    h->reserved472[0] = h->reserved472[1] = 0xFF;
}

void acc_VChgAbcMode(std::uint8_t mode) {
    // 15 applies the stored mode again. Modes 0-13 are stored; 14 is applied without being stored,
    // so a later 15 brings back the earlier mode.
    if (mode == 15) mode = acc_bABCMode;
    else if (mode <= 13) acc_bABCMode = mode;
    // Modes 0 and 13 hand the tracks a fixed chord and route chord changes to the Off handler; the
    // other modes route them to the On handler.
    if (mode == 0 || mode == 13) {
        acc_uChord = 0 | (34u << 8) | (0u << 16) | (30u << 24);
        acc_VTrkObjAllTrkSetChord(acc_uChord);
        acc_VVirtChgChord = acc_VChgChord_Off;
    } else {
        if (mode == 7 || mode == 12) acc_VPartObjAllPartSetOffsetVolume(80);
        acc_VVirtChgChord = acc_VChgChord_On;
    }
    acc_VPartObjAllPartSetAbcMdPartOn(mode);
    reapplyTracks();
}

void acc_VChgSmallSetting(std::uint8_t on) {
    const StyleHeader* h = loadedHeader();
    acc_bSmallAbcMd = on ? 0x7F : 0;
    // Switched off, or without a style, all of parts 8-15 are allowed. The setting itself is
    // stored either way.
    acc_VPartObjAllPartSetSmallPartOn(on && h ? h->hSmallPartFlg : 0xFF00);
    reapplyTracks();
}

// Codes 0-7 name groups of parts, codes from 8 a single part: 5 gives 0x0300, parts 8 and 9, while
// 9 gives 0x0200. The mask on n keeps the shift within 16 bits.
std::uint16_t acc_HPartNumToFlg(std::uint8_t n) {
    static constexpr std::uint16_t kFlags[8] = {0xFF00, 0xFC00, 0xF800, 0xFF00, 0xFF00, 0x0300, 0x1800, 0xC000};
    return n < 8 ? kFlags[n] : std::uint16_t(1u << (n & 15));
}

// Confined to parts 8-15: for code 5 the result is 0xFC00, so using it as a clearing mask also
// clears bits 0-7.
std::uint16_t acc_HPartNumToInvFlg(std::uint8_t n) { return std::uint16_t(0xFF00 & ~acc_HPartNumToFlg(n)); }

// Job 18 replaces the whole part mask with bits 0-15. The others take a part code from bits 8-11
// and on or off from the low byte: 0x110500 is job 17, code 5, off, and clears parts 8 and 9. Job
// 19 also sets setupEnabled in the parts concerned.
void acc_VPartCtrl(std::uint32_t code) {
    const std::uint8_t job = (code >> 16) & 0xFF;
    if (job == 18) {
        acc_hPnlPlayPartFlg = std::uint16_t(code & 0xFFFF);
    } else {
        const std::uint8_t n = (code >> 8) & 0x0F;
        const bool on = (code & 0xFF) != 0;
        if (on) acc_hPnlPlayPartFlg = std::uint16_t(acc_hPnlPlayPartFlg | acc_HPartNumToFlg(n));
        else acc_hPnlPlayPartFlg = std::uint16_t(acc_hPnlPlayPartFlg & acc_HPartNumToInvFlg(n));
        if (job == 19) {
            const std::uint16_t parts = acc_HPartNumToFlg(n);
            for (int part = kFirstPart; part < kFirstPart + kPartObjectCount; ++part)
                if ((parts >> part) & 1) acc_PartObjOf(part)->setupEnabled = on;
        }
    }
    acc_VPartObjAllPartSetPanelPartOn(acc_hPnlPlayPartFlg);
    reapplyTracks();
}

void acc_VWEXLinkOnOff(std::uint8_t on) {
    PlayObject& p = po();
    acc_bWEXLinkOnOff = on;
    if (!on) {
        p.wexStyChgTriggerFn = acc_VWEXTriggerDummy;
        p.wexSectChgTriggerFn = acc_VWEXTriggerDummy;
        return;
    }
    // Switching on reports even if the section has not changed since the last report. Only a
    // changed section with link timing set is left to the hook.
    if (p.wexSect != p.mainSect && acc_bWEXLinkTiming) p.wexSectChgTriggerFn = acc_VWEXTriggerSectChg;
    else acc_VWEXTriggerSectChg(&p);  // reported now
}

void acc_VSectChgChkWEXTrg(PlayObject* p) {
    // Returning to the section already reported drops a waiting trigger: Main B and then Main A
    // again, pressed before the hook runs, reports nothing.
    if (!acc_bWEXLinkOnOff || p->wexSect == p->mainSect) {
        p->wexSectChgTriggerFn = acc_VWEXTriggerDummy;
        return;
    }
    if (acc_bWEXLinkTiming) p->wexSectChgTriggerFn = acc_VWEXTriggerSectChg;
    else acc_VWEXTriggerSectChg(p);
}

// Settles whatever style change is under way, then sets up the hooks and checks for the source
// given by type. Types above 7 only do the first part.
void acc_VStyleChgCancel(std::uint32_t type, std::uint32_t value) {
    PlayObject& p = po();
    acc_bStyLoadStatus = 1;
    // Effect data goes out through the hooks of the previous source, as the new ones are installed
    // further down.
    if (p.styleChgState == kStyChgMeasure && acc_psHeader) p.sendDspSysExFn(acc_sEffectData, &p);
    p.styleChgState = kStyChgNone;
    if (p.dspStage != 0) {
        if (p.dspStage == 1) {
            // At stage 1 the new header is made current before the remaining effect steps are
            // sent. Any other stage is simply dropped.
            if (acc_psNewHeader) acc_psHeader = acc_psNewHeader;
            p.setDspPrmFn(acc_sEffectData, &p);
            p.playDspPrmFn(acc_sEffectData, &p);
            p.sendDspBarTriggerFn(acc_sEffectData, &p);
        }
        p.dspStage = 0;
    }
    // A style that was waiting becomes the current one even though its change is cancelled, so
    // what follows starts from the latest header.
    if (acc_psNewHeader) acc_psHeader = acc_psNewHeader;
    if (type > 7) return;
    acc_lRgstBankNum = type == 3 ? value : 0;
    acc_bTunescoutSectFrom = acc_bTunescoutSectTo = 0xFF;
    acc_lTunescoutTempo = 0;
    // Type 6, for example, turns on effect, DSP and DSP-parameter output, clears acc_bWEXLinkOkNg,
    // and selects the On section setter and the Regist section check.
    const bool effectOut = type != 1 && type != 3 && type != 5;
    if (effectOut) acc_VPlayObjSetEffectOut(&p);
    else acc_VPlayObjClrEffectOut(&p);
    // The song and registration forms of the effect hooks output nothing
    // more here than these two.
    if (type == 5) acc_VPlayObjClrDspOut(&p);
    else acc_VPlayObjSetDspOut(&p);
    if (type == 5) acc_VPlayObjClrDspPrmOut(&p);  // insertion settings stored only
    else if (type == 6) acc_VPlayObjSetDspPrmOut(&p);
    acc_bWEXLinkOkNg = type == 3 || type == 5 || type == 6 ? 0 : 0x7F;
    const bool startOn = type == 0 || type == 4 || type == 6;
    acc_VVirtSetSect = startOn ? acc_VSetSectAtStyle_On : acc_VSetSectAtStyle_Off;
    acc_VVirtChkSectNum = type == 3 || type == 6 ? acc_BChkSectNumAtStyle_Regist : acc_BChkSectNumAtStyle_Normal;
    if (type == 4) {
        // The value packs the start code in bits 24-31, the target in 16-23 and the tempo in 0-15.
        // A code above 15 becomes 0xFF for none, and tempo 0 becomes 120.
        const std::uint8_t from = std::uint8_t(value >> 24), to = std::uint8_t(value >> 16);
        acc_bTunescoutSectFrom = (from & 0xF0) ? 0xFF : from;
        acc_bTunescoutSectTo = (to & 0xF0) ? 0xFF : to;
        // With only a target given, a target that is a main also serves as the start. The test
        // against 40 guards the table lookup.
        if (acc_bTunescoutSectFrom == 0xFF && acc_bTunescoutSectTo != 0xFF && acc_bTunescoutSectTo < 40 &&
            acc_btChgToPnlSect[acc_bTunescoutSectTo] < 4) {
            acc_bTunescoutSectFrom = acc_bTunescoutSectTo;
        }
        const std::uint16_t tempo = std::uint16_t(value & 0xFFFF);
        acc_lTunescoutTempo = tempo ? tempo : 120;
    }
    if (type == 6) {
        acc_bStyLoadStatus = 0;
        // Type 6 checks for the change at once instead of leaving the load status at 1. It comes
        // last so that the check sees the hooks and handlers chosen above.
        acc_VStyleChgChkTmg(&p);
    }
}

void acc_VReadDrumSetupData() { acc_VPlayObjSendDrumSetupData(loadedHeader()); }

// Bits 16-23 select the job. Handlers that decode more than the low byte receive the whole code.
// Jobs 27-31 match neither switch and are ignored.
void acc_VMailJob(std::uint32_t code, std::uint64_t arg) {
    const std::uint8_t j = (code >> 16) & 0xFF;
    const std::uint8_t low = code & 0xFF;
    switch (j) {
        case 0: acc_VStyleChgCancel(code & 0xFF, std::uint32_t(arg)); return;
        case 1: acc_VStyleLoadStart(); return;
        // For jobs 2 and 3 arg carries an address, which is why it is 64 bits wide; job 0 uses
        // only its lower 32 bits.
        case 2: acc_VStyleLoadEnd(low, reinterpret_cast<std::uint8_t*>(arg)); return;
        case 3: acc_VStyleExtendEnd(low, reinterpret_cast<std::uint8_t*>(arg)); return;
        case 4: acc_VSectChgPanelSw(low); return;
        case 5: case 6: case 7: case 8: acc_VSectChgSectNum(code); return;
        case 9: acc_VSetAutoSectChg(); return;
        case 10: acc_VSetSectSet(low); return;
        case 11: acc_VSetAPoint(code, arg); return;
        case 12: acc_VWEXLinkOnOff(low); return;
        case 13: acc_VWEXLinkTiming(low); return;
        case 14: acc_VSetDefaultSect(code); return;
        case 15: acc_VChgAbcMode(low); return;
        case 16: acc_VChgSmallSetting(low); return;
        case 17: case 18: case 19: acc_VPartCtrl(code); return;
        case 20: acc_VChgSetAllPartOn(low); return;
        case 21: acc_VBreakCtrl(low); return;
        case 22: acc_VAcmpTouchOnOff(low); return;
        case 23: acc_VOffsetVol(low); return;
        case 24: acc_VSetSectChgTmgMode(low); return;
        case 25: acc_VChgBeatGroove(std::uint16_t(code & 0xFFFF)); return;
        case 26: acc_VChgMeasGroove(std::uint16_t(code & 0xFFFF)); return;
        default: break;
    }
    // Dynamics commands have 2-5 in the upper half of the job byte, so that byte is at least 32
    // and cannot collide with jobs 0-26. The lower half is left for the part address.
    switch ((code >> 20) & 0xF) {
        case 2: acc_VSetDynamicsTemplate(code); return;
        case 3: acc_VSetDynamicsStrength(code); return;
        case 4: acc_VSetDynamicsExpand(code); return;
        case 5: acc_VSetDynamicsBoost(code); return;
        default: return;
    }
}

namespace {
// Bit 19 addresses one part object (bits 16-18), else all; the value is in
// bits 0-15.
template <class One, class All>
void dynamics(std::uint32_t code, One one, All all) {
    const int value = int(code & 0xFFFF);
    // 0x2B0003 has bit 19 set and 3 in bits 16-18, so value 3 goes to part object 3. 0x230003
    // lacks bit 19: its part number is ignored and all parts get the value.
    if (code & (1u << 19)) one(value, kFirstPart + int((code >> 16) & 7));
    else all(value);
}
}  // namespace

// This setter and the three below ignore bits 20-23, so a direct caller may leave them at 0.
void acc_VSetDynamicsTemplate(std::uint32_t code) {
    dynamics(code, acc_VPartObjOnePartSetDynamicsTemplate, acc_VPartObjAllPartSetDynamicsTemplate);
}
void acc_VSetDynamicsStrength(std::uint32_t code) {
    dynamics(code, acc_VPartObjOnePartSetDynamicsStrength, acc_VPartObjAllPartSetDynamicsStrength);
}
void acc_VSetDynamicsExpand(std::uint32_t code) {
    dynamics(code, acc_VPartObjOnePartSetDynamicsExpand, acc_VPartObjAllPartSetDynamicsExpand);
}
void acc_VSetDynamicsBoost(std::uint32_t code) {
    dynamics(code, acc_VPartObjOnePartSetDynamicsBoost, acc_VPartObjAllPartSetDynamicsBoost);
}

}  // namespace Arrangio::accomp
