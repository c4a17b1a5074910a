// Channel-table loading (one 65-byte record per source channel and CSEG, the
// defaults for the rest), and the port getters over a loaded style.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Arrangio/SMFToStyleConverter.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/Tables.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using accomp_test::Bytes;
using accomp_test::fixture;
using accomp_test::loadStyle;
using nw::testing::hexBytes;
using nw::testing::hexString;

namespace {

// Loads small styles and checks the bytes that result: the channel-table blocks, made of sixteen
// 65-byte records and an end byte, and then the getters that read the loaded header. The helpers
// below cut records out of a block and compare them with the default record. The tests share the
// global acc_psHeader, which loadStyle sets and some of them change by hand, so each test that
// needs a style loads its own.
Bytes record(const std::uint8_t* block, int i) { return Bytes(block + 65 * i, block + 65 * (i + 1)); }
// n must not exceed the size of b. The signed cast keeps the iterator arithmetic from working on
// an unsigned value.
Bytes tail(const Bytes& b, std::size_t n) { return Bytes(b.end() - std::ptrdiff_t(n), b.end()); }
// The first byte is widened before the shift, since a value of 0x80 or more would not fit a signed
// int when shifted by 24.
std::uint32_t be32(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// A default record: its channel, its part (8 + channel mod 8), its name, and
// no generated-note data.
void expectDefault(const Bytes& r, int channel) {
    // Blank-padded to the eight bytes the record stores, and reused for channels 8 to 15: channel
    // 10 expects "Bass    " and part 10, channel 3 "Chord1  " and part 11.
    static const char* names[8] = {"Rhythm1 ", "Rhythm2 ", "Bass    ", "Chord1  ",
                                   "Chord2  ", "Pad     ", "Phrase1 ", "Phrase2 "};
    SCOPED_TRACE("default record " + std::to_string(channel));
    EXPECT_EQ(std::string(r.begin(), r.begin() + 4), "Ctb2");
    // The body length: 4 bytes of tag, 4 of length and 57 of body make the 65 of a record.
    EXPECT_EQ(be32(&r[4]), 57u);
    EXPECT_EQ(r[8], channel);
    EXPECT_EQ(std::string(r.begin() + 9, r.begin() + 17), names[channel % 8]);
    EXPECT_EQ(r[17], 8 + channel % 8);
    EXPECT_EQ(r[18], 0);  // silent: partEdit clear
    // The last ten bytes of the record, 55 to 64.
    EXPECT_EQ(hexString(tail(r, 10)), hexString(hexBytes("00 00 80 00 80 00 80 00 80 00")));
}

// Three notes of 240 ticks starting at 0, 480 and 960. No channel is given, so mido writes channel
// 0, and there is no tempo event.
const char* kWritePhrase = R"(
import sys, mido
f = mido.MidiFile(type=0, ticks_per_beat=480)
t = mido.MidiTrack(); f.tracks.append(t)
for i, n in enumerate([60, 64, 67]):
    t.append(mido.Message('note_on', note=n, velocity=100, time=0 if i == 0 else 240))
    t.append(mido.Message('note_off', note=n, velocity=0, time=240))
f.save(sys.argv[1])
)";

}  // namespace

