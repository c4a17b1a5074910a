// The cells' texts: section letters by display position, part numbers by
// display row, measure labels, and the tags the cells are found by.
#include "mainscreen/cells/CellLabels.h"
#include "mainscreen/cells/CellTags.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace nw::mainscreen::cells {
namespace {

// The map is indexed by section or part and holds the display position, so identity(26) puts
// section 0 at position 0 and section 25 at position 25. The length is free, which lets the tests
// below pass maps one entry too short or too long.
std::vector<std::int64_t> identity(int n) {
    std::vector<std::int64_t> map(static_cast<std::size_t>(n));
    std::iota(map.begin(), map.end(), 0);
    return map;
}

TEST(CellLabels, SectionLettersFollowDisplayPositionsNotIndexes) {
    // Section 2 moved to the front: 0 and 1 move one on, the rest stay.
    std::vector<std::int64_t> positions = identity(26);
    // The three writes belong together: positions 0, 1 and 2 are still used once each, now by
    // sections 2, 0 and 1, so the map stays a permutation.
    positions[2] = 0;
    positions[0] = 1;
    positions[1] = 2;
    const struct {
        std::int64_t section;
        const char* letter;
    } cases[] = {{2, "A"}, {0, "B"}, {1, "C"}, {3, "D"}, {25, "Z"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.section);
        // The letter is "A" moved on by the section's position, not by its index: section 0 sits
        // at position 1 and shows "B".
        EXPECT_EQ(sectionLetterFromPositions(positions, c.section), c.letter);
    }
    // This one takes the position itself and needs no map: 4 is the fifth letter.
    EXPECT_EQ(sectionLetterForPosition(4), "E");
}

TEST(CellLabels, PositionMapsOfTheWrongLengthChangeNothing) {
    // Section 0 would be a valid index into a map of 25 or 27 entries, so it is the length alone
    // that gives no letter here.
    EXPECT_EQ(sectionLetterFromPositions(identity(25), 0), std::nullopt);
    EXPECT_EQ(sectionLetterFromPositions(identity(27), 0), std::nullopt);
    EXPECT_EQ(sectionLetterFromPositions({}, 0), std::nullopt);
    // Here the length is right and the section is one past the last.
    EXPECT_EQ(sectionLetterFromPositions(identity(26), 26), std::nullopt);
    // Part maps have eight entries, so seven and nine are refused in the same way.
    EXPECT_EQ(trackNumberFromPositions(identity(7), 0), std::nullopt);
    EXPECT_EQ(trackNumberFromPositions(identity(9), 0), std::nullopt);
    EXPECT_EQ(trackNumberFromPositions(identity(8), -1), std::nullopt);
}

TEST(CellLabels, PartNumbersAndFirstTextsFromTags) {
    // Part 0 is shown in the last row and parts 1 to 7 each move up by one. The number is the row
    // plus one, so part 0 reads "8" and part 1 reads "1".
    const std::vector<std::int64_t> rows{7, 0, 1, 2, 3, 4, 5, 6};
    EXPECT_EQ(trackNumberFromPositions(rows, 0), "8");
    EXPECT_EQ(trackNumberFromPositions(rows, 1), "1");
    // The first texts come from the tag alone, before any position map plays a part: tag 100 gives
    // "1".
    EXPECT_EQ(initialTrackNumber(trackButtonTag(0)), "1");
    EXPECT_EQ(initialTrackNumber(trackButtonTag(7)), "8");
    EXPECT_EQ(initialSectionLetter(sectionButtonTag(0)), "A");
    EXPECT_EQ(initialSectionLetter(sectionButtonTag(25)), "Z");
    EXPECT_EQ(initialPhraseName(phraseButtonTag(0)), "Phrase 1");
    // 207 is the last phrase: 26 sections of 8 parts make 208.
    EXPECT_EQ(initialPhraseName(phraseButtonTag(207)), "Phrase 208");
    EXPECT_EQ(transmitChannelText(0), "CH 1");
    EXPECT_EQ(transmitChannelText(15), "CH 16");
    EXPECT_EQ(trackSettingsTitle(rows[0]), "Part 8");
}

TEST(CellLabels, PhraseMeasuresRoundUpToTwoDigits) {
    // Two digits are a minimum width and not a limit, as 400 / 4 gives "100". A measure length of
    // zero has its own result, "00", because the quotient would not be finite.
    const struct {
        double beats, measureBeats;
        const char* label;
    } cases[] = {
        {16, 3, "06"},   // 3/4: five and a third measures
        {16, 4, "04"},   // 4/4: exact
        {24, 3, "08"},
        {4.5, 4, "02"},  // a part of a measure counts
        {400, 4, "100"},
        {16, 0, "00"},   // no measure length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beats << " / " << c.measureBeats);
        EXPECT_EQ(phraseMeasureLabel(c.beats, c.measureBeats), c.label);
    }
}

TEST(CellLabels, SectionMeasureLabelShowsTheCurrentMeasureOnlyFromOne) {
    // Measures count from one, so a current measure of 0 or -1 means there is none to show and
    // only the total is left.
    const struct {
        std::int64_t current, measures;
        const char* label;
    } cases[] = {
        {3, 8, "03 / 08"}, {0, 8, "08"}, {-1, 8, "08"}, {1, 8, "01 / 08"}, {12, 16, "12 / 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.current);
        EXPECT_EQ(sectionMeasureLabel(c.current, c.measures), c.label);
    }
    // 32 beats in measures of 4 make 8, the same total as in the first row.
    EXPECT_EQ(sectionMeasureLabel(3, measureCount(32, 4)), "03 / 08");
}

TEST(CellTags, TagsRoundTripAndRejectOtherCells) {
    EXPECT_EQ(trackButtonTag(3), 103);
    EXPECT_EQ(sectionButtonTag(3), 203);
    EXPECT_EQ(phraseButtonTag(3), 303);
    // The rows sit on the edges of the ranges: 100 to 107 for parts, 200 to 225 for sections, 300
    // to 507 for phrases. One past an end, such as 226, belongs to no cell.
    const struct {
        std::int64_t tag;
        std::optional<std::int64_t> part, section, phrase;
    } cases[] = {
        {100, 0, std::nullopt, std::nullopt},
        {107, 7, std::nullopt, std::nullopt},
        {108, std::nullopt, std::nullopt, std::nullopt},
        {199, std::nullopt, std::nullopt, std::nullopt},
        {200, std::nullopt, 0, std::nullopt},
        {225, std::nullopt, 25, std::nullopt},
        {226, std::nullopt, std::nullopt, std::nullopt},
        {300, std::nullopt, std::nullopt, 0},
        {507, std::nullopt, std::nullopt, 207},
        {508, std::nullopt, std::nullopt, std::nullopt},
        {99, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each tag goes through all three readers, so a range that ran into its neighbour's would
        // fail here.
        EXPECT_EQ(partOfTrackButtonTag(c.tag), c.part);
        EXPECT_EQ(sectionOfSectionButtonTag(c.tag), c.section);
        EXPECT_EQ(phraseOfPhraseButtonTag(c.tag), c.phrase);
    }
}

}  // namespace
}  // namespace nw::mainscreen::cells
