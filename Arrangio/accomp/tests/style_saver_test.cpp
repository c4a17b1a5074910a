// The style saver on loaded fixtures whose image a case changes first: the
// bytes it writes for no sections, part records, delta times, the preset
// copyright, the version's marker and record forms, the order of a group's
// default, a division of 0; the compact copy's sharing and the size
// estimates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/Providers.h"
#include "Arrangio/accomp/save/Saver.h"
#include "support/StyleFixtures.h"
#include "platform/testing/Process.h"

using namespace Arrangio::accomp;
using accomp_test::Bytes;
using nw::testing::hexBytes;

namespace {

// The header is returned for writing: cases change the loaded image in place, so the fixture has
// to be loaded anew before each case.
StyleHeader* isetupOwner() { return accomp_test::loadedHeader(); }

std::uint8_t* initSetup() {
    // The setup offset counts from the header, not from the top of the work area. Callers index
    // the result directly, so the loaded style must have an init setup.
    StyleHeader* h = isetupOwner();
    return reinterpret_cast<std::uint8_t*>(h) + h->lISetupOfs;
}

// The current folder the next save's request names.
const char* gCurrentPath = nullptr;

// The file with the chunk length records of the last save put in place.
Bytes patched(Bytes file) {
    // The patch needs the joined file, so it runs once after the last block. A failed patch gives
    // an empty result, which callers read the same way as a refused save.
    if (!acc_OSavePatchDiskWrite(file.data(), std::int64_t(file.size()))) return {};
    return file;
}

// The saved bytes of the loaded style (after `change` edits its image) at
// `division`, through a buffer of `buffer` bytes; empty when refused.
Bytes saveLoaded(std::uint16_t division, std::int64_t buffer = 4096) {
    StyleSaveRequest request;
    // This call comes first because it builds the compact copy in the save work area, so a case
    // has to edit the image before it. A size of 0 or less means there is nothing to save.
    if (acc_SLStyleBlkSizeToFD(&request) <= 0) return {};
    // The fill value 0xEE lets the refusal check below see a single stray write.
    std::vector<std::uint8_t> out(std::size_t(buffer), 0xEE);
    request.buffer = out.data();
    request.bufferSize = buffer;
    request.currentPath = gCurrentPath;
    my_acc_oSetDivision(division);
    acc_SLSaveIniStyleToFD(&request);
    Bytes file;
    // The bound turns a save that never finishes into a failed comparison instead of a hang. It
    // still allows a file of 1 MiB through a buffer of one byte.
    for (int calls = 0; calls < 1 << 20; ++calls) {
        const std::int64_t total = acc_SLSaveStyleToFD(&request);
        // The whole buffer still holds 0xEE only if the refusal comes on the first call, before
        // any block has been handed out.
        if (total < 0) {
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](std::uint8_t b) { return b == 0xEE; }))
                << "a refused save wrote into the buffer";
            return {};
        }
        // A result of 0 means the buffer was filled and more follows; a positive result is the
        // size of the whole file. With a buffer of 64 and a file of 150 bytes, two calls return 0,
        // the third returns 150, and 150 - 128 leaves 22 bytes to take.
        const std::size_t n = total > 0 ? std::size_t(total) - file.size() : out.size();
        file.insert(file.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
        if (total > 0) break;
    }
    return patched(file);
}

// A plain byte search that knows nothing of chunks or events, so a part should carry enough of its
// surroundings to be unique. An empty part would be found in any file that is not empty.
bool contains(const Bytes& file, const Bytes& part) {
    return std::search(file.begin(), file.end(), part.begin(), part.end()) != file.end();
}

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes the left side by value, so a chain of hex and text pieces grows one vector from left to
// right.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The section markers in the order the file holds them.
std::vector<std::string> markers(const Bytes& file) {
    std::vector<std::string> out;
    // Tests each byte offset for FF 06 and a length instead of parsing events. The limit of 10 is
    // the length of "Fill In AA", and the last condition keeps the name inside the file.
    for (std::size_t i = 0; i + 3 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0x06 && file[i + 2] <= 10 && i + 3 + file[i + 2] <= file.size()) {
            const std::string name(file.begin() + std::ptrdiff_t(i + 3), file.begin() + std::ptrdiff_t(i + 3 + file[i + 2]));
            // A search from position 0 is a "starts with" test. Other markers, such as SInt or an
            // Intro, are dropped, so an expected order lists Main and Fill sections alone.
            if (name.rfind("Main", 0) == 0 || name.rfind("Fill", 0) == 0) out.push_back(name);
        }
    return out;
}

// The change runs between the load and the save. The present and absent parts are searched in the
// finished file, and an empty order means that the marker order is not checked.
struct SaverCase {
    const char* what;
    const char* fixture;
    std::uint16_t division;
    std::function<void()> change;
    std::vector<Bytes> present, absent;
    std::vector<std::string> order = {};  // the markers, when given
};

}  // namespace

