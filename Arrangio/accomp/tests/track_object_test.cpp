// Track objects: keys on and off through the note transposition and the
// part, the held-key limit, silent tracks, the added root note, the
// portamento control and the part settings sent when a track starts to
// sound, read back from the bouncer's capture list.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <cstdio>
#include <string>
#include <vector>

#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/accomp/tracks/TrackControllers.h"
#include "Arrangio/accomp/tracks/TrackObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/HostCallbacks.h"
#include "platform/testing/Bytes.h"
#include "support/Capture.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using Arrangio::styleconv::sEventRcv;
using Strings = std::vector<std::string>;

namespace {

using accomp_test::drainCaptured;

class TrackObjects : public ::testing::Test {
protected:
    std::array<std::uint8_t, 65> ctab{};
    TrackObject* t = &acc_sTrackObject[3];

    void SetUp() override {
        accomp_test::startEngine();
        Arrangio::styleconv::_setOutInitSetupMode(0);
        // Source C major, split 0/127, every zone rule 0, table 1, highest key 7.
        ctab[kCtabSourceChordRoot] = 0;
        ctab[kCtabSourceChordType] = 0;
        ctab[kCtabUpperSplitPoint] = 127;
        for (int z = 0; z < 3; ++z) {
            std::uint8_t* zone = ctab.data() + kCtabZones + 6 * z;
            zone[kZoneNtr] = 0;
            zone[kZoneNttOnBass] = 1;
            zone[kZoneHighestKey] = 7;
            zone[kZoneLowLimit] = 0;
            zone[kZoneHighLimit] = 127;
            zone[kZoneRtr] = 1;
        }
        t->ctab = ctab.data();
        t->part = acc_PartObjOf(10);
        t->trkOff = 0;
        t->chordRefused = 0;
        t->chord = TrackChord{5, 0, 5, 0};  // F
        sEventRcv.clear();
    }
    void TearDown() override {
        Arrangio::styleconv::_setOutInitSetupMode(0);
        sEventRcv.clear();
    }
};

}  // namespace

TEST_F(TrackObjects, StartUpValues) {
    TrackObject fresh;
    acc_VInitTrackObject(&fresh, 9);
    EXPECT_EQ(fresh.trkOff, 127);
    EXPECT_EQ(fresh.chordRefused, 3);
    EXPECT_EQ(fresh.chord.type, 34);
    EXPECT_EQ(fresh.chord.bassType, 34);
    EXPECT_EQ(fresh.initData, acc_stDefaultRhythmTrkData);
    EXPECT_EQ(fresh.trkData[kPbBankMsb], 127);
    EXPECT_EQ(fresh.keyBuf[15].source, 0xFF);
    EXPECT_EQ(fresh.play, &acc_sPlayObject);
    EXPECT_EQ(acc_TrkObjSameBank(&acc_sTrackObject[20], 3), &acc_sTrackObject[19]);
    EXPECT_EQ(acc_TrkObjSameBank(&acc_sTrackObject[2], 9), &acc_sTrackObject[9]);
}

TEST_F(TrackObjects, KeysFollowTheChordOnTheirPart) {
    acc_VTrkObjSendKeyOn(t, 60, 100);
    acc_VTrkObjSendKeyOn(t, 64, 90);
    acc_VTrkObjSendKeyOff(t, 60);
    acc_VTrkObjSendKeyOff(t, 61);  // not held: nothing
    EXPECT_EQ(drainCaptured(), (Strings{"9A 41 64", "9A 45 5A", "9A 41 00"}));
    EXPECT_EQ(t->keyCount, 1);
    // The same key twice: key off ends the older one only.
    t->chord = TrackChord{0, 0, 0, 0};
    acc_VTrkObjSendKeyOn(t, 64, 90);
    acc_VTrkObjSendKeyOff(t, 64);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 40 5A", "9A 45 00"}));
    acc_VTrkObjSendKeyOff(t, 64);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 40 00"}));
    // The part's velocity shaping applies (expand 16: 100 to 82).
    acc_VPartObjOnePartSetDynamicsExpand(50, 10);
    acc_VTrkObjSendKeyOn(t, 67, 100);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 43 52"}));
}

TEST_F(TrackObjects, SeventeenthKeyStopsTheOldest) {
    t->chord = TrackChord{0, 0, 0, 0};
    for (int n = 40; n < 56; ++n) acc_VTrkObjSendKeyOn(t, std::uint8_t(n), 100);
    drainCaptured();
    acc_VTrkObjSendKeyOn(t, 70, 100);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 28 00", "9A 46 64"}));
    EXPECT_EQ(t->keyCount, 16);
    EXPECT_EQ(t->keyBuf[0].source, 41);
    EXPECT_EQ(t->keyBuf[15].source, 70);
}

