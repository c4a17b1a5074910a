// A whole move over a strip: begin by tag, previews that run only on a new
// target inside, a second begin ignored, and the release that saves once.
#include "mainscreen/drag/DragOrder.h"
#include "mainscreen/drag/StripMove.h"

#include "model/CommonModel.h"

#include <gtest/gtest.h>

namespace nw::mainscreen::drag {
namespace {

using model::CommonModel;

// Tag 203 stands for section 3, so section tags count from 200. The refused second begin must
// leave the first move's index as it was.
TEST(StripMove, SectionMovedFromThreeToSevenSavesOnce) {
    const plist::Array positions = CommonModel::identityPositions(26);
    StripMove moveOf(DragItem::Section);
    ASSERT_TRUE(moveOf.begin(203, positions));
    EXPECT_EQ(moveOf.draggedIndex(), 3);
    EXPECT_EQ(moveOf.shownPosition(), 3);
    EXPECT_FALSE(moveOf.begin(207, positions));  // one move at a time
    EXPECT_EQ(moveOf.draggedIndex(), 3);

    // The steps run in order on one StripMove, so each row starts from the position the row before
    // left. Target 30 is kept at 25 and previews. Target 26 then also becomes 25 and gives nothing
    // new. The step outside leaves 5 shown.
    const struct {
        bool inside;
        std::int64_t target;
        bool previews;
        std::int64_t shown;  // afterwards
    } steps[] = {
        {true, 3, false, 3},  {true, 5, true, 5},  {true, 5, false, 5}, {false, 9, false, 5},
        {true, 30, true, 25}, {true, 26, false, 25}, {true, 7, true, 7},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(testing::Message() << "to " << s.target << (s.inside ? " inside" : " outside"));
        const auto preview = moveOf.move(s.inside, s.target, positions);
        EXPECT_EQ(preview.has_value(), s.previews);
        if (preview) {
            // The expected order is built from the untouched positions each time, so previews
            // don't pile up on one another.
            EXPECT_EQ(preview->order, *sectionPositionsWithSectionAtIndex(positions, 3, s.shown));
        }
        EXPECT_EQ(moveOf.shownPosition(), s.shown);
    }

    // Position 7 is already previewed, yet the release saves, because it compares the target with
    // section 3's place in the positions and not with the shown one.
    const ReleaseOutcome out = moveOf.release(true, 7, positions);
    EXPECT_TRUE(out.save);
    EXPECT_EQ(out.undoMessage, "moving a section");
    EXPECT_EQ(out.order, *sectionPositionsWithSectionAtIndex(positions, 3, 7));
    EXPECT_FALSE(moveOf.active());
    EXPECT_EQ(moveOf.draggedIndex(), -1);
    EXPECT_FALSE(moveOf.release(true, 7, positions).save);  // nothing under way
    EXPECT_FALSE(moveOf.move(true, 9, positions));
}

// Part tags count from 100, so 102 is part 2, which the reversed list puts at position 5. Tags 203
// and 99 fall outside the part range and begin nothing.
TEST(StripMove, PartMovesReleasesAndResets) {
    plist::Array reversed;
    for (int p = 7; p >= 0; --p) reversed.emplace_back(p);
    const struct {
        const char* name;
        std::int64_t tag;
        bool begins;
        bool inside;
        std::int64_t target;
        bool resetFirst, save;
    } cases[] = {
        {"part 2 to 0", 102, true, true, 0, false, true},
        {"part 2 over its own place", 102, true, true, 5, false, false},
        {"part 2 let go outside", 102, true, false, 0, false, false},
        {"part 2 after a view switch", 102, true, true, 0, true, false},
        {"a section's tag", 203, false, true, 0, false, false},
        {"below the part tags", 99, false, true, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh StripMove for each row keeps one case's state out of the next.
        StripMove moveOf(DragItem::Track);
        EXPECT_EQ(moveOf.begin(c.tag, reversed), c.begins);
        if (c.begins) {
            EXPECT_EQ(moveOf.shownPosition(), 5);
        }
        // A reset drops the move, so the release that follows saves nothing even though its target
        // is new.
        if (c.resetFirst) moveOf.reset();
        const ReleaseOutcome out = moveOf.release(c.inside, c.target, reversed);
        EXPECT_EQ(out.save, c.save);
        if (c.save) {
            EXPECT_EQ(out.undoMessage, "moving a track");
            // Part 2 goes from 5 to 0, and parts 3 to 7, which held 4 down to 0, each move up one.
            EXPECT_EQ(out.order, (std::vector<std::int64_t>{7, 6, 0, 5, 4, 3, 2, 1}));
        }
        EXPECT_FALSE(moveOf.active());
    }
}

}  // namespace
}  // namespace nw::mainscreen::drag