TEST(StyleSaver, WritesWhatTheImageHolds) {
    NW_REQUIRE_PYTHON("mido");
    // Times are variable-length numbers: 83 60 is 3 * 128 + 96 = 480, one beat at 480, and 8F 00
    // is 15 * 128 = 1920, which is a 4/4 bar at 480 but one beat at 1920. Part records of 40 bytes
    // start at 272 in the setup and run from part 15 down, so channel 3 begins at 272 + 12 * 40 =
    // 752. Its first byte is the volume, and 90 appears in the file as 5A.
    const SaverCase cases[] = {
        {"no sections: one Main A measure, then the end", "M", 480,
         [] { isetupOwner()->lSectExistFlg = 0; },
         {hexBytes("8F 00 FF 06 06") + text("Main A") + hexBytes("8F 00 FF 2F 00")},
         {text("Main B")}},
        {"channel 3 volume 90", "M", 480, [] { initSetup()[272 + (15 - 3) * 40] = 90; }, {hexBytes("00 B3 07 5A")}, {}},
        {"a record of defaults writes nothing", "M", 480, [] {}, {}, {hexBytes("00 B3"), hexBytes("00 B0")}},
        {"a note of one beat at 480", "dvn1", 480, [] {}, {hexBytes("99 26 64 83 60 89 26")}, {}},
        {"the same at 1920", "dvn1", 1920, [] {}, {hexBytes("99 26 64 8F 00 89 26")}, {}},
        {"the setup lasts one bar at 480", "M", 480, [] {}, {hexBytes("F7 8F 00 FF 06 06") + text("Main A")}, {}},
        {"a preset style gets the copyright", "M", 480, [] { isetupOwner()->hStylePathID = 0x0010; },
         {hexBytes("00 FF 02 14")}, {}},
        {"a user style does not", "M", 480, [] { isetupOwner()->hStylePathID = 0x4000; }, {}, {hexBytes("00 FF 02 14")}},
        {"nor one without a path", "M", 480, [] { isetupOwner()->hStylePathID = 0xFFFF; }, {}, {hexBytes("00 FF 02 14")}},
        {"version 2: DVN2 and Ctb2", "dvn1", 480, [] { my_acc_oSetDvnVersion(2); },
         {text("DVN2"), text("Ctb2")}, {text("DVN1"), text("Ctab"), text("Cntt")}},
        {"version 1: DVN1, Ctab of 27 and Cntt", "dvn1", 480, [] { my_acc_oSetDvnVersion(1); },
         {text("DVN1"), text("Ctab") + hexBytes("00 00 00 1B 09"), text("Cntt") + hexBytes("00 00 00 02 09")},
         {text("DVN2"), text("Ctb2")}},
        {"version 0: DVN1 and Ctab without Cntt", "dvn1", 480, [] { my_acc_oSetDvnVersion(0); },
         {text("DVN1"), text("Ctab") + hexBytes("00 00 00 1B")}, {text("Cntt"), text("Ctb2")}},
        {"a Main default waits for the rest of its group", "ext_base", 480,
         [] { isetupOwner()->bDefMainSect = 1; }, {}, {}, {"Main A", "Main C", "Main B"}},
        {"without a default: section order", "ext_base", 480, [] { isetupOwner()->bDefMainSect = 255; }, {}, {},
         {"Main A", "Main B", "Main C"}},
    };
    // Loading inside the loop gives each case an unchanged image; otherwise the edits of one row
    // would reach the next.
    for (const SaverCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture(c.fixture)), 0);
        c.change();
        const Bytes file = saveLoaded(c.division);
        ASSERT_FALSE(file.empty());
        // In a standard MIDI file the division follows the chunk id, the length, the format and
        // the track count, 4 + 4 + 2 + 2 = 12 bytes. It is stored high byte first, so 480 reads 01
        // E0.
        EXPECT_EQ(file[12] << 8 | file[13], c.division);
        for (const Bytes& p : c.present) EXPECT_TRUE(contains(file, p)) << nw::testing::hexString(p);
        for (const Bytes& a : c.absent) EXPECT_FALSE(contains(file, a)) << nw::testing::hexString(a);
        if (!c.order.empty()) {
            EXPECT_EQ(markers(file), c.order);
        }
    }
}

// The check for an untouched buffer sits in saveLoaded. The second save, at 480, shows that a
// refusal leaves the loaded style fit to be saved.
TEST(StyleSaver, DivisionZeroIsRefusedBeforeAnythingIsWritten) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("M")), 0);
    EXPECT_TRUE(saveLoaded(0).empty());
    EXPECT_FALSE(saveLoaded(480).empty());
}

TEST(StyleSaver, TheSameBytesThroughEveryBufferSize) {
    NW_REQUIRE_PYTHON("mido");
    for (const char* name : {"M", "M_ext", "multi", "init_setup", "ext_rvce", "ext_wex", "drum_revoice"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture(name)), 0);
        // The large buffer gives the reference. It must not be empty, because two refused saves
        // would also compare equal.
        const Bytes whole = saveLoaded(480, 1 << 20);
        ASSERT_FALSE(whole.empty());
        // A buffer of one byte makes the save stop and resume after each byte, so a stage that
        // loses its place between calls shows up as a difference. The other sizes move the stops
        // to different positions.
        for (std::int64_t buffer : {1, 2, 7, 64, 1000}) EXPECT_EQ(saveLoaded(480, buffer), whole) << buffer;
    }
}

