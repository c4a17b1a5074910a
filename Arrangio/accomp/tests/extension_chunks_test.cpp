// The chunks that replace or extend a style: replacement sections, remapped
// tracks and their track list, ghost references, revoice and one-touch data,
// pad data; and what the init setup's channel messages and parameter changes
// write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/frame/SystemStubs.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using accomp_test::Bytes;
using accomp_test::fixture;
using accomp_test::loadStyle;
using accomp_test::sectionAsMido;
using accomp_test::sequenceAsMido;

namespace {

class ExtensionChunks : public ::testing::Test {
protected:
    void SetUp() override { NW_REQUIRE_PYTHON("mido"); }
    const StyleHeader* h() const { return accomp_test::loadedHeader(); }
    const std::uint8_t* at(std::int64_t offset) const { return reinterpret_cast<const std::uint8_t*>(h()) + offset; }
    Bytes bytesAt(std::int64_t offset, std::size_t n) const { return Bytes(at(offset), at(offset) + n); }
};

std::string note(int tick, const char* kind, int channel, int n, int velocity) {
    return std::to_string(tick) + " " + kind + " channel=" + std::to_string(channel) + " note=" + std::to_string(n) +
           " velocity=" + std::to_string(velocity) + "\n";
}

constexpr std::uint32_t kGhost = 0x80000000u;

}  // namespace

TEST_F(ExtensionChunks, ReplacementSectionsTakeTheListsSectionsAndTheRestLeave) {
    ASSERT_EQ(loadStyle(fixture("ext_rsec")), 0);
    // Markers "Intro A" and "Fill In AA" fill the list's Main A and Main B.
    EXPECT_EQ(sectionAsMido(0), note(0, "note_on", 0, 70, 100) + note(960, "note_off", 0, 70, 64) + "7680 end_of_track\n");
    EXPECT_EQ(sectionAsMido(1), note(0, "note_on", 0, 72, 100) + note(960, "note_off", 0, 72, 64) + "7680 end_of_track\n");
    // Main C got no sequence: removed. No CSEG: none of the three keeps a table.
    EXPECT_EQ(h()->lSectExistFlg, 0x3u);
    EXPECT_EQ(h()->ltSectSeqOfs[2], 0);
    EXPECT_EQ(h()->btSectMeasure[2], 0);
    for (int s = 0; s < 3; ++s) EXPECT_EQ(h()->ltSectCtabOfs[s], 0) << s;
    EXPECT_EQ(h()->bDefMainSect, 1);
    EXPECT_EQ(h()->lSectExistFlg & (1u << 8), 0u);  // the marker's own name is not opened
}

TEST_F(ExtensionChunks, RemappedTracksShareOneBlockWithEachEventOncePerTrack) {
    ASSERT_EQ(loadStyle(fixture("ext_rtrk")), 0);
    const std::int32_t block = h()->ltTrkSeqOfs[1][8];
    ASSERT_GT(block, 0);
    EXPECT_EQ(h()->ltTrkSeqOfs[1][9], block);
    // Channel 2's note and kept controller, on tracks 8 and 9; channel 3 and
    // controller 64 are dropped.
    EXPECT_EQ(sequenceAsMido(block), note(0, "note_on", 8, 50, 100) + note(0, "note_on", 9, 50, 100) +
                                         "40 control_change channel=8 control=7 value=90\n"
                                         "40 control_change channel=9 control=7 value=90\n" +
                                         note(960, "note_off", 8, 50, 64) + note(960, "note_off", 9, 50, 64) +
                                         "7680 end_of_track\n");
    EXPECT_GT(h()->ltSectSeqOfs[1], 0);  // Main B's own sequence stays for the other tracks
    EXPECT_EQ(h()->btSectMeasure[1], 1);
    // No CSEG: both tracks point at one empty table block.
    const std::int32_t table = h()->ltTrkCtabOfs[1][8];
    ASSERT_GT(table, 0);
    EXPECT_EQ(h()->ltTrkCtabOfs[1][9], table);
    EXPECT_EQ(*at(table), 0xFF);
}

TEST_F(ExtensionChunks, TrackGroupsPastTheSixteenthAreIgnored) {
    ASSERT_EQ(loadStyle(fixture("ext_tdec_17_groups")), 0);
    const std::int32_t block = h()->ltTrkSeqOfs[1][0];
    ASSERT_GT(block, 0);
    for (int t = 1; t < 16; ++t) EXPECT_EQ(h()->ltTrkSeqOfs[1][t], block) << t;
    // Channel 2 on all 16 tracks; the 17th group (channel 3) is not there.
    const std::string seq = sequenceAsMido(block);
    std::size_t ons = 0;
    for (std::size_t at = seq.find("note_on"); at != std::string::npos; at = seq.find("note_on", at + 1)) ++ons;
    EXPECT_EQ(ons, 16u);
    EXPECT_EQ(seq.find("note=55"), std::string::npos) << seq;
}

