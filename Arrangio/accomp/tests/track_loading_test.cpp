// Track loading: sections re-timed to 1920 ticks per quarter note, padded to
// whole measures, their notes closed, and the events a section keeps.
#include <gtest/gtest.h>

#include <string>

#include "Arrangio/accomp/Port.h"
#include "Arrangio/styleconv/HostCallbacks.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using accomp_test::fixture;
using accomp_test::loadStyle;
using accomp_test::sectionAsMido;

namespace {

class TrackLoading : public ::testing::Test {
protected:
    void SetUp() override {
        NW_REQUIRE_PYTHON("mido");
        Arrangio::styleconv::_setOutAllCCMode(0);
    }
    void TearDown() override { Arrangio::styleconv::_setOutAllCCMode(0); }
};

std::string on(int tick, int note, int velocity, int channel = 0) {
    return std::to_string(tick) + " note_on channel=" + std::to_string(channel) + " note=" + std::to_string(note) +
           " velocity=" + std::to_string(velocity) + "\n";
}

}  // namespace

TEST_F(TrackLoading, DeltasAreRetimedWithTheRemainderCarried) {
    ASSERT_EQ(loadStyle(fixture("div1000")), 0);
    // Deltas 1, 1, 1 at division 1000 become 1, 2, 2; the end pads to the
    // one-measure boundary at 7680 and closes the three sounding notes there.
    EXPECT_EQ(sectionAsMido(0), on(1, 60, 100) + on(3, 62, 100) + on(5, 64, 100) + on(7680, 60, 0) +
                                    on(7680, 62, 0) + on(7680, 64, 0) + "7680 end_of_track\n");
    EXPECT_EQ(my_acc_oGetSectionSeqMeasure(0), 1);
}

TEST_F(TrackLoading, SectionIsPaddedToWholeMeasuresAndItsNotesClosed) {
    ASSERT_EQ(loadStyle(fixture("three_and_a_half")), 0);
    EXPECT_EQ(my_acc_oGetSectionSeqMeasure(0), 4);
    EXPECT_EQ(my_acc_oGetSectionTicks(0), 4u * 7680);
    // The note at 3.5 bars is still sounding at the end: its end comes right
    // before the end of track, both at 4 bars.
    EXPECT_EQ(sectionAsMido(0), on(0, 60, 100) + "960 note_off channel=0 note=60 velocity=64\n" +
                                    on(26880, 67, 90) + on(30720, 67, 0) + "30720 end_of_track\n");
}

TEST_F(TrackLoading, LongSysExIsDroppedAndItsDeltaCarried) {
    ASSERT_EQ(loadStyle(fixture("sysex200")), 0);
    // The 200-byte SysEx at 100 (of 480) is gone; the note end after it keeps
    // its time, 130 x 4.
    EXPECT_EQ(sectionAsMido(0), on(0, 60, 100) + on(520, 60, 0) + "7680 end_of_track\n");
}

TEST_F(TrackLoading, SecondMarkerOfASectionDropsItsEvents) {
    ASSERT_EQ(loadStyle(fixture("second_main_a")), 0);
    EXPECT_EQ(accomp_test::loadedHeader()->lSectExistFlg, 1u);
    // Main A ends at the second marker, one bar in; note 61 is not in it.
    EXPECT_EQ(sectionAsMido(0), on(0, 60, 100) + "960 note_off channel=0 note=60 velocity=64\n7680 end_of_track\n");
}

TEST_F(TrackLoading, OtherControllersOnlyInTheAllControllersMode) {
    ASSERT_EQ(loadStyle(fixture("controllers")), 0);
    EXPECT_EQ(sectionAsMido(0), "40 control_change channel=2 control=7 value=99\n7680 end_of_track\n");
    Arrangio::styleconv::_setOutAllCCMode(1);
    ASSERT_EQ(loadStyle(fixture("controllers")), 0);
    EXPECT_EQ(sectionAsMido(0), "0 control_change channel=2 control=64 value=127\n"
                                "40 control_change channel=2 control=7 value=99\n7680 end_of_track\n");
}

TEST_F(TrackLoading, MultiSectionStyleKeepsEachSectionsEvents) {
    ASSERT_EQ(loadStyle(fixture("multi")), 0);
    const StyleHeader* h = accomp_test::loadedHeader();
    EXPECT_EQ(h->lSectExistFlg, (1u << 0) | (1u << 1) | (1u << 4));
    EXPECT_EQ(h->btSectMeasure[0], 1);
    EXPECT_EQ(h->btSectMeasure[1], 2);
    EXPECT_EQ(h->btSectMeasure[4], 1);
    EXPECT_EQ(h->bDefMainSect, 1);  // the last Main read
    EXPECT_EQ(h->bDefFillSect, 4);
    EXPECT_EQ(h->bDefIntroSect, 255);
    EXPECT_EQ(sectionAsMido(0),
              on(0, 36, 100, 8) + on(0, 40, 100, 10) + "0 control_change channel=10 control=7 value=90\n" +
                  "960 note_off channel=8 note=36 velocity=64\n" + "1920 note_off channel=10 note=40 velocity=64\n" +
                  on(1920, 60, 100, 11) + "1920 pitchwheel channel=11 pitch=512\n" +
                  "3840 note_off channel=11 note=60 velocity=64\n" + on(3840, 72, 100, 14) +
                  "3840 program_change channel=14 program=5\n" +
                  "4800 note_off channel=14 note=72 velocity=64\n7680 end_of_track\n");
    const std::string fill = sectionAsMido(4);
    EXPECT_NE(fill.find("note_on channel=8 note=42"), std::string::npos) << fill;
    EXPECT_NE(fill.find("7680 end_of_track"), std::string::npos) << fill;
}

TEST_F(TrackLoading, FrontNamesBreaksAndEmptySections) {
    ASSERT_EQ(loadStyle(fixture("sections_misc")), 0);
    const StyleHeader* h = accomp_test::loadedHeader();
    // Priority 1 on Main C beats priority 2 on Main B; both are renamed.
    EXPECT_EQ(h->bDefMainSect, 2);
    EXPECT_EQ(h->bDefMainPri, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h->btSectName[1])), "Bravo");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h->btSectName[2])), "Charlie");
    EXPECT_EQ(h->bDefIntroSect, 8);
    // "Break " ends Main C after one bar and its note is dropped.
    EXPECT_EQ(sectionAsMido(2), on(0, 52, 100, 1) + "960 note_off channel=1 note=52 velocity=64\n7680 end_of_track\n");
    // Main D's marker is followed at once by the next: two empty measures.
    EXPECT_EQ(sectionAsMido(3), "15360 end_of_track\n");
    EXPECT_EQ(h->btSectMeasure[3], 2);
    // A note off without its note on is dropped.
    EXPECT_EQ(sectionAsMido(8), "7680 end_of_track\n");
    EXPECT_EQ(h->lSectExistFlg, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 8));
    // The first CSEG that names a section keeps it.
    const std::int32_t first = h->ltSectCtabOfs[1];
    EXPECT_GT(first, 0);
    EXPECT_EQ(h->ltSectCtabOfs[2], first);
    EXPECT_EQ(h->ltSectCtabOfs[3], first + 16 * 65 + 1);
    EXPECT_EQ(h->ltSectCtabOfs[8], 0);
    EXPECT_EQ(h->lCtabBlkCnt, 2u);
}
