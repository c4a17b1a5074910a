// Style spreading on loaded fixtures with a preset table and catalogue set by
// the test: the end step, chains of whole-style references, a call while
// one runs, a style the table does not hold, a preset copy spread back over
// its preset, the sections of a referenced style by their data order, and
// the drum-setup event lists.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/Port.h"
#include "Arrangio/accomp/Providers.h"
#include "Arrangio/accomp/save/Saver.h"
#include "Arrangio/accomp/spread/Spread.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using accomp_test::Bytes;
using nw::testing::hexBytes;

namespace {

// File IDs of the test's stored styles (style number = ID >> 1).
const std::map<std::string, std::uint16_t> kIds = {
    {"Presets/X.sty", 2}, {"Presets/Y.sty", 4}, {"Presets/Z.sty", 6}, {"M.sty", 16}, {"Presets/M.sty", 16}};

class Catalogue : public FileCatalogue {
public:
    std::int64_t pathOf(std::uint16_t id, char* path, std::size_t capacity) const override {
        for (const auto& [name, value] : kIds)
            if (value == id && name.size() < capacity && name.rfind("Presets/", 0) == 0) {
                std::memcpy(path, name.c_str(), name.size() + 1);
                return std::int64_t(name.size());
            }
        return -1;
    }
    std::int32_t idOf(const char* path) const override {
        const auto it = kIds.find(path);
        return it == kIds.end() ? -1 : it->second;
    }
};

// Style numbers to fixtures; counts what is asked and may run a nested
// spreading while it answers.
class Presets : public PresetTable {
public:
    std::map<std::uint16_t, Bytes> styles;
    mutable std::vector<std::uint16_t> asked;
    mutable int nestedResult = -1;
    bool nest = false, stop = false;
    const std::uint8_t* styleBytes(std::uint16_t number, std::size_t& size) const override {
        asked.push_back(number);
        if (stop) acc_VStopSpreadStyle();
        if (nest) {
            static std::vector<std::uint8_t> other(kWorkAreaUsed);
            nestedResult = acc_SLSpreadStyle(other.data());
        }
        const auto it = styles.find(number);
        if (it == styles.end()) return nullptr;
        size = it->second.size();
        return it->second.data();
    }
};

class StyleSpread : public ::testing::Test {
protected:
    void SetUp() override {
        NW_REQUIRE_PYTHON("mido");
        before_ = acc_PSetFileCatalogue(&catalogue_);
        beforeTable_ = acc_PSetPresetTable(&presets_);
        for (const char* name : {"ref_y", "ref_z", "ref_m", "M", "M_rvce"}) fixture(name);
        presets_.styles = {{1, fixture("ref_y")}, {2, fixture("ref_z")}, {3, fixture("ref_m")}, {8, fixture("M")}};
    }
    void TearDown() override {
        acc_PSetFileCatalogue(before_);
        acc_PSetPresetTable(beforeTable_);
    }
    static const Bytes& fixture(const char* name) { return accomp_test::fixture(name); }
    // Loads `style`, spread on request.
    static std::int64_t load(const Bytes& style, bool spread) {
        accomp_test::startEngine();
        const auto size = std::int64_t(style.size());
        return my_acc_oLoadStyleInBlocks(style.data(), size, size, spread ? 127 : 0);
    }
    static const std::uint8_t* image() { return reinterpret_cast<const std::uint8_t*>(accomp_test::loadedHeader()); }

    Catalogue catalogue_;
    Presets presets_;
    const FileCatalogue* before_ = nullptr;
    const PresetTable* beforeTable_ = nullptr;
};

// The loaded style saved in full at division 480.
Bytes savedAt480() {
    StyleSaveRequest request;
    const std::int64_t estimate = acc_SLStyleBlkSizeToFD(&request);
    if (estimate <= 0) return {};
    Bytes out(std::size_t(estimate) + 64);
    request.buffer = out.data();
    request.bufferSize = std::int64_t(out.size());
    my_acc_oSetDivision(480);
    acc_SLSaveIniStyleToFD(&request);
    const std::int64_t total = acc_SLSaveStyleToFD(&request);
    acc_SLSaveEndStyleToFD();
    if (total <= 0) return {};
    out.resize(std::size_t(total));
    return acc_OSavePatchDiskWrite(out.data(), total) ? out : Bytes{};
}

}  // namespace