// The compact copy keeps a block shared by sections shared, and reads a
// reference left unspread as absent; the estimate covers what the save
// writes, and every style that saves loads back.
TEST(StyleSaver, CompactCopyAndEstimate) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("M")), 0);
    StyleSaveRequest request;
    ASSERT_GT(acc_SLStyleBlkSizeToFD(&request), 0);
    // The save work area is laid out like a load's: the WEX area first, then the header. The copy
    // can be read as soon as the size call returns.
    const auto* copy = reinterpret_cast<const StyleHeader*>(acc_PSaveWorkArea() + kWexAreaSize);
    const StyleHeader* source = accomp_test::loadedHeader();
    // The fixture has to share one channel table between its first two sections, or the sharing
    // check below would prove nothing. The test for an offset above 0 matters too, since two
    // absent tables would also be equal.
    ASSERT_EQ(source->ltSectCtabOfs[0], source->ltSectCtabOfs[1]);
    EXPECT_GT(copy->ltSectCtabOfs[0], 0);
    EXPECT_EQ(copy->ltSectCtabOfs[1], copy->ltSectCtabOfs[0]);
    EXPECT_LE(copy->lTotalSize, source->lTotalSize);

    for (const char* name : {"M", "M_ext", "multi", "sections_misc", "dvn1", "init_setup", "ext_rvce", "ext_wex",
                             "ext_ghost_seq", "ext_ghost_track_table", "ext_ghost_only", "sysex200", "meter_3_4"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture(name)), 0);
        // The estimate is an upper bound, not the exact size, and is compared with the file after
        // its lengths are patched.
        const std::int64_t estimate = acc_SLStyleBlkSizeToFD(&request);
        const Bytes file = saveLoaded(480, 64);
        ASSERT_FALSE(file.empty());
        EXPECT_GE(estimate, std::int64_t(file.size()));
        EXPECT_EQ(accomp_test::loadStyle(file), 0) << "the saved style loads back";
    }
}

TEST(StyleSaver, RevoiceSizeEstimate) {
    // 640 bytes are 16 part records of 40, part 15 first, and 0xFF marks a value as not set. A
    // block without any set value therefore costs nothing, whatever the mask.
    std::vector<std::uint8_t> block(640, 0xFF);
    EXPECT_EQ(acc_SLGetRevoiceDataSize(block.data(), 0x3), 0);
    block[0] = 100;  // part 15's volume
    // The expected sizes fit bytes * (mask bits + 1) * 3 / 2. A volume takes 4 bytes, so with two
    // bits set this is 4 * 3 * 3 / 2 = 18.
    EXPECT_EQ(acc_SLGetRevoiceDataSize(block.data(), 0x3), 18);
    EXPECT_EQ(acc_SLGetRevoiceDataSize(block.data(), 0xFFF00003), 18) << "only the low 20 bits count";
    block[8 * 40 + 0] = 100;  // part 7's record is not counted
    EXPECT_EQ(acc_SLGetRevoiceDataSize(block.data(), 0x3), 18);
    block[14] = 5;  // part 15's program
    // Now the program adds 3 bytes to the volume's 4, and the mask has one bit set: 7 * 2 * 3 / 2
    // = 21.
    EXPECT_EQ(acc_SLGetRevoiceDataSize(block.data(), 0x1), (4 + 3) * 2 * 3 / 2);
}

namespace {

// The pattern save of the loaded style through a buffer of `buffer` bytes.
Bytes savePattern(const std::vector<std::uint8_t>& order, const Bytes& setup, bool withName, std::int64_t buffer) {
    StyleSaveRequest request;
    if (acc_SLStyleBlkSizeToFD(&request) <= 0) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(buffer), 0);
    request.buffer = out.data();
    request.bufferSize = buffer;
    my_acc_oSetDivision(480);
    acc_SLSaveIniStyleToFD(&request);
    // The list has a fixed length of 20, and 255 fills the places the caller leaves unused. The
    // order is copied without a length check, so a case may name at most 20 sections.
    std::uint8_t list[20];
    std::memset(list, 255, sizeof list);
    std::copy(order.begin(), order.end(), list);
    Bytes file;
    for (int calls = 0; calls < 1 << 20; ++calls) {
        // The list and the setup events are passed again on each call, and the save may stop in
        // the middle of either, so both must stay unchanged until the total is returned.
        const std::int64_t total = acc_SLSavePatternToFD(&request, list, setup.data(), std::int64_t(setup.size()), withName);
        if (total < 0) return {};
        const std::size_t n = total > 0 ? std::size_t(total) - file.size() : out.size();
        file.insert(file.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
        if (total > 0) break;
    }
    return patched(file);
}

}  // namespace

