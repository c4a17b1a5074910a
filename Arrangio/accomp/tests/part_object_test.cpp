// Part objects: their tables, velocity and volume shaping, the senders with
// the revoice record, and the all-part switches, read back from the
// bouncer's capture list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Arrangio/accomp/tracks/PartObject.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "platform/testing/Bytes.h"
#include "support/Capture.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using Arrangio::styleconv::sEventRcv;
using nw::testing::hexString;

namespace {

using accomp_test::drainCaptured;

// Drives parts 8 to 15 of the accompaniment and compares the MIDI bytes they emit, after a plain
// test has checked the constant tables they draw on. The fixture starts the engine, initialises
// the eight parts again and empties the shared capture list, so a test begins without the
// start-up's own output. Tests then call senders, shapers or switches and compare what
// drainCaptured returns as hex strings, in which the low digit of a channel status is the part
// number. Draining also empties the list, so a comparison covers just the sends since the previous
// drain, and set-up sends have to be drained away first.
class PartObjects : public ::testing::Test {
protected:
    void SetUp() override {
        accomp_test::startEngine();
        for (int part = 8; part <= 15; ++part) acc_VInitPartObject(acc_PartObjOf(part), part);
        sEventRcv.clear();
    }
    void TearDown() override { sEventRcv.clear(); }
    static PartObject* part(int n) { return acc_PartObjOf(n); }
};

}  // namespace