// With nothing to resolve the end step alone runs: a style without any
// section sequence gains a Main A of one measure (the measure's length as
// the delta time of its end of track).
TEST_F(StyleSpread, EndStepGivesAStyleWithoutSequencesOneMeasure) {
    struct Case {
        std::uint16_t timeBase;
        std::uint8_t numerator, denominatorPower;
        const char* block;
    };
    const Case cases[] = {
        {1920, 4, 2, "4D 54 72 6B 00 00 00 05 BC 00 FF 2F 00"},  // 7680
        {1920, 3, 2, "4D 54 72 6B 00 00 00 05 AD 00 FF 2F 00"},  // 5760
        {48, 1, 3, "4D 54 72 6B 00 00 00 04 18 FF 2F 00"},       // 24
        {65535, 255, 0, "4D 54 72 6B 00 00 00 07 9F EF F8 04 FF 2F 00"},
    };
    std::vector<std::uint8_t> area(kWorkAreaUsed);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        StyleHeader* h = acc_PWriteFreshHeader(area.data() + kWexAreaSize);
        h->lTotalSize = std::int32_t(kHeaderSize);
        h->hTimeBase = c.timeBase;
        h->bBeatNumer = c.numerator;
        h->bBeatDenom = c.denominatorPower;
        ASSERT_EQ(acc_SLSpreadStyle(area.data()), kSpreadDone);
        const Bytes block = hexBytes(c.block);
        EXPECT_EQ(h->lTotalSize, std::int32_t(kHeaderSize + block.size()));
        EXPECT_EQ(h->ltSectSeqOfs[0], std::int32_t(kHeaderSize));
        const std::uint8_t* at = area.data() + kWexAreaSize + kHeaderSize;
        EXPECT_EQ(Bytes(at, at + block.size()), block);
        EXPECT_EQ(h->btSectMeasure[0], 1);
        EXPECT_EQ(h->lSectExistFlg, 1u);
        EXPECT_EQ(h->lAliasFlg, 0u);
        EXPECT_EQ(acc_OGetSpreadStyleMode(), 0);
    }
    EXPECT_TRUE(acc_sGetAliasInfo.sStyle.bKind == kGhostNone);
}

