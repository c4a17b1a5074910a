// Insert and Delete on the section display order, checked against the
// strip's order as a list: Insert takes the last-shown section out and puts
// it in front of the tapped one, Delete moves the section to the end.
#include "mainscreen/cells/CellLabels.h"
#include "mainscreen/cells/SectionOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace nw::mainscreen::cells {
namespace {

using Map = std::vector<std::int64_t>;

// Section i is shown at (i + by) % 26: with 3, section 0 is at position 3 and section 23 at
// position 0. Such maps keep index and position apart, so code that mixes up the two fails, which
// the identity map would not reveal.
Map rotated(std::int64_t by) {
    Map map(26);
    for (std::int64_t i = 0; i < 26; ++i) map[static_cast<std::size_t>(i)] = (i + by) % 26;
    return map;
}

// Sections in display order, and back.
std::vector<std::int64_t> orderOf(const Map& positions) {
    std::vector<std::int64_t> order(26, -1);
    // This inverts the map, and the positions must be a permutation of 0 to 25: they are used as
    // indexes unchecked, and a position used twice would leave a -1 behind.
    for (std::size_t s = 0; s < positions.size(); ++s) order[static_cast<std::size_t>(positions[s])] = static_cast<std::int64_t>(s);
    return order;
}
Map positionsOf(const std::vector<std::int64_t>& order) {
    Map positions(26, -1);
    for (std::size_t p = 0; p < order.size(); ++p) positions[static_cast<std::size_t>(order[p])] = static_cast<std::int64_t>(p);
    return positions;
}

TEST(SectionOrder, InsertPutsTheLastShownSectionBeforeTheTappedOne) {
    const struct {
        const char* what;
        Map map;
        std::int64_t tappedPosition;
    } cases[] = {
        {"identity, position 4", rotated(0), 4},
        {"rotated, position 4", rotated(3), 4},
        {"rotated, first position", rotated(7), 0},
        {"rotated, position 24", rotated(11), 24},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // With rotated(3) the last-shown section is 22 and the one tapped at position 4 is section
        // 1.
        const std::int64_t last = *sectionAtPosition(c.map, 25);
        const std::int64_t tapped = *sectionAtPosition(c.map, c.tappedPosition);
        std::vector<std::int64_t> order = orderOf(c.map);
        // The order of the two steps matters: erasing invalidates the iterators behind it, so the
        // tapped section is looked up afresh afterwards. It is still there, because the tapped
        // positions end at 24 and the erased section was at 25.
        order.erase(std::find(order.begin(), order.end(), last));
        order.insert(std::find(order.begin(), order.end(), tapped), last);

        const auto after = positionsAfterInsert(c.map, tapped, last);
        ASSERT_TRUE(after);
        EXPECT_EQ(*after, positionsOf(order));
        // The inserted section takes over the tapped position and its letter, and the tapped one
        // shows the next letter, at most "Z" for position 24.
        EXPECT_EQ(sectionLetterFromPositions(*after, last), sectionLetterForPosition(c.tappedPosition));
        EXPECT_EQ(sectionLetterFromPositions(*after, tapped), sectionLetterForPosition(c.tappedPosition + 1));
    }
    // On the identity order: section 25 shows "E", sections 4 to 24 move to 5 to 25.
    const Map after = *positionsAfterInsert(rotated(0), 4, 25);
    EXPECT_EQ(after[25], 4);
    // Only the sections between the tapped position and the end move, each by one; those in front
    // of it keep their places.
    for (std::int64_t s = 4; s < 25; ++s) EXPECT_EQ(after[static_cast<std::size_t>(s)], s + 1) << s;
    for (std::int64_t s = 0; s < 4; ++s) EXPECT_EQ(after[static_cast<std::size_t>(s)], s) << s;
}

TEST(SectionOrder, DeleteMovesTheSectionToTheEndAndNamesTheNextOne) {
    const struct {
        const char* what;
        Map map;
        std::int64_t position;
    } cases[] = {
        {"identity, position 4", rotated(0), 4},
        {"rotated, first position", rotated(5), 0},
        {"rotated, position 24", rotated(9), 24},
        {"rotated, last position", rotated(13), 25},
        {"identity, last position", rotated(0), 25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int64_t deleted = *sectionAtPosition(c.map, c.position);
        std::vector<std::int64_t> order = orderOf(c.map);
        // The next section is read before the erase shifts the order. Behind position 25 there is
        // none, and the answer is section 0 itself, not the first one shown: for rotated(13) the
        // first shown is section 13 and the result is still 0.
        const std::int64_t next = c.position == 25 ? 0 : order[static_cast<std::size_t>(c.position + 1)];
        order.erase(order.begin() + c.position);
        // For the last position the erase and the push cancel out, so the order stays as it was.
        order.push_back(deleted);

        const auto after = positionsAfterDelete(c.map, deleted);
        ASSERT_TRUE(after);
        EXPECT_EQ(after->positions, positionsOf(order));
        EXPECT_EQ(after->nextSection, next);
    }
}

TEST(SectionOrder, MapsWithoutTwentySixEntriesChangeNothing) {
    // Section 0 and position 0 would be in range for the maps of 25 and 27, so the length decides.
    for (const Map& map : {Map{}, Map(25, 0), Map(27, 0)}) {
        SCOPED_TRACE(map.size());
        EXPECT_FALSE(sectionAtPosition(map, 0));
        EXPECT_FALSE(positionsAfterInsert(map, 0, 1));
        EXPECT_FALSE(positionsAfterDelete(map, 0));
    }
    // The map is valid here and the section is not: 26 is one too high, -1 one too low.
    EXPECT_FALSE(positionsAfterInsert(rotated(0), 26, 25));
    EXPECT_FALSE(positionsAfterDelete(rotated(0), -1));
}

TEST(SectionOrder, CurrentPhraseFollowsItsSectionOnly) {
    // A phrase index is its part plus eight times its section, and a move swaps the section and
    // keeps the part: 35 is part 3 of section 4 and becomes 203 in section 25. The last row moves
    // section 0 on purpose, because -1 / 8 is 0 in C++ and a plain division would take "none" for
    // a phrase of that section.
    const struct {
        std::int64_t crPhrase, from, to, after;
    } cases[] = {
        {3 + 4 * 8, 4, 25, 3 + 25 * 8},  // in the moved section: same part
        {7 + 4 * 8, 4, 0, 7},
        {3 + 5 * 8, 4, 25, 3 + 5 * 8},   // another section: unchanged
        {-1, 0, 3, -1},                  // none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crPhrase);
        EXPECT_EQ(phraseFollowingSection(c.crPhrase, c.from, c.to), c.after);
    }
}

}  // namespace
}  // namespace nw::mainscreen::cells
