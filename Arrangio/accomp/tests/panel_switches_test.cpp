// Panel switches: what a section switch leads to, default sections, ABC mode
// ignoring chords, part switches and the mail-job dispatcher's routing.
#include <gtest/gtest.h>

#include "Arrangio/accomp/play/Effects.h"
#include "Arrangio/accomp/play/PanelControls.h"
#include "Arrangio/accomp/play/PanelSwitches.h"
#include "Arrangio/accomp/tracks/PartObject.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;

namespace {

class PanelSwitches : public ::testing::Test {
protected:
    void SetUp() override { NW_REQUIRE_PYTHON("mido"); }
    void TearDown() override {
        acc_sPlayObject.runFlag = 0;
        Arrangio::styleconv::sEventRcv.clear();
    }
};

}  // namespace

TEST_F(PanelSwitches, SectionSwitchLeadsWhereThePanelSays) {
    // "multi" holds Main A, Main B and Main A's fill; Ending A is added.
    // Stopped, a change happens at once; running, the switch's own choices
    // show in nextSect and fillHold.
    constexpr std::uint8_t kAny = 0xFE;
    struct Case {
        const char* what;
        std::uint8_t sw;
        bool running;
        std::uint8_t cur, fillHold;
        std::uint64_t measPos;
        std::uint8_t curAfter, nextAfter, fillHoldAfter;
    } cases[] = {
        {"25 only releases a held fill", 25, false, 0, 0x7F, 0, 0, 0, 0},
        {"an absent main does nothing", 2, false, 0, 0, 0, 0, 0, 0},
        {"a present main", 1, false, 0, 0, 0, 1, kAny, 0},
        {"the fill of the main", 4, false, 0, 0, 0, 4, kAny, 0x7F},
        {"the fill again before its change point: cancelled", 4, true, 4, 0x7F, 100, kAny, kAny, 0},
        {"the fill again past its change point: held", 4, true, 4, 0x7F, 7600, kAny, 4, 0x7F},
        {"the playing ending again: playback ends after it", 12, true, 12, 0, 0, 12, kNoSection, 0},
        {"fill up from Main A: Main B, which has no fill", 16, false, 0, 0, 0, 1, kAny, 0},
        {"fill down from Main A wraps to Main B", 18, false, 0, 0, 0, 1, kAny, 0},
        {"fill self: Main A's fill", 17, false, 0, 0, 0, 4, kAny, 0x7F},
        {"switch 21 selects nothing", 21, false, 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
        accomp_test::loadedHeader()->lSectExistFlg |= 1u << 12;
        PlayObject& p = acc_sPlayObject;
        p.runFlag = c.running ? 0x7F : 0;
        p.curSect = p.nextSect = c.cur;
        p.mainSect = 0;
        p.fillHold = c.fillHold;
        p.measPos = c.measPos;
        p.sectChgState = kTmgNone;
        acc_VSectChgPanelSw(c.sw);
        EXPECT_TRUE(c.curAfter == kAny || p.curSect == c.curAfter) << int(p.curSect);
        EXPECT_TRUE(c.nextAfter == kAny || p.nextSect == c.nextAfter) << int(p.nextSect);
        EXPECT_EQ(p.fillHold, c.fillHoldAfter);
        EXPECT_TRUE(c.nextAfter != kNoSection || p.sectChgState == kTmgNone) << p.sectChgState;
    }
}

TEST_F(PanelSwitches, DefaultSectionsFollowWhatTheStyleHas) {
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("sections_misc")), 0);
    StyleHeader* h = acc_psHeader;
    ASSERT_EQ(h, accomp_test::loadedHeader());
    acc_VSetDefaultSect(0x21);  // Ending B: absent
    EXPECT_EQ(h->bDefEndingSect, 0xFF);
    EXPECT_EQ(h->reserved472[0], 0xFF);
    EXPECT_EQ(h->reserved472[1], 0xFF);
    h->bDefIntroSect = 0xFF;
    acc_VSetDefaultSect(0x00);  // Intro A: present
    EXPECT_EQ(h->bDefIntroSect, 8);
    EXPECT_EQ(acc_BGetDefaultIntro(), 0x00);
    acc_VSetDefaultSect(0x10);  // a fill code: nothing
    EXPECT_EQ(h->bDefIntroSect, 8);
}