// A whole-style reference is followed for two passes: a style two links
// from its data takes the data's sections, one three links away only the
// end step's Main A; a style the table does not hold ends the spreading
// with 3, the end step run all the same; a spreading asked for while one
// runs gives 4 and leaves the running one alone.
TEST_F(StyleSpread, WholeStyleReferences) {
    struct Case {
        const char* style;
        std::vector<std::uint16_t> asked;
        std::uint32_t sections;  // lSectExistFlg after the spreading
        int result;
    };
    const Case cases[] = {
        {"ref_m", {8, 8, 8}, 0x3, kSpreadDone},   // M once for the header, then its tables and sequences
        {"ref_z", {3, 8, 8, 8}, 0x3, kSpreadDone},  // Z -> M
        {"ref_y", {2, 3}, 0x1, kSpreadDone},        // Y -> Z -> M: M is dropped
        {"ref_x", {1, 2}, 0x1, kSpreadDone},        // X -> Y -> Z -> M
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        ASSERT_EQ(load(fixture(c.style), false), 0);
        presets_.asked.clear();
        EXPECT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), c.result);
        EXPECT_EQ(presets_.asked, c.asked);
        const StyleHeader* h = accomp_test::loadedHeader();
        EXPECT_EQ(h->lSectExistFlg, c.sections);
        EXPECT_EQ(h->lAliasFlg, 0u);
        EXPECT_EQ(h->lStyleGhostOfs, 0);
        if (c.sections == 0x1) {
            const std::uint8_t* end = image() + h->ltSectSeqOfs[0];
            EXPECT_EQ(Bytes(end, end + 13), hexBytes("4D 54 72 6B 00 00 00 05 BC 00 FF 2F 00"));
        }
    }

    presets_.styles.erase(8);
    ASSERT_EQ(load(fixture("ref_m"), false), 0);
    EXPECT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadNoSource);
    EXPECT_EQ(accomp_test::loadedHeader()->lAliasFlg, 0u);
    EXPECT_EQ(accomp_test::loadedHeader()->lSectExistFlg, 1u) << "the end step ran";
    EXPECT_EQ(acc_OGetSpreadStyleMode(), 0);

    presets_.styles[8] = fixture("M");
    presets_.nest = true;
    ASSERT_EQ(load(fixture("ref_m"), false), 0);
    EXPECT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadDone);
    EXPECT_EQ(presets_.nestedResult, kSpreadBusy);
    EXPECT_EQ(accomp_test::loadedHeader()->lSectExistFlg, 0x3u);

    // A stop asked for while the referenced style loads: the next copy
    // ends the spreading with 2, the end step run.
    presets_.nest = false;
    presets_.stop = true;
    ASSERT_EQ(load(fixture("ref_m"), false), 0);
    EXPECT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadCancelled);
    EXPECT_EQ(presets_.asked.back(), 8);
    EXPECT_EQ(accomp_test::loadedHeader()->lAliasFlg, 0u);
    EXPECT_EQ(acc_OGetSpreadStyleMode(), 0);
    presets_.stop = false;
    ASSERT_EQ(load(fixture("ref_m"), false), 0);
    EXPECT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadDone) << "the next spreading starts afresh";
}

// A style that is only a reference takes the referenced style's revoice
// block when it has none of its own.
TEST_F(StyleSpread, AReferenceTakesTheRevoiceItLacks) {
    presets_.styles[8] = fixture("M_rvce");
    ASSERT_EQ(load(fixture("M_rvce"), false), 0);
    const StyleHeader* m = accomp_test::loadedHeader();
    ASSERT_GT(m->lRvceOfs, 0);
    const Bytes revoice(image() + m->lRvceOfs, image() + m->lRvceOfs + 640);
    ASSERT_EQ(load(fixture("ref_m"), true), 0);
    const StyleHeader* h = accomp_test::loadedHeader();
    ASSERT_GT(h->lRvceOfs, 0);
    EXPECT_EQ(Bytes(image() + h->lRvceOfs, image() + h->lRvceOfs + 640), revoice);
    EXPECT_EQ(h->lSectExistFlg, 0x3u);
}

// The mailbox job spreads when bits 16..23 of its code are 0 and then posts
// the end notice to mailbox 13; other codes do nothing.
TEST_F(StyleSpread, TheMailJobSpreadsAndPostsItsEnd) {
    ASSERT_EQ(load(fixture("ref_m"), false), 0);
    MsgBox& box = msg_sMsgBoxApm;
    ASSERT_GT(box.size, 0u);
    const std::uint64_t at = box.writeIndex;
    acc_VSpreadMailJob(0x00010000, my_acc_sLoadTemp);
    EXPECT_EQ(accomp_test::loadedHeader()->lAliasFlg, 0xFFFFFu);
    EXPECT_EQ(box.writeIndex, at);
    acc_VSpreadMailJob(0x12000034, my_acc_sLoadTemp);
    EXPECT_EQ(accomp_test::loadedHeader()->lAliasFlg, 0u);
    EXPECT_EQ(accomp_test::loadedHeader()->lSectExistFlg, 0x3u);
    ASSERT_EQ(box.writeIndex, (at + 2) % box.size);
    EXPECT_EQ(box.buffer[at] >> 24, 13u);
    EXPECT_EQ(box.buffer[(at + 1) % box.size], 0x05030000u);
}

