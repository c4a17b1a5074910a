// Set-up data reception into the part records and the effect areas of the
// init-setup block, and the effect address classes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Arrangio/accomp/tracks/SetupReception.h"
#include "Arrangio/accomp/tracks/TrackControllers.h"
#include "platform/testing/Bytes.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using nw::testing::hexBytes;

namespace {

class SetupReception : public ::testing::Test {
protected:
    std::uint8_t records[16][kPartRecordBytes];
    void SetUp() override {
        accomp_test::startEngine();
        for (auto& r : records) std::memcpy(r, acc_stDefaultNormalTrkData, kPartRecordBytes);
        acc_VTrkObjAllTrkSetInitDataPtr(&records[0][0]);
    }
    void cc(int channel, std::uint8_t controller, std::uint8_t value) {
        const std::uint8_t d[2] = {controller, value};
        my_acc_VTrkObjRcvSetupData(std::uint8_t(0xB0 | channel), d, 2, &acc_sTrackObject[channel]);
    }
    std::uint8_t* recordOf(int channel) { return records[15 - channel]; }
};

}  // namespace

TEST(SetupReceptionTables, EffectAddressClasses) {
    std::vector<int> one, two;
    for (int a = 0; a < 128; ++a) {
        if (acc_btQvEffectCheck[a] == 1) one.push_back(a);
        if (acc_btQvEffectCheck[a] == 2) two.push_back(a);
    }
    EXPECT_EQ(one.size(), 20u + 20u + 32u);
    EXPECT_EQ(two.size(), 2u + 22u);
    EXPECT_EQ(acc_btQvEffectCheck[1], 0);
    EXPECT_EQ(acc_btQvEffectCheck[64], 2);
    EXPECT_EQ(acc_btQvEffectCheck[117], 1);
    EXPECT_EQ(acc_btQvEffectCheck[118], 0);
    EXPECT_EQ(acc_btQvEffect2Check[1], 2);
    EXPECT_EQ(acc_btQvEffect2Check[12], 1);
    EXPECT_EQ(acc_btQvEffect2Check[13], 0);
    EXPECT_EQ(acc_btQvEffect2Check[67], 2);
    EXPECT_EQ(acc_btQvEffect2Check[37], 1);
}

TEST_F(SetupReception, ChannelMessagesAndNumbers) {
    cc(10, 7, 90);
    cc(10, 93, 20);
    cc(10, 5, 33);  // not kept
    EXPECT_EQ(recordOf(10)[kPbVolume], 90);
    EXPECT_EQ(recordOf(10)[kPbChorus], 20);
    // Right after start no number is selected: a data entry is RPN 0/0.
    cc(3, 6, 12);
    EXPECT_EQ(recordOf(3)[kPbBendRange], 12);
    // RPN 0/1, then an NRPN select clears the RPN pair.
    cc(3, 101, 0);
    cc(3, 100, 1);
    cc(3, 6, 70);
    EXPECT_EQ(recordOf(3)[kPbFineTune], 70);
    cc(3, 99, 1);
    cc(3, 98, 8);
    cc(3, 6, 40);
    EXPECT_EQ(recordOf(3)[kPbVibratoRate], 40);
    cc(3, 98, 50);  // an NRPN nothing keeps
    cc(3, 6, 99);
    EXPECT_EQ(recordOf(3)[kPbFineTune], 70);
    // RPN 0/2 stores nothing.
    cc(3, 101, 0);
    cc(3, 100, 2);
    const std::vector<std::uint8_t> before(recordOf(3), recordOf(3) + kPartRecordBytes);
    cc(3, 6, 1);
    EXPECT_EQ(std::vector<std::uint8_t>(recordOf(3), recordOf(3) + kPartRecordBytes), before);
    const std::uint8_t program = 41, bend[2] = {0x11, 0x50};
    my_acc_VTrkObjRcvSetupData(0xC3, &program, 1, &acc_sTrackObject[3]);
    my_acc_VTrkObjRcvSetupData(0xE3, bend, 2, &acc_sTrackObject[3]);
    EXPECT_EQ(recordOf(3)[kPbProgram], 41);
    EXPECT_EQ(recordOf(3)[kPbBendLsb], 0x11);
    EXPECT_EQ(recordOf(3)[kPbBendMsb], 0x50);
    // A track still on a default record leaves it as it is.
    TrackObject lone;
    acc_VInitTrackObject(&lone, 4);
    const std::uint8_t vol[2] = {7, 1};
    my_acc_VTrkObjRcvSetupData(0xB4, vol, 2, &lone);
    EXPECT_EQ(acc_stDefaultNormalTrkData[kPbVolume], 100);
}

TEST_F(SetupReception, ParameterChanges) {
    std::uint8_t block[272];
    std::memset(block, 0xEE, sizeof block);
    auto sysex = [&](const char* hex) {
        const auto b = hexBytes(hex);
        acc_VTrkObjRcvSetupDataSysEx(b.data(), b.size(), block);
    };
    sysex("43 10 4C 08 0A 0B 50 F7");  // channel 10 volume 80
    EXPECT_EQ(recordOf(10)[kPbVolume], 80);
    sysex("43 10 4C 08 1A 0E 22 F7");  // mid 26: channel 10 again
    EXPECT_EQ(recordOf(10)[kPbPan], 0x22);
    sysex("43 11 4C 08 0A 0B 10 F7");  // device 1: ignored
    sysex("43 10 4C 08 0A 0C 10 F7");  // no such byte: ignored
    EXPECT_EQ(recordOf(10)[kPbVolume], 80);
    sysex("43 10 4C 02 01 00 05 06 F7");  // reverb type, two bytes
    sysex("43 10 4C 02 01 01 07 F7");     // address 1: nothing
    sysex("43 10 4C 02 01 02 09 0A F7");  // one byte only
    EXPECT_EQ((std::vector<int>{block[0], block[1], block[2], block[3]}), (std::vector<int>{5, 6, 9, 0xEE}));
    sysex("43 10 4C 03 01 30 01 02 F7");  // second block, address 48
    EXPECT_EQ(block[128 + 72 + 48], 1);
    EXPECT_EQ(block[128 + 72 + 49], 2);
    sysex("43 10 4C 03 02 00 01 02 F7");  // no third block
    sysex("43 10 4C 03 00 7F 01 F7");
    sysex("43 10 4C 02");                 // truncated
    int untouched = 0;
    for (std::uint8_t b : block) untouched += b == 0xEE ? 1 : 0;
    EXPECT_EQ(untouched, 272 - 5);
}