// The pattern save: the caller's setup events without the ones the header
// writes, each section in the caller's order without its text, channel
// tables only with the name; the setup stage resumes like every other.
TEST(StyleSaver, PatternSave) {
    NW_REQUIRE_PYTHON("mido");
    // The tempo 07 A1 20 (500000), the 4/4 time signature and the GM reset at the start are events
    // the header writes itself. The event "00 0A 40" has no status byte and relies on the B2
    // before it.
    const Bytes setup = hexBytes("00 FF 51 03 07 A1 20  00 FF 58 04 04 02 18 08  00 F0 05 7E 7F 09 01 F7"
                                 "  00 B2 07 50  00 0A 40  10 FF 51 03 07 A1 20  00 FF 2F 00");
    // The leading tempo, time signature, reset and the end of track are gone. The second tempo
    // stays because it comes later, at delta 10 hex, and the event with running status is kept as
    // it stands.
    const Bytes kept = hexBytes("00 B2 07 50 00 0A 40 10 FF 51 03 07 A1 20");
    struct PatternCase {
        const char* what;
        // The caller's numbers are not the header's section indexes: here 6 selects Main B, which
        // the header counts as section 1. A repeated number writes its section once.
        std::vector<std::uint8_t> order;
        bool withName;
        std::vector<std::string> markers;
    } cases[] = {
        {"Main B first", {6, 0}, true, {"Main B", "Main A"}},
        {"one section, named twice", {0, 0}, false, {"Main A"}},
        {"values above 19 are passed over", {25, 6}, true, {"Main B"}},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("M")), 0);
        const Bytes file = savePattern(c.order, setup, c.withName, 1 << 20);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(markers(file), c.markers);
        EXPECT_TRUE(contains(file, kept + hexBytes("8F 00 FF 06 06"))) << "the setup events, then one bar";
        // This counts raw bytes, not tempo events, so it holds only while no other byte of the
        // saved file is 0x51. A change to the fixture or the setup events can upset it.
        EXPECT_EQ(std::count(file.begin(), file.end(), 0x51), 2) << "one tempo in the header, one kept at delta 0x10";
        EXPECT_FALSE(contains(file, text("fn:")));
        // Comparing with the flag checks both directions: the chunks and markers must be there
        // with the name and must be missing without it.
        EXPECT_EQ(contains(file, text("CASM")), c.withName);
        EXPECT_EQ(contains(file, text("SInt")), c.withName);
        EXPECT_EQ(contains(file, text("DVN2")), c.withName);
        for (std::int64_t buffer : {1, 5, 33}) EXPECT_EQ(savePattern(c.order, setup, c.withName, buffer), file) << buffer;
    }
}

TEST(StyleSaver, SavePatternEntryRefuses) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("M")), 0);
    std::vector<std::uint8_t> buffer(1 << 16);
    const std::uint8_t order[20] = {0, 6, 255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    // Any address that is not null will do as the first argument; the refusal below is for null.
    const int p = 1;
    const auto save = [&](const void* what, const char* name, std::uint8_t* out, std::int64_t size) {
        return my_acc_oSavePattern(what, name, out, size, order, nullptr, 0, true);
    };
    my_acc_oSetDivision(480);
    const std::int64_t total = save(&p, "Demo", buffer.data(), std::int64_t(buffer.size()));
    ASSERT_GT(total, 0);
    // The track name is filled up with zeros to 32 bytes: 4 letters and 28 zeros, hence the length
    // byte 20 hex.
    const Bytes name = text("Demo") + Bytes(28, 0);
    EXPECT_TRUE(contains(Bytes(buffer.begin(), buffer.begin() + total), hexBytes("FF 03 20") + name));
    StyleSaveRequest request;
    // The size is the limit for the buffer test: a buffer of exactly this many bytes is refused,
    // and one byte more is accepted.
    const std::int64_t estimate = acc_SLStyleBlkSizeToFD(&request);
    EXPECT_EQ(save(nullptr, "Demo", buffer.data(), std::int64_t(buffer.size())), 0);
    EXPECT_EQ(save(&p, nullptr, buffer.data(), std::int64_t(buffer.size())), 0);
    EXPECT_EQ(save(&p, "Demo", nullptr, std::int64_t(buffer.size())), 0);
    EXPECT_EQ(save(&p, "Demo", buffer.data(), estimate), 0) << "the estimate must lie below the size";
    EXPECT_GT(save(&p, "Demo", buffer.data(), estimate + 1), 0);
    my_acc_oSetDivision(0);
    // The earlier saves left their bytes in the buffer, so it is filled again before the refused
    // call. Otherwise the check for untouched bytes would fail on old data.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    EXPECT_EQ(save(&p, "Demo", buffer.data(), std::int64_t(buffer.size())), 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
}

namespace {

// The stored-image save of the loaded style through a buffer of `buffer`
// bytes; empty when refused.
Bytes saveStored(std::int64_t buffer) {
    StyleSaveRequest request;
    if (acc_SLStyleBlkSizeToFFS(&request) <= 0) return {};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(buffer), 0);
    request.buffer = out.data();
    request.bufferSize = buffer;
    acc_SLSaveIniStyleToFFS(&request);
    Bytes file;
    for (int calls = 0; calls < 1 << 20; ++calls) {
        const std::int64_t total = acc_SLSaveStyleToFFS(&request);
        if (total < 0) return {};
        // Here the block length comes from the saver's running count, not from the buffer size, so
        // a block may end before the buffer is full. The difference from the bytes gathered so far
        // is what this call added.
        const std::size_t n = std::size_t(acc_LSaveGetWrittenSize()) - file.size();
        file.insert(file.end(), out.begin(), out.begin() + std::ptrdiff_t(n));
        if (total > 0) break;
    }
    // The end call belongs after the last block; the stored-image test checks that no WEX work is
    // left after it.
    acc_SLSaveEndStyleToFFS();
    return file;
}

