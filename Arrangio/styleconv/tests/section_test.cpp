// Sections and channel-table records: name lists, defaults, patches and the
// table conversions between the style versions.
#include <gtest/gtest.h>

#include <cstring>

#include "Arrangio/styleconv/SmfStyle.h"

using namespace Arrangio::styleconv;

namespace {

// Views a literal as the byte pointer the setters take. No length travels with it, so callers pass
// one and leave out the terminator.
const std::uint8_t* u8(const char* s) { return reinterpret_cast<const std::uint8_t*>(s); }

// Builds a channel record with a different table byte per zone, so a test can tell which zone a
// conversion read or wrote. The id is given with length 4, without a terminator.
CCtabData* table(std::uint8_t channel, const char* id, std::uint8_t z0, std::uint8_t z1, std::uint8_t z2) {
    auto* t = new CCtabData;
    t->setChunkId(u8(id), 4);
    t->setTrkNo(channel);
    t->setNttOnBass(0, z0);
    t->setNttOnBass(1, z1);
    t->setNttOnBass(2, z2);
    return t;
}

}  // namespace

TEST(Section, NameListsAndDefaults) {
    CSection s;
    // The 15 covers the whole text, trailing comma included. The empty pieces after the double
    // comma and after the last comma are dropped, so two names remain.
    ASSERT_EQ(s.setNameList(u8("Main A,,Main B,"), 15), 0u);
    EXPECT_EQ(s.nameList(), (std::vector<std::string>{"Main A", "Main B"}));
    Bytes joined;
    s.getNameList(joined);
    EXPECT_EQ(std::string(joined.begin(), joined.end()), "Main A,Main B");
    EXPECT_EQ(s.setNameList(nullptr, 3), 0x80000001u);
    // This table is there to be replaced: if setDefault added to the list instead of rebuilding
    // it, the count below would be 17, not 16.
    s.addCtabData(table(1, "Ctb2", 0, 0, 0));
    // A default section: "Dummy" and one table and patch per source channel.
    EXPECT_EQ(s.setDefault(), 0u);
    EXPECT_EQ(s.nameList(), std::vector<std::string>{"Dummy"});
    ASSERT_EQ(s.getCtabDataList().size(), 16u);
    ASSERT_EQ(s.getCnttDataList().size(), 16u);
    for (std::uint8_t ch = 0; ch < 16; ++ch) {
        ASSERT_NE(s.getCtabData(ch), nullptr) << int(ch);
        ASSERT_NE(s.getCnttData(ch), nullptr) << int(ch);
        std::uint8_t upper = 0;
        s.getCtabData(ch)->getUpperSplitPoint(upper);
        EXPECT_EQ(upper, 127);
        EXPECT_EQ(s.getCtabData(ch)->chunkType(), CChunkBase::typeOfCode(u8("Ctb2")));
    }
    CCtabData t;
    // Channels run from 0 to 15, so 16 is the first value refused.
    EXPECT_EQ(t.setDefault(16), 0x80000002u);
    // Setting pair 2 on a record without pairs grows the list to three entries, 0 to 2. Index 4 is
    // refused.
    EXPECT_EQ(t.setNgenNote(2, 60), 0u);
    EXPECT_EQ(t.ngenCount(), 3);
    EXPECT_EQ(t.setNgenNote(4, 60), 0x80000001u);
    std::uint8_t name[8];
    // The size goes in as the room in the buffer and comes back as the length used. A short name
    // is padded with spaces to eight characters.
    std::size_t n = 8;
    t.setInstName(u8("Bass"), 4);
    t.getInstName(name, n);
    EXPECT_EQ(std::string(name, name + n), "Bass    ");
    EXPECT_EQ(t.setNtr(3, 0), 0x80000001u);
    // Table number and on-bass flag share one byte, with the flag in bit 7: 0x05 with the flag set
    // reads 0x85. Setting the number to 2 afterwards keeps the flag, giving 0x82.
    t.setNttOnBass(0, 0x05);
    t.setOnBass(0, 1);
    std::uint8_t v = 0;
    t.getNttOnBass(0, v);
    EXPECT_EQ(v, 0x85);
    t.setNtt(0, 2);
    t.getNttOnBass(0, v);
    EXPECT_EQ(v, 0x82);
}