// An image without room for what it refers to: the spreading ends with 1
// (the loader's "work area full"), the end step run, nothing written past
// the image's capacity.
TEST_F(StyleSpread, AFullImageEndsWithNoRoom) {
    for (std::int32_t left : {0, 5, 12}) {
        SCOPED_TRACE(left);
        ASSERT_EQ(load(fixture("W_main_b"), false), 0);
        StyleHeader* h = accomp_test::loadedHeader();
        std::uint8_t* beyond = my_acc_sLoadTemp + kWexAreaSize + kImageCapacity;
        std::memset(beyond, 0xA5, 64);
        h->lTotalSize = std::int32_t(kImageCapacity) - left;
        EXPECT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadNoRoom);
        EXPECT_EQ(h->lAliasFlg, 0u);
        EXPECT_LE(h->lTotalSize, std::int32_t(kImageCapacity));
        EXPECT_EQ(Bytes(beyond, beyond + 64), Bytes(64, 0xA5));
    }
}

// The loader spreads only on request; the request fills the style, and its
// getters still describe the style it loaded.
TEST_F(StyleSpread, TheLoaderSpreadsOnRequest) {
    ASSERT_EQ(load(fixture("ref_m"), false), 0);
    EXPECT_EQ(accomp_test::loadedHeader()->lAliasFlg, 0xFFFFFu);
    EXPECT_TRUE(presets_.asked.empty());
    ASSERT_EQ(load(fixture("ref_m"), true), 0);
    const StyleHeader* h = accomp_test::loadedHeader();
    EXPECT_EQ(h->lAliasFlg, 0u);
    EXPECT_EQ(h->lSectExistFlg, 0x3u);
    EXPECT_EQ(acc_LGetLoadDataTopAdr(), my_acc_sLoadTemp);
    EXPECT_EQ(acc_LGetLoadDataSize(), h->lTotalSize + std::int64_t(kWexAreaSize));
    EXPECT_EQ(acc_LGetStyleCheckSum(), h->lCheckSum);
    EXPECT_EQ(acc_bDVNVer, 255) << "the version of the style loaded, not of M";
}