TEST(ChannelTables, OneSectionImageLoadsIntoABlockOfSixteen) {
    NW_REQUIRE_PYTHON("mido");
    nw::testing::TestHome home;
    const auto path = home.tmp() / "phrase.mid";
    const auto made = nw::testing::runPython(kWritePhrase, {path.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    Arrangio::SMFToStyleConverter converter;
    ASSERT_TRUE(converter.setSourcePatternSMFData(Arrangio::makeData(nw::testing::readFile(path)), 0));
    const auto image = converter.convertToStyle();
    ASSERT_TRUE(image);

    ASSERT_EQ(loadStyle(*image), 0);
    const std::uint8_t* block = my_acc_oGetSectionCtabPtr(0);
    ASSERT_NE(block, nullptr);
    // This getter counts blocks, not sections: block 0 exists and block 1 does not.
    EXPECT_EQ(my_acc_oGetCtabPtr(0), block);
    EXPECT_EQ(my_acc_oGetCtabPtr(1), nullptr);
    EXPECT_EQ(acc_psHeader->lCtabBlkCnt, 1u);
    const Bytes r0 = record(block, 0);
    EXPECT_EQ(std::string(r0.begin(), r0.begin() + 4), "Ctb2");
    // The phrase was written on channel 0, so record 0 is the real one and the other fifteen have
    // to be defaults.
    EXPECT_EQ(r0[8], 0);
    EXPECT_EQ(r0[18], 0x80);  // the channel plays in this section
    for (int c = 1; c < 16; ++c) expectDefault(record(block, c), c);
    // The end byte after the sixteen records, at offset 1040.
    EXPECT_EQ(block[16 * 65], 0xFF);
    EXPECT_EQ(my_acc_oGetSectionCtabPtr(1), nullptr);
    EXPECT_EQ(my_acc_oGetDvnVersion(), 2);
    // The file sets no tempo, so the standard MIDI default of 120 applies.
    EXPECT_EQ(my_acc_oGetPresetTempo(), 120);
}

TEST(ChannelTables, MultiSectionBlocksAreSharedByTheSectionsTheirSdecNames) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(loadStyle(fixture("multi")), 0);
    const std::uint8_t* first = my_acc_oGetSectionCtabPtr(0);
    const std::uint8_t* second = my_acc_oGetSectionCtabPtr(4);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(my_acc_oGetSectionCtabPtr(1), first);  // "Main A,Main B"
    // The blocks lie back to back: 16 * 65 bytes of records and the end byte make 1041.
    EXPECT_EQ(second, first + 16 * 65 + 1);
    EXPECT_EQ(acc_psHeader->lCtabBlkCnt, 2u);
    for (int c = 0; c < 16; ++c) {
        const Bytes r = record(first, c);
        // The channels the first block defines; the other twelve are filled with defaults.
        if (c == 8 || c == 10 || c == 11 || c == 14) {
            SCOPED_TRACE(c);
            EXPECT_EQ(r[8], c);
            EXPECT_EQ(r[18], 0x80);
            EXPECT_EQ(be32(&r[4]), 57u);
        } else {
            expectDefault(r, c);
        }
    }
    // Bass zones as written: ntr 0, nttOnBass 0x81, highest key 3, limits 28/127, rtr 4.
    const Bytes bass = record(first, 10);
    // The three zones are six bytes each from offset 30, so they cover bytes 30 to 47.
    for (int z = 0; z < 3; ++z)
        EXPECT_EQ(Bytes(bass.begin() + 30 + 6 * z, bass.begin() + 36 + 6 * z), hexBytes("00 81 03 1C 7F 04"));
    // The second block's drum table had no generated-note data (length 47).
    const Bytes drums2 = record(second, 8);
    // The default part for channel 8 would be 8, so 9 shows that the record was read from the
    // style. Its 47 bytes of body are 10 short of 57, which are the ten checked next.
    EXPECT_EQ(drums2[17], 9);
    EXPECT_EQ(hexString(tail(drums2, 10)), hexString(hexBytes("00 00 80 00 80 00 80 00 80 00")));
}

TEST(ChannelTables, ShortCtb2IsPaddedToAFullRecord) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(loadStyle(fixture("ctb2_50")), 0);
    const Bytes r = record(my_acc_oGetSectionCtabPtr(0), 8);
    EXPECT_EQ(be32(&r[4]), 57u);
    EXPECT_EQ(r[8], 8);
    // The padding starts with 80 at the first absent byte, whereas the last seven bytes of a
    // default record start with 00, so the expectation cannot be taken from there.
    EXPECT_EQ(hexString(tail(r, 7)), hexString(hexBytes("80 00 80 00 80 00 80")));
}