// Knows the single id 0x0010 and answers -1 to others, so a test can make a preset's path known or
// unknown by installing or removing it.
class OneEntryCatalogue : public FileCatalogue {
public:
    std::int64_t pathOf(std::uint16_t id, char* path, std::size_t capacity) const override {
        static const char kPath[] = "Presets/M.sty";
        // The capacity must also hold the closing zero, 14 bytes in all, while the returned length
        // leaves it out: 13, the 0D seen in the reference block.
        if (id != 0x0010 || capacity < sizeof kPath) return -1;
        std::memcpy(path, kPath, sizeof kPath);
        return std::int64_t(sizeof kPath - 1);
    }
    std::int32_t idOf(const char*) const override { return -1; }
};

// The size calls build the copy anew, so its contents should be read after the size call they
// belong to.
const StyleHeader* saveCopy() { return reinterpret_cast<const StyleHeader*>(acc_PSaveWorkArea() + kWexAreaSize); }

}  // namespace

// The stored image: the prefix, no WEX data in this system, then the compact
// copy as it lies with the path ID of a user style; copying the copy again
// gives its bytes; the WEX service's work is freed at the end.
TEST(StyleSaver, StoredImage) {
    NW_REQUIRE_PYTHON("mido");
    for (const char* name : {"M", "M_ext", "multi"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture(name)), 0);
        const Bytes file = saveStored(1 << 20);
        ASSERT_GT(file.size(), 16 + kHeaderSize);
        EXPECT_EQ(Bytes(file.begin(), file.begin() + 16), hexBytes("00 00 94 BA 91 74 00 02 00 00 00 00 00 00 00 00"));
        EXPECT_FALSE(acc_OSaveHasWexWork());
        const StyleHeader* copy = saveCopy();
        EXPECT_EQ(copy->hStylePathID, 0x4000);
        const auto* image = reinterpret_cast<const std::uint8_t*>(copy);
        // After the 16 bytes of prefix the file is the copy itself, exactly as long as the
        // header's total size says.
        EXPECT_EQ(Bytes(file.begin() + 16, file.end()), Bytes(image, image + copy->lTotalSize));
        std::vector<std::uint8_t> again(kWorkAreaUsed);
        // A copy that is already compact must come out unchanged. A difference here would mean
        // that saving a saved style again alters it.
        ASSERT_EQ(acc_SLLoadStyleCurrentToDisk(acc_PSaveWorkArea(), again.data()), 0);
        const auto* second = reinterpret_cast<const StyleHeader*>(again.data() + kWexAreaSize);
        EXPECT_EQ(Bytes(again.data() + kWexAreaSize, again.data() + kWexAreaSize + second->lTotalSize),
                  Bytes(file.begin() + 16, file.end()));
        // The sizes 16 and 17 put the end of a block exactly at the end of the prefix and one byte
        // beyond it, where the save changes from one source to the next.
        for (std::int64_t buffer : {1, 7, 16, 17, 64}) EXPECT_EQ(saveStored(buffer), file) << buffer;
    }
}

// A preset copied for the user: its settings and one reference to the whole
// stored style, found in the catalogue; without the catalogue it cannot be
// copied. A user style is copied whole.
TEST(StyleSaver, PresetBecomesAWholeStyleReference) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("M_ext")), 0);
    accomp_test::loadedHeader()->hStylePathID = 0x0010;
    StyleSaveRequest request;
    EXPECT_EQ(acc_SLStyleBlkSizeToFFS(&request), 0) << "no catalogue: the path is not found";
    OneEntryCatalogue catalogue;
    // The previous catalogue is kept and put back at the end, because this one is a local object
    // and the saver would be left with a pointer to it.
    const FileCatalogue* before = acc_PSetFileCatalogue(&catalogue);
    EXPECT_GT(acc_SLStyleBlkSizeToFFS(&request), 0);
    const StyleHeader* copy = saveCopy();
    const auto* base = reinterpret_cast<const std::uint8_t*>(copy);
    EXPECT_EQ(copy->lAliasFlg, 0x1FFFFu);
    EXPECT_EQ(copy->lSectExistFlg, 0u);
    ASSERT_GT(copy->lStyleGhostOfs, 0);
    // The reference is 4 bytes of id, 4 of length and 13 of path, 21 together. The path is stored
    // without a closing zero.
    EXPECT_EQ(Bytes(base + copy->lStyleGhostOfs, base + copy->lStyleGhostOfs + 21),
              text("Ghst") + hexBytes("00 00 00 0D") + text("Presets/M.sty"));
    EXPECT_GT(copy->lISetupOfs, 0);
    EXPECT_GT(copy->lRvceOfs, copy->lStyleGhostOfs) << "the revoice block follows the reference";
    for (int s = 0; s < kSectionCount; ++s) EXPECT_EQ(copy->ltSectSeqOfs[s], 0) << s;
    // The revoice block is 16 records of 40 bytes, so the total size must reach at least 640 bytes
    // past its offset.
    EXPECT_GE(copy->lTotalSize, copy->lRvceOfs + 640);
    // Neither 0x4000 nor 0xFFFF names a preset, so the sections are copied and no reference is
    // made, even though the catalogue is still installed.
    for (std::uint16_t user : {std::uint16_t(0x4000), std::uint16_t(0xFFFF)}) {
        accomp_test::loadedHeader()->hStylePathID = user;
        EXPECT_GT(acc_SLStyleBlkSizeToFFS(&request), 0);
        EXPECT_EQ(saveCopy()->lStyleGhostOfs, 0) << user;
        EXPECT_NE(saveCopy()->lSectExistFlg, 0u) << user;
    }
    acc_PSetFileCatalogue(before);
    acc_SLStopSaveStyleToFFS(&request);
    EXPECT_FALSE(acc_OSaveHasWexWork()) << "stop frees the WEX service's work";
}

