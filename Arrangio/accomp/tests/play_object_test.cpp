// The play object, play control and the read objects: metrics, the groove,
// step limits, section-request timing and seeking.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/accomp/play/ReadObject.h"
#include "Arrangio/accomp/tracks/TrackObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/HostCallbacks.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;

TEST(PlayObject, MetricsOfATimeSignatureAndTheEffectSwitchOver) {
    struct Case {
        std::uint8_t numerator, exponent;
        std::uint64_t measLen, beatLen, checkInterval, changePoint;
    } cases[] = {{4, 2, 7680, 1920, 960, 6720}, {6, 3, 5760, 960, 480, 5280}, {3, 2, 5760, 1920, 960, 4800}};
    PlayObject po;
    for (const Case& c : cases) {
        acc_VInitPlayObject(&po);
        acc_VPlayObjChgMeter(&po, c.numerator, c.exponent);
        EXPECT_EQ(po.measLen, c.measLen);
        EXPECT_EQ(po.beatLen, c.beatLen);
        EXPECT_EQ(po.checkInterval, c.checkInterval);
        EXPECT_EQ(po.changePoint, c.changePoint);
    }
    acc_VInitPlayObject(&po);
    acc_VPlayObjChgTempo(&po, 120);
    EXPECT_EQ(po.dspPlayPoint, 7642u);
    EXPECT_EQ(po.dspSetPoint, 7641u);
    EXPECT_EQ(po.dspStage, 3);
    acc_VPlayObjChgTempo(&po, 30000);  // the lead would pass the measure
    EXPECT_EQ(po.dspPlayPoint, 1u);
}

TEST(PlayObject, GrooveZeroIsTheIdentityButCompletesTheBar) {
    PlayObject po;
    acc_VInitPlayObject(&po);
    std::uint64_t out = 0;
    for (int i = 0; i < 7; ++i) out += acc_LGrooveDeltaTime(&po, 960);
    EXPECT_EQ(out, 6720u);
    EXPECT_EQ(acc_LGrooveDeltaTime(&po, 960), 960u);  // to the bar line
    EXPECT_EQ(po.outputPos, 0u);
    // Template 1 plays the second eighth of a beat later: offset 160 with a
    // slope of -160 per beat from the middle of the beat.
    acc_VInitPlayObject(&po);
    acc_VPlayObjSetBeatGroove(&po, 1);
    EXPECT_EQ(acc_LGrooveDeltaTime(&po, 480), 480u + 40u);
    EXPECT_EQ(acc_LGrooveDeltaTime(&po, 480), 1040u - 520u);
    EXPECT_EQ(acc_LGrooveDeltaTime(&po, 160), 147u);
}

TEST(PlayControl, StepsStopAtCheckPointsAndRetriggerPoints) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    acc_VSectChgSectNum(0x07087F);
    acc_VChgChord(0, 0, 0, 0);
    EXPECT_EQ(acc_LPlaySequence(), 0u);  // not started: nothing moves
    EXPECT_EQ(acc_sPlayObject.nowTime, 0u);
    acc_LPlayStart();
    std::uint64_t at = 0;
    for (int i = 0; i < 200; ++i) {
        const std::uint64_t t = acc_LPlaySequence();
        ASSERT_GT(t, 0u);
        EXPECT_LE(t, 160u);  // the retrigger grid in an eighth: 0, 320, 480, 640
        at += t;
    }
    EXPECT_EQ(at, acc_sPlayObject.nowTime % (2 * 7680) + (at / (2 * 7680)) * 2 * 7680);  // no tick lost
    Arrangio::styleconv::sEventRcv.clear();
}

TEST(PlayControl, SectionRequestTiming) {
    NW_REQUIRE_PYTHON("mido");
    struct Case {
        std::uint32_t code;      // requested while Main A plays
        std::uint64_t askAt;     // measure position of the request
        std::uint8_t section;    // the engine section that follows
        std::uint64_t changeAt;  // output position of the change
    } cases[] = {
        {0x07097F, 100, 1, 1920},    // another main: the next beat
        {0x07097F, 3000, 1, 3840},
        {0x07087F, 100, 0, ~0ull},   // the main already playing: no change
        {0x07107F, 480, 4, 480},     // its fill within the first check interval: at once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.askAt);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
        acc_VSectChgSectNum(0x07087F);  // stopped: Main A at once
        EXPECT_EQ(acc_sPlayObject.curSect, 0);
        acc_VChgChord(0, 0, 0, 0);
        acc_LPlayStart();
        std::uint64_t pos = 0, changed = ~0ull;
        bool asked = false;
        while (pos < 7680) {
            if (!asked && pos >= c.askAt) {
                acc_VSectChgSectNum(c.code);
                asked = true;
            }
            const std::uint64_t before = pos;
            pos += acc_LPlaySequence();
            if (acc_sPlayObject.curSect != 0 && changed == ~0ull) changed = before;
        }
        EXPECT_EQ(changed, c.changeAt);
        if (c.changeAt != ~0ull) {
            EXPECT_EQ(acc_sPlayObject.curSect, c.section);
        }
        Arrangio::styleconv::sEventRcv.clear();
    }
}

