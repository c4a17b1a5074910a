// Chord changes of a track: the switch tables, the retrigger grid, and what
// a change does to a held key by its zone's retrigger rule (stop, slide,
// retrigger), switching a track off and on again, breaks, generated notes
// and the NGEN-CC note, read back from the bouncer's capture list.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/Tables.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/HostCallbacks.h"
#include "support/Capture.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using accomp_test::drainCaptured;
using Strings = std::vector<std::string>;

namespace {

constexpr std::uint32_t chordOf(int root, int type) {
    return std::uint32_t(root) | (std::uint32_t(type) << 8) | (std::uint32_t(root) << 16) |
           (std::uint32_t(type) << 24);
}
constexpr std::uint32_t kC = chordOf(0, 0), kF = chordOf(5, 0), kG = chordOf(7, 0);

class ChordChanges : public ::testing::Test {
protected:
    std::array<std::uint8_t, 65> rec{};
    TrackObject* t = &acc_sTrackObject[4];

    // A channel-10 record on part 10 playing in the section: every root and
    // type, source C major, rule 0 table 1 highest key 7, the given rtr.
    void makeRecord(int rtr, int length = 47) {
        rec = {};
        rec[0] = 'C', rec[1] = 't', rec[2] = 'b', rec[3] = '2';
        rec[7] = std::uint8_t(length);
        rec[8] = 4;
        rec[17] = 10;
        rec[18] = 0x80;
        rec[19] = 0x0F, rec[20] = 0xFF;
        rec[21] = 0x07, rec[22] = rec[23] = rec[24] = rec[25] = 0xFF;
        rec[kCtabUpperSplitPoint] = 127;
        for (int z = 0; z < 3; ++z) {
            std::uint8_t* zone = rec.data() + kCtabZones + 6 * z;
            zone[kZoneNttOnBass] = 1;
            zone[kZoneHighestKey] = 7;
            zone[kZoneHighLimit] = 127;
            zone[kZoneRtr] = std::uint8_t(rtr);
        }
    }
    // Links the track, sets chord C, switches it on and holds 67.
    void holdG() {
        std::uint16_t mask = 0;
        acc_VTrkObjSetCtabDataPtrSub(t, rec.data(), mask);
        EXPECT_EQ(mask, 1u << 10);
        acc_VTrkObjAllTrkSetChord(kC);
        t->trkOff = 0;
        acc_VTrkObjSendKeyOn(t, 67, 100);
        EXPECT_EQ(drainCaptured(), (Strings{"9A 43 64"}));
    }
    void SetUp() override {
        accomp_test::startEngine();
        Arrangio::styleconv::_setOutInitSetupMode(0);
        Arrangio::styleconv::sEventRcv.clear();
    }
    void TearDown() override { Arrangio::styleconv::sEventRcv.clear(); }
};

}  // namespace

TEST(ChordChangeTables, SwitchBitsAndRetriggerGrid) {
    EXPECT_EQ(acc_htRootSwNumBit[0], 0x0101);
    EXPECT_EQ(acc_htRootSwNumBit[7], 0x0180);
    EXPECT_EQ(acc_htRootSwNumBit[8], 0x0001);
    EXPECT_EQ(acc_htRootSwNumBit[11], 0x0008);
    EXPECT_EQ(acc_htTypeSwNumBit[0], 0x0401);
    EXPECT_EQ(acc_htTypeSwNumBit[34], 0x0004);
    EXPECT_EQ(acc_htTypeSwNumBit[35], acc_htTypeSwNumBit[3]);
    EXPECT_EQ(acc_htTypeSwNumBit[56], acc_htTypeSwNumBit[21]);
    EXPECT_EQ(acc_htTypeSwNumBit[45], acc_htTypeSwNumBit[32]);
    struct Point {
        int index;
        std::uint64_t delta;
    };
    for (const Point& p : {Point{0, 0}, Point{1, 319}, Point{319, 1}, Point{320, 0}, Point{321, 159},
                           Point{480, 0}, Point{481, 159}, Point{640, 0}, Point{641, 319}, Point{959, 1}})
        EXPECT_EQ(acc_ltRetriggerDeltaTime[p.index], p.delta) << p.index;
    int armed = 0;
    for (int i = 0; i < 960; ++i) armed += acc_btRetriggerOnOff[i] ? 1 : 0;
    EXPECT_EQ(armed, 160 + 80 + 80 + 160);
    EXPECT_EQ(acc_btRetriggerOnOff[(200 + 959) % 960], 127);  // a change at 200 arms one
    EXPECT_EQ(acc_btRetriggerOnOff[(100 + 959) % 960], 0);    // at 100 none
    EXPECT_EQ(acc_btKeyOffDrumNote[26] + acc_btKeyOffDrumNote[74] + acc_btKeyOffDrumNote[36], 2);
}

