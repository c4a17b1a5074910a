// The copy engine of spreading on byte fixtures: events re-emitted with
// channels renumbered, selections written in one form, tempi scaled,
// parameters already set dropped; the writers at the end of the image; the
// part-assign tables and the channel-table block copy.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Arrangio/accomp/tracks/PartObject.h"
#include "Arrangio/accomp/spread/SeqCopy.h"

using namespace Arrangio::accomp;
using Bytes = std::vector<std::uint8_t>;

namespace {

// W (the whole image capacity) and R, each a header followed by data.
struct Images {
    // Both buffers start zero-filled, so a header field that a test does not set reads as 0. The
    // offset tables then say "no block", and the tests rely on that when they set just the one or
    // two entries they need.
    std::vector<std::uint8_t> w = std::vector<std::uint8_t>(kImageCapacity), r = std::vector<std::uint8_t>(kImageCapacity);
    StyleHeader* wh() { return reinterpret_cast<StyleHeader*>(w.data()); }
    StyleHeader* rh() { return reinterpret_cast<StyleHeader*>(r.data()); }
    // R's data: `bytes` at the start of its data area, lTotalSize just behind them.
    const std::uint8_t* source(const Bytes& bytes) {
        // The size check keeps memcpy away from the possibly null data() of an empty vector. Bytes
        // left by an earlier, longer source stay behind the new ones; lTotalSize marks where the
        // valid data ends.
        if (!bytes.empty()) std::memcpy(r.data() + kHeaderSize, bytes.data(), bytes.size());
        rh()->lTotalSize = std::int32_t(kHeaderSize + bytes.size());
        // The engine is given the two headers after the total has been stored. A test that changes
        // lTotalSize later has to make this call again, as the init-setup test does.
        acc_VSetCopyStyles(wh(), rh());
        return r.data() + kHeaderSize;
    }
    // W begins empty, its data end directly behind the header. Equal tempi in both styles keep
    // tempo scaling out of the tests that are not about it.
    Images() {
        wh()->lTotalSize = std::int32_t(kHeaderSize);
        wh()->lTempo = 500000;
        rh()->lTempo = 500000;
    }
};

// Maps each channel to itself. Tests overwrite single entries: another number renumbers the
// channel, 255 drops its events.
std::vector<std::uint8_t> identity() {
    Bytes m(kTrackCount);
    for (int c = 0; c < kTrackCount; ++c) m[c] = std::uint8_t(c);
    return m;
}

struct Copied {
    int result;
    Bytes bytes;
};

// Runs one copy to the start of W's data with `room` bytes available. source() comes first because
// it binds the images; writeEnd is set after it, so that the smaller limit is the one in force
// during the copy. The last argument is W's section, 0 here.
Copied copy(Images& im, const Bytes& events, const Bytes& map, std::size_t room = kImageCapacity - kHeaderSize) {
    const std::uint8_t* src = im.source(events);
    std::uint8_t* dst = im.w.data() + kHeaderSize;
    acc_sSeqCopy.writeEnd = dst + room;
    std::uint32_t length = 0;
    const int r = acc_BCopySeqDataEvt(length, dst, src, map.data(), 0);
    // The length is taken over on failure too, so a caller can check how much a refused copy
    // reports as written.
    return {r, Bytes(dst, dst + length)};
}

// Delta 0 followed by the end-of-track meta event (FF 2F, length 0). A source without it is
// refused as malformed, so every source that should succeed ends with it.
const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST(SeqCopy, EventsAreReemitted) {
    Bytes dropOne = identity();
    dropOne[1] = 255;
    Bytes toFive = identity();
    toFive[0] = 5;
    // Selections are held back until their data entry arrives, and the waiting time collects in
    // front of the group. In the NRPN row the delta 0x05 stood before the second half of the
    // selection; it comes out before 63 01, and the rest follows at delta 0 under one status byte.
    // Dropped events hand on their time likewise: 0x10 + 0x20 gives 0x30.
    const struct {
        const char* what;
        Bytes source, map, expected;
    } cases[] = {
        {"an RPN selection and its data entry in one form",
         Bytes{0x00, 0xB0, 0x65, 0x00, 0x00, 0xB0, 0x64, 0x00, 0x00, 0xB0, 0x06, 0x02} + kEnd, identity(),
         Bytes{0x00, 0xB0, 0x65, 0x00, 0x00, 0x64, 0x00, 0x00, 0x06, 0x02} + kEnd},
        {"an NRPN selection", Bytes{0x00, 0xB2, 0x63, 0x01, 0x00, 0xB2, 0x62, 0x21, 0x05, 0xB2, 0x06, 0x40} + kEnd,
         identity(), Bytes{0x05, 0xB2, 0x63, 0x01, 0x00, 0x62, 0x21, 0x00, 0x06, 0x40} + kEnd},
        {"a data entry without a selection is dropped, its delta kept",
         Bytes{0x00, 0xB0, 0x06, 0x02, 0x10, 0x90, 0x3C, 0x64} + kEnd, identity(), Bytes{0x10, 0x90, 0x3C, 0x64} + kEnd},
        {"a dropped channel's delta moves to the next copied event",
         Bytes{0x10, 0x91, 0x3C, 0x64, 0x20, 0x90, 0x3C, 0x64} + kEnd, dropOne, Bytes{0x30, 0x90, 0x3C, 0x64} + kEnd},
        {"channels renumbered, running status kept",
         Bytes{0x00, 0x90, 0x3C, 0x64, 0x60, 0x3E, 0x64, 0x00, 0xC0, 0x05} + kEnd, toFive,
         Bytes{0x00, 0x95, 0x3C, 0x64, 0x60, 0x3E, 0x64, 0x00, 0xC5, 0x05} + kEnd},
        {"after a system exclusive event the status is written again",
         Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0x90, 0x3C, 0x00} + kEnd, identity(),
         Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0x90, 0x3C, 0x00} + kEnd},
        {"a text event is copied as it is", Bytes{0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c'} + kEnd, identity(),
         Bytes{0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c'} + kEnd},
    };
    for (const auto& c : cases) {
        Images im;
        const Copied out = copy(im, c.source, c.map);
        EXPECT_EQ(out.result, kCopyDone) << c.what;
        EXPECT_EQ(out.bytes, c.expected) << c.what;
    }
}

// The event carries 07 A1 20, which is 500000 microseconds per quarter note. Its relation to R's
// tempo is applied to W's: 500000 / 250000 is 2, and 2 * 500000 gives 1,000,000, bytes 0F 42 40. A
// zero tempo in R must not become a divisor, hence the last row.
TEST(SeqCopy, TempoIsScaledToTheDestination) {
    const struct {
        std::uint32_t r, w;
        Bytes expected;
    } cases[] = {
        {500000, 400000, {0x06, 0x1A, 0x80}},  // 500000 into a style at 400000 becomes 400000
        {250000, 500000, {0x0F, 0x42, 0x40}},  // twice as slow as R: 1,000,000
        {0, 400000, {0x06, 0x1A, 0x80}},       // R without a tempo: the ratio is 1000, so W's own tempo
    };
    for (const auto& c : cases) {
        Images im;
        im.rh()->lTempo = c.r;
        im.wh()->lTempo = c.w;
        const Copied out = copy(im, Bytes{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20} + kEnd, identity());
        ASSERT_EQ(out.result, kCopyDone);
        const Bytes expected = Bytes{0x00, 0xFF, 0x51, 0x03} + c.expected + kEnd;
        EXPECT_EQ(out.bytes, expected) << c.r << " into " << c.w;
    }
}

// Flags are kept per channel, so channel 1's volume survives although channel 0's is dropped. The
// first and last dropped events both have delta 0, which leaves the remaining times unchanged.
TEST(SeqCopy, ParametersSetAtTheSectionStartAreDropped) {
    Images im;
    const std::uint8_t* src = im.source(Bytes{0x00, 0xB0, 0x07, 0x64, 0x10, 0xB0, 0x0A, 0x40, 0x10, 0xB1, 0x07, 0x50} +
                                        Bytes{0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, 0x00, 0x11, 0x40, 0xF7} + kEnd);
    // The bit number is the parameter id that acc_BChgStatusToPrmID returns: 0 for controller 7, 7
    // for part parameter 0x11. The flags are set after source() and before the copy, which honours
    // what it finds there.
    acc_sSeqCopy.acc_lRevoiceWriteDataFlg[0] = (1u << 0) | (1u << 7);  // channel 0: volume, the part's 0x11
    std::uint8_t* dst = im.w.data() + kHeaderSize;
    std::uint32_t length = 0;
    ASSERT_EQ(acc_BCopySeqDataEvt(length, dst, src, identity().data(), 0), kCopyDone);
    const Bytes expected = Bytes{0x10, 0xB0, 0x0A, 0x40, 0x10, 0xB1, 0x07, 0x50} + kEnd;
    EXPECT_EQ(Bytes(dst, dst + length), expected);
}

TEST(SeqCopy, MalformedOrTooLargeSourcesAndFullImages) {
    // The length 82 00 means 2 * 128 = 256 data bytes. With the two length bytes that makes 258
    // bytes after the status, over the limit of 255.
    Bytes long256 = {0x00, 0xF0, 0x82, 0x00};
    long256.resize(4 + 256, 0x01);
    Bytes long251 = {0x00, 0xF0, 0x81, 0x79};  // 2 length bytes + 249 data = 251 after the status
    long251.resize(4 + 249, 0x01);
    // The two last rows pin the limit exactly: the note takes 4 bytes and the end of track 4, so 8
    // bytes of room suffice and 7 do not. In the meta event row the 3C would be a valid note under
    // running status, but the FF event in between has cancelled the 90.
    const struct {
        const char* what;
        Bytes source;
        std::size_t room;
        int result;
    } cases[] = {
        {"a data byte without a status", Bytes{0x00, 0x3C, 0x64} + kEnd, 1000, kCopyMalformed},
        {"a delta of five bytes", Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 0x3C, 0x64} + kEnd, 1000, kCopyMalformed},
        {"a status outside the copied kinds", Bytes{0x00, 0xF4} + kEnd, 1000, kCopyMalformed},
        {"a running status after a meta event", Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x00, 0x00, 0x3C, 0x00} + kEnd,
         1000, kCopyMalformed},
        {"no end of track", Bytes{0x00, 0x90, 0x3C, 0x64}, 1000, kCopyMalformed},
        {"a length past the data", Bytes{0x00, 0xFF, 0x01, 0x7F, 0x41}, 1000, kCopyMalformed},
        {"an event over 255 bytes after its status", long256 + kEnd, 1000, kCopyMalformed},
        {"an event of 251 bytes after its status", long251 + kEnd, 1000, kCopyDone},
        {"no room for the last byte", Bytes{0x00, 0x90, 0x3C, 0x64} + kEnd, 7, kCopyNoRoom},
        {"room to the last byte", Bytes{0x00, 0x90, 0x3C, 0x64} + kEnd, 8, kCopyDone},
    };
    for (const auto& c : cases) {
        Images im;
        const Copied out = copy(im, c.source, identity(), c.room);
        EXPECT_EQ(out.result, c.result) << c.what;
        // Holds for the failing rows as well: a copy that is refused must not report more bytes
        // than it had room for.
        EXPECT_LE(out.bytes.size(), c.room) << c.what;
    }
}