TEST(ChannelTables, Dvn1CtabAndCnttFillAllThreeZones) {
    NW_REQUIRE_PYTHON("mido");
    for (const char* name : {"dvn1", "dvn1_ctab37"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(loadStyle(fixture(name)), 0);
        const std::uint8_t* block = my_acc_oGetSectionCtabPtr(0);
        ASSERT_NE(block, nullptr);
        const Bytes r = record(block, 9);
        EXPECT_EQ(std::string(r.begin(), r.begin() + 4), "Ctb2");
        EXPECT_EQ(be32(&r[4]), 57u);  // a body of 37 bytes or more is taken as 57 too
        EXPECT_EQ(std::string(r.begin() + 9, r.begin() + 17), "Snare   ");
        EXPECT_EQ(r[18], 0x80);
        EXPECT_EQ(r[28], 0);
        EXPECT_EQ(r[29], 127);
        // The two styles differ in the second byte of the zones, 05 against 00, and in the version
        // reported at the end.
        const bool patched = std::string(name) == "dvn1";
        const Bytes zone = patched ? hexBytes("01 05 06 00 7F 01") : hexBytes("01 00 06 00 7F 01");
        for (int z = 0; z < 3; ++z) EXPECT_EQ(Bytes(r.begin() + 30 + 6 * z, r.begin() + 36 + 6 * z), zone) << z;
        // Bytes 48 to 64, from right behind the third zone. Unlike in a default record, there are
        // no 80 bytes here.
        EXPECT_EQ(tail(r, 17), Bytes(17, 0));  // append root, NGEN-CC and generated notes cleared
        EXPECT_EQ(block[16 * 65], 0xFF);
        EXPECT_EQ(my_acc_oGetDvnVersion(), patched ? 1 : 0);
    }
}

TEST(PortGetters, MeterTempoAndSectionLengths) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(loadStyle(fixture("meter_3_4")), 0);
    EXPECT_EQ(my_acc_oGetSectionSeqMeasure(0), 2);
    // Two measures of 3/4 are 6 quarters of 1920 ticks; the 6/8 style below has 12 eighths of 960,
    // which gives the same 11520.
    EXPECT_EQ(my_acc_oGetSectionTicks(0), 11520u);
    // The numerator is in the high byte and the denominator's power of two in the low one: 3 and 2
    // for 3/4.
    EXPECT_EQ(my_acc_oGetPresetTimeSignature(), 0x0302);
    ASSERT_EQ(loadStyle(fixture("meter_6_8")), 0);
    EXPECT_EQ(my_acc_oGetSectionSeqMeasure(0), 2);
    EXPECT_EQ(my_acc_oGetSectionTicks(0), 11520u);
    std::uint8_t num = 0, exp = 0;
    my_acc_oGetMeter(&num, &exp);
    EXPECT_EQ(num, 6);
    EXPECT_EQ(exp, 3);
    EXPECT_EQ(my_acc_oGetSectionTicks(20), 0u);
    EXPECT_EQ(my_acc_oGetSectionSeqPtr(1), nullptr);
    const std::uint8_t* seq = my_acc_oGetSectionSeqPtr(0);
    ASSERT_NE(seq, nullptr);
    EXPECT_EQ(std::string(seq, seq + 4), "MTrk");
    // The getter takes a pointer to the length field, past the tag, and its result includes the 8
    // bytes of tag and length.
    EXPECT_EQ(my_acc_LTrkObjGetChunkLength(seq + 4), be32(seq + 4) + 8u);
    EXPECT_EQ(my_acc_oGetPresetTempo(), 120);
    // 60000000 / 545455 is just below 110, so the next check fails if the getter truncates instead
    // of rounding.
    acc_psHeader->lTempo = 545455;  // 109.99... BPM
    EXPECT_EQ(my_acc_oGetPresetTempo(), 110);
    EXPECT_EQ(my_acc_oGetPresetTimeBase(), 1920);

    // A zeroed header (tempo 0) answers like no header at all.
    alignas(8) static std::uint8_t zeroed[sizeof(StyleHeader)] = {};
    acc_psHeader = reinterpret_cast<StyleHeader*>(zeroed);
    EXPECT_EQ(my_acc_oGetPresetTempo(), 120);
    EXPECT_EQ(my_acc_oGetPresetTimeBase(), 1920);
    EXPECT_EQ(my_acc_oGetPresetTimeSignature(), 0x0402);
    EXPECT_EQ(my_acc_oGetSectionTicks(0), 0u);
    EXPECT_EQ(my_acc_oGetCtabPtr(0), nullptr);
    // Preset to 9 so that the check below can tell an untouched value from a written one.
    num = exp = 9;
    my_acc_oGetMeter(&num, &exp);
    EXPECT_EQ(num, 9);
    // Also detaches the global from the local static buffer before the test ends.
    acc_psHeader = nullptr;
    EXPECT_EQ(my_acc_oGetPresetTempo(), 120);
    EXPECT_EQ(my_acc_oGetSectionSeqPtr(0), nullptr);
}

