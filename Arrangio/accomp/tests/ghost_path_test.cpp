// The ghost path parser against a catalogue of two styles: whole-style
// references in every extension and letter case, section and track
// references, and the paths that are no reference; and which parsed kinds
// suit which header field.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Arrangio/accomp/Providers.h"
#include "Arrangio/accomp/spread/GhostPath.h"

using namespace Arrangio::accomp;

namespace {

// Comparison is exact, so a lookup succeeds only when the parser hands over the style part alone:
// for "Styles/M.sty/Main A/tr03.gst" it must ask for "Styles/M.sty" to get 0x0012. Anything else
// gives -1, an unknown style.
class TwoStyles : public FileCatalogue {
public:
    std::int64_t pathOf(std::uint16_t, char*, std::size_t) const override { return -1; }
    std::int32_t idOf(const char* path) const override {
        const std::string p(path);
        if (p == "Styles/M.sty" || p == "Styles/M.STY" || p == "Styles/M.Sty") return 0x0012;
        // This list repeats the one looped over in ParsesReferences; a spelling added there needs
        // adding here too, or its lookup gives -1.
        for (const char* ext : {"sst", "pcs", "pst", "prs", "bcs", "fps", "SST", "Pcs", "PST", "pRs", "BCS", "fPS"})
            if (p == std::string("Styles/X.") + ext) return 0x0034;
        return -1;
    }
};

// Builds a chunk from a four-byte tag, a big-endian 32-bit length and the path without a
// terminator. The length is written as claimed, not taken from the path, so that a test can make
// the two disagree. The 28-character track path gives 36 bytes, with 00 00 00 1C as its length.
std::vector<std::uint8_t> ghst(const std::string& path, std::size_t claimed) {
    std::vector<std::uint8_t> c(8 + path.size());
    const std::uint8_t head[] = {'G', 'h', 's', 't', std::uint8_t(claimed >> 24), std::uint8_t(claimed >> 16),
                                 std::uint8_t(claimed >> 8), std::uint8_t(claimed)};
    std::copy(std::begin(head), std::end(head), c.begin());
    std::copy(path.begin(), path.end(), c.begin() + 8);
    return c;
}

AliasEntry parse(const std::string& path) {
    const auto c = ghst(path, path.size());
    return acc_PSGetGhostInfo(c.data(), c.size());
}

// Comparing the whole entry catches a rejection that leaves an id, section or track behind. In
// valid entries 255 also stands for a section or track the path does not name.
constexpr AliasEntry kInvalid{0xFFFF, 255, 255, kGhostInvalid};

}  // namespace