TEST(SeqCopy, ParameterIds) {
    Images im;
    im.source({});
    // Events are passed from the status byte on, without a delta; a system exclusive event
    // includes its length byte. In that form the part number follows 4C 08, and 0x12 (18) gives
    // channel 2, the same as part 2. The address after it picks the parameter.
    const struct {
        Bytes event;
        std::uint8_t id, channel;
    } cases[] = {
        {{0xB3, 0x07, 0x5A}, 0, 3},
        {{0xB0, 0x5E, 0x00}, 6, 0},
        {{0xB0, 0x50, 0x00}, 28, 0},
        {{0xB0, 0x40, 0x7F}, kNoParameter, 0},
        {{0xC9, 0x05}, 14, 9},
        {{0xEF, 0x00, 0x40}, 22, 15},
        {{0x93, 0x3C, 0x64}, kNoParameter, 3},
        {{0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, 0x12, 0x11, 0x40, 0xF7}, 7, 2},
        {{0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, 0x0A, 0x22, 0x40, 0xF7}, 32, 10},
        {{0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, 0x0A, 0x23, 0x40, 0xF7}, kNoParameter, 10},
        {{0xF0, 0x08, 0x43, 0x10, 0x4C, 0x09, 0x0A, 0x11, 0x40, 0xF7}, kNoParameter, 0},
    };
    for (const auto& c : cases) {
        // 255 is no channel, so a call that finds a parameter but leaves the channel unwritten
        // shows up below. Where no parameter is found the channel is not checked.
        std::uint8_t channel = 255;
        EXPECT_EQ(acc_BChgStatusToPrmID(c.event.data(), c.event.size(), channel), c.id) << int(c.event[0]);
        if (c.id != kNoParameter) {
            EXPECT_EQ(channel, c.channel) << int(c.event[0]);
        }
    }
    // A data entry counts as its channel's selection.
    const Bytes entry = {0xB4, 0x06, 0x10};
    // The pair 127/127 means that nothing is selected, so each row has at most one live selection.
    // RPN 0/0 gives id 15, while RPN 0/3 is a valid number that has no id.
    const struct {
        std::uint8_t rpnMsb, rpnLsb, nrpnMsb, nrpnLsb, id;
    } selections[] = {
        {0, 0, 127, 127, 15}, {0, 2, 127, 127, 17}, {0, 3, 127, 127, kNoParameter}, {127, 127, 1, 8, 18},
        {127, 127, 1, 100, 21}, {127, 127, 1, 33, 8}, {127, 127, 1, 32, 11}, {127, 127, 2, 8, kNoParameter},
        {127, 127, 127, 127, kNoParameter},
    };
    for (const auto& s : selections) {
        // Index 4 is the channel of the 0xB4 entry. All four bytes are set in every round, so no
        // selection carries over from the row before.
        acc_sSeqCopy.acc_bCtrlChgRpnMsb[4] = s.rpnMsb;
        acc_sSeqCopy.acc_bCtrlChgRpnLsb[4] = s.rpnLsb;
        acc_sSeqCopy.acc_bCtrlChgNrpnMsb[4] = s.nrpnMsb;
        acc_sSeqCopy.acc_bCtrlChgNrpnLsb[4] = s.nrpnLsb;
        std::uint8_t channel = 0;
        EXPECT_EQ(acc_BChgStatusToPrmID(entry.data(), entry.size(), channel), s.id)
            << int(s.rpnMsb) << "/" << int(s.rpnLsb) << " " << int(s.nrpnMsb) << "/" << int(s.nrpnLsb);
    }
}