TEST(ReadObject, SeekAppliesWhatLiesBeforeTheTarget) {
    // Program change 5 at 0, controller 7 = 90 at 3840, a note at 3840 (time
    // base 1920).
    const std::uint8_t seq[] = {'M', 'T', 'r', 'k', 0, 0, 0, 16,   0,    0xC0, 5,    0x9E, 0x00, 0xB0, 7, 90,
                                0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00};
    // With the initial set-up written (mode 1) the seek goes on through the
    // target's time and must step back before the note.
    for (std::uint8_t mode : {0, 1}) {
        SCOPED_TRACE(int(mode));
        accomp_test::startEngine();
        Arrangio::styleconv::_setOutInitSetupMode(mode);
        ReadObject ro;
        acc_VInitReadObject(&ro, 0);
        TrackObject& t = acc_sTrackObject[0];
        acc_VReadObjSetSeqDataPtrSub2(&ro, 0xFFFF, seq, seq + sizeof seq, 3840, 0);
        EXPECT_EQ(t.trkData[kPbProgram], 5);
        EXPECT_EQ(t.trkData[kPbVolume], 90);  // a control change at the target is applied
        EXPECT_EQ(t.keyCount, 0);             // the note waits for the read
        EXPECT_EQ(ro.eventTime, 3840u);
        EXPECT_EQ(acc_LReadObjReadEventData(&ro), 0u);  // the note, then the end
        EXPECT_EQ(t.keyCount, 1);
        EXPECT_EQ(acc_LReadObjReadEventData(&ro), 0u);  // the end keeps ending
    }
    Arrangio::styleconv::_setOutInitSetupMode(0);
}

TEST(ReadObject, DeltaTimesConvertWithTheRemainderCarried) {
    accomp_test::startEngine();
    StyleHeader* h = acc_psHeader;
    const std::uint16_t saved = h->hTimeBase;
    h->hTimeBase = 1000;
    const std::uint8_t seq[] = {'M', 'T', 'r', 'k', 0, 0, 0, 14, 1, 0xB0, 1, 1, 1, 1, 2, 1, 1, 3, 0, 0xFF, 0x2F, 0};
    ReadObject ro;
    acc_VInitReadObject(&ro, 1);
    acc_VReadObjSetSeqDataPtrSub2(&ro, 0, seq, seq + sizeof seq, 0, 0);
    std::vector<std::uint64_t> deltas = {ro.eventTime};
    for (int i = 0; i < 3; ++i) deltas.push_back(acc_LReadObjReadEventData(&ro));
    EXPECT_EQ(deltas, (std::vector<std::uint64_t>{1, 2, 2, 0}));
    h->hTimeBase = saved;
}

TEST(ReadObject, ASectionSelectControllerEndsTheDataOnAnyChannel) {
    accomp_test::startEngine();
    const std::uint8_t seq[] = {'M', 'T', 'r', 'k', 0, 0, 0, 10, 0, 0xBF, 3, 1, 0x60, 0x90, 60, 100, 0, 0};
    ReadObject ro;
    acc_VInitReadObject(&ro, 0);
    acc_VReadObjSetSeqDataPtrSub2(&ro, 0x0001, seq, seq + sizeof seq, 0, 0);
    EXPECT_EQ(acc_LReadObjReadEventData(&ro), 0u);
    EXPECT_EQ(acc_sTrackObject[0].keyCount, 0);
}

TEST(PlayControl, AChordChangeArmsARetriggerByItsPlaceInTheEighth) {
    NW_REQUIRE_PYTHON("mido");
    struct Case {
        std::uint64_t measPos;
        std::uint8_t armed;
    } cases[] = {{1000, 0}, {1200, 0x7F}, {1920, 0x7F}, {2080, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.measPos);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
        acc_VSectChgSectNum(0x07087F);
        acc_VChgChord(0, 0, 0, 0);
        acc_LPlayStart();
        // Channel 11 (retrigger rule 3) holds its note from 1920 to 3840.
        std::uint64_t pos = 0;
        while (pos < 2400) pos += acc_LPlaySequence();
        ASSERT_GT(acc_sTrackObject[11].keyCount, 0);
        const std::uint64_t saved = acc_sPlayObject.measPos;
        acc_sPlayObject.measPos = c.measPos;  // where in its eighth the change falls
        acc_VChgChord(7, 0, 7, 0);
        EXPECT_EQ(acc_sPlayObject.retriggerPending, c.armed);
        acc_sPlayObject.measPos = saved;
        Arrangio::styleconv::sEventRcv.clear();
    }
}

TEST(PlayControl, ASectionThatEndsWhereItBeginsStopsPlayback) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("multi")), 0);
    StyleHeader* h = accomp_test::loadedHeader();
    // Main A's data: an end of track at once, written past the image's end.
    const std::uint8_t empty[] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    std::memcpy(reinterpret_cast<std::uint8_t*>(h) + h->lTotalSize, empty, sizeof empty);
    h->ltSectSeqOfs[0] = h->lTotalSize;
    for (int t = 0; t < 16; ++t) h->ltTrkSeqOfs[0][t] = 0;
    acc_VSectChgSectNum(0x07087F);
    acc_VChgChord(0, 0, 0, 0);
    acc_LPlayStart();
    EXPECT_EQ(acc_LPlaySequence(), 0u);
    EXPECT_EQ(acc_sPlayObject.runFlag, 0);
    Arrangio::styleconv::sEventRcv.clear();
}