// A preset copied for the user (its settings and one whole-style reference,
// lAliasFlg 0x1FFFF) spread back over the preset: the preset's sections,
// the copy's own revoice block and tempo.
TEST_F(StyleSpread, APresetCopySpreadsBackKeepingItsOwnRevoice) {
    presets_.styles[8] = fixture("M_rvce");
    ASSERT_EQ(load(fixture("M_rvce"), false), 0);
    const Bytes reference = savedAt480();
    ASSERT_FALSE(reference.empty());
    accomp_test::loadedHeader()->hStylePathID = 0x0010;
    StyleSaveRequest request;
    ASSERT_GT(acc_SLStyleBlkSizeToFFS(&request), 0);
    std::vector<std::uint8_t> copy(acc_PSaveWorkArea(), acc_PSaveWorkArea() + kWorkAreaUsed);
    auto* c = reinterpret_cast<StyleHeader*>(copy.data() + kWexAreaSize);
    ASSERT_EQ(c->lAliasFlg, 0x1FFFFu);
    ASSERT_GT(c->lRvceOfs, 0);
    c->lRvceTempo = 400000;
    // The copy's own revoice: part 0's volume (a part M does not play), and
    // its own reverb type and first parameter.
    copy[kWexAreaSize + std::size_t(c->lRvceOfs) + 15 * 40] = 100;
    ASSERT_GT(c->lISetupOfs, 0);
    std::uint8_t* ownSetup = copy.data() + kWexAreaSize + c->lISetupOfs;
    ownSetup[0] = 0x01;
    ownSetup[1] = 0x10;
    ownSetup[2] = 0x33;
    ownSetup[32] = 0x43;  // chorus type: not marked as the copy's own
    c->bRvceEffFlg = 0x01;
    const Bytes ownRevoice(copy.data() + kWexAreaSize + c->lRvceOfs, copy.data() + kWexAreaSize + c->lRvceOfs + 640);

    accomp_test::startEngine();
    std::memcpy(my_acc_sLoadTemp, copy.data(), copy.size());
    presets_.asked.clear();
    ASSERT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadDone);
    EXPECT_EQ(presets_.asked, std::vector<std::uint16_t>{8});
    StyleHeader* h = accomp_test::loadedHeader();
    EXPECT_EQ(h->lSectExistFlg, 0x3u);
    EXPECT_EQ(h->lRvceTempo, 400000u);
    ASSERT_GT(h->lRvceOfs, 0);
    EXPECT_EQ(Bytes(image() + h->lRvceOfs, image() + h->lRvceOfs + 640), ownRevoice);
    EXPECT_EQ(h->hStylePathID, 0x0010);
    const std::uint8_t* setup = image() + h->lISetupOfs;
    EXPECT_EQ(Bytes(setup, setup + 3), hexBytes("01 10 33"));
    EXPECT_NE(setup[32], 0x43) << "the preset's chorus";
    EXPECT_EQ(h->bRvceEffFlg, 0x09);
    for (int i = 3; i < 12; ++i) EXPECT_EQ(setup[i], 0xFF) << "reverb parameter " << i << " left to the part";

    // Played: as the preset.
    h->hStylePathID = 0xFFFF;  // saved as a user style, as the reference
    h->lRvceTempo = 0;
    acc_VStyleLoadStart();
    acc_VStyleLoadEnd(0, my_acc_sLoadTemp);
    const Bytes spread = savedAt480();
    ASSERT_FALSE(spread.empty());
    render_test::Rig rig;
    const std::string map = rig.map(480, {{0, 0}, {6, 2}, {24, 4}}, {{9, 8, -1, 0}, {2, 10, 7, 1920}, {5, 0, -1, 3840}});
    const auto expected = rig.render(reference, map), got = rig.render(spread, map);
    ASSERT_EQ(expected.status, 0) << expected.log;
    ASSERT_EQ(got.status, 0) << got.log;
    EXPECT_FALSE(rig.notes(expected.file).empty());
    EXPECT_EQ(rig.notes(got.file), rig.notes(expected.file));
    EXPECT_EQ(rig.events(got.file), rig.events(expected.file));
}

// Two sections referring to one channel-table block of M share one copy,
// which holds M's records.
TEST_F(StyleSpread, SectionsReferringToOneBlockShareOneCopy) {
    ASSERT_EQ(load(fixture("M"), false), 0);
    const StyleHeader* m = accomp_test::loadedHeader();
    ASSERT_EQ(m->ltSectCtabOfs[0], m->ltSectCtabOfs[1]);
    const std::uint8_t* block = image() + m->ltSectCtabOfs[0];
    std::size_t size = 0;
    while (block[size] != 0xFF) size += 8 + ((std::size_t(block[size + 6]) << 8) | block[size + 7]);
    const Bytes records(block, block + size + 1);

    ASSERT_EQ(load(fixture("W_tables"), true), 0);
    const StyleHeader* h = accomp_test::loadedHeader();
    ASSERT_GT(h->ltSectCtabOfs[0], 0);
    EXPECT_EQ(h->ltSectCtabOfs[1], h->ltSectCtabOfs[0]);
    EXPECT_EQ(Bytes(image() + h->ltSectCtabOfs[0], image() + h->ltSectCtabOfs[0] + records.size()), records);
    EXPECT_EQ(h->lSectExistFlg, 0x3u);
}