// Checks the constant tables without starting the engine: sampled entries as literal numbers,
// whole tables against the formula they follow. The dynamics rows hold 480 factors in percent, and
// a template lists 32 rows, which makes 32 * 480 = 15360 ticks, or two bars of 7680.
TEST(PartTables, ConversionsAndDynamicsRows) {
    // These samples equal the index times 6.5536, rounded up: 2 gives 13.1 and is stored as 14,
    // 100 gives 655.36 and is stored as 656.
    EXPECT_EQ((std::vector<int>{acc_htStrengthConvert[0], acc_htStrengthConvert[1], acc_htStrengthConvert[2],
                                acc_htStrengthConvert[3], acc_htStrengthConvert[4], acc_htStrengthConvert[99],
                                acc_htStrengthConvert[100]}),
              (std::vector<int>{0, 7, 14, 20, 27, 649, 656}));
    // These equal the index times 0.32, rounded to the nearest: 98 gives 31.36 and is stored as
    // 31, 99 gives 31.68 and is stored as 32. Full scale is therefore 32, not 100.
    EXPECT_EQ((std::vector<int>{acc_htBoostExpandConvert[0], acc_htBoostExpandConvert[1],
                                acc_htBoostExpandConvert[2], acc_htBoostExpandConvert[3],
                                acc_htBoostExpandConvert[4], acc_htBoostExpandConvert[5],
                                acc_htBoostExpandConvert[98], acc_htBoostExpandConvert[99],
                                acc_htBoostExpandConvert[100]}),
              (std::vector<int>{0, 0, 1, 1, 1, 2, 31, 32, 32}));
    // Against the run-time maths library.
    const double gains[9] = {6, 4.5, 3, 1.5, 0, -0.5, -1, -2, -3};
    // A gain g scales a velocity by 10^(g/40), and positive gains are capped at 127 so that the
    // result stays a valid MIDI value. At 6 the factor is 1.41, so 100 would become 141 and is
    // held at 127.
    for (int t = 0; t < 9; ++t)
        for (int v = 0; v < 128; ++v)
            ASSERT_EQ(acc_btVelocityOffset[t][v],
                      std::min(127L, std::lround(std::floor(v * std::pow(10, gains[t] / 40) + 0.5))))
                << t << " " << v;
    // 127 * 10^(-3/40) is 106.9, which rounds to 107; the touch checks further down rely on this
    // entry.
    EXPECT_EQ(acc_btVelocityOffset[8][127], 107);
    // Entry 0 is left out because 127 / v has no value there; the table holds 255 for it. One step
    // is 0.375, so 64 gives 11.9 / 0.375 = 31.7, and adding 0.54 before the floor makes it 32.
    for (int v = 1; v < 128; ++v)
        ASSERT_EQ(acc_btVolChgGmtoDb[v], int(std::floor(40 * std::log10(127.0 / v) / 0.375 + 0.54))) << v;
    // The loop stops short of entry 255. The formula would still give 1 there (0.517 + 0.5), while
    // the table holds 0, so the step that stands for volume 0 comes back as silence.
    for (int s = 0; s < 255; ++s)
        ASSERT_EQ(acc_btVolChgDbtoGm[s], int(std::floor(127 * std::pow(10, -0.375 * s / 40) + 0.5))) << s;
    EXPECT_EQ((std::vector<int>{acc_btVolChgGmtoDb[0], acc_btVolChgGmtoDb[1], acc_btVolChgGmtoDb[64],
                                acc_btVolChgGmtoDb[126], acc_btVolChgGmtoDb[127], acc_btVolChgDbtoGm[0],
                                acc_btVolChgDbtoGm[32], acc_btVolChgDbtoGm[255]}),
              (std::vector<int>{255, 224, 32, 0, 0, 127, 64, 0}));
    for (int i = 0; i < 16; ++i) EXPECT_EQ(acc_pbtVelocityOffsetTable[i], acc_btVelocityOffset[8]);

    // Row 5, a smooth fall from 400 to 100, through its quoted samples.
    const std::uint16_t* row5 = acc_htDynamicsPartialTable[5];
    // Entries 240 and 180 of this row show that the fall is steepest around the middle: 373 at
    // 180, 250 half way, and 127 at 300.
    EXPECT_EQ((std::vector<int>{row5[0], row5[100], row5[180], row5[240], row5[300], row5[380], row5[420], row5[479]}),
              (std::vector<int>{400, 399, 373, 250, 127, 101, 100, 100}));
    for (int t = 1; t < 480; ++t) ASSERT_LE(row5[t], row5[t - 1]) << t;
    // Half-row moves take the half-way value at the middle of their half.
    EXPECT_EQ(acc_htDynamicsPartialTable[13][120], 250);
    // The second half goes from 100 to 0, so its middle is 50, as the first half's middle is (400
    // + 100) / 2 = 250.
    EXPECT_EQ(acc_htDynamicsPartialTable[13][360], 50);
    EXPECT_EQ(acc_htDynamicsPartialTable[3][239], 100);
    // This row drops from 100 to 0 between two neighbouring entries, where row 13 slides.
    EXPECT_EQ(acc_htDynamicsPartialTable[3][240], 0);
    EXPECT_EQ(acc_htDynamicsPartialTable[21][100], 400);
    EXPECT_EQ(acc_htDynamicsPartialTable[21][479], 0);
    const int template1[4] = {5, 8, 12, 9}, template8[4] = {17, 1, 1, 1};
    // Templates 1 and 8 repeat after four rows, that is 4 * 480 = 1920 ticks, one beat. Templates
    // 0 and 17 use table 1 throughout. The comparison is of pointers: a template must refer to the
    // shared row, and an equal copy would fail.
    for (int r = 0; r < 32; ++r) {
        EXPECT_EQ(acc_stDynamics[0][r], acc_htDynamicsPartialTable[1]);
        EXPECT_EQ(acc_stDynamics[1][r], acc_htDynamicsPartialTable[template1[r % 4]]);
        EXPECT_EQ(acc_stDynamics[8][r], acc_htDynamicsPartialTable[template8[r % 4]]);
        // 16 rows make a bar, so rows 19 and 20 are rows 3 and 4 of the second bar.
        const int five = r == 3 || r == 19 ? 3 : r == 4 || r == 20 ? 4 : 1;
        EXPECT_EQ(acc_stDynamics[5][r], acc_htDynamicsPartialTable[five]);
        EXPECT_EQ(acc_stDynamics[17][r], acc_htDynamicsPartialTable[1]);
    }
}