TEST_F(ChordChanges, HeldKeyByRetriggerRule) {
    struct Case {
        const char* what;
        int rtr, pitchShift;
        Strings atChange, atRetrigger;
        int keysAfter;
    };
    const Case cases[] = {
        {"stop", 0, 127, {"9A 43 00"}, {}, 0},
        {"slide", 1, 127, {"BA 54 43", "9A 48 64", "9A 43 00"}, {}, 1},
        {"pitch shift off: held", 1, 0, {}, {}, 1},
        // Within the window after the change the key takes the root nearest above.
        {"slide to root", 2, 127, {"BA 54 43", "9A 4D 64", "9A 43 00"}, {}, 1},
        {"retrigger", 3, 127, {"BA 54 43", "9A 48 64", "9A 43 00"}, {"9A 48 00", "9A 48 64"}, 1},
        {"an unknown rule stops", 9, 127, {"9A 43 00"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acc_sPlayObject.chordChgTimer = 0;
        makeRecord(c.rtr);
        holdG();
        t->part->pitchShift = std::uint8_t(c.pitchShift);
        acc_VTrkObjChgChord(t, kF);
        EXPECT_EQ(drainCaptured(), c.atChange);
        EXPECT_EQ(t->keyCount, c.keysAfter);
        EXPECT_EQ(acc_sPlayObject.chordChgTimer, -960);
        acc_VTrkObjAllTrkRetrigger();
        EXPECT_EQ(drainCaptured(), c.atRetrigger);
        acc_VTrkObjSendKeyOff(t, 67);
        drainCaptured();
        t->part->pitchShift = 127;
    }
}

TEST_F(ChordChanges, SameChordOffAndOnAgainAndBreaks) {
    makeRecord(3);
    holdG();
    acc_VTrkObjChgChord(t, kC);  // no change
    EXPECT_TRUE(drainCaptured().empty());
    // F's root switch is off: the track goes silent, the key ends and stays.
    rec[20] &= std::uint8_t(~(1u << 5));
    acc_VTrkObjChgChord(t, kF);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 43 00"}));
    EXPECT_EQ(t->trkOff, 127);
    EXPECT_EQ(t->keyCount, 1);
    // G passes: the track is reserved and the finishing step strikes the key.
    acc_VTrkObjChgChord(t, kG);
    EXPECT_TRUE(drainCaptured().empty());
    EXPECT_EQ(t->sendAllPending, 127);
    acc_VTrkObjChdChgOffTrkOnNormal(t);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 4A 64"}));
    EXPECT_EQ(t->sendAllPending, 0);
    // A break silences the track with no note-off from the change itself.
    acc_sPlayObject.breakOn = 0x7F;
    acc_VTrkObjChgChord(t, kC);
    acc_sPlayObject.breakOn = 0;
    EXPECT_TRUE(drainCaptured().empty());
    EXPECT_EQ(t->trkOff, 127);
    // A chord outside the tables fails the switches.
    acc_VTrkObjChgChord(t, chordOf(12, 0));
    EXPECT_EQ(t->chordRefused, 3);
    EXPECT_FALSE(acc_BTrkObjChordPasses(rec.data(), 0, 59));
    // A channel that does not play in the section stays silent for any chord.
    rec[18] = 0;
    acc_VTrkObjChgChord(t, kG);
    EXPECT_EQ(t->trkOff, 127);
    rec[18] = 0x80;
    acc_VTrkObjChgChord(t, kC);
    EXPECT_EQ(t->trkOff, 0);
}

TEST_F(ChordChanges, SlideReleaseAndRhythmSwitchOn) {
    // Switched off under rule 1: the first key slides out as the slide note,
    // which the release ends.
    makeRecord(1);
    holdG();
    rec[20] &= std::uint8_t(~(1u << 5));
    acc_VTrkObjChgChord(t, kF);
    EXPECT_EQ(drainCaptured(), (Strings{"BA 54 43"}));
    acc_VTrkObjChdChgAllTrkRsvOff();
    EXPECT_EQ(drainCaptured(), (Strings{"9A 43 00"}));
    EXPECT_EQ(t->slideNote, 0xFF);
    // A rhythm track keeps only the keys that land on its key-off notes.
    makeRecord(3);
    rec[17] = 8;
    std::uint16_t mask = 0;
    acc_VTrkObjSetCtabDataPtrSub(t, rec.data(), mask);
    acc_VTrkObjAllTrkSetChord(kC);
    t->trkOff = 127;
    for (std::uint8_t n : {26, 36, 72}) acc_VTrkObjSendKeyOn(t, n, 100);
    t->trkOff = 0;
    acc_VTrkObjChdChgOffTrkOnRhythm(t);
    EXPECT_EQ(drainCaptured(), (Strings{"98 1A 64", "98 48 64"}));
    ASSERT_EQ(t->keyCount, 2);
    EXPECT_EQ(t->keyBuf[1].source, 72);
}

TEST_F(ChordChanges, GeneratedNotes) {
    // One note pair (60, velocity 90) sounding 480 ticks at every change.
    makeRecord(1, 51);
    rec[54] = 2;
    rec[56] = 6;
    rec[57] = 60;
    rec[58] = 90;
    holdG();
    EXPECT_EQ(t->ngenCount, 1);
    EXPECT_EQ(t->ngenTicks, 480);
    acc_VTrkObjChgChord(t, kF);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 43 00", "9A 41 5A"}));
    EXPECT_EQ(t->keyCount, 0);
    EXPECT_EQ(t->ngenRemain, 480);
    acc_VTrkObjChgChord(t, kG);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 41 00", "9A 43 5A"}));

    // NGEN-CC: a note at changes to "no chord"; a second start ends the first.
    t->ngenRemain = 0;  // the generated notes' time ran out
    makeRecord(1);
    rec[49] = 1;
    rec[51] = 12;
    rec[52] = 48;
    rec[53] = 80;
    holdG();
    EXPECT_EQ(t->ngenCCTicks, 960);
    acc_VTrkObjChgChord(t, chordOf(0, 34));
    EXPECT_EQ(drainCaptured(), (Strings{"9A 30 50"}));
    acc_VTrkObjChgChord(t, chordOf(2, 34));
    const Strings second = drainCaptured();
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0], "9A 30 00");
    EXPECT_EQ(second[1], "9A 32 50");
    acc_VTrkObjChdChgNgenOffForCC(t);
    acc_VTrkObjChdChgNgenOffForCC(t);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 32 00"}));
}