TEST_F(ExtensionChunks, AGapInTheTrackListEndsIt) {
    ASSERT_EQ(loadStyle(fixture("ext_rtrk_gap")), 0);
    const std::int32_t block = h()->ltTrkSeqOfs[0][8];
    ASSERT_GT(block, 0);
    EXPECT_EQ(sequenceAsMido(block),
              note(0, "note_on", 8, 50, 100) + note(960, "note_off", 8, 50, 64) + "7680 end_of_track\n");
    // The space after "," leaves an empty entry: Main B receives nothing.
    EXPECT_EQ(h()->ltTrkSeqOfs[1][9], 0);
    EXPECT_EQ(h()->ltTrkCtabOfs[1][9], 0);
}

TEST_F(ExtensionChunks, GhostReferencesByKind) {
    // A style of one whole-style ghost loads without a version marker.
    ASSERT_EQ(loadStyle(fixture("ext_ghost_only")), 0);
    ASSERT_GT(h()->lStyleGhostOfs, 0);
    EXPECT_EQ(bytesAt(h()->lStyleGhostOfs, 8), (Bytes{'G', 'h', 's', 't', 0, 0, 0, 19}));
    EXPECT_EQ(h()->lAliasFlg, 0xFFFFFu);
    EXPECT_GT(h()->lISetupOfs, 0);
    EXPECT_EQ(h()->lISetupOfs % 2, 0);

    ASSERT_EQ(loadStyle(fixture("ext_base")), 0);
    const std::int32_t baseSize = h()->lTotalSize;

    // A section sequence, with "\" separators and any letter case.
    ASSERT_EQ(loadStyle(fixture("ext_ghost_seq")), 0);
    const auto seq = static_cast<std::uint32_t>(h()->ltSectSeqOfs[3]);
    ASSERT_TRUE(seq & kGhost);
    EXPECT_EQ(bytesAt(seq & 0xFFFFF, 4), (Bytes{'G', 'h', 's', 't'}));
    EXPECT_EQ(h()->lSectExistFlg, 0xFu);
    EXPECT_EQ(h()->btSectMeasure[3], 0);
    EXPECT_EQ(my_acc_oGetSectionSeqPtr(3), nullptr);  // reads as absent

    // A track's channel table: the track in bits 20-23, the alias bit set.
    ASSERT_EQ(loadStyle(fixture("ext_ghost_track_table")), 0);
    const auto table = static_cast<std::uint32_t>(h()->ltTrkCtabOfs[0][15]);
    EXPECT_EQ(table & 0xFFF00000u, kGhost | (15u << 20));
    EXPECT_EQ(bytesAt(table & 0xFFFFF, 4), (Bytes{'G', 'h', 's', 't'}));
    EXPECT_EQ(h()->lAliasFlg, 1u);

    // Inside containers the list's entries take the reference, with their
    // index in bits 24-30 and (per track) the providing channel in 20-23.
    ASSERT_EQ(loadStyle(fixture("ext_ghost_in_rsec")), 0);
    const auto whole = static_cast<std::uint32_t>(h()->ltSectSeqOfs[0]);
    ASSERT_TRUE(whole & kGhost);
    EXPECT_EQ(static_cast<std::uint32_t>(h()->ltSectSeqOfs[1]), whole | (1u << 24));
    EXPECT_EQ(static_cast<std::uint32_t>(h()->ltSectCtabOfs[1]), whole | (1u << 24));
    EXPECT_EQ(h()->lSectExistFlg, 0x7u);  // both kept: the counters stand after the list
    ASSERT_EQ(loadStyle(fixture("ext_ghost_in_rtrk")), 0);
    const auto track = static_cast<std::uint32_t>(h()->ltTrkSeqOfs[1][8]);
    EXPECT_EQ(track & 0xFFF00000u, kGhost | (2u << 20));
    EXPECT_EQ(bytesAt(track & 0xFFFFF, 4), (Bytes{'G', 'h', 's', 't'}));
    ASSERT_GT(h()->ltTrkCtabOfs[1][8], 0);  // no table given: an empty block
    EXPECT_EQ(*at(h()->ltTrkCtabOfs[1][8]), 0xFF);

    // Dropped: a five-letter file name; a table for a section that is not there.
    struct {
        const char* name;
        bool sameSize;
    } dropped[] = {{"ext_ghost_name5", true}, {"ext_ghost_no_section", false}};
    for (const auto& d : dropped) {
        SCOPED_TRACE(d.name);
        ASSERT_EQ(loadStyle(fixture(d.name)), 0);
        EXPECT_EQ(h()->lAliasFlg, 0u);
        EXPECT_EQ(h()->ltSectCtabOfs[11], 0);
        if (d.sameSize) {
            EXPECT_EQ(h()->lTotalSize, baseSize);
        }
    }
}