TEST(SeqCopy, Writers) {
    Images im;
    im.source({});
    std::uint8_t* dst = im.w.data() + kHeaderSize;
    // Seven bits go into each byte, high group first, with bit 7 set on all but the last: 1920 is
    // 15 * 128 + 0, so 8F 00. Four bytes hold 28 bits, and 0x10000000 needs a 29th; it is refused
    // before any byte is written.
    const struct {
        std::uint32_t value;
        int result;
        Bytes bytes;
    } quantities[] = {
        {0, kCopyDone, {0x00}},
        {0x7F, kCopyDone, {0x7F}},
        {0x80, kCopyDone, {0x81, 0x00}},
        {1920, kCopyDone, {0x8F, 0x00}},
        {0x0FFFFFFF, kCopyDone, {0xFF, 0xFF, 0xFF, 0x7F}},
        {0x10000000, kCopyMalformed, {}},
    };
    for (const auto& q : quantities) {
        acc_sSeqCopy.acc_pbWriteStylePtr = dst;
        EXPECT_EQ(acc_PSWriteLongDataNext(q.value), q.result) << q.value;
        EXPECT_EQ(Bytes(dst, acc_sSeqCopy.acc_pbWriteStylePtr), q.bytes) << q.value;
    }
    // Every byte is checked against the end of W's image.
    acc_sSeqCopy.acc_pbWriteStylePtr = im.w.data() + kImageCapacity - 1;
    EXPECT_EQ(acc_PSWriteLongDataNext(0x80), kCopyNoRoom);
    EXPECT_EQ(acc_sSeqCopy.acc_pbWriteStylePtr, im.w.data() + kImageCapacity);

    // Forgets the running status, so that the first event below writes its B3 whatever was written
    // before.
    acc_VResetCopyState();
    acc_sSeqCopy.acc_pbWriteStylePtr = dst;
    ASSERT_EQ(acc_OWriteMidiChEvnt(0xB3, 0x07, 0x5A), kCopyDone);
    ASSERT_EQ(acc_OWriteMidiChEvnt(0xB3, 0x0A, 0x40), kCopyDone);
    // A program change has one data byte, taken from the last argument; the middle one is not
    // written. The same C3 is used again after the system exclusive event and must then be spelled
    // out, because that event ends running status.
    ASSERT_EQ(acc_OWriteMidiChEvnt(0xC3, 0x00, 0x05), kCopyDone);
    ASSERT_EQ(acc_OWriteSysExEvnt(0x03, 0x11, 0x40), kCopyDone);
    ASSERT_EQ(acc_OWriteMidiChEvnt(0xC3, 0x00, 0x06), kCopyDone);
    // The delta 0x10 goes before the first of the three controllers, and the other two follow at
    // delta 0 under the same B3.
    ASSERT_EQ(acc_OWriteNrpnEvnt(0x10, 0xB3, 0x01, 0x08, 0x44), kCopyDone);
    const Bytes expected = {0x00, 0xB3, 0x07, 0x5A, 0x00, 0x0A, 0x40, 0x00, 0xC3, 0x05,
                            0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08, 0x03, 0x11, 0x40, 0xF7,
                            0x00, 0xC3, 0x06, 0x10, 0xB3, 0x63, 0x01, 0x00, 0x62, 0x08, 0x00, 0x06, 0x44};
    EXPECT_EQ(Bytes(dst, acc_sSeqCopy.acc_pbWriteStylePtr), expected);
}