TEST_F(TrackObjects, SilentTracksKeepKeysAndGeneratedNotesBlockThem) {
    t->trkOff = 127;
    acc_VTrkObjSendKeyOn(t, 60, 100);
    EXPECT_EQ(t->keyCount, 1);
    acc_VTrkObjSendKeyOff(t, 60);
    EXPECT_EQ(t->keyCount, 0);
    t->trkOff = 0;
    t->part->muteFlags = 8;  // the panel switched the part off
    acc_VTrkObjSendKeyOn(t, 60, 100);
    t->part->muteFlags = 0;
    EXPECT_TRUE(drainCaptured().empty());
    // While generated notes sound, keys are ignored both ways.
    t->ngenRemain = 100;
    acc_VTrkObjSendKeyOn(t, 62, 100);
    acc_VTrkObjSendKeyOff(t, 60);
    EXPECT_EQ(t->keyCount, 1);
    t->ngenRemain = 0;
    // No table in force: the key is held, nothing sounds.
    t->ctab = nullptr;
    acc_VTrkObjSendKeyOn(t, 62, 100);
    EXPECT_TRUE(drainCaptured().empty());
}

TEST_F(TrackObjects, AddedRootAndPortamentoControl) {
    // Rule 1, table 2: under D minor 7th the root voice C gains a D.
    for (int z = 0; z < 3; ++z) {
        ctab[kCtabZones + 6 * z + kZoneNtr] = 1;
        ctab[kCtabZones + 6 * z + kZoneNttOnBass] = 2;
    }
    ctab[kCtabAppendRoot] = 0x90;
    t->chord = TrackChord{2, 10, 2, 10};
    acc_VTrkObjSendKeyOn(t, 60, 100);
    EXPECT_EQ(t->keyBuf[0].addedVelocity, 116);
    acc_VTrkObjSendPrtmCtrl(t, 60);
    acc_VTrkObjSendKeyOff(t, 60);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 3C 64", "9A 3E 74", "BA 54 3C", "BA 54 3E", "9A 3C 00", "9A 3E 00"}));
}

TEST_F(TrackObjects, PartSettingsBeforeTheFirstNote) {
    t->trkData[kPbVolume] = 90;
    t->trkData[kPbProgram] = 33;
    t->trkData[kPbDryLevel] = 100;
    t->sendAllPending = 127;
    // With the init-setup output off nothing but the note is sent.
    acc_VTrkObjSendKeyOn(t, 60, 100);
    EXPECT_EQ(drainCaptured(), (Strings{"9A 41 64"}));
    EXPECT_EQ(t->sendAllPending, 0);
    Arrangio::styleconv::_setOutInitSetupMode(1);
    t->sendAllPending = 127;
    // The QV values come from the same-bank track on the part's channel (10).
    // It differs from what the part sent, so it is sent.
    acc_sTrackObject[10].trkData[kPbDryLevel] = 80;
    acc_VTrkObjSendKeyOn(t, 62, 100);
    EXPECT_EQ(drainCaptured(), (Strings{"BA 0B 7F", "BA 07 5A", "BA 0A 40", "BA 0B 7F", "BA 5B 28", "BA 5D 00",
                                "BA 5E 00", "F0 43 10 4C 08 0A 11 50 F7", "BA 00 00", "BA 20 00", "CA 21 00",
                                "BA 01 00", "BA 47 40", "BA 48 40", "BA 49 40", "BA 4A 40", "BA 50 00",
                                "BA 51 00", "BA 65 00", "BA 64 01", "BA 06 40", "BA 65 00", "BA 64 02",
                                "BA 06 40", "BA 63 01", "BA 62 08", "BA 06 40", "BA 63 01", "BA 62 09",
                                "BA 06 40", "BA 63 01", "BA 62 0A", "BA 06 40", "BA 63 01", "BA 62 64",
                                "BA 06 40", "BA 65 00", "BA 64 00", "BA 06 02", "EA 00 40", "9A 43 64"}));
    EXPECT_EQ(t->part->sent[kPbProgram], 33);
    // A revoice record fixes the volume for the whole set-up.
    t->part->revoice[kPbVolume] = 70;
    acc_VPartObjSendSetupData(t->part, t);
    EXPECT_EQ(drainCaptured()[0], "BA 07 46");
    // A silent track sends no settings.
    t->trkOff = 127;
    acc_VPartObjSendSetupData(t->part, t);
    EXPECT_TRUE(drainCaptured().empty());
}