TEST(PortGetters, SetSectionCtabPointerKeepsTheMasks) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(loadStyle(fixture("multi")), 0);
    StyleHeader* h = acc_psHeader;
    std::uint8_t* block = my_acc_oGetSectionCtabPtr(0);
    // Marks section 5 as an alias by hand, so the check below can see that setting a table clears
    // the bit.
    h->lAliasFlg = 1u << 5;
    my_acc_oSetSectionCtabPtr(5, block);
    EXPECT_EQ(my_acc_oGetSectionCtabPtr(5), block);
    EXPECT_TRUE((h->lSectExistFlg >> 5) & 1);
    EXPECT_EQ(h->lAliasFlg, 0u);
    // Setting null withdraws the table and the exist bit together.
    my_acc_oSetSectionCtabPtr(5, nullptr);
    EXPECT_EQ(my_acc_oGetSectionCtabPtr(5), nullptr);
    EXPECT_FALSE((h->lSectExistFlg >> 5) & 1);
}

TEST(PortGetters, NoteTransposeTablePointers) {
    // A table is 708 bytes and twelve of them make a group of 8496, so group 2, table 3 starts at
    // 16992 + 2124 = 19116.
    EXPECT_EQ(my_acc_oGetGuitarNttPtr(1, 2, 3), acc_btGuitarNTT_type1 + 2 * 8496 + 3 * 708);
    EXPECT_EQ(my_acc_oGetGuitarNttPtr(0, 3, 11), acc_btGuitarNTT_type0 + 3 * 8496 + 11 * 708);
    EXPECT_EQ(my_acc_oGetGuitarNttPtr(2, 0, 0), acc_btGuitarNTT_type2);
    // The next three calls each put one argument just past its range: type 3, group 4 and table
    // 12.
    EXPECT_EQ(my_acc_oGetGuitarNttPtr(3, 0, 0), nullptr);
    EXPECT_EQ(my_acc_oGetGuitarNttPtr(0, 4, 0), nullptr);
    EXPECT_EQ(my_acc_oGetGuitarNttPtr(0, 0, 12), nullptr);
    EXPECT_EQ(my_acc_oGetNttPtr(12), acc_btNTT + 12 * 708);
    // Valid indices run from 0 to 12 here and to 10 for the attribute tables below.
    EXPECT_EQ(my_acc_oGetNttPtr(13), nullptr);
    EXPECT_EQ(my_acc_oGetNttPtr(-1), nullptr);
    EXPECT_EQ(my_acc_oGetAstPtr(10), acc_btAttribute + 10 * 708);
    EXPECT_EQ(my_acc_oGetAstPtr(11), nullptr);
    // The tables' full sizes: the last entry of each is inside it.
    EXPECT_EQ(sizeof acc_btGuitarNTT_type0, 33984u);
    EXPECT_EQ(sizeof acc_btNTT, 13u * 708);
    EXPECT_EQ(sizeof acc_btAttribute, 11u * 708);
}