namespace {

// Four tag bytes, then the body length as a big-endian 32-bit number that does not count these
// eight bytes. The layout serves track blocks and channel-table records alike.
Bytes record(const char* tag, const Bytes& body) {
    Bytes r(tag, tag + 4);
    const std::uint32_t n = std::uint32_t(body.size());
    r.insert(r.end(), {std::uint8_t(n >> 24), std::uint8_t(n >> 16), std::uint8_t(n >> 8), std::uint8_t(n)});
    return r + body;
}

// A Ctb2 body: source channel, 8-byte name, destination part, the rest zero.
Bytes ctb2(std::uint8_t channel, std::uint8_t part) {
    Bytes b(57, 0);
    b[0] = channel;
    std::memcpy(&b[1], "Name    ", 8);
    b[9] = part;
    return b;
}

}  // namespace

TEST(SeqCopy, ChannelTableBlocksAndPartAssignTables) {
    Images im;
    const Bytes block = record("Ctb2", ctb2(0, 8)) + record("Ctab", ctb2(1, 12)) + record("Ctb2", ctb2(3, 11)) +
                        record("Ctb2", ctb2(9, 9)) + Bytes{0xFF};
    const std::uint8_t* src = im.source(block);
    Bytes map(kTrackCount, 255);
    // Channel 3 is the one entry kept, so the copy shrinks to a single record with its source
    // channel rewritten to 5 and its destination part 11 untouched. The result counts the closing
    // 0xFF: 8 + 57 + 1 = 66 bytes.
    map[3] = 5;
    std::uint8_t* dst = im.w.data() + kHeaderSize;
    const std::int64_t n = acc_LCopyCtabData(dst, src, map.data());
    Bytes expected = record("Ctb2", ctb2(5, 11)) + Bytes{0xFF};
    ASSERT_EQ(n, std::int64_t(expected.size()));
    EXPECT_EQ(Bytes(dst, dst + n), expected);
    // No room for the terminator.
    acc_sSeqCopy.writeEnd = dst + expected.size() - 1;
    EXPECT_EQ(acc_LCopyCtabData(dst, src, map.data()), -1);

    // R's section 2 holds the block; W's section 0 has none, section 1 a ghost.
    im.rh()->ltSectCtabOfs[2] = std::int32_t(kHeaderSize);
    im.wh()->ltSectCtabOfs[1] = std::int32_t(0x80000010u);
    std::uint8_t table[kTrackCount];
    acc_VGetReadPartAssignTrkTbl(2, table);
    // Channel 1 stays at 255 although the block holds a record for it: that record is tagged Ctab,
    // and the table is filled from the Ctb2 ones.
    Bytes want(kTrackCount, 255);
    want[0] = 8;
    want[3] = 11;
    want[9] = 9;
    EXPECT_EQ(Bytes(table, table + kTrackCount), want);
    // With no block of its own, or with a reference whose top bit is set, a section falls back to
    // the default assignment: channels 8 to 15 play the parts of the same number, the lower ones
    // none.
    for (int s : {0, 1}) {
        acc_VGetWritePartAssignTrkTbl(s, table);
        for (int c = 0; c < kTrackCount; ++c) EXPECT_EQ(table[c], c < 8 ? 255 : c) << s << " " << c;
    }
    // A record whose length runs past R's image ends the block there.
    Bytes cut = record("Ctb2", ctb2(3, 11));
    // Byte 7 is the lowest length byte; it now claims 127 bytes where 57 follow. The record is
    // skipped and the copy consists of the 0xFF alone, so the result is 1 rather than an error.
    cut[7] = 0x7F;
    src = im.source(cut);
    EXPECT_EQ(acc_LCopyCtabData(dst, src, map.data()), 1);
    im.rh()->ltSectCtabOfs[2] = std::int32_t(kHeaderSize);
    acc_VGetReadPartAssignTrkTbl(2, table);
    EXPECT_EQ(table[3], 255);
}