namespace {

// The WEX area ends where the header begins, so it is found by stepping back from the header.
std::uint8_t* loadedWexArea() { return reinterpret_cast<std::uint8_t*>(accomp_test::loadedHeader()) - kWexAreaSize; }
Bytes wexArea() { return Bytes(loadedWexArea(), loadedWexArea() + kWexAreaSize); }

// Sets bytes of setting k from `at` on and marks the setting valid.
void setWex(int k, int at, const Bytes& bytes) {
    // Each of the four settings takes 688 bytes. The bytes are copied without a bounds check, so
    // the start plus the length must stay within 688; the organ row goes furthest, to 654 + 4 + 18
    // = 676.
    std::uint8_t* setting = loadedWexArea() + k * 688;
    setting[0] = 127;
    std::copy(bytes.begin(), bytes.end(), setting + at);
}

Bytes padPath() { return text("/Drive/ABC/Pads/Kit.pad"); }

}  // namespace

// The one-touch settings: each valid setting written as events of its WEXc
// track and read back by the loader into the same WEX area.
TEST(StyleSaver, OneTouchSettingsRoundTrip) {
    NW_REQUIRE_PYTHON("mido");
    const Bytes path = padPath();
    // The pad path event has a two-byte length: 82 04 is 2 * 128 + 4 = 260, the 4 bytes 43 73 0C
    // 01 and a path field of 256.
    struct WexCase {
        const char* what;
        const char* fixture;
        std::function<void()> change;
        std::vector<Bytes> present;
    } cases[] = {
        {"the fixture's two settings", "ext_wex", [] {},
         {hexBytes("00 B0 00 01 00 B0 20 02 00 C0 05"), hexBytes("00 C1 09"),
          hexBytes("00 FF 7F 82 04 43 73 0C 01") + Bytes(256, 'p'),
          hexBytes("4D 54 72 6B 00 00 00 04 00 FF 2F 00 4D 54 72 6B 00 00 00 04 00 FF 2F 00")}},
        {"tap, harmony, pad volume and switches", "M",
         [] {
             // Offsets written as 212 + n lie in the voice block that starts at 212; the others
             // are fields of the setting itself. The value 63 at 368, for example, returns in the
             // 50 07 message.
             setWex(2, 87, hexBytes("03 04"));
             setWex(2, 336, hexBytes("01 00 02 00 05 06"));
             setWex(2, 368, hexBytes("63"));
             setWex(2, 212 + 4, hexBytes("01"));
             setWex(2, 212 + 16, hexBytes("02"));
             setWex(2, 212 + 25, hexBytes("03"));
             setWex(2, 212 + 46, hexBytes("04 05"));
             setWex(2, 270, hexBytes("06"));
         },
         {hexBytes("00 F0 09 43 73 01 50 05 01 01 03 F7 00 F0 09 43 73 01 50 05 01 02 04 F7"),
          hexBytes("00 F0 09 43 73 01 50 04 00 03 05 F7"), hexBytes("00 F0 09 43 73 01 50 07 00 00 63 F7"),
          hexBytes("00 F0 09 43 73 01 50 08 03 00 01 F7"), hexBytes("00 F0 09 43 73 01 50 08 03 02 06 F7")}},
        {"every voice parameter of part 2", "M",
         [] {
             Bytes v;
             // Each byte holds its own offset in the voice block, so an event shows where its
             // value came from: 00 B2 00 05 carries offset 5, and C2 07 carries offset 7. The two
             // bytes changed below are the exceptions.
             for (int i = 5; i <= 44; ++i) v.push_back(std::uint8_t(i));
             v[15 - 5] = 127;  // mono
             // No event carries this byte, so it has to be 0 already to survive the comparison of
             // the area before and after loading.
             v[22 - 5] = 0;    // no field
             setWex(1, 272 + 5, v);
         },
         {hexBytes("00 B2 00 05 00 B2 20 06 00 C2 07 00 B2 48 08 00 B2 63 01 00 B2 62 66 00 B2 06 09"),
          hexBytes("00 F0 08 43 10 4C 08 02 05 00 F7"), hexBytes("00 B2 65 00 00 B2 64 00 00 B2 06 20"),
          hexBytes("00 F0 08 43 10 4C 0A 02 42 29 F7 00 F0 08 43 10 4C 08 02 50 2A F7")}},
        {"an organ voice", "M",
         [] {
             // The bank bytes 00 7E and the program 10 make this an organ voice, which brings out
             // the footage message.
             setWex(0, 152 + 5, hexBytes("00 7E 10"));
             Bytes footages;
             // The footages count from 1 to 17, so the message shows them in order as 01 to 11
             // hex. The 127 after them returns in a message of its own, as 07 7F.
             for (int i = 1; i <= 17; ++i) footages.push_back(std::uint8_t(i));
             footages.push_back(127);
             setWex(0, 654 + 4, footages);
         },
         {hexBytes("00 F0 21 43 73 01 06 0B 00 00 01 06 01 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11"
                   " 00 00 00 00 66 F7 00 F0 09 43 73 01 50 08 01 07 7F F7")}},
        {"insertion types and parameter", "M",
         [] {
             // The types are 16-bit numbers in the image but two 7-bit bytes in the message: 01 23
             // is 291 = 2 * 128 + 35, sent as 02 23. The value 00 05 is below 128 and stays 00 05.
             setWex(3, 92 + 48, hexBytes("01 23 00 05 05 10 00 20"));
         },
         {hexBytes("00 F0 0B 43 73 01 51 08 00 11 02 02 23 F7 00 F0 0B 43 73 01 51 08 00 00 02 00 05 F7"
                   " 00 F0 09 43 10 4C 03 00 00 05 10 F7"),
          hexBytes("00 F0 08 43 10 4C 03 00 0B 20 F7")}},
        {"a pad path, written whole without a build-drive prefix", "M", [&] { setWex(0, 376, path); },
         {hexBytes("00 FF 7F 82 04 43 73 0C 01") + path}},
        {"all four settings, each with organ voices", "M",
         [] {
             // Organ voices in all four blocks of all four settings send sixteen footage messages
             // through the estimate check and the round trip.
             for (int k = 0; k < 4; ++k)
                 for (int block : {92, 152, 212, 272}) setWex(k, block + 5, hexBytes("00 7E 10"));
         },
         {hexBytes("00 F0 21 43 73 01 06 0B 00 00 01 06 03")}},
    };
    for (const WexCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture(c.fixture)), 0);
        c.change();
        // The area is copied before the save because loading the saved file below overwrites it.
        const Bytes area = wexArea();
        const Bytes file = saveLoaded(480);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(contains(file, text("WEXc")));
        for (const Bytes& p : c.present) EXPECT_TRUE(contains(file, p)) << nw::testing::hexString(p);
        StyleSaveRequest request;
        EXPECT_GE(acc_SLStyleBlkSizeToFD(&request), std::int64_t(file.size())) << "the estimate covers the save";
        ASSERT_EQ(accomp_test::loadStyle(file), 0);
        const Bytes again = wexArea();
        // The mismatch position is an offset into the whole area: divided by 688 it gives the
        // setting, and the remainder is the offset within it.
        const auto differ = std::mismatch(again.begin(), again.end(), area.begin());
        EXPECT_EQ(differ.first, again.end()) << "the saved settings load back as they were; they differ at "
                                             << (differ.first - again.begin());
        EXPECT_EQ(saveLoaded(480), file) << "and save again to the same bytes";
    }
}