TEST(Section, PatchesAndTables) {
    CSection s;
    s.addCtabData(table(1, "Ctab", 0x01, 0x02, 0x03));
    s.addCtabData(table(2, "Ctab", 0x04, 0x05, 0x06));
    // Channel 12 has no table in this section, so the copy below finds no partner for the patch
    // and still succeeds.
    auto* patch = new CCnttData;
    patch->setTrkNo(12);
    patch->setNttOnBass(0x07);
    s.addCnttData(patch);
    ASSERT_EQ(CSectionDecorator::copyNttFromCnttToCtab(s), 0u);
    std::uint8_t v = 0;
    s.getCtabData(1)->getNttOnBass(0, v);
    EXPECT_EQ(v, 0x01) << "a patch without a table of its channel changes nothing";
    // The opposite direction rebuilds the patch list from the tables. Two patches for two tables
    // means that the one for channel 12 is gone.
    ASSERT_EQ(CSectionDecorator::copyNttFromCtabToCntt(s), 0u);
    ASSERT_EQ(s.getCnttDataList().size(), 2u);
    s.getCnttData(2)->getNttOnBass(v);
    EXPECT_EQ(v, 0x05) << "zone 1 is taken";
    // The patch list now covers both channels: the numbering conversion skips them.
    ASSERT_EQ(CSectionDecorator::convertFromNttBassToNtt5thTable(s), 0u);
    s.getCtabData(1)->getNttOnBass(2, v);
    EXPECT_EQ(v, 0x03);

    CSection t;
    // The flag takes part in the renumbering: 3 with bit 7 set becomes 4, a plain 1 stays 1 and 6
    // becomes 3. No result carries bit 7.
    t.addCtabData(table(0, "Ctb2", 0x83, 0x01, 0x06));
    t.addCtabData(table(1, "Cxyz", 0x00, 0x00, 0x00));
    ASSERT_EQ(CSectionDecorator::convertFromNtt5thTableToNttBass(t), 0u);
    std::uint8_t z[3];
    for (unsigned i = 0; i < 3; ++i) t.getCtabData(0)->getNttOnBass(i, z[i]);
    EXPECT_EQ(std::vector<int>(z, z + 3), (std::vector<int>{0x04, 0x01, 0x03}));
    // The rename touches Ctb2 ids and leaves other ids as they are, which is why the second table
    // has a made-up id.
    ASSERT_EQ(CSectionDecorator::convertFromCtb2ChunkToCtabChunk(t), 0u);
    EXPECT_EQ(t.getCtabData(0)->chunkType(), kChunkCtab);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.getCtabData(1)->chunkIdBytes()), 4), "Cxyz");
    EXPECT_TRUE(CSectionDecorator::isNtt5thTable(4));
    EXPECT_FALSE(CSectionDecorator::isNtt5thTable(5));
    // Different addresses for the same channel show that the copy holds its own records instead of
    // sharing those of the source.
    CSection copy(t);
    EXPECT_EQ(copy.getCtabDataList().size(), 2u);
    EXPECT_NE(copy.getCtabData(0), t.getCtabData(0));
}

TEST(Section, SetupPartAndNoteOrderOfAStyle) {
    CSmfStyleDecorator style;
    style.getTrkList().push_back(std::make_unique<CTrk>());
    // Times are absolute ticks. The track keeps the event it is given, so nothing here deletes it,
    // and without text the event data stays empty.
    auto add = [&](std::uint64_t t, std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint8_t meta = 0,
                   const char* text = nullptr) {
        auto* e = new CEvnt;
        e->setStatus(status);
        e->setTime(t);
        e->setPost(d1, d2);
        e->setMetaType(meta);
        if (text) e->setData(u8(text), std::strlen(text));
        style.getTrk(0)->pushBackEvent(e);
    };
    add(0, 0xFF, 0, 0, 0x03, "Name");
    add(0, 0xB0, 7, 100);
    add(0, 0xB0, 10, 64);
    add(96, 0xFF, 0, 0, 0x06, "Main A");
    add(96, 0x90, 60, 100);
    // Appended after the note on of the same tick, so the sort at the end has something to move.
    add(96, 0x80, 61, 0);
    Bytes setup;
    // Takes what lies before tick 96. The closing 0x60 is a delta time of 96 with no event behind
    // it, the distance from the last controller at 0 to the section start.
    ASSERT_EQ(style.storeSetupData(setup, 96), 0u);
    EXPECT_EQ(setup, (Bytes{0x00, 0xB0, 7, 100, 0x00, 10, 64, 0x60})) << "no name, running status, delta to the section";
    style.sortEventListNoteOnOff();
    EXPECT_EQ(style.getTrk(0)->getEvntList().back()->getStatus(), 0x90) << "note off before note on at a tick";
}