// The digit after "MA" is the priority, and a smaller number wins. On a tie the section whose data
// lies further back in W is chosen: own offset 200 beats a default at 100 but not one at 300.
TEST(SeqCopy, PriorityMarksChooseTheGroupDefault) {
    const struct {
        std::uint8_t defSect, defPri;
        std::int32_t defOfs, ownOfs;
        const char* text;
        std::uint8_t wantSect, wantPri;
    } cases[] = {
        {0, 5, 0, 0, "MA2", 1, 2},    // a lower priority takes the default
        {0, 1, 0, 0, "MA2", 0, 1},    // a higher one does not
        {0, 2, 100, 200, "MA2", 1, 2},  // equal, behind the default's data: taken
        {0, 2, 300, 200, "MA2", 0, 2},  // equal, before it: not
        {0, 5, 0, 0, "MA0", 0, 5},    // 0 is no mark
        {20, 5, 0, 0, "MA7", 1, 7},   // a group without a default
    };
    for (const auto& c : cases) {
        Images im;
        im.wh()->bDefMainSect = c.defSect;
        im.wh()->bDefMainPri = c.defPri;
        // A default number of kSectionCount or more stands for "none" and must not be used as an
        // index into the offset table.
        if (c.defSect < kSectionCount) im.wh()->ltSectSeqOfs[c.defSect] = c.defOfs;
        im.wh()->ltSectSeqOfs[1] = c.ownOfs;
        const std::uint8_t* src = im.source(Bytes{0x00, 0xFF, 0x01, 0x03, std::uint8_t(c.text[0]),
                                                   std::uint8_t(c.text[1]), std::uint8_t(c.text[2])} + kEnd);
        std::uint32_t length = 0;
        // The last argument makes section 1 the one being written, so the mark competes for that
        // section against the default set above.
        ASSERT_EQ(acc_BCopySeqDataEvt(length, im.w.data() + kHeaderSize, src, identity().data(), 1), kCopyDone);
        EXPECT_EQ(im.wh()->bDefMainSect, c.wantSect) << c.text << " " << int(c.defPri);
        EXPECT_EQ(im.wh()->bDefMainPri, c.wantPri) << c.text << " " << int(c.defPri);
    }
}