TEST_F(ExtensionChunks, RefusedAndConsumedChunks) {
    ASSERT_EQ(loadStyle(fixture("ext_base")), 0);
    const std::int32_t baseSize = h()->lTotalSize;
    ASSERT_EQ(loadStyle(fixture("ext_fnrc")), 0);
    EXPECT_EQ(h()->lTotalSize, baseSize);  // pad data consumed without effect
    // Texts longer than the collection buffer, and a container ending inside
    // its Sdec, are refused.
    for (const char* name : {"ext_ghost_long", "ext_tdec_long", "ext_cut_container"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(loadStyle(fixture(name)), -2);
    }
}

TEST_F(ExtensionChunks, RevoiceRecordsPartSwitchesAndOneDrumSetupList) {
    ASSERT_EQ(loadStyle(fixture("ext_rvce")), 0);
    ASSERT_GT(h()->lRvceOfs, 0);
    const std::uint8_t* channel2 = at(h()->lRvceOfs + 14 * 40);
    EXPECT_EQ(channel2[0], 80);
    EXPECT_EQ(channel2[1], 0xFF);
    const std::uint8_t* channel10 = at(h()->lRvceOfs + 6 * 40);
    EXPECT_EQ(channel10[36], 0x18);
    EXPECT_EQ(channel10[37], 0x3C);
    EXPECT_EQ(h()->hRvcePartFlg, 0xFE00);
    EXPECT_EQ(h()->bRvceEffFlg, 4);  // a new variation type
    EXPECT_EQ(at(h()->lISetupOfs)[64], 0x07);
    EXPECT_EQ(h()->lRvceTempo, 400000u);
    // The second chunk's event follows the first's; the device byte is 10.
    EXPECT_EQ(bytesAt(h()->lRvceDSetupOfs, 20),
              nw::testing::hexBytes("B9 63 18 B9 62 3C B9 06 64 F0 08 43 10 4C 30 0D 05 40 F7 FF"));
}

TEST_F(ExtensionChunks, OneTouchSettingsOnePerTrackWithThePadPathCut) {
    ASSERT_EQ(loadStyle(fixture("ext_wex")), 0);
    const std::uint8_t* wex = reinterpret_cast<const std::uint8_t*>(h()) - kWexAreaSize;
    EXPECT_EQ(Bytes(wex + 92 + 5, wex + 92 + 8), (Bytes{1, 2, 5}));
    EXPECT_EQ(wex[688 + 152 + 7], 9);
    // 300 path bytes: the 256-byte field holds the first 256, the organ
    // block after it is untouched.
    EXPECT_EQ(Bytes(wex + 376, wex + 632), Bytes(256, 'p'));
    EXPECT_NE(wex[632], 'p');
    EXPECT_EQ(bLoadWexDat_CH & 3, 3);
}

TEST_F(ExtensionChunks, InitSetupChannelMessagesAndParameterChanges) {
    ASSERT_EQ(loadStyle(fixture("init_setup")), 0);
    const std::uint8_t* block = at(h()->lISetupOfs);
    const std::uint8_t* channel1 = block + 272 + 15 * 40;
    const std::uint8_t* channel2 = block + 272 + 14 * 40;
    EXPECT_EQ(Bytes(channel1 + 12, channel1 + 15), (Bytes{0, 8, 5}));
    EXPECT_EQ(channel2[11], 40);  // NRPN 01 20
    // A new reverb type clears the parameter set before it.
    EXPECT_EQ(Bytes(block, block + 3), (Bytes{0x01, 0x00, 0xFF}));
    EXPECT_EQ(h()->hSmallPartFlg, 0x8500);
    EXPECT_EQ(bytesAt(h()->lDSetupOfs, 20),
              nw::testing::hexBytes("B1 63 18 B1 62 3C B1 06 64 F0 08 43 10 4C 31 02 20 33 F7 FF"));
}