TEST_F(PartObjects, VelocityShaping) {
    PartObject* p = part(10);
    struct Case {
        const char* what;
        int templ, strength, expand, boost, position, velocity, expected;
    };
    // Positions pick a row and an entry: 480 + 479 is row 1, entry 479. Row 1 of template 1 is
    // table 8, which ends at factor 0, and the result is then 1 because a note-on with velocity 0
    // would end the note. For "a factor in a row's fall", entry 240 is 250 percent, so 64 becomes
    // 160 and is held at 127. Expand 50 converts to 16 of 32, which agrees with halving the
    // distance from 64: 64 + 36 / 2 = 82.
    const Case cases[] = {
        {"initial factors leave it", 0, 100, 100, 100, 1234, 100, 100},
        {"expand 16", 0, 100, 50, 100, 0, 100, 82},
        {"factor 400 saturates", 1, 100, 100, 100, 0, 100, 127},
        {"factor 0 gives 1", 1, 100, 100, 100, 480 + 479, 100, 1},
        {"a factor in a row's fall", 1, 100, 100, 100, 240, 64, 127},
        {"the cycle is two bars", 1, 100, 100, 100, 15360 + 480 + 479, 100, 1},
        {"strength 0 ignores the template", 1, 0, 100, 100, 480 + 479, 100, 100},
        {"boost 0", 0, 100, 100, 0, 0, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All four settings are written for each case, so no case depends on what the one before
        // it left behind.
        acc_VPartObjOnePartSetDynamicsTemplate(c.templ, 10);
        acc_VPartObjOnePartSetDynamicsStrength(c.strength, 10);
        acc_VPartObjOnePartSetDynamicsExpand(c.expand, 10);
        acc_VPartObjOnePartSetDynamicsBoost(c.boost, 10);
        EXPECT_EQ(p->velocityFn(p, c.position, std::uint8_t(c.velocity)), c.expected);
    }
    // Touch on passes the velocity through the offset table first (table 8:
    // 127 to 107); part 13 takes it in its volume instead.
    acc_VPartObjAllPartSetDynamicsTemplate(0);
    // The last case left part 10 with boost 0, which turns a velocity into 1. These calls bring
    // the factors back to neutral, so the offset table alone accounts for the results below.
    acc_VPartObjAllPartSetDynamicsStrength(100);
    acc_VPartObjAllPartSetDynamicsExpand(100);
    acc_VPartObjAllPartSetDynamicsBoost(100);
    acc_VPartObjAllPartSetOffsetVolume(80);  // past the 16 settings: the last
    acc_VPartObjAllPartSetAcmpTouchOn();
    EXPECT_EQ(p->velocityFn(p, 0, 127), 107);
    EXPECT_EQ(part(13)->velocityFn(part(13), 0, 127), 127);
    EXPECT_EQ(part(13)->volumeFn(part(13), 127), 107);
    acc_VPartObjAllPartSetAcmpTouchOff();
    EXPECT_EQ(p->velocityFn(p, 0, 127), 127);
    // Both offset-volume changes resend part 13's volume.
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"BD 07 64", "BD 07 64"}));
}

TEST_F(PartObjects, StyleVolumeAttenuates) {
    StyleHeader h{};
    h.lTempo = 500000;
    h.bStyleVolume = 8;
    // The engine's global header pointer is aimed at a local object, so it has to be put back
    // before the test returns. The checks in between are EXPECTs, which carry on after a failure
    // and so still reach that line.
    StyleHeader* saved = acc_psHeader;
    acc_psHeader = &h;
    EXPECT_EQ(part(8)->volumeFn(part(8), 100), 84);  // 11 steps + 8 = 19 steps down
    h.bStyleVolume = 250;
    EXPECT_EQ(part(8)->volumeFn(part(8), 100), 0);   // past the table: silent
    // Volume 100 lies 11 steps down, and 11 steps convert back to 100.15, rounded to 100, so a
    // style volume of 0 costs nothing in the trip through the two tables.
    h.bStyleVolume = 0;
    EXPECT_EQ(part(8)->volumeFn(part(8), 100), 100);
    acc_psHeader = saved;
}