namespace {

// R's section 0 as one block at the start of its data, a revoice block of
// 0xFF behind it; W empty. Both styles at volume 100, no channel tables
// (parts 8..15 on channels 8..15).
struct Sections : Images {
    std::size_t revoiceAt = 0;
    explicit Sections(const Bytes& events) {
        const Bytes block = record("MTrk", events);
        revoiceAt = kHeaderSize + block.size();
        Bytes data = block;
        // Sixteen parts of 40 bytes, with 0xFF for "not set". lRvceOfs stays 0 here, so a test
        // that wants the revoice values has to point it at revoiceAt itself.
        data.resize(block.size() + 16 * 40, 0xFF);
        source(data);
        rh()->ltSectSeqOfs[0] = std::int32_t(kHeaderSize);
        rh()->btSectMeasure[0] = 2;
        std::memcpy(rh()->btSectName[0], "Ma:Groove   ", 12);
        rh()->bStyleVolume = wh()->bStyleVolume = 100;
        // 255 is no section, so the group starts without a default. The 0 left by the zero-filled
        // image would name section 0 instead.
        wh()->bDefMainSect = wh()->bDefMainPri = 255;
        wh()->hStyleSw1 = 0;
    }
    // Parts are stored in descending order: part 15 is at offset 0, part 10 at 5 * 40 = 200.
    std::uint8_t* revoice(int part) { return r.data() + revoiceAt + std::size_t(15 - part) * 40; }
    Bytes block(int s) {
        // Valid once section s has been written; an offset of 0 would read the header as a block.
        // The two low length bytes are enough for the short blocks used here.
        const std::size_t at = std::size_t(wh()->ltSectSeqOfs[s]);
        const std::size_t n = (std::size_t(w[at + 6]) << 8) | w[at + 7];
        return Bytes(w.begin() + long(at), w.begin() + long(at + 8 + n));
    }
};

}  // namespace

