// The style loader: the chunk structure it accepts and refuses, a fresh
// header, its capacity, input split into blocks, and bad data never read or
// written out of bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/load/LoaderState.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/Port.h"
#include "platform/testing/Process.h"
#include "support/StyleFixtures.h"

using namespace Arrangio::accomp;
using accomp_test::Bytes;
using accomp_test::fixture;
using accomp_test::loadStyle;

namespace {

// The image from the work-area top to the output cursor of the last load.
Bytes imageBytes(const std::uint8_t* workArea) {
    return Bytes(workArea, static_cast<const std::uint8_t*>(acc_pbLoadStyleBuf));
}

struct BlockLoad {
    std::int64_t result = 0;
    Bytes image;
};

// Loads through the loader's own entry points into a zero-filled work area,
// the input cut into blocks at the given positions.
BlockLoad loadInBlocks(const Bytes& style, std::vector<std::size_t> cuts, std::vector<std::uint8_t>& work) {
    std::fill(work.begin(), work.end(), 0);
    StyleLoadInfo info{0, work.data(), 0, nullptr};
    StyleLoadRequest request{&info, nullptr, 0, 0};
    BlockLoad out;
    out.result = acc_SLLoadIniStyleFromFD(&request);
    cuts.push_back(style.size());
    std::size_t from = 0;
    for (std::size_t i = 0; i < cuts.size() && out.result == 0; ++i) {
        request.data = style.data() + from;
        request.length = static_cast<std::int64_t>(cuts[i] - from);
        request.moreData = i + 1 < cuts.size();
        out.result = acc_SLLoadStyleFromFD(&request);
        from = cuts[i];
    }
    acc_SLLoadEndStyleFromFD();
    out.image = imageBytes(work.data());
    return out;
}

}  // namespace

TEST(StyleLoader, HeaderAloneLeavesAFreshHeaderAndFails) {
    NW_REQUIRE_PYTHON("mido");
    EXPECT_EQ(loadStyle(fixture("only_mthd")), -2);  // no version marker
    const StyleHeader* h = accomp_test::loadedHeader();
    EXPECT_EQ(h->lMagic, 0x53494E54u);
    EXPECT_EQ(h->lTotalSize, 3172);
    EXPECT_EQ(h->lTempo, 500000u);
    EXPECT_EQ(h->bBeatNumer, 4);
    EXPECT_EQ(h->bBeatDenom, 2);
    EXPECT_EQ(h->bBeatClocks, 24);
    EXPECT_EQ(h->bBeat32nd, 8);
    EXPECT_EQ(h->hTimeBase, 1920);
    for (std::uint8_t b : {h->bDefMainSect, h->bDefMainPri, h->bDefIntroSect, h->bDefIntroPri, h->bDefEndingSect,
                           h->bDefEndingPri, h->bDefFillSect, h->bDefFillPri})
        EXPECT_EQ(b, 255);
    const char* names[20] = {"Main A",     "Main B",     "Main C",     "Main D",     "Fill In AA",
                             "Fill In BB", "Fill In CC", "Fill In DD", "Intro A",    "Intro B",
                             "Intro C",    "Intro D",    "Ending A",   "Ending B",   "Ending C",
                             "Ending D",   "Fill In AB", "Fill In BA", "Fill In CD", "Fill In DC"};
    for (int s = 0; s < 20; ++s) {
        char name[13] = {};
        std::memcpy(name, h->btSectName[s], 12);
        EXPECT_STREQ(name, names[s]);
    }
    EXPECT_EQ(loadedHeader(), nullptr);  // a failed load is never announced
}

TEST(StyleLoader, ChunkStructureRefusedOrSkipped) {
    NW_REQUIRE_PYTHON("mido");
    struct Case {
        const char* fixture;
        std::int64_t result;
    };
    const Case cases[] = {
        {"multi", 0},
        {"multi_unknown_chunks", 0},  // an unknown id and a Ctab outside a CSEG are skipped
        {"format3", -2},
        {"division0", -2},
        {"timecode", -2},
        {"tdec_top", -2},
        {"sdec_outside", -2},
        {"second_mthd", -2},
        {"missing_eot", -2},
        {"measure0", -2},      // 1/8 at division 1: a measure of 0 ticks
        {"sdec_2000", -2},     // more than the collection buffer holds
        {"csegs13", -2},       // more channel-table blocks than the header records
        {"cseg_open", -2},     // a CSEG still open at the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        EXPECT_EQ(loadStyle(fixture(c.fixture)), c.result);
    }
    // The skipped chunks change nothing.
    ASSERT_EQ(loadStyle(fixture("multi")), 0);
    const Bytes plain = imageBytes(my_acc_sLoadTemp);
    ASSERT_EQ(loadStyle(fixture("multi_unknown_chunks")), 0);
    EXPECT_EQ(imageBytes(my_acc_sLoadTemp), plain);
}