TEST(GhostPath, ParsesReferences) {
    TwoStyles catalogue;
    // The catalogue is a local object, so the previous one is kept and put back before this one
    // goes out of scope.
    const FileCatalogue* before = acc_PSetFileCatalogue(&catalogue);
    struct Case {
        std::string path;
        AliasEntry expected;
    } cases[] = {
        {"Styles/M.sty", {0x0012, 255, 255, kGhostStyle}},
        {"Styles/M.STY", {0x0012, 255, 255, kGhostStyle}},
        {"Styles/M.Sty", {0x0012, 255, 255, kGhostStyle}},
        {"Styles/M.sty/Main A/tr03.gst", {0x0012, 0, 3, kGhostTrkSeq}},
        {"Styles/M.sty\\Main A\\tr03.GST", {0x0012, 0, 3, kGhostTrkSeq}},
        {"Styles/M.sty/Main B/MTrk.gst", {0x0012, 1, 255, kGhostSectSeq}},
        {"Styles/M.sty/Main B/CASM.gst", {0x0012, 1, 255, kGhostSectCtab}},
        {"Styles/M.sty/Fill In DC/ct15.gst", {0x0012, 19, 15, kGhostTrkCtab}},
        {"Styles/M.sty/Ending B/tr00.Gst", {0x0012, 13, 0, kGhostTrkSeq}},
        {"Styles/M.sty/Main A/tr16.gst", kInvalid},
        {"Styles/M.sty/Main A/tr03.gstx", kInvalid},
        {"Styles/M.sty/main a/tr03.gst", kInvalid},
        {"Styles/M.sty/Main A/tr3x.gst", kInvalid},
        {"Styles/M.sty/Main A/xx03.gst", kInvalid},
        {"Styles/M.sty/Main A/tr03.mid", kInvalid},
        {"Styles/M.sty/Main A//tr03.gst", kInvalid},
        {"Styles/M.sty/Main A", kInvalid},
        {"Styles/M.styx", kInvalid},
        {"Styles/M.gst", kInvalid},
        {"Styles/Unknown.sty", kInvalid},
        {"Styles/Unknown.sty/Main A/tr03.gst", kInvalid},
        {"sty", kInvalid},
        {"", kInvalid},
    };
    for (const Case& c : cases) EXPECT_EQ(parse(c.path), c.expected) << c.path;
    for (const char* ext : {"sst", "pcs", "pst", "prs", "bcs", "fps", "SST", "Pcs", "PST", "pRs", "BCS", "fPS"}) {
        const AliasEntry e = parse(std::string("Styles/X.") + ext);
        EXPECT_EQ(e, (AliasEntry{0x0034, 255, 255, kGhostStyle})) << ext;
    }
    acc_PSetFileCatalogue(before);
    EXPECT_EQ(parse("Styles/M.sty"), kInvalid) << "without a catalogue no style is known";
}

TEST(GhostPath, ReadsOnlyInsideItsChunk) {
    TwoStyles catalogue;
    const FileCatalogue* before = acc_PSetFileCatalogue(&catalogue);
    const std::string path = "Styles/M.sty/Main A/tr03.gst";
    auto c = ghst(path, path.size());
    EXPECT_EQ(acc_PSGetGhostInfo(c.data(), c.size()).bKind, kGhostTrkSeq);
    // The header promises 8 + 28 = 36 bytes and only 35 are given; one missing byte refuses the
    // whole reference.
    EXPECT_EQ(acc_PSGetGhostInfo(c.data(), c.size() - 1), kInvalid) << "the chunk runs past the data";
    // As a signed 32-bit number this length is -16, which a signed comparison with the data size
    // would let through.
    c = ghst(path, 0xFFFFFFF0u);
    EXPECT_EQ(acc_PSGetGhostInfo(c.data(), c.size()), kInvalid) << "a length past the data";
    // The remaining path bytes still follow in the buffer, so a style result shows that the length
    // field, not the end of the data, ends the path.
    c = ghst(path, 12);  // "Styles/M.sty" alone
    EXPECT_EQ(acc_PSGetGhostInfo(c.data(), c.size()).bKind, kGhostStyle);
    // The length still fits, which leaves the tag as the only reason to refuse.
    c[0] = 'X';
    EXPECT_EQ(acc_PSGetGhostInfo(c.data(), c.size()), kInvalid);
    EXPECT_EQ(acc_PSGetGhostInfo(nullptr, 100), kInvalid);
    acc_PSetFileCatalogue(before);
}

TEST(GhostPath, KindsSuitTheirFields) {
    const bool y = true, n = false;
    // [field][parsed 0..6]
    const bool table[5][7] = {
        {y, n, y, n, y, n, n},  // section sequence
        {n, y, n, y, y, n, n},  // section channel table
        {y, n, y, n, y, n, n},  // track sequence
        {n, y, n, y, y, n, n},  // track channel table
        {y, y, y, y, y, n, n},  // whole style
    };
    // Parsed kind 4 suits all five fields, while 5 and 6 suit none. The loop bounds must match the
    // table's dimensions, since a larger one would index past it.
    for (int field = 0; field < 5; ++field)
        for (int parsed = 0; parsed < 7; ++parsed)
            EXPECT_EQ(acc_OGhostKindSuits(std::uint8_t(field), std::uint8_t(parsed)), table[field][parsed])
                << field << " " << parsed;
}