TEST(SeqCopy, WholeSectionsStartWithTheSourcesSound) {
    const Bytes events = Bytes{0x00, 0xBA, 0x07, 0x50, 0x60, 0x9A, 0x3C, 0x64, 0x00, 0xBA, 0x07, 0x40,
                               0x00, 0xBA, 0x0A, 0x40} + kEnd;
    Sections im(events);
    im.rh()->lRvceOfs = std::int32_t(im.revoiceAt);
    im.revoice(10)[0] = 90;    // part 10's volume
    im.revoice(10)[14] = 5;    // its program, without a bank
    // W's section comes first, then R's. No image is passed: the call works on the pair bound
    // last, which is the fixture built most recently.
    ASSERT_EQ(acc_BSpreadSectSeqSect(2, 0, 255), kCopyDone);
    // The volume passes through decibels and back, and that need not return 90 exactly, so the
    // expected byte is read from the same two tables. Both styles have volume 100, so no further
    // scaling comes in.
    const std::uint8_t volume = acc_btVolChgDbtoGm[acc_btVolChgGmtoDb[90]];
    // The revoice values first; every volume of channel 10 in the section is
    // dropped, its delta kept; 0xFF bank bytes are not written.
    const Bytes body = Bytes{0x00, 0xBA, 0x07, volume, 0x00, 0xCA, 0x05, 0x60, 0x9A, 0x3C, 0x64, 0x00, 0xBA, 0x0A,
                             0x40} + kEnd;
    EXPECT_EQ(im.block(2), record("MTrk", body));
    EXPECT_EQ(im.wh()->ltSectSeqOfs[2], std::int32_t(kHeaderSize));
    EXPECT_EQ(im.wh()->lTotalSize, std::int32_t(kHeaderSize + 8 + body.size()));
    EXPECT_EQ(im.wh()->btSectMeasure[2], 2);
    EXPECT_EQ(std::memcmp(im.wh()->btSectName[2], "Ma:Groove   ", 12), 0);
    // The source has no "MA" mark; the first section written becomes the default just because
    // there was none.
    EXPECT_EQ(im.wh()->bDefMainSect, 2) << "the group had no default";

    // A part W switches off (bit 10 of its switches) takes no revoice events.
    Sections off(events);
    off.rh()->lRvceOfs = std::int32_t(off.revoiceAt);
    off.revoice(10)[0] = 90;
    // With the part switched off its revoice volume is not written, and so the volume events in
    // the section are not dropped either: both 07 50 and 07 40 come through.
    off.wh()->hStyleSw1 = 1u << 10;
    ASSERT_EQ(acc_BSpreadSectSeqSect(2, 0, 255), kCopyDone);
    const Bytes plain = Bytes{0x00, 0xBA, 0x07, 0x50, 0x60, 0x9A, 0x3C, 0x64, 0x00, 0xBA, 0x07, 0x40, 0x00, 0x0A,
                              0x40} + kEnd;  // re-emitted with running status
    EXPECT_EQ(off.block(2), record("MTrk", plain));

    // A section R holds per track, or a reference never spread: nothing, and R's entry cleared.
    for (const std::int32_t ofs : {-1, std::int32_t(0x80000020u)}) {
        Sections ghost(events);
        ghost.rh()->ltSectSeqOfs[0] = ofs;
        EXPECT_EQ(acc_BSpreadSectSeqSect(2, 0, 255), kCopyDone);
        EXPECT_EQ(ghost.rh()->ltSectSeqOfs[0], 0);
        EXPECT_EQ(ghost.wh()->ltSectSeqOfs[2], 0);
        EXPECT_EQ(ghost.wh()->lTotalSize, std::int32_t(kHeaderSize));
    }
    // A block offset outside R's image is malformed, and W is left as it was.
    Sections outside(events);
    // Four bytes before the end of the image there is no room for the eight bytes of tag and
    // length, so the offset must be refused before the block header is read.
    outside.rh()->ltSectSeqOfs[0] = std::int32_t(kImageCapacity - 4);
    EXPECT_EQ(acc_BSpreadSectSeqSect(2, 0, 255), kCopyMalformed);
    EXPECT_EQ(outside.wh()->lTotalSize, std::int32_t(kHeaderSize));
}

