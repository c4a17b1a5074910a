// One section cell on real widgets: the image and icons of each state, the
// chain icon in chain play, the measure label's two forms, the letter from
// the position map, and the subviews' frames on a tablet and a phone.
#include <gtest/gtest.h>

#include <QImage>

#include "StripOnHub.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/sectionstrip/CellViews.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "model/CommonModel.h"
#include "model/SectionModel.h"

namespace nw::mainscreen {
namespace {

using testing::StripOnHubTest;

// Finds the view by its tag, since the cell's parts are private. The cast is unchecked, so the
// view under kBackgroundTag has to stay a CellImageView.
const QImage& backgroundOf(const SectionButton& cell) {
    return static_cast<sectionstrip::CellImageView*>(app::viewWithTag(const_cast<SectionButton*>(&cell),
                                                                      SectionButton::kBackgroundTag))
        ->image();
}

class SectionButtonTest : public StripOnHubTest {};

TEST_F(SectionButtonTest, EachStateShowsItsImageAndTheReadyIconOnlyWhileWaiting) {
    // Tag 203 stands for section 3, as section tags count from 200.
    SectionButton cell(QRect(0, 0, 98, 101), 203, false);
    EXPECT_EQ(cell.sectionIndex(), 3);
    EXPECT_EQ(cell.sectionLetter(), "D") << "its own letter until the first layout";
    const QImage off = app::BundleImage::named("nw_section_off.png");
    const QImage on = app::BundleImage::named("nw_section_on.png");
    const QImage stopped = app::BundleImage::named("nw_section_on_stop.png");
    // Two null images compare equal in Qt, so the files must have loaded and differ before a
    // comparison with the background proves anything.
    ASSERT_FALSE(off.isNull());
    ASSERT_NE(off, on);
    ASSERT_NE(on, stopped);
    struct Case {
        std::int32_t state;
        const QImage& image;
        bool ready;
    };
    // States 2 and 0 share the off image, so the ready icon alone tells them apart. The unknown
    // values 7 and -1 also get the off image, yet state() returns them unchanged.
    for (const Case& c : {Case{3, on, false}, Case{1, stopped, false}, Case{2, off, true}, Case{0, off, false},
                          Case{7, off, false}, Case{-1, off, false}}) {
        cell.setState(c.state);
        EXPECT_EQ(cell.state(), c.state);
        EXPECT_EQ(backgroundOf(cell), c.image) << "state " << c.state;
        EXPECT_EQ(cell.readyIconShown(), c.ready) << "state " << c.state;
    }
    cell.setSelected(true);
    EXPECT_TRUE(cell.isSelected());
    // isHidden() is used because the cell itself is never shown: isVisible() would be false
    // whether or not the frame was switched on.
    EXPECT_FALSE(app::viewWithTag(&cell, SectionButton::kSelectedFrameTag)->isHidden());
    cell.setSelected(false);
    EXPECT_TRUE(app::viewWithTag(&cell, SectionButton::kSelectedFrameTag)->isHidden());
}

TEST_F(SectionButtonTest, TheChainIconShowsWhilePlayingInChainPlayWithANextSection) {
    // Section 4 is followed in the display order by section 5, which holds a phrase.
    makePhrases({5 * 8});
    SectionButton cell(QRect(0, 0, 98, 101), 204, false);
    struct Case {
        std::int32_t state;
        bool chainPlay;
        bool nextHoldsPhrases;
        bool shown;
    };
    // The first case meets all three conditions and the others each break one. The first two both
    // set state 3, so the icon has to be worked out again even when the state number stays the
    // same.
    for (const Case c : {Case{3, true, true, true}, Case{3, false, true, false}, Case{2, true, true, false},
                         Case{1, true, true, false}, Case{3, true, false, false}}) {
        mm().commonModel().setChainPlay(c.chainPlay);
        // Slot 40 is part 0 of section 5, so this one flag decides whether the next section holds
        // phrases.
        mm().phraseModelAtIndex(5 * 8)->setIsValid(c.nextHoldsPhrases);
        cell.setState(c.state);
        EXPECT_EQ(cell.chainIconShown(), c.shown)
            << "state " << c.state << " chain " << c.chainPlay << " next " << c.nextHoldsPhrases;
    }
}

TEST_F(SectionButtonTest, TheMeasureLabelAndTheLetterFromThePositionMap) {
    SectionButton cell(QRect(0, 0, 98, 101), 200, false);
    struct Case {
        double beats;
        std::int64_t current;
        const char* text;
    };
    // 4/4: 4 beats a measure, a part measure counts whole.
    for (const Case c : {Case{32, 3, "03 / 08"}, Case{32, 0, "08"}, Case{32, -1, "08"}, Case{18, 1, "01 / 05"},
                         Case{64, 12, "12 / 16"}}) {
        // 18 beats are 4.5 measures and count as 5, hence "01 / 05"; 32 beats give 8. A current
        // measure of 0 or -1 drops the first number and the slash.
        mm().sectionModelAtIndex(0)->setSectionLength(c.beats);
        cell.updateMeasureInfoLabelWithCurrentMeasure(c.current);
        EXPECT_EQ(cell.measureLabelText(), c.text) << c.beats << " beats, measure " << c.current;
    }
    std::vector<std::int64_t> positions(26);
    // A reversed order puts section 0 at place 25, whose letter is Z.
    for (std::int64_t s = 0; s < 26; ++s) positions[s] = 25 - s;
    cell.updateSectionIDLabelWithInfo(positions);
    EXPECT_EQ(cell.sectionLetter(), "Z");
    // Had this map of 27 zeros been accepted, place 0 would have turned the letter into A.
    cell.updateSectionIDLabelWithInfo(std::vector<std::int64_t>(27, 0));
    EXPECT_EQ(cell.sectionLetter(), "Z") << "a map without 26 entries changes nothing";
}

TEST_F(SectionButtonTest, SubviewFramesOnATabletAndAPhone) {
    struct Case {
        model::DeviceClass device;
        QSize cell;
        QRect letter, name;
    };
    for (const Case& c : {Case{model::DeviceClass::Tablet, {98, 101}, {29, 81, 40, 10}, {8, 6, 84, 36}},
                          Case{model::DeviceClass::Phone, {76, 65}, {28, 54, 20, 8}, {4, 3, 67, 26}},
                          Case{model::DeviceClass::ShortPhone, {76, 65}, {28, 54, 20, 8}, {4, 3, 67, 26}}}) {
        // Set before the cell is built, because its subview frames are read straight after
        // construction. TearDown puts the tablet class back.
        model::setDeviceClass(c.device);
        SectionButton cell(QRect(QPoint(0, 0), c.cell), 201, false);
        EXPECT_EQ(app::viewWithTag(&cell, SectionButton::kLetterLabelTag)->geometry(), c.letter);
        EXPECT_EQ(app::viewWithTag(&cell, SectionButton::kNameLabelTag)->geometry(), c.name);
        // Unlike the labels, the selection frame covers the whole cell on each device.
        EXPECT_EQ(app::viewWithTag(&cell, SectionButton::kSelectedFrameTag)->geometry(), QRect(QPoint(0, 0), c.cell));
    }
}

}  // namespace
}  // namespace nw::mainscreen