TEST_F(PartObjects, SendersAndTheRevoiceRecord) {
    PartObject* p = part(11);
    acc_VPartObjSendVol(p, 90);
    acc_VPartObjSendPan(p, 20);
    acc_VPartObjSendDsp(p, 30);
    acc_VPartObjSendCC81(p, 5);
    acc_VPartObjSendDryLevel(p, 100);
    acc_VPartObjSendEqTrebFreq(p, 40);
    acc_VPartObjSendMWAMOD(p, 3);
    // The first four senders are controller messages; the last three have no controller and go out
    // as system exclusive, with the part (0B), the parameter and the value just before F7.
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"BB 07 5A", "BB 0A 14", "BB 5E 1E", "BB 51 05",
                                                 "F0 43 10 4C 08 0B 11 64 F7", "F0 43 10 4C 08 0B 77 28 F7",
                                                 "F0 43 10 4C 08 0B 22 03 F7"}));
    EXPECT_EQ(p->sent[kPbVolume], 90);
    EXPECT_EQ(p->sent[kPbEqTrebleFreq], 40);

    // A revoice record with volume 90 and a fixed voice blocks those senders.
    std::uint8_t records[8 * kPartRecordBytes];
    // 0xFF in a record means that the field is not fixed, so filling the array first leaves all
    // parts free to send until single bytes are set.
    std::memset(records, 0xFF, sizeof records);
    // The records run from part 15 down to part 8, so part 11 is the fifth, at index 4.
    std::uint8_t* rec11 = records + (15 - 11) * kPartRecordBytes;
    rec11[kPbVolume] = 90;
    rec11[kPbBankMsb] = 0;
    rec11[kPbBankLsb] = 0;
    rec11[kPbProgram] = 5;
    // The parts keep pointers into this local array, as the next checks show, so the later call
    // with the style header must come before the array goes out of scope.
    acc_VPartObjAllPartSetRvceDataPtr(records);
    EXPECT_EQ(p->revoice, rec11);
    EXPECT_EQ(part(15)->revoice, records);
    acc_VPartObjSendVol(p, 50);
    acc_VPartObjSendPrgChg(p, 1, 2, 3);
    acc_VPartObjSendPan(p, 21);
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"BB 0A 15"}));
    // The blocked send of 50 is not recorded either: sent still holds the last volume that really
    // went out.
    EXPECT_EQ(p->sent[kPbVolume], 90);
    // The style header as the records: every part back to its own all-0xFF one.
    acc_VPartObjAllPartSetRvceDataPtr(reinterpret_cast<std::uint8_t*>(acc_psHeader));
    EXPECT_EQ(p->revoice, acc_RevoiceTrkData[11]);
    EXPECT_EQ(p->revoice[kPbVolume], 0xFF);
    acc_VPartObjSendVol(p, 50);
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"BB 07 32"}));
}

TEST_F(PartObjects, VoicesPitchBendAndDataEntry) {
    // Bank MSB 127 on part 12 first sets its part mode; part 8 does not.
    acc_VPartObjSendMod(part(12), 9);
    // Discards the modulation message; what matters is that part 12 now remembers the value 9,
    // which a voice change sends again after the program change.
    drainCaptured();
    acc_VPartObjSendPrgChg(part(12), 127, 0, 25);
    acc_VPartObjSendPrgChg(part(8), 127, 0, 25);
    // The part mode message has to precede the bank select. Part 8 never had a modulation value,
    // so its voice change ends with 0.
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"F0 43 10 4C 08 0C 07 01 F7", "BC 00 7F", "BC 20 00", "CC 19 00",
                                                 "BC 01 09", "B8 00 7F", "B8 20 00", "C8 19 00", "B8 01 00"}));
    // Pitch bend keeps its bytes; RPN 0/0 switches the sender to the always
    // form, which returns to the normal one at its next bend.
    PartObject* p = part(14);
    acc_VPartObjSendPitchBend(p, 0x10, 0x50);
    EXPECT_EQ(p->sent[kPbBendLsb], 0x10);
    EXPECT_EQ(p->sent[kPbBendMsb], 0x50);
    // The value comes first and the code second: code 13 selects RPN 0/0, the bend range, and
    // sends 12 as data entry. Code 116 below selects NRPN 1/100, the decay.
    acc_VPartObjSendDataEntryMsb(p, 12, 13);
    EXPECT_EQ(p->pitchBendFn, &acc_VPartObjSendPitchBend_Always);
    acc_VPartObjSendPitchBend(p, 0, 0x40);
    EXPECT_EQ(p->pitchBendFn, &acc_VPartObjSendPitchBend_Normal);
    acc_VPartObjSendDataEntryMsb(p, 70, 116);
    acc_VPartObjSendDataEntryMsb(p, 70, 99);  // no such code: nothing
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"EE 10 50", "BE 65 00", "BE 64 00", "BE 06 0C", "EE 00 40",
                                                 "BE 63 01", "BE 62 64", "BE 06 46"}));
    EXPECT_EQ(p->sent[kPbBendRange], 12);
    EXPECT_EQ(p->sent[kPbDecay], 70);
    // The portamento list: controller 84, the new note, the old one ended.
    acc_VSendPrtmData(0x9A, 67, 72, 100);
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"BA 54 43", "9A 48 64", "9A 43 00"}));
}

