// Panel settings and getters: the break switch by where in the measure it is
// pressed, and what the getters report of a playing style.
#include <gtest/gtest.h>

#include "Arrangio/accomp/play/PanelControls.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;

TEST(PanelControls, BreakStartsNowOrAtTheBarLine) {
    struct Case {
        bool running;
        std::uint64_t measPos;
        std::uint8_t breakOnBefore, on;
        std::uint8_t breakOn, breakReserve, breakRelease;
    } cases[] = {
        {true, 1000, 0, 1, 0x7F, 0, 0},     // before the change point: at once
        {true, 7000, 0, 1, 0, 0x7F, 0},     // past it: at the next bar line
        {true, 1000, 0x7F, 1, 0, 0, 0},     // pressed again: released
        {true, 1000, 0x7F, 0, 0x7F, 0, 0x7F},  // switched off while running: at the bar line
        {false, 1000, 0x7F, 0, 0, 0, 0},    // switched off while stopped: at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measPos);
        accomp_test::startEngine();
        PlayObject& p = acc_sPlayObject;
        p.runFlag = c.running ? 0x7F : 0;
        p.measPos = c.measPos;
        p.breakOn = c.breakOnBefore;
        acc_VBreakCtrl(c.on);
        EXPECT_EQ(p.breakOn, c.breakOn);
        EXPECT_EQ(p.breakReserve, c.breakReserve);
        EXPECT_EQ(p.breakRelease, c.breakRelease);
        p.runFlag = 0;
    }
}

TEST(PanelControls, GettersReportThePlayingStyle) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    acc_VSectChgSectNum(0x07097F);  // Main B, stopped: at once
    acc_VChgChord(0, 0, 0, 0);
    acc_LPlayStart();
    for (int i = 0; i < 20; ++i) acc_LPlaySequence();
    EXPECT_EQ(acc_LGetSectDataFlg(), accomp_test::loadedHeader()->lSectExistFlg);
    EXPECT_EQ(acc_BGetSectNumInKmcs(), 0x09);
    EXPECT_EQ(acc_BGetMainSectInKmcs(), 0x09);
    EXPECT_EQ(acc_BGetNextSectInKmcs(), 0x09);
    EXPECT_EQ(acc_BGetStyleSectMeasNum(0x09), accomp_test::loadedHeader()->btSectMeasure[1]);
    EXPECT_EQ(acc_BGetSectMeasureNum(), accomp_test::loadedHeader()->btSectMeasure[1]);
    EXPECT_EQ(acc_BGetCountdownMeasure(), 0);  // only while an intro plays
    EXPECT_EQ(acc_BGetStsAllPartOn(), 0x7F);
    EXPECT_EQ(acc_BGetStsStyleChgReserved(), 0);
    EXPECT_EQ(acc_LGetTotalTime(), acc_sPlayObject.nowTime + acc_sPlayObject.outputPos - acc_sPlayObject.measPos);
    EXPECT_EQ(acc_LGetTempTopAdr(1) - acc_LGetTempTopAdr(0), 0x1015C0);
    EXPECT_EQ(acc_LGetTempTopAdr(7), acc_LGetTempTopAdr(3));
    acc_VChgBeatGroove(2);
    EXPECT_EQ(acc_HGetBeatGrooveTemplate(), 2);
    acc_VChgSetAllPartOn(0);
    EXPECT_EQ(acc_BGetStsAllPartOn(), 0);
    Arrangio::styleconv::sEventRcv.clear();
}