TEST_F(TrackObjects, ControllerSetters) {
    acc_VTrkObjSetVol(t, 80);
    acc_VTrkObjSetPan(t, 10);
    acc_VTrkObjSetPrgChg(t, 7);
    EXPECT_EQ(drainCaptured(), (Strings{"BA 07 50", "BA 0A 0A", "BA 00 00", "BA 20 00", "CA 07 00", "BA 01 00"}));
    EXPECT_EQ(t->trkData[kPbVolume], 80);
    // Silent: stored, not sent.
    t->trkOff = 127;
    acc_VTrkObjSetVol(t, 81);
    EXPECT_TRUE(drainCaptured().empty());
    EXPECT_EQ(t->trkData[kPbVolume], 81);
    t->trkOff = 0;
    // Data entry follows the number in force; an unknown number stores nothing.
    acc_VTrkObjSetRpnMsb(t, 0);
    acc_VTrkObjSetRpnLsb(t, 0);
    acc_VTrkObjSetDataEntryMsb(t, 12);
    acc_VTrkObjSetNrpnMsb(t, 1);
    EXPECT_EQ(t->trkData[38], 127);
    acc_VTrkObjSetNrpnLsb(t, 50);
    acc_VTrkObjSetDataEntryMsb(t, 99);
    EXPECT_EQ(drainCaptured(), (Strings{"BA 65 00", "BA 64 00", "BA 06 0C"}));
    EXPECT_EQ(t->trkData[kPbBendRange], 12);
    // Part-record setters go to the part of index trkNo & 7 (here 11), whatever
    // the track's state.
    t->trkOff = 127;
    acc_VTrkObjSetDryLevel(t, 90);
    EXPECT_EQ(drainCaptured(), (Strings{"F0 43 10 4C 08 0B 11 5A F7"}));
    t->trkOff = 0;
    // Init-setup mode 1 with a reserved send-all: the whole set-up instead.
    Arrangio::styleconv::_setOutInitSetupMode(1);
    t->sendAllPending = 127;
    acc_VTrkObjSetExp(t, 100);
    const Strings all = drainCaptured();
    ASSERT_GT(all.size(), 10u);
    EXPECT_EQ(all[0], "BA 0B 64");
    EXPECT_EQ(t->sendAllPending, 0);
    // Other controllers only in the output-all-controllers mode; 16 always.
    my_acc_VTrkObjSetOtherCC(t, 70, 5);
    my_acc_VTrkObjSetCC16(t, 3);
    Arrangio::styleconv::_setOutAllCCMode(1);
    my_acc_VTrkObjSetOtherCC(t, 70, 5);
    Arrangio::styleconv::_setOutAllCCMode(0);
    EXPECT_EQ(drainCaptured(), (Strings{"BA 10 03", "BA 46 05"}));
}

TEST_F(TrackObjects, InitDataReachesEachPartOnce) {
    static std::uint8_t records[16 * kPartRecordBytes];
    for (int i = 0; i < 16; ++i) {
        std::memcpy(records + i * kPartRecordBytes, acc_stDefaultNormalTrkData, kPartRecordBytes);
        records[i * kPartRecordBytes + kPbVolume] = std::uint8_t(i);
    }
    acc_VTrkObjAllTrkSetInitDataPtr(records);
    EXPECT_EQ(acc_sTrackObject[3].trkData[kPbVolume], 12);
    EXPECT_EQ(acc_sTrackObject[16 + 15].initData, records);
    // Tracks 3 and 5 both on part 10: only channel 5, the higher, sends.
    TrackObject* other = &acc_sTrackObject[5];
    other->part = acc_PartObjOf(10);
    other->trkOff = 0;
    other->ctab = ctab.data();
    Arrangio::styleconv::_setOutInitSetupMode(2);  // not 1: nothing
    acc_VTrkObjAllTrkSendInitData();
    EXPECT_TRUE(drainCaptured().empty());
    Arrangio::styleconv::_setOutInitSetupMode(1);
    acc_VTrkObjAllTrkSendInitData();
    const Strings sent = drainCaptured();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], "BA 07 0A");  // record 15 - 5
    int volumes = 0;
    for (const std::string& s : sent) volumes += s.rfind("BA 07", 0) == 0 ? 1 : 0;
    EXPECT_EQ(volumes, 1);
    other->part = nullptr;
    other->trkOff = 127;
}