// A header field whose path names data of the other kind gets its default
// before anything is copied: a sequence field naming a channel table, a
// channel-table field naming a sequence, per section and per track.
TEST_F(StyleSpread, FieldsHoldingPathsOfTheOtherKindGetTheirDefaults) {
    const Bytes emptySequence = hexBytes("4D 54 72 6B 00 00 00 04 00 FF 2F 00");
    enum Field { SectSeq, SectCtab, TrkSeq, TrkCtab };
    for (const Field f : {SectSeq, SectCtab, TrkSeq, TrkCtab}) {
        SCOPED_TRACE(int(f));
        ASSERT_EQ(load(fixture("W_main_b"), false), 0);
        StyleHeader* h = accomp_test::loadedHeader();
        const std::int32_t seqPath = h->ltSectSeqOfs[1], ctabPath = h->ltSectCtabOfs[1];
        ASSERT_LT(seqPath, -1);
        ASSERT_LT(ctabPath, -1);
        // Track 3 of Main B gets a reference of its own (track bits 3).
        const std::int32_t track3 = 3 << 20;
        switch (f) {
            case SectSeq: h->ltSectSeqOfs[1] = ctabPath; break;
            case SectCtab: h->ltSectCtabOfs[1] = seqPath; break;
            case TrkSeq: h->ltTrkSeqOfs[1][3] = ctabPath | track3; break;
            case TrkCtab: h->ltTrkCtabOfs[1][3] = seqPath | track3; break;
        }
        const std::int32_t before = h->lTotalSize;
        presets_.asked.clear();
        ASSERT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadDone);
        switch (f) {
            case SectSeq:
                EXPECT_EQ(h->ltSectSeqOfs[1], 0);
                EXPECT_EQ(h->btSectMeasure[1], 0);
                EXPECT_EQ(h->lSectExistFlg, 0x1u);
                EXPECT_EQ(acc_sSpread.acc_lSectSeqGhstErrFlg, 0x2u);
                break;
            case SectCtab:
                EXPECT_EQ(h->ltSectCtabOfs[1], 0);
                EXPECT_GT(h->ltSectSeqOfs[1], 0) << "the sequence is still resolved";
                break;
            case TrkSeq:
                ASSERT_EQ(h->ltTrkSeqOfs[1][3], before);
                EXPECT_EQ(Bytes(image() + before, image() + before + 12), emptySequence);
                break;
            case TrkCtab:
                ASSERT_EQ(h->ltTrkCtabOfs[1][3], before);
                EXPECT_EQ(image()[before], 0xFF);
                break;
        }
        EXPECT_EQ(h->lAliasFlg, 0u);
    }
}

// A reference that names a style but no section (as a container list
// gives it) takes the referenced style's section at the same position in
// data order; a position the style does not fill, or one of 20 or more,
// gives the defaults.
TEST_F(StyleSpread, ReferencesByPositionTakeSectionsInDataOrder) {
    ASSERT_EQ(load(fixture("M"), false), 0);
    const std::string mainA = accomp_test::sectionAsMido(0), mainB = accomp_test::sectionAsMido(1);
    ASSERT_NE(mainA, mainB);
    struct Case {
        std::uint32_t position;
        const std::string* expected;  // null: the defaults
    };
    for (const Case& c : {Case{0, &mainA}, Case{1, &mainB}, Case{2, nullptr}, Case{20, nullptr}}) {
        SCOPED_TRACE(c.position);
        ASSERT_EQ(load(fixture("W_main_b"), false), 0);
        StyleHeader* h = accomp_test::loadedHeader();
        // "M.sty" appended as a Ghst image; Main B's two references point
        // at it with the position in bits 24..30.
        const Bytes chunk = hexBytes("47 68 73 74 00 00 00 05 4D 2E 73 74 79");
        const std::int32_t at = h->lTotalSize;
        std::memcpy(my_acc_sLoadTemp + kWexAreaSize + at, chunk.data(), chunk.size());
        h->lTotalSize += std::int32_t(chunk.size());
        const auto ref = std::int32_t(0x80000000u | (c.position << 24) | std::uint32_t(at));
        h->ltSectSeqOfs[1] = ref;
        h->ltSectCtabOfs[1] = ref;
        ASSERT_EQ(acc_SLSpreadStyle(my_acc_sLoadTemp), kSpreadDone);
        if (c.expected) {
            ASSERT_GT(h->ltSectSeqOfs[1], 0);
            EXPECT_EQ(accomp_test::sectionAsMido(1), *c.expected);
            EXPECT_GT(h->ltSectCtabOfs[1], 0);
            EXPECT_EQ(h->lSectExistFlg, 0x3u);
        } else {
            EXPECT_EQ(h->ltSectSeqOfs[1], 0);
            EXPECT_EQ(h->ltSectCtabOfs[1], 0);
            EXPECT_EQ(h->lSectExistFlg, 0x1u);
        }
    }
}