namespace {

// A style image with a block of two records at 4096 (channels 8 and 10) and
// a track table for channel 10 at 8192 on part 11.
struct Image {
    alignas(16) std::uint8_t bytes[kImageCapacity] = {};
    StyleHeader& h = *reinterpret_cast<StyleHeader*>(bytes);
    void record(std::int64_t at, int channel, int part, std::uint32_t length = 57) {
        std::uint8_t* r = bytes + at;
        std::memcpy(r, "Ctb2", 4);
        r[4] = std::uint8_t(length >> 24), r[5] = std::uint8_t(length >> 16), r[6] = std::uint8_t(length >> 8);
        r[7] = std::uint8_t(length);
        r[8] = std::uint8_t(channel);
        r[17] = std::uint8_t(part);
    }
    Image() {
        record(4096, 8, 8);
        record(4096 + 65, 10, 10);
        record(8192, 10, 11);
        h.ltSectCtabOfs[0] = 4096;
        h.ltTrkCtabOfs[0][10] = 8192;
    }
};

}  // namespace

TEST_F(ChordChanges, SectionTablesLinkTracks) {
    static Image img;
    std::uint16_t mask = 0;
    acc_VTrkObjAllTrkSetCtabDataPtr(&img.h, 0, mask);
    EXPECT_EQ(acc_sTrackObject[8].ctab, img.bytes + 4096);
    EXPECT_EQ(acc_sTrackObject[10].ctab, img.bytes + 8192);  // the track table wins
    EXPECT_EQ(acc_sTrackObject[10].part, acc_PartObjOf(11));
    EXPECT_EQ(acc_sTrackObject[9].ctab, nullptr);
    EXPECT_EQ(mask, (1u << 8) | (1u << 11));
    // A fill's rhythm parts move to the second bank.
    acc_VTrkObjRhmTrkSetCtabDataPtr(&img.h, 0, mask);
    EXPECT_EQ(acc_sTrackObject[8].ctab, nullptr);
    EXPECT_EQ(acc_sTrackObject[16 + 8].ctab, img.bytes + 4096);
    EXPECT_EQ(acc_sTrackObject[10].ctab, img.bytes + 8192);
    EXPECT_EQ(mask, (1u << 8) | (1u << 11));

    // A track table of another channel is not linked, and its channel takes
    // no block record either; a ghost block reads as absent: the default set.
    img.bytes[8192 + 8] = 3;
    img.h.ltSectCtabOfs[0] = std::int32_t(0x80001000u);
    acc_VTrkObjAllTrkSetCtabDataPtr(&img.h, 0, mask);
    EXPECT_EQ(acc_sTrackObject[10].ctab, nullptr);
    EXPECT_EQ(acc_sTrackObject[8].ctab, acc_btCtabDefault.data());
    EXPECT_EQ(acc_sTrackObject[15].ctab, acc_btCtabDefault.data() + 7 * 55);
    EXPECT_EQ(acc_sTrackObject[16 + 8].ctab, nullptr);
    // A block record whose length runs past the image ends the walk after it;
    // a reference past the image reads as absent.
    img.bytes[8192 + 8] = 10;
    img.h.ltSectCtabOfs[0] = 4096;
    img.record(4096, 8, 8, 0xFFFFFFF0u);
    acc_VTrkObjAllTrkSetCtabDataPtr(&img.h, 0, mask);
    EXPECT_EQ(acc_sTrackObject[8].ctab, img.bytes + 4096);
    img.h.ltTrkCtabOfs[0][10] = std::int32_t(kImageCapacity) - 10;
    acc_VTrkObjAllTrkSetCtabDataPtr(&img.h, 0, mask);
    EXPECT_EQ(acc_sTrackObject[10].ctab, nullptr);
    img.record(4096, 8, 8);
    img.h.ltTrkCtabOfs[0][10] = 8192;
}

