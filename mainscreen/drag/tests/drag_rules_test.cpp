// What a drag does: which screen handles which kind, the gesture's phases,
// when a preview re-lays the strip, when a release saves the order with its
// undo message, and where the floating picture and the drop marker sit.
#include "mainscreen/drag/DragOrder.h"
#include "mainscreen/drag/DragPicture.h"
#include "mainscreen/drag/DragRules.h"

#include "model/CommonModel.h"

#include <gtest/gtest.h>

#include <ostream>

namespace nw::mainscreen::drag {

// GoogleTest finds this printer by argument-dependent lookup, which ignores unnamed namespaces, so
// it has to stand in DragRect's own namespace. A failed comparison then shows a rect as (451,
// 249.5, 98, 101).
void PrintTo(const DragRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

namespace {

using model::CommonModel;

// Each row pairs a kind and a view number with the expected answer. A section move is handled on
// view 0, a section drop on view 6 and a track move on both. The rows without the background
// repeat a view that is otherwise accepted, so the flag alone turns the answer to false.
TEST(DragRules, ScreensHandleTheirKindsOnlyWithTheBackgroundShown) {
    const struct {
        DragKind kind;
        std::int64_t selectedView;
        bool background, handled;
    } cases[] = {
        {DragKind::SectionMove, 0, true, true},   {DragKind::SectionMove, 6, true, false},
        {DragKind::SectionMove, 1, true, false},  {DragKind::SectionMove, 0, false, false},
        {DragKind::TrackMove, 0, true, true},     {DragKind::TrackMove, 6, true, true},
        {DragKind::TrackMove, 2, true, false},    {DragKind::TrackMove, 6, false, false},
        {DragKind::SectionDrop, 6, true, true},   {DragKind::SectionDrop, 0, true, false},
        {DragKind::SectionDrop, 6, false, false},
    };
    for (const auto& c : cases) {
        // All rows share one EXPECT line, so the trace is what tells which row failed.
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.kind) << " on " << c.selectedView << " background "
                                        << c.background);
        EXPECT_EQ(handlesDrag(c.kind, c.selectedView, c.background), c.handled);
    }
    // States 3 and 4 both end the drag as a release, and only 1 begins one. The remaining values,
    // 0 and 5 included, are expected to count as moves.
    const std::pair<std::int64_t, DragPhase> phases[] = {
        {0, DragPhase::Moved}, {1, DragPhase::Began},    {2, DragPhase::Moved},
        {3, DragPhase::Released}, {4, DragPhase::Released}, {5, DragPhase::Moved},
    };
    for (const auto& [state, phase] : phases) EXPECT_EQ(dragPhaseOfGestureState(state), phase) << state;
}

// The chain flag matters only inside the song view. Outside, both of its values must give the same
// fade-out.
TEST(DragRules, SectionLetGoOverTheSongView) {
    const struct {
        bool inside, chainPlay;
        SectionDropAction action;
    } cases[] = {
        {true, true, SectionDropAction::ShowChainMenu},
        {true, false, SectionDropAction::CreateSongBlocks},
        {false, true, SectionDropAction::FadeOut},
        {false, false, SectionDropAction::FadeOut},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sectionDropAction(c.inside, c.chainPlay), c.action) << c.inside << " chain " << c.chainPlay;
}

TEST(DragRules, ReleaseSavesOnlyInsideAtANewPosition) {
    // Position lists are indexed by item and hold the place where that item is shown. Here part p
    // sits at 7 - p, so index and position differ and a mix-up of the two would show.
    plist::Array reversedParts;
    for (int p = 7; p >= 0; --p) reversedParts.emplace_back(p);
    // Section 3 takes column 7, sections 4 to 7 each move down one to close the gap, and sections
    // 8 to 25 keep their columns.
    std::vector<std::int64_t> section3To7 = {0, 1, 2, 7, 3, 4, 5, 6};
    for (int i = 8; i < 26; ++i) section3To7.push_back(i);
    // The target 26 is one past the last column and is kept at 25, so sections 4 to 25 all move
    // down one, to 3 to 24.
    std::vector<std::int64_t> section3To25 = {0, 1, 2, 25};
    for (int i = 4; i < 26; ++i) section3To25.push_back(i - 1);
    // A save needs a release inside and a target that, once kept within the strip, differs from
    // the item's present position. Part 0 of the reversed list is at 7 already, so target 9
    // becomes 7 and nothing is saved. A section list with 8 entries saves nothing either.
    const struct {
        const char* name;
        DragItem item;
        plist::Array positions;
        std::int64_t index, target;
        bool inside;
        bool save;
        std::vector<std::int64_t> order;
        const char* message;
    } cases[] = {
        {"section 3 to 7", DragItem::Section, CommonModel::identityPositions(26), 3, 7, true, true, section3To7,
         "moving a section"},
        {"section at its own position", DragItem::Section, CommonModel::identityPositions(26), 3, 3, true, false, {}, ""},
        {"section outside the strip", DragItem::Section, CommonModel::identityPositions(26), 3, 7, false, false, {}, ""},
        {"section past the strip's end", DragItem::Section, CommonModel::identityPositions(26), 3, 26, true, true,
         section3To25, "moving a section"},
        {"last section past the end", DragItem::Section, CommonModel::identityPositions(26), 25, 26, true, false, {}, ""},
        // The part at index 1 sits at 6 in the reversed order; parts 2 and 3 (at 5 and 4) move down one.
        {"part up", DragItem::Track, reversedParts, 1, 4, true, true, {7, 4, 6, 5, 3, 2, 1, 0}, "moving a track"},
        {"part 0 below the strip", DragItem::Track, reversedParts, 0, 9, true, false, {}, ""},
        {"part outside", DragItem::Track, reversedParts, 0, 3, false, false, {}, ""},
        {"broken list", DragItem::Section, CommonModel::identityPositions(8), 3, 7, true, false, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReleaseOutcome out = releaseMove(c.item, c.positions, c.index, c.target, c.inside);
        // Rows that don't save also expect an empty order and an empty message, so an outcome
        // without a save carries no leftovers.
        EXPECT_EQ(out.save, c.save);
        EXPECT_EQ(out.order, c.order);
        EXPECT_EQ(out.undoMessage, c.message);
    }
}

// The last argument is the position shown at present. A preview is due only when the target, after
// being kept within the strip, differs from it.
TEST(DragRules, PreviewRunsOnlyWhenTheTargetChanges) {
    const plist::Array sections = CommonModel::identityPositions(26);
    EXPECT_FALSE(previewMove(DragItem::Section, sections, 3, 3, 3));
    EXPECT_FALSE(previewMove(DragItem::Section, sections, 3, 27, 25));  // kept at 25, already shown
    // Target -4 is kept at 0, which is already shown, so the lower end behaves like the upper one.
    EXPECT_FALSE(previewMove(DragItem::Track, CommonModel::identityPositions(8), 2, -4, 0));

    const auto preview = previewMove(DragItem::Section, sections, 3, 7, 3);
    // ASSERT ends the test here when there is no preview, because the next lines dereference it.
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->shownPosition, 7);
    EXPECT_EQ(preview->order, *sectionPositionsWithSectionAtIndex(sections, 3, 7));
    // Back over its own position after a preview elsewhere: the model's order.
    const auto back = previewMove(DragItem::Section, sections, 3, 3, 7);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->shownPosition, 3);
    EXPECT_EQ(back->order, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                      18, 19, 20, 21, 22, 23, 24, 25}));

    // Target 12 is kept at 7, the last of 8 places. Part 2 goes there and parts 3 to 7 move down
    // to 2 to 6.
    const auto bounced = previewMove(DragItem::Track, CommonModel::identityPositions(8), 2, 12, 2);
    ASSERT_TRUE(bounced);
    EXPECT_EQ(bounced->shownPosition, 7);
    EXPECT_EQ(bounced->order, (std::vector<std::int64_t>{0, 1, 7, 2, 3, 4, 5, 6}));
}