TEST(SeqCopy, OneTrackIntoAnother) {
    Sections im(Bytes{0x00, 0x93, 0x3C, 0x64, 0x10, 0x94, 0x40, 0x64, 0x20, 0x83, 0x3C, 0x00} + kEnd);
    im.wh()->btSectMeasure[1] = 0;
    std::uint8_t* at = im.w.data() + kHeaderSize;
    // Destination section 1 and track 5 come before source section 0 and track 3. Just channel 3
    // is taken, renumbered to 5; channel 4's note disappears and its delta joins the next event,
    // 0x10 + 0x20 = 0x30.
    ASSERT_EQ(acc_BCopyTrkSeqData(at, 1, 5, im.r.data() + kHeaderSize, 0, 3, CopyMode::Track), kCopyDone);
    const Bytes body = Bytes{0x00, 0x95, 0x3C, 0x64, 0x30, 0x85, 0x3C, 0x00} + kEnd;
    EXPECT_EQ(Bytes(at, at + 8 + body.size()), record("MTrk", body));
    EXPECT_EQ(im.wh()->ltTrkSeqOfs[1][5], std::int32_t(kHeaderSize));
    // The measure count was 0 and is taken over from R's section 0.
    EXPECT_EQ(im.wh()->btSectMeasure[1], 2);
    EXPECT_EQ(im.wh()->lTotalSize, std::int32_t(kHeaderSize + 8 + body.size()));
    // Fewer than 8 bytes left in W.
    acc_sSeqCopy.writeEnd = at + 7;
    EXPECT_EQ(acc_BCopyTrkSeqData(at, 1, 5, im.r.data() + kHeaderSize, 0, 3, CopyMode::Track), kCopyNoRoom);
}

TEST(SeqCopy, InitSetupValuesThatDifferFollowTheRevoiceValues) {
    Sections im(Bytes{0x10, 0x9A, 0x3C, 0x64} + kEnd);
    // R: revoice block, then an init-setup block; W: an init-setup block before its data end.
    const std::size_t rSetup = im.revoiceAt + 16 * 40;
    std::memset(im.r.data() + rSetup, 0xFF, kISetupBlockSize);
    im.rh()->lTotalSize = std::int32_t(rSetup + kISetupBlockSize);
    im.rh()->lRvceOfs = std::int32_t(im.revoiceAt);
    im.rh()->lISetupOfs = std::int32_t(rSetup);
    std::memset(im.w.data() + kHeaderSize, 0xFF, kISetupBlockSize);
    im.wh()->lISetupOfs = std::int32_t(kHeaderSize);
    im.wh()->lTotalSize = std::int32_t(kHeaderSize + kISetupBlockSize);
    acc_VSetCopyStyles(im.wh(), im.rh());
    // The part records begin 272 bytes into the block and are in descending order, so channel 10
    // is at 272 + 5 * 40 = 472.
    const auto setup = [](std::uint8_t* block, int channel) { return block + 272 + (15 - channel) * 40; };
    std::uint8_t* r10 = setup(im.r.data() + rSetup, 10);
    std::uint8_t* w10 = setup(im.w.data() + kHeaderSize, 10);
    im.revoice(10)[0] = 90;      // the revoice volume wins over the init setup's
    // R's 50 differs from W's 100 and would be written, but the revoice block already supplies the
    // volume, and each parameter is written once.
    r10[0] = 50, w10[0] = 100;
    r10[1] = 30, w10[1] = 0;     // differs: written
    r10[2] = 64, w10[2] = 64;    // equal: not written
    r10[7] = 0x20, w10[7] = 0x10;  // the part parameter 0x11 of part 10
    ASSERT_EQ(acc_BSpreadSectSeqSect(0, 0, 255), kCopyDone);
    const std::uint8_t volume = acc_btVolChgDbtoGm[acc_btVolChgGmtoDb[90]];
    // Everything added stands at delta 0 before the first note, which keeps its 0x10. Controller 1
    // follows the volume under running status with 1E, which is 30; the equal value 64 leaves no
    // trace.
    const Bytes body = Bytes{0x00, 0xBA, 0x07, volume, 0x00, 0x01, 0x1E, 0x00, 0xF0, 0x08, 0x43, 0x10, 0x4C, 0x08,
                             0x0A, 0x11, 0x20, 0xF7, 0x10, 0x9A, 0x3C, 0x64} + kEnd;
    EXPECT_EQ(im.block(0), record("MTrk", body));
    // W's data already ended behind its init-setup block, so the new section is appended there and
    // the block stays where it was.
    EXPECT_EQ(im.wh()->ltSectSeqOfs[0], std::int32_t(kHeaderSize + kISetupBlockSize));
}
