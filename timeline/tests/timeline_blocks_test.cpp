// The select rules on one table of blocks, the position quantised down to
// the song grid, and the x <-> beat mapping.
#include "timeline/TimelineBlocks.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "model/ModelManager.h"

namespace nw::timeline {
namespace {

// index, row, start, length (end)
const BlockList kBlocks = {
    {0, 0, 0.0, 4.0},   // ends 4
    {1, 0, 8.0, 4.0},   // ends 12
    {2, 1, 2.0, 4.0},   // ends 6
    {3, 2, 4.0, 8.0},   // starts before 6, ends 12
    {4, 3, 12.0, 4.0},  // ends 16
};

using Rule = std::function<BlockSelection(const BlockList&, const BlockSelection&)>;

TEST(SelectRules, TableOfSelections) {
    const Rule left = withBlocksLeftOfSelection, right = withBlocksRightOfSelection, row = withBlocksOnSelectedRows;
    const Rule invert = inverted;
    // selectAll() takes no selection; the lambda gives it the shape of the other rules so that it
    // fits the table.
    const Rule all = [](const BlockList& b, const BlockSelection&) { return selectAll(b); };
    struct Case {
        std::string name;
        Rule rule;
        BlockSelection selection, expected;
    };
    // Worked from the table above: blocks 1 and 2 end at 12 and 6, so the right end is 12; blocks
    // 0 and 3 end by then and join, while block 4 ends at 16 and stays out. The selection itself
    // is kept in the result, which is why the unknown index 9 comes back alone.
    const std::vector<Case> cases = {
        {"left: ends at or before the right end 6; a block starting before it but ending later stays out", left, {2},
         {0, 2}},
        {"left: the right end is the largest over the selection", left, {1, 2}, {0, 1, 2, 3}},
        {"left: the last block takes every block", left, {4}, {0, 1, 2, 3, 4}},
        {"right: starts at or after the left end 2", right, {2}, {1, 2, 3, 4}},
        {"right: a block ending after the left end but starting before it stays out", right, {1}, {1, 4}},
        {"right: the left end is the smallest over the selection", right, {3, 4}, {1, 3, 4}},
        {"row: the selected block's row", row, {0}, {0, 1}},
        {"row: every selected row, no other", row, {2, 4}, {2, 4}},
        {"invert", invert, {0, 3}, {1, 2, 4}},
        {"invert nothing selected", invert, {}, {0, 1, 2, 3, 4}},
        {"all", all, {3}, {0, 1, 2, 3, 4}},
        {"left of nothing selects nothing", left, {}, {}},
        {"right of nothing selects nothing", right, {}, {}},
        {"row of nothing selects nothing", row, {}, {}},
        {"a selected index no block has counts for nothing", left, {9}, {9}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rule(kBlocks, c.selection), c.expected) << c.name;
}

TEST(SelectRules, BlockUnderAPointIsTheTopmostOnItsRow) {
    BlockList blocks = kBlocks;
    // Later entries count as lying on top, so the block has to be appended and not put in order of
    // its start.
    blocks.push_back({5, 0, 2.0, 4.0});  // drawn over block 0 from beat 2
    // Beat 1 meets block 0 alone; beat 3 lies in both 0 to 4 and 2 to 6, and the later entry wins.
    EXPECT_EQ(blockAt(blocks, 1.0, 0), 0);
    EXPECT_EQ(blockAt(blocks, 3.0, 0), 5);
    EXPECT_EQ(blockAt(blocks, 4.0, 1), 2);
    EXPECT_EQ(blockAt(blocks, 6.0, 1), -1);  // the end is outside
    // Row 3 holds only block 4, which starts at 12, so beat 9 hits nothing although other rows
    // have blocks there.
    EXPECT_EQ(blockAt(blocks, 9.0, 3), -1);
}

TEST(QuantizedDown, MovesDownToTheStepOfTheNoteLength) {
    struct Case {
        double position;
        std::int64_t index;
        double expected;
    };
    // Steps of the table: 1 = 4 beats, 2 = 2, 3 = 1, 4 = 1/2, 7 = 2/3, 10 = 1/12; 0 off.
    const std::vector<Case> cases = {
        {5.7, 3, 5.0},  {5.7, 4, 5.5},   {7.9, 1, 4.0},  {11.0, 2, 10.0}, {3.0, 3, 3.0},
        {5.7, 0, 5.7},  {5.7, 11, 5.7},  {5.7, -1, 5.7}, {-1.0, 3, 0.0},  {0.0, 1, 0.0},
        {4.0 * 2.0 / 3.0, 7, 4.0 * 2.0 / 3.0}, {1.0 / 12 * 5 + 0.01, 10, 1.0 / 12 * 5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(quantizedDown(c.position, c.index), c.expected) << c.position << " by " << c.index;
    // Not the model's rounding to the nearest step.
    EXPECT_DOUBLE_EQ(model::ModelManager::quantizedTimeStamp(5.7, 3), 6.0);
}

TEST(BeatAxis, MapsBothWaysAndNeverBeforeBeatZero) {
    // 16 pixels a beat after an inset of 10: with beat 4 first, beat 6.5 lies at 10 + 2.5 * 16 =
    // 50.
    BeatAxis axis(16.0, 10.0);
    axis.setFirstBeat(4.0);
    EXPECT_DOUBLE_EQ(axis.xForBeat(4.0), 10.0);
    EXPECT_DOUBLE_EQ(axis.xForBeat(6.5), 50.0);
    EXPECT_DOUBLE_EQ(axis.beatAtX(50.0), 6.5);
    for (const double beat : {4.0, 5.25, 100.0}) EXPECT_DOUBLE_EQ(axis.beatAtX(axis.xForBeat(beat)), beat);
    axis.setFirstBeat(0.0);
    // The plain sum would give (0 - 10) / 16 = -0.625, which is held at 0.
    EXPECT_DOUBLE_EQ(axis.beatAtX(0.0), 0.0);  // left of the inset
    axis.setFirstBeat(-3.0);
    // A negative first beat is held at 0 by the setter itself, so later mappings start from a
    // valid value.
    EXPECT_DOUBLE_EQ(axis.firstBeat(), 0.0);
}

}  // namespace
}  // namespace nw::timeline