// The sections of a referenced style in data order: the sections whose
// field is set, ascending by its low 20 bits, then 255.
TEST_F(StyleSpread, SectionsByDataOrder) {
    struct Case {
        std::map<int, std::int32_t> fields;
        std::vector<std::uint8_t> order;
    };
    const Case cases[] = {
        {{}, {}},
        {{{0, 9000}, {2, 5000}, {5, 7000}}, {2, 5, 0}},
        {{{19, 4000}, {3, -1}, {7, std::int32_t(0x80001000u)}, {1, 6000}}, {19, 7, 1, 3}},
        {{{0, 100}, {1, 200}, {2, 300}, {3, 400}, {4, 500}, {5, 600}, {6, 700}, {7, 800}, {8, 900}, {9, 1000},
          {10, 1100}, {11, 1200}, {12, 1300}, {13, 1400}, {14, 1500}, {15, 1600}, {16, 1700}, {17, 1800},
          {18, 1900}, {19, 50}},
         {19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
    };
    for (const Case& c : cases) {
        std::int32_t field[kSectionCount] = {};
        for (const auto& [s, v] : c.fields) field[s] = v;
        std::uint8_t order[kSectionCount];
        acc_VSetSectNumFromOrder(field, order);
        std::vector<std::uint8_t> expected = c.order;
        expected.resize(kSectionCount, 255);
        EXPECT_EQ(std::vector<std::uint8_t>(order, order + kSectionCount), expected);
    }
}

// Event lengths after the status byte and the drum-setup lists built from
// them.
TEST_F(StyleSpread, DrumSetupEventLists) {
    struct Length {
        const char* event;
        int length;
    };
    const Length lengths[] = {
        {"90 3C 64", 2}, {"B3 07 5A", 2}, {"E0 00 40", 2}, {"C5 05", 1}, {"D0 10", 1},
        {"F0 05 43 10 4C 00 F7", 6}, {"F7 01 F7", 2}, {"FF 03 02 41 42", 4},
        {"F0 81 00", 0},          // runs past the bytes given
        {"FF 01 80 80 80 80 00", 0},  // a length of five groups
        {"F1 00", 0}, {"3C 64", 0}, {"90 3C", 0},
    };
    for (const Length& l : lengths) {
        const Bytes e = hexBytes(l.event);
        EXPECT_EQ(acc_BGetOneMidiEvtLength(e.data(), e.size()), l.length) << l.event;
    }
    Bytes longSysex = hexBytes("F0 81 7F");
    longSysex.resize(longSysex.size() + 255, 0x10);
    EXPECT_EQ(acc_BGetOneMidiEvtLength(longSysex.data(), longSysex.size()), 0) << "more than 255 bytes";

    std::uint8_t out[1100];  // room past the list's 1024 bytes: an overrun is seen
    const Bytes list = hexBytes("B9 07 64 F0 03 43 10 F7 C9 05 FF 99");
    EXPECT_EQ(acc_LCopyISetVarData(out, list.data(), list.data() + list.size()), 11);
    EXPECT_EQ(Bytes(out, out + 11), hexBytes("B9 07 64 F0 03 43 10 F7 C9 05 FF"));
    const Bytes unknown = hexBytes("B9 07 64 F4 FF");
    EXPECT_EQ(acc_LCopyISetVarData(out, unknown.data(), unknown.data() + unknown.size()), -1);
    // 600 two-byte events: the copy stops before one would reach byte 1024,
    // its end mark included.
    Bytes many;
    for (int i = 0; i < 600; ++i) many.insert(many.end(), {0xC9, 0x05});
    EXPECT_EQ(acc_LCopyISetVarData(out, many.data(), many.data() + many.size()), 511 * 2 + 1);
    EXPECT_EQ(out[511 * 2], 0xFF);
}