// The picture is centred on the finger: 500 - 98 / 2 = 451 and 300 - 101 / 2 = 249.5. Inside, a
// section picture takes the given y and follows the finger in x only, while a track picture takes
// the given x and follows in y only. Halves are exact in binary, so the rects can be compared with
// plain equality.
TEST(DragPicture, FramesFollowTheFingerAndAlignInside) {
    const DragPoint finger{500, 300};
    EXPECT_EQ(pictureFrameAtPoint(98, 101, finger), (DragRect{451, 249.5, 98, 101}));
    EXPECT_EQ(sectionPictureFrame(98, 101, finger, true, 40), (DragRect{451, 40, 98, 101}));
    EXPECT_EQ(sectionPictureFrame(98, 101, finger, false, 40), (DragRect{451, 249.5, 98, 101}));
    EXPECT_EQ(trackPictureFrame(168, 70, finger, true, 12), (DragRect{12, 265, 168, 70}));
    EXPECT_EQ(trackPictureFrame(168, 70, finger, false, 12), (DragRect{416, 265, 168, 70}));
}

// The picture's current width tells whether it is already a marker: 98 is the full button, 4 the
// bar. The scale that makes the marker is relative to the 98 x 101 button, giving a bar 4 wide and
// 500 high. Rows that don't turn it into a marker expect a default scale.
TEST(DragPicture, DropMarkerOverTheSongViewAndBackOutside) {
    const struct {
        const char* name;
        bool inside;
        double pictureWidth;
        bool showsImage;
        DropMarkerChange change;
        DropMarkerScale scale;
        // Restoring the image is separate from the change of shape: a picture back at full width
        // but without its image needs the image and no scaling.
        bool restoreImage;
    } cases[] = {
        {"enters the song view", true, 98, true, DropMarkerChange::ToMarker, {4.0 / 98, 500.0 / 101}, false},
        {"already a marker inside", true, 4, false, DropMarkerChange::None, {}, false},
        {"leaves as a bar", false, 4, false, DropMarkerChange::ToButton, {}, true},
        {"outside as the button", false, 98, true, DropMarkerChange::None, {}, false},
        {"outside, scaled back, image lost", false, 98, false, DropMarkerChange::None, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const DropMarkerStep step = dropMarkerStep(c.inside, c.pictureWidth, c.showsImage, 98, 101, 500);
        EXPECT_EQ(step.change, c.change);
        EXPECT_EQ(step.scale, c.scale);
        EXPECT_EQ(step.restoreImage, c.restoreImage);
    }
}

}  // namespace
}  // namespace nw::mainscreen::drag