TEST_F(ChordChanges, SwitchingTracksOffAndOn) {
    makeRecord(1);
    holdG();
    // Stopped: switching off sends nothing but forgets the keys.
    acc_VTrkObjAllTrkOff();
    EXPECT_TRUE(drainCaptured().empty());
    EXPECT_EQ(t->keyCount, 0);
    EXPECT_EQ(t->trkOff, 127);

    acc_sPlayObject.runFlag = 0x7F;
    acc_VTrkObjAllTrkOn();
    EXPECT_EQ(t->trkOff, 0);
    acc_VTrkObjSendKeyOn(t, 67, 100);
    drainCaptured();
    // A part switch mutes the part: the track's notes end.
    const std::uint32_t before = acc_LTrkObjGetOnTrk();
    EXPECT_EQ(before, 1u << 4);
    acc_VPartObjAllPartSetPanelPartOn(0xFF00 & ~(1u << 10));
    acc_VTrkObjAllTrkChgOnOff(before);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 43 00"}));
    EXPECT_EQ(acc_LTrkObjGetOnTrk(), 0u);
    // Unmuted again: parts below 13 wait for their next key.
    acc_VPartObjAllPartSetPanelPartOn(0xFF00);
    acc_VTrkObjAllTrkChgOnOff(0);
    EXPECT_TRUE(drainCaptured().empty());
    EXPECT_EQ(t->sendAllPending, 127);
    EXPECT_EQ(t->keyCount, 0);
    // Parts 13-15 strike their held keys again when switched on.
    rec[17] = 13;
    std::uint16_t mask = 0;
    acc_VTrkObjSetCtabDataPtrSub(t, rec.data(), mask);
    acc_VTrkObjAllTrkSetChord(kC);
    t->trkOff = 0;
    acc_VTrkObjSendKeyOn(t, 67, 100);
    acc_VTrkObjAllTrkOff();
    EXPECT_EQ(drainCaptured(), (Strings{"9D 43 64", "9D 43 00"}));
    t->trkOff = 127;
    acc_VTrkObjSendKeyOn(t, 64, 100);  // held while silent
    acc_VTrkObjAllTrkOn();
    EXPECT_EQ(drainCaptured(), (Strings{"9D 40 64"}));
    acc_sPlayObject.runFlag = 0;
}
