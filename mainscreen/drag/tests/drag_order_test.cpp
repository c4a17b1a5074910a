// The display order after a move and the strip position under the finger:
// both directions of a move, orders that are not the identity, every move
// keeping a permutation (targets past either end included), and targets
// kept within the strip while its content is scrolled past an end.
#include "mainscreen/drag/DragOrder.h"

#include "model/CommonModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace nw::mainscreen::drag {
namespace {

using model::CommonModel;
using Order = std::vector<std::int64_t>;

// Serves both as a starting order and as what any valid order must look like once sorted.
Order identity(std::int64_t count) {
    Order o(static_cast<std::size_t>(count));
    std::iota(o.begin(), o.end(), 0);
    return o;
}

// Each case spells out the full expected list, so items outside the shifted range are checked for
// staying put as well. The second case feeds the first one's result back in and must arrive at the
// identity again. In the reversed case part 0 goes from 7 to 2, so the parts at 6, 5, 4, 3 and 2
// each go up by one while those at 1 and 0 stay.
TEST(DragOrder, MoveShiftsTheItemsBetweenTowardTheOldPosition) {
    Order sectionsRight = identity(26);  // section 3 to 7: 4..7 -> 3..6
    sectionsRight[3] = 7;
    // Item number and old position are the same here because the start is the identity.
    for (int i = 4; i <= 7; ++i) sectionsRight[i] = i - 1;
    Order sectionsLeft = identity(26);  // section 10 to 2: 2..9 -> 3..10
    sectionsLeft[10] = 2;
    for (int i = 2; i <= 9; ++i) sectionsLeft[i] = i + 1;
    const struct {
        const char* name;
        std::int64_t count;
        Order before;
        std::int64_t index, target;
        Order after;
    } cases[] = {
        {"section right", 26, identity(26), 3, 7, sectionsRight},
        {"section back again", 26, sectionsRight, 3, 3, identity(26)},
        {"section left", 26, identity(26), 10, 2, sectionsLeft},
        {"own position", 26, sectionsLeft, 10, 2, sectionsLeft},
        {"last to first", 26, identity(26), 25, 0, [] {
             Order o = identity(26);
             // This briefly puts item 25 at 26, outside the range, until the next line sets it to
             // 0.
             for (auto& p : o) ++p;
             o[25] = 0;
             return o;
         }()},
        // Reversed part order: part 0 sits at 7, part 5 at 2.
        {"part up, reversed", 8, {7, 6, 5, 4, 3, 2, 1, 0}, 0, 2, {2, 7, 6, 5, 4, 3, 1, 0}},
        {"part down, reversed", 8, {7, 6, 5, 4, 3, 2, 1, 0}, 5, 6, {7, 5, 4, 3, 2, 6, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The count selects the wrapper, so both fixed counts are exercised along with the
        // conversion by positionArray.
        const auto moved = c.count == 26
                               ? sectionPositionsWithSectionAtIndex(positionArray(c.before), c.index, c.target)
                               : trackPositionsWithTrackAtIndex(positionArray(c.before), c.index, c.target);
        // Has to be an ASSERT, since it ends the test before an empty optional is dereferenced
        // below.
        ASSERT_TRUE(moved);
        EXPECT_EQ(*moved, c.after);
    }
}

// Tries each index with each target from three below the range to three past its last position: 26
// * 32 section moves and 8 * 14 part moves, 944 in all.
TEST(DragOrder, EveryMoveKeepsAPermutationWithTheItemAtTheKeptTarget) {
    // A scrambled start, so that index and position differ.
    const Order sections = {5, 0, 25, 3, 7, 1, 24, 2, 9, 4, 6, 8, 10, 12, 11, 13, 15, 14, 16, 18, 17, 19, 21, 20, 23, 22};
    const Order parts = {3, 0, 7, 1, 6, 2, 5, 4};
    for (const auto& [start, count] : {std::pair{sections, 26}, std::pair{parts, 8}}) {
        for (std::int64_t index = 0; index < count; ++index) {
            for (std::int64_t target = -3; target < count + 3; ++target) {
                SCOPED_TRACE(testing::Message() << count << " items, " << index << " to " << target);
                const auto moved = positionsWithItemMoved(positionArray(start), count, index, target);
                ASSERT_TRUE(moved);
                // Sorting a copy leaves the result in item order for the last check. If the sorted
                // copy equals 0..count-1, no position was lost or given out twice.
                Order sorted = *moved;
                std::sort(sorted.begin(), sorted.end());
                EXPECT_EQ(sorted, identity(count));
                // Targets outside the range must land on the nearest end: for 26 items, -3 gives 0
                // and 28 gives 25.
                EXPECT_EQ((*moved)[index], std::clamp<std::int64_t>(target, 0, count - 1));
            }
        }
    }
}

// Covers both grounds for refusal, a list that is not 26 integers and an index outside it.
TEST(DragOrder, ListsThatAreNotPositionMapsGiveNoOrder) {
    plist::Array withText = CommonModel::identityPositions(26);
    // Text must be refused even when it spells a number. The case drags item 0, so it also shows
    // that entries other than the dragged one are checked.
    withText[4] = plist::Value(std::string("4"));
    const struct {
        const char* name;
        plist::Array positions;
        std::int64_t index;
    } cases[] = {
        {"too short", CommonModel::identityPositions(25), 0},
        {"part list", CommonModel::identityPositions(8), 0},
        {"text entry", withText, 0},
        {"index past the end", CommonModel::identityPositions(26), 26},
        {"negative index", CommonModel::identityPositions(26), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Target 3 is valid for 26 sections, so a refusal can come only from the list or the
        // index.
        EXPECT_FALSE(sectionPositionsWithSectionAtIndex(c.positions, c.index, 3));
    }
}

// The cases sit on cell borders and beyond both ends. Scrolled by five cells, 10 + 490 = 500 falls
// in cell 5; at the far edge 729 + 1818 = 2547 is still in cell 25, while 730 + 1830 = 2560 would
// be cell 26 and is held at 25. The case without content must return 0 before any division by its
// width.
TEST(DragOrder, TargetUnderTheFingerStaysWithinTheStrip) {
    // Tablet section strip: frame x 282, 730 wide, content 2548 (98 a cell);
    // part strip: frame y 140, 420 tall, content 560 (70 a cell).
    enum Strip { Sections, Parts };
    const struct {
        const char* name;
        Strip strip;
        // The offset is negative while the content is pulled past its start: 20 - 60 = -40 lies
        // before the first cell and must give 0.
        double finger, frameOrigin, offset, content;
        std::int64_t target;
    } cases[] = {
        {"strip start", Sections, 282, 282, 0, 2548, 0},
        {"just before the second cell", Sections, 282 + 97.9, 282, 0, 2548, 0},
        {"second cell", Sections, 282 + 98, 282, 0, 2548, 1},
        {"scrolled", Sections, 282 + 10, 282, 98 * 5, 2548, 5},
        {"far edge at the content's end", Sections, 282 + 729, 282, 2548 - 730, 2548, 25},
        {"far edge, offset past the end", Sections, 282 + 730, 282, 2548 - 730 + 12, 2548, 25},
        {"far edge, offset far past the end", Sections, 282 + 730, 282, 2548, 2548, 25},
        {"bounced before the start", Sections, 282 + 20, 282, -60, 2548, 0},
        {"far before the start", Sections, 282, 282, -500, 2548, 0},
        {"no content", Sections, 300, 282, 0, 0, 0},
        {"part strip start", Parts, 140, 140, 0, 560, 0},
        {"just before the second part", Parts, 140 + 69.9, 140, 0, 560, 0},
        {"second part", Parts, 140 + 70, 140, 0, 560, 1},
        {"part strip scrolled", Parts, 140 + 5, 140, 70 * 3, 560, 3},
        {"part strip far edge, offset past the end", Parts, 140 + 420, 140, 560 - 420 + 9, 560, 7},
        {"part strip bounced before the start", Parts, 140 + 30, 140, -45, 560, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same four numbers are read along x for sections and along y for parts.
        EXPECT_EQ(c.strip == Sections ? sectionTargetPosition(c.finger, c.frameOrigin, c.offset, c.content)
                                      : trackTargetPosition(c.finger, c.frameOrigin, c.offset, c.content),
                  c.target);
    }
}

}  // namespace
}  // namespace nw::mainscreen::drag
