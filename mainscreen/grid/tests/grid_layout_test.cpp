// The cell frames of the phrase grid, section strip and part column for the
// three device classes, written out as numbers, and the placement by the
// common model's display order.
#include "mainscreen/grid/GridLayout.h"
#include "model/CommonModel.h"

#include <gtest/gtest.h>

#include <ostream>

namespace nw::mainscreen::grid {

// These printers stand outside the unnamed namespace because googletest finds them by
// argument-dependent lookup; inside it they would be missed and a failed comparison would show raw
// bytes.
void PrintTo(const CellRect& r, std::ostream* os) {
    *os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}
void PrintTo(const CellSize& s, std::ostream* os) { *os << s.width << " x " << s.height; }

namespace {

using model::CommonModel;
using model::DeviceClass;

// Phrase 26 is part 2 of section 3; section 3 and part 2 at identity order.
struct DeviceFrames {
    // The numbers are written out and not computed from the geometry, so a wrong pitch or offset
    // cannot hide by being wrong on both sides of a comparison.
    DeviceClass device;
    const char* name;
    CellRect phrase26, section3, part2;
    CellSize grid, strip, column;
};

// On the tablet the column pitch is 98 and the row pitch 70, so phrase 26 = 3 * 8 + 2 sits at 3 *
// 98 = 294 and 2 * 70 = 140. Its 101 x 73 cell overlaps the next ones by 3. On the phones cell and
// pitch are both 76 x 57. Only the tablet's section cells are shifted, by 2: 294 + 2 = 296.
const DeviceFrames kDevices[] = {
    {DeviceClass::Tablet, "tablet", {294, 140, 101, 73}, {296, 0, 98, 101}, {0, 140, 168, 70},
     {2548, 560}, {2548, 101}, {168, 560}},
    {DeviceClass::Phone, "phone", {228, 114, 76, 57}, {228, 0, 76, 65}, {0, 114, 89, 57},
     {1976, 456}, {1976, 65}, {89, 456}},
    {DeviceClass::ShortPhone, "short phone", {228, 114, 76, 57}, {228, 0, 76, 65}, {0, 114, 74, 57},
     {1976, 456}, {1976, 65}, {74, 456}},
};

TEST(GridLayout, CellFramesAndContentSizesPerDeviceClass) {
    CommonModel common;
    for (const DeviceFrames& d : kDevices) {
        SCOPED_TRACE(d.name);
        const auto frames = layOutGrid(d.device, common.sectionPositions(), common.trackPositions());
        // The result is optional and is read through a pointer below, so the test has to end here
        // if it is empty.
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->phrases.size(), 208u);
        ASSERT_EQ(frames->sections.size(), 26u);
        ASSERT_EQ(frames->parts.size(), 8u);
        EXPECT_EQ(frames->phrases[26], d.phrase26);
        EXPECT_EQ(frames->sections[3], d.section3);
        EXPECT_EQ(frames->parts[2], d.part2);
        const GridGeometry g = gridGeometry(d.device);
        EXPECT_EQ(g.gridContent, d.grid);
        EXPECT_EQ(g.stripContent, d.strip);
        EXPECT_EQ(g.columnContent, d.column);
        // The last cells end exactly at the content's far edges.
        EXPECT_EQ(frames->phrases[207].x + g.columnPitch, d.grid.width);
        EXPECT_EQ(frames->phrases[207].y + g.rowPitch, d.grid.height);
        EXPECT_EQ(frames->parts[7].y + frames->parts[7].height, d.column.height);
    }
}

TEST(GridLayout, MovedSectionAndPartAreLaidOutAtTheirDisplayPositions) {
    // Section C (index 2) moved to the first position: A and B move on one.
    CommonModel common;
    plist::Array sections = CommonModel::identityPositions(26);
    // The array is indexed by section and holds the display position: section 0 goes to position
    // 1, 1 to 2, and 2 to 0. Together the three still use each of the positions 0 to 2 once.
    sections[0] = 1;
    sections[1] = 2;
    sections[2] = 0;
    common.setSectionPositions(sections);
    // Parts 0 and 5 swap rows.
    plist::Array parts = CommonModel::identityPositions(8);
    parts[0] = 5;
    parts[5] = 0;
    common.setTrackPositions(parts);

    for (DeviceClass device : {DeviceClass::Tablet, DeviceClass::Phone}) {
        const GridGeometry g = gridGeometry(device);
        const auto frames = layOutGrid(device, common.sectionPositions(), common.trackPositions());
        ASSERT_TRUE(frames);
        for (int part = 0; part < 8; ++part) {
            // A phrase's index is section * 8 + part and stays the same when things move; only its
            // frame changes. Section 3 was not touched and keeps its three pitches.
            EXPECT_EQ(frames->phrases[2 * 8 + part].x, 0) << part;
            EXPECT_EQ(frames->phrases[0 * 8 + part].x, g.columnPitch) << part;
            EXPECT_EQ(frames->phrases[1 * 8 + part].x, 2 * g.columnPitch) << part;
            EXPECT_EQ(frames->phrases[3 * 8 + part].x, 3 * g.columnPitch) << part;
        }
        // Only section C's column starts at x 0.
        int atZero = 0;
        // Goes through all the phrases, so that a section wrongly left on the first column is
        // noticed even if it is not one of those checked above.
        for (int phrase = 0; phrase < 208; ++phrase)
            if (frames->phrases[phrase].x == 0) {
                ++atZero;
                EXPECT_EQ(phrase / 8, 2) << phrase;
            }
        EXPECT_EQ(atZero, 8);
        // The strip adds its own offset to the column's x, so a section cell and its phrases can
        // differ by it: 2 on the tablet, 0 on the phone.
        EXPECT_EQ(frames->sections[2].x, g.sectionCellOffsetX);
        EXPECT_EQ(frames->sections[0].x, g.sectionCellOffsetX + g.columnPitch);
        // The swapped rows apply inside the moved section as well: phrase 16 (part 0) drops to row
        // 5, y 350 on the tablet and 285 on the phone, and part 5 takes row 0.
        EXPECT_EQ(frames->phrases[2 * 8 + 0].y, 5 * g.rowPitch);
        EXPECT_EQ(frames->phrases[2 * 8 + 5].y, 0);
        EXPECT_EQ(frames->parts[0].y, 5 * g.rowPitch);
        EXPECT_EQ(frames->parts[5].y, 0);
    }
    // The strip's cell for section C reads the letter of its position.
    const auto columns = positionMap(common.sectionPositions(), 26);
    ASSERT_TRUE(columns);
    // The letter follows the display position and not the section's index, so section C reads 'A'
    // once it is first.
    EXPECT_EQ(sectionLetter((*columns)[2]), 'A');
    EXPECT_EQ(sectionLetter((*columns)[0]), 'B');
    EXPECT_EQ(sectionLetter((*columns)[25]), 'Z');
}

TEST(GridLayout, MapsOfTheWrongShapeLayNothingOut) {
    const plist::Array sections = CommonModel::identityPositions(26);
    const plist::Array parts = CommonModel::identityPositions(8);
    plist::Array withText = sections;
    // A text entry spoils the map even though it reads as the right number for its place.
    withText[4] = "4";
    const struct {
        const char* name;
        plist::Array sections, parts;
    } cases[] = {
        {"25 sections", CommonModel::identityPositions(25), parts},
        {"27 sections", CommonModel::identityPositions(27), parts},
        {"7 parts", sections, CommonModel::identityPositions(7)},
        {"no parts", sections, {}},
        {"a text entry", withText, parts},
    };
    for (const auto& c : cases) {
        // One bad map is enough: the answer is empty as a whole, with no frames for the map that
        // was good.
        EXPECT_FALSE(layOutGrid(DeviceClass::Tablet, c.sections, c.parts)) << c.name;
    }
    // The two maps shared by the rows are good together, so each refusal above comes from the map
    // that the row replaced.
    EXPECT_TRUE(layOutGrid(DeviceClass::Tablet, sections, parts));
}

TEST(GridLayout, CreationFramesSitAtIndexPositionsWithoutTheStripOffset) {
    // Only the device goes in, no order maps, so every cell sits at its own index.
    const GridFrames frames = initialGridFrames(DeviceClass::Tablet);
    EXPECT_EQ(frames.sections[0], (CellRect{0, 0, 98, 101}));
    EXPECT_EQ(frames.sections[25], (CellRect{2450, 0, 98, 101}));
    // The last phrase is 8 * 25 + 7 = 207, at 25 * 98 = 2450 and 7 * 70 = 490.
    EXPECT_EQ(frames.phrases[8 * 25 + 7], (CellRect{2450, 490, 101, 73}));
    EXPECT_EQ(frames.parts[7], (CellRect{0, 490, 168, 70}));
    // A layout pass with the identity order moves only the section cells.
    CommonModel common;
    const auto laidOut = layOutGrid(DeviceClass::Tablet, common.sectionPositions(), common.trackPositions());
    ASSERT_TRUE(laidOut);
    EXPECT_EQ(laidOut->phrases, frames.phrases);
    EXPECT_EQ(laidOut->parts, frames.parts);
    // The strip's offset comes in with the layout pass: 2450 at creation, 2452 afterwards.
    EXPECT_EQ(laidOut->sections[25].x, 2452);
}

}  // namespace
}  // namespace nw::mainscreen::grid