TEST(StyleLoader, FailedLoadLeavesTheHeaderPointers) {
    NW_REQUIRE_PYTHON("mido");
    ASSERT_EQ(loadStyle(fixture("multi")), 0);
    StyleHeader* const loaded = acc_psHeader;
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(loaded), my_acc_sLoadTemp + 0xAE0);
    EXPECT_EQ(acc_psNewHeader, loaded);
    const Bytes& bad = fixture("tdec_top");
    EXPECT_EQ(my_acc_oLoadStyle(bad.data(), std::int64_t(bad.size())), -2);
    EXPECT_EQ(acc_psHeader, loaded);
    EXPECT_EQ(acc_psNewHeader, loaded);
    const Bytes& full = fixture("multi");
    EXPECT_EQ(my_acc_oLoadStyle(full.data(), 0), -2);  // nothing written
    EXPECT_EQ(my_acc_oLoadStyle(nullptr, 100), -2);
    EXPECT_EQ(acc_psHeader, loaded);
}

TEST(StyleLoader, CapacityHoldsToTheLastEventThatFits) {
    NW_REQUIRE_PYTHON("mido");
    // The size of one written event, measured on two small styles.
    const auto small = accomp_test::grownStyles({1000, 2000});
    ASSERT_EQ(loadStyle(small[0]), 0);
    const std::int64_t t1 = accomp_test::loadedHeader()->lTotalSize;
    ASSERT_EQ(loadStyle(small[1]), 0);
    const std::int64_t t2 = accomp_test::loadedHeader()->lTotalSize;
    const std::int64_t unit = (t2 - t1) / 1000;
    ASSERT_GT(unit, 0);
    const int last = 1000 + static_cast<int>((524288 - t1) / unit);
    const auto edge = accomp_test::grownStyles({last, last + 1});
    ASSERT_EQ(loadStyle(edge[0]), 0) << last;
    const std::int64_t total = accomp_test::loadedHeader()->lTotalSize;
    EXPECT_LE(total, 524288);
    EXPECT_GT(total + unit, 524288);
    EXPECT_EQ(loadStyle(edge[1]), -1) << last + 1;
    EXPECT_EQ(acc_lStyleBufRem, 0);
}

TEST(StyleLoader, EveryCutIntoTwoBlocksLoadsAsOneBlock) {
    NW_REQUIRE_PYTHON("mido");
    accomp_test::startEngine();
    const Bytes& style = fixture("multi");
    std::vector<std::uint8_t> work(kWorkAreaUsed);
    const BlockLoad whole = loadInBlocks(style, {}, work);
    ASSERT_EQ(whole.result, 0);
    ASSERT_GT(whole.image.size(), kWexAreaSize + kHeaderSize);
    for (std::size_t cut = 0; cut <= style.size(); ++cut) {
        const BlockLoad split = loadInBlocks(style, {cut}, work);
        ASSERT_EQ(split.result, whole.result) << "cut at " << cut;
        ASSERT_EQ(split.image, whole.image) << "cut at " << cut;
    }
    // And one byte at a time.
    std::vector<std::size_t> everyByte;
    for (std::size_t i = 1; i < style.size(); ++i) everyByte.push_back(i);
    const BlockLoad bytes = loadInBlocks(style, everyByte, work);
    EXPECT_EQ(bytes.result, 0);
    EXPECT_EQ(bytes.image, whole.image);
}

TEST(StyleLoader, TruncatedAndCorruptedInputGetsAResultNeverAFault) {
    NW_REQUIRE_PYTHON("mido");
    // Under the sanitizers a read or write out of bounds fails this test.
    for (const char* name : {"multi", "dvn1", "sysex200"}) {
        const Bytes& style = fixture(name);
        // The first track ends here; a cut inside it leaves a chunk open. A cut
        // between the CASM chunks is a shorter style that may load.
        const std::size_t trackEnd = 22 + ((std::size_t(style[18]) << 24) | (style[19] << 16) | (style[20] << 8) | style[21]);
        for (std::size_t n = 0; n < style.size(); ++n) {
            const Bytes cut(style.begin(), style.begin() + std::ptrdiff_t(n));
            const std::int64_t r = loadStyle(cut);
            if (n <= trackEnd) EXPECT_EQ(r, n == trackEnd ? 0 : -2) << name << " cut to " << n;
            else EXPECT_TRUE(r == 0 || r == -2) << name << " cut to " << n;
        }
    }
    const Bytes& style = fixture("multi");
    std::mt19937 random(20261227);
    for (int round = 0; round < 3000; ++round) {
        Bytes bad = style;
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i) {
            const std::size_t at = random() % bad.size();
            bad[at] = static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random());
        }
        const std::int64_t r = loadStyle(bad);
        EXPECT_TRUE(r == 0 || r == -1 || r == -2) << round;
        if (r == 0) {
            EXPECT_LE(accomp_test::loadedHeader()->lTotalSize, 524288);
        }
    }
}