// With no valid setting there is no WEXc chunk: not for a style that has
// none, not after a style that had some, not once their marks are cleared.
TEST(StyleSaver, NoValidSettingNoWexChunk) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("ext_wex")), 0);
    EXPECT_TRUE(contains(saveLoaded(480), text("WEXc")));
    // Clearing the first byte is enough to drop a setting; its other bytes stay in place and must
    // not be written.
    for (int k = 0; k < 4; ++k) loadedWexArea()[k * 688] = 0;
    EXPECT_FALSE(contains(saveLoaded(480), text("WEXc"))) << "marks cleared";
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("ext_wex")), 0);
    // The second load replaces a style with settings by one without, so a mark left over from the
    // first would show up as a chunk.
    ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("M")), 0);
    EXPECT_FALSE(contains(saveLoaded(480), text("WEXc"))) << "a style loaded after one with settings";
}

// A pad path under the build-drive prefix is written relative to the save's
// current folder; one outside the folder stays whole.
TEST(StyleSaver, PadPathRelativeUnderTheBuildDrivePrefix) {
    NW_REQUIRE_PYTHON("mido");
    const Bytes path = padPath();
    // The byte after 43 73 0C tells the two forms apart: 03 for a relative path, 01 for a whole
    // one. The prefix is matched without regard to case. The whole path has 23 characters and the
    // relative one 12, so ten zeros after it show that no tail of the longer path is left.
    struct PathCase {
        const char* prefix;
        const char* folder;
        Bytes expected;
    } cases[] = {
        {"/drive/abc", "/Drive/ABC", hexBytes("43 73 0C 03") + text("Pads/Kit.pad") + Bytes(10, 0)},
        {"/drive/abc", "/Drive/ABC/Other", hexBytes("43 73 0C 01") + path},
        {"/Drive/XYZ", "/Drive/ABC", hexBytes("43 73 0C 01") + path},
        {"", "/Drive/ABC", hexBytes("43 73 0C 01") + path},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " in " + c.folder);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("M")), 0);
        setWex(0, 376, path);
        acc_VSetSaveBuildDrivePrefix(c.prefix);
        gCurrentPath = c.folder;
        const Bytes file = saveLoaded(480);
        // The prefix and the folder are global and are reset before the checks, so they cannot
        // reach the next case or another test.
        acc_VSetSaveBuildDrivePrefix("");
        gCurrentPath = nullptr;
        EXPECT_TRUE(contains(file, c.expected)) << nw::testing::hexString(c.expected);
        // Loaded from the same folder, the path is whole again.
        std::vector<std::uint8_t> work(kWorkAreaUsed);
        // The folder goes into the load information because a relative path can be made whole only
        // against the folder it was saved from. Setting 0 starts at the top of the work area, so
        // its path is found at 376, and the comparison includes the closing zero.
        StyleLoadInfo info{0, work.data(), 0, c.folder};
        StyleLoadRequest load{&info, file.data(), std::int64_t(file.size()), 0};
        ASSERT_EQ(acc_SLLoadIniStyleFromFD(&load), 0);
        ASSERT_EQ(acc_SLLoadStyleFromFD(&load), 0);
        ASSERT_EQ(acc_SLLoadEndStyleFromFD(), 0);
        EXPECT_EQ(Bytes(work.begin() + 376, work.begin() + 376 + std::ptrdiff_t(path.size()) + 1), path + Bytes{0});
    }
}