TEST_F(PartObjects, SwitchesMuteAndRestore) {
    acc_VPartObjAllPartSetAbcMdPartOn(0);
    for (int n = 8; n <= 15; ++n) EXPECT_EQ(part(n)->muteFlags, n >= 10 ? 4 : 0) << n;
    // Clears flag 4 again; left set, it would be mixed into the values compared below. The three
    // switches own separate bits (4, 8 and 16), so one cannot undo another's mute.
    acc_VPartObjAllPartSetAbcMdPartOn(7);
    acc_VPartObjAllPartSetPanelPartOn(0xFF00 & ~(1u << 9));
    acc_VPartObjAllPartSetInsEffectPartOn(0xFF00 & ~(1u << 15));
    for (int n = 8; n <= 15; ++n) EXPECT_EQ(part(n)->muteFlags, n == 9 ? 8 : n == 15 ? 16 : 0) << n;
    // A set bit gives its part 0 and a clear bit 127.
    acc_VPartObjAllPartSetPitchShiftOn(1u << 10);
    EXPECT_EQ(part(10)->pitchShift, 0);
    EXPECT_EQ(part(11)->pitchShift, 127);
    // Variation sends go to 0 and come back, for the parts that send one.
    acc_VPartObjSendDsp(part(9), 40);
    drainCaptured();
    // Switching off sends 0 but must keep the 40, or the restore would have nothing to send back.
    acc_VPartObjAllPartDspSendOff();
    acc_VPartObjAllPartDspSendRestore();
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"B9 5E 00", "B9 5E 28"}));
    // The drum voice check: part mode 3 for part 8, 2 for part 9; a fixed
    // voice is sent and marks the revoice mask.
    std::uint16_t revoice = 0, normal = 0;
    // Part 8 has no fixed voice, so it sends just its part mode and is marked in the normal mask:
    // its own bit 8, plus bit 1. Part 9 below goes into the revoice mask with bit 9 and bit 0.
    acc_VChkOutputRevoice(part(8), revoice, normal);
    EXPECT_EQ(normal, (1u << 8) | (1u << 1));
    // Part 9 points straight at this global record, so writing to it takes effect without another
    // call.
    acc_RevoiceTrkData[9][kPbBankMsb] = 127;
    acc_RevoiceTrkData[9][kPbBankLsb] = 0;
    acc_RevoiceTrkData[9][kPbProgram] = 16;
    acc_VChkOutputRevoice(part(9), revoice, normal);
    EXPECT_EQ(revoice, (1u << 9) | 1u);
    EXPECT_EQ(drainCaptured(), (std::vector<std::string>{"F0 43 10 4C 08 08 07 03 F7", "F0 43 10 4C 08 09 07 02 F7", "B9 00 7F",
                                                 "B9 20 00", "C9 10 00", "B9 01 00"}));
    // With set-up sending disabled the check stays silent, although part 9 still has its fixed
    // voice.
    acc_VPartObjDisableSendSetupData(part(9));
    acc_VPartObjRevoiceCheck(part(9), revoice, normal);
    EXPECT_TRUE(drainCaptured().empty());
}