TEST_F(PanelSwitches, AbcModeOffIgnoresChordsUntilAnotherMode) {
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    const std::uint32_t cancelled = 0 | (34u << 8) | (0u << 16) | (30u << 24);
    acc_VChgAbcMode(13);
    EXPECT_EQ(acc_uChord, cancelled);
    acc_VChgChord(5, 0, 5, 0);
    EXPECT_EQ(acc_uChord, cancelled);
    acc_VChgAbcMode(15);  // the stored mode again
    acc_VChgChord(5, 0, 5, 0);
    EXPECT_EQ(acc_uChord, cancelled);
    acc_VChgAbcMode(1);
    acc_VChgChord(5, 0, 5, 0);
    EXPECT_EQ(acc_uChord, 5u | (5u << 16));
}

TEST_F(PanelSwitches, PartSwitchesSetAndClearTheirParts) {
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    struct {
        std::uint32_t code;
        std::uint16_t flags;
    } steps[] = {
        {0x000500, 0xFC00},  // parts 8 and 9 off
        {0x000501, 0xFF00},  // and on again
        {0x000700, 0x3F00},  // 14 and 15 off
        {0x000A00, 0x3B00},  // part 10 off
        {0x000001, 0xFF00},  // all on
        {0x121234, 0x1234},  // the flags as given
    };
    for (const auto& s : steps) {
        acc_VPartCtrl(s.code);
        EXPECT_EQ(acc_HGetOnPart(), s.flags) << std::hex << s.code;
    }
    // Job 19 also stops parts 8 and 9 sending their set-up.
    acc_VPartCtrl(0x130500);
    EXPECT_FALSE(acc_PartObjOf(8)->setupEnabled);
    EXPECT_FALSE(acc_PartObjOf(9)->setupEnabled);
    EXPECT_TRUE(acc_PartObjOf(10)->setupEnabled);
}

TEST_F(PanelSwitches, MailJobsReachTheirCommandsWithTheirOwnArguments) {
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    acc_VMailJob(0x1A0003, 0);  // measure groove 3: the job takes bits 0-15
    EXPECT_EQ(acc_HGetMeasGrooveTemplate(), 3);
    acc_VMailJob(0x0D0005, 0);
    EXPECT_EQ(acc_BGetWEXLinkTiming(), 5);
    acc_VMailJob(0x0F000D, 0);
    EXPECT_EQ(acc_bABCMode, 13);
    acc_VMailJob(0x0F0001, 0);
    acc_VMailJob(0x160001, 0);
    EXPECT_EQ(acc_BGetAcmpTouchOnOff(), 0x7F);
    acc_VMailJob(0x120000 | 0x0300, 0);
    EXPECT_EQ(acc_HGetOnPart(), 0x0300);
    // Dynamics: bits 20-23 pick the setter, bit 19 one part object.
    acc_VMailJob(0x290005, 0);  // template 5 for part object 9
    EXPECT_EQ(acc_PartObjOf(9)->dynTemplateNum, 5);
    EXPECT_EQ(acc_PartObjOf(10)->dynTemplateNum, 0);
    acc_VMailJob(0x200004, 0);  // template 4 for all
    EXPECT_EQ(acc_PartObjOf(10)->dynTemplateNum, 4);
    acc_VMailJob(0x600004, 0);  // no setter: nothing
    EXPECT_EQ(acc_PartObjOf(10)->dynTemplateNum, 4);
}