// When the revoice data re-programs a drum part, that part's drum setup
// comes from the revoice list, written on every track that plays the part;
// the init-setup list's events for it are left out.
TEST(StyleSaver, DrumSetupOfARevoicedDrumPart) {
    NW_REQUIRE_PYTHON("mido");
    // The two lists are told apart by drum key and value: the init setup sets key 24 hex, the
    // revoice list key 26 hex. The last digit of the status byte is the track the events were
    // written on.
    const Bytes initNrpn = hexBytes("00 B8 63 18 00 B8 62 24 00 B8 06 32");
    const Bytes initQv = hexBytes("00 F0 08 43 10 4C 31 24 05 40 F7");
    const Bytes revoiceOn8 = hexBytes("00 B8 63 18 00 B8 62 26 00 B8 06 46");
    const Bytes revoiceOn10 = hexBytes("00 BA 63 18 00 BA 62 26 00 BA 06 46");
    const auto revoiceRecord = [](int part) {
        StyleHeader* h = accomp_test::loadedHeader();
        return reinterpret_cast<std::uint8_t*>(h) + h->lRvceOfs + (15 - part) * 40;
    };
    // Track 10's record is given part 8 as well.
    const auto track10PlaysPart8 = [] {
        StyleHeader* h = accomp_test::loadedHeader();
        auto* p = reinterpret_cast<std::uint8_t*>(h) + h->ltSectCtabOfs[0];
        // A record is 4 bytes of id, a 4-byte length with the high byte first, and its data; FF in
        // place of an id ends the table. A data length of 27 gives a step of 35. The first data
        // byte is the track, and the byte at 17 is the part it plays.
        for (; *p != 0xFF; p += 8 + (p[4] << 24 | p[5] << 16 | p[6] << 8 | p[7]))
            if (p[8] == 10) p[17] = 8;
    };
    // The revoice list replaces the init list only if the part is switched on and its record has a
    // program, so the last two rows each take away one of these conditions.
    struct DrumCase {
        const char* what;
        std::function<void()> change;
        std::vector<Bytes> present, absent;
    } cases[] = {
        {"re-programmed: the revoice list on track 8", [] {}, {revoiceOn8}, {initNrpn, initQv, revoiceOn10}},
        {"played by tracks 8 and 10: on both", track10PlaysPart8, {revoiceOn8, revoiceOn10}, {initNrpn, initQv}},
        {"no program: both lists", [&] { revoiceRecord(8)[14] = 0xFF; }, {initNrpn, initQv, revoiceOn8}, {}},
        {"part switched off: both lists", [] { accomp_test::loadedHeader()->hRvcePartFlg &= ~(1u << 8); },
         {initNrpn, initQv}, {}},
    };
    for (const DrumCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(accomp_test::loadStyle(accomp_test::fixture("drum_revoice")), 0);
        ASSERT_GT(accomp_test::loadedHeader()->lRvceOfs, 0);
        // Byte 14 of a part record is its program. The fixture must set one for part 8, or the row
        // that clears it would change nothing.
        ASSERT_EQ(revoiceRecord(8)[14], 25);
        c.change();
        const Bytes file = saveLoaded(480);
        ASSERT_FALSE(file.empty());
        for (const Bytes& p : c.present) EXPECT_TRUE(contains(file, p)) << nw::testing::hexString(p);
        for (const Bytes& a : c.absent) EXPECT_FALSE(contains(file, a)) << nw::testing::hexString(a);
        EXPECT_EQ(accomp_test::loadStyle(file), 0);
    }
}