TEST(PanelGetters, GrooveNumbersRoundTripThroughBeatAndSwing) {
    // The two tables are transcribed apart: each template's beat, swing and
    // variant lead back to it.
    for (int n = 0; n < 54; ++n) {
        const std::uint64_t v = acc_LGrooveToBeatSwing(n);
        EXPECT_EQ(acc_BBeatConvertSwingToGroove(std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)), n)
            << n;
    }
    EXPECT_EQ(acc_LGrooveToBeatSwing(17), 0x010200u);
    EXPECT_EQ(acc_LGrooveToBeatSwing(54), 0u);
    EXPECT_EQ(acc_BBeatConvertSwingToGroove(0, 2, 3), 3);  // a pair with no group of its own: straight
}

TEST_F(PanelSwitches, SwitchGettersNameTheirSectionsWithoutAPresenceTest) {
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    acc_sPlayObject.mainSect = 3;
    struct {
        std::uint8_t sw, code;
    } cases[] = {{16, 0x10}, {17, 0x13}, {18, 0x12}, {19, 0x08}, {1, 0x09}};
    for (const auto& c : cases) EXPECT_EQ(acc_BGetNextSectFromPnlSw(c.sw), c.code) << int(c.sw);
    acc_sPlayObject.curSect = 2;  // Main C: absent, Main D's stand-in is Main B
    EXPECT_EQ(acc_BGetNextSectExitStyleCreator(), 0x09);
    EXPECT_EQ(acc_LGetPlayTempAdr() + 0xAE0, reinterpret_cast<std::uint8_t*>(acc_psHeader));
}

TEST_F(PanelSwitches, StyleChangeJobSetsTheHooksOfItsType) {
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    PlayObject& p = acc_sPlayObject;
    struct {
        std::uint32_t type, value;
        bool effectOut, wexConfirmed;
        SetSectHook startHook;
        ChkSectHook checkHook;
    } cases[] = {
        {0, 0, true, true, acc_VSetSectAtStyle_On, acc_BChkSectNumAtStyle_Normal},
        {1, 0, false, true, acc_VSetSectAtStyle_Off, acc_BChkSectNumAtStyle_Normal},
        {3, 42, false, false, acc_VSetSectAtStyle_Off, acc_BChkSectNumAtStyle_Regist},
        {4, 0x09FF0064, true, true, acc_VSetSectAtStyle_On, acc_BChkSectNumAtStyle_Normal},
        {5, 0, false, false, acc_VSetSectAtStyle_Off, acc_BChkSectNumAtStyle_Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        acc_VStyleChgCancel(c.type, c.value);
        EXPECT_EQ(acc_bStyLoadStatus, 1);
        EXPECT_EQ(p.styleChgState, kStyChgNone);
        EXPECT_EQ(p.sendDspSysExFn == acc_VSendDspSysExAll, c.effectOut);
        EXPECT_EQ(acc_bWEXLinkOkNg != 0, c.wexConfirmed);
        EXPECT_EQ(acc_VVirtSetSect, c.startHook);
        EXPECT_EQ(acc_VVirtChkSectNum, c.checkHook);
        EXPECT_EQ(acc_lRgstBankNum, c.type == 3 ? 42u : 0u);
    }
    // Type 4's value: entry section code 0x09, no following one, tempo 100.
    acc_VStyleChgCancel(4, 0x09FF0064);
    EXPECT_EQ(acc_bTunescoutSectFrom, 0x09);
    EXPECT_EQ(acc_bTunescoutSectTo, 0xFF);
    EXPECT_EQ(acc_lTunescoutTempo, 100u);
    // No entry section: a following main takes its place; tempo 0 is 120.
    acc_VStyleChgCancel(4, 0xF00A0000);
    EXPECT_EQ(acc_bTunescoutSectFrom, 0x0A);
    EXPECT_EQ(acc_bTunescoutSectTo, 0x0A);
    EXPECT_EQ(acc_lTunescoutTempo, 120u);
    acc_VStyleChgCancel(6, 0);  // ends the load
    EXPECT_EQ(acc_bStyLoadStatus, 0);
}
