// The phrase grid in place 13 as the controller makes and feeds it: its
// frame and tag, and the model changes that reach its cells (validity and
// name, part colour, length, markers, the current phrase, the display order).
#include <gtest/gtest.h>

#include "ControllerOnHub.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/PlaybackButtonStates.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "model/CommonModel.h"
#include "model/PhraseModel.h"
#include "model/TrackModel.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;

// Sets values on the model and reads them back from one cell of the grid, through the controller
// on the hub. The steps of the single test build on each other, so their order matters: the phrase
// is made valid first and emptied last. Validity is read after draining the main queue, while
// length, colour, selection and display order are read straight after being set.
class MainViewControllerGrid : public app::testing::WidgetTest {};

TEST_F(MainViewControllerGrid, TheGridsCellsFollowTheModel) {
    ControllerOnHub f;
    auto* grid = f.widget<PhraseView>(kMainViewPhrase, true);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(app::viewTag(grid), 1002);
    EXPECT_EQ(grid->geometry(), QRect(282, 82, 730, 560)) << "the place's frame";
    // Eight parts to a section: 10 = 1 * 8 + 2.
    PhraseButton& cell = *grid->phraseButtonOfIndex(10);  // part 2, section B

    model::PhraseModel& phrase = *f.mm.phraseModelAtIndex(10);
    phrase.setPhraseName(std::string("Keys"));
    phrase.setPhraseLength(8);
    phrase.setIsValid(true);
    dispatch::drainMainQueue();
    EXPECT_EQ(cell.state(), kPhraseButtonIdle);
    EXPECT_EQ(cell.phraseName().toStdString(), "Keys");
    // Length is in beats and the label in measures of four, with two digits: 8 gives "02", and 20
    // below gives "05".
    EXPECT_EQ(cell.measureLabelText().toStdString(), "02");

    phrase.setPhraseLength(20);
    EXPECT_EQ(cell.measureLabelText().toStdString(), "05");
    phrase.setRemixVariation(3);
    EXPECT_TRUE(cell.remixMarkerShown());

    f.mm.trackModelAtIndex(2)->setTrackColor(7);
    // Image numbers start at one, so colour 7 shows phrase8.
    EXPECT_EQ(cell.shownImage(), app::BundleImage::unprefixed("ipad_nw_phrase8_off.png"));
    // Index 202 is part 2 in the last section, 25.
    EXPECT_EQ(grid->phraseButtonOfIndex(2 + 8 * 25)->loadedColorIndex(), 7) << "all 26 of the part's cells";
    f.mm.trackModelAtIndex(2)->setTrackColor(-1);
    EXPECT_EQ(cell.loadedColorIndex(), 2) << "no colour: the part's own";

    f.mm.appModel().setCrPhrase(10);
    EXPECT_TRUE(cell.isSelected());
    f.mm.appModel().setCrPhrase(11);
    EXPECT_FALSE(cell.isSelected());

    plist::Array sections(26);
    // Sections 0 and 1 trade places and the others keep theirs, so the cell moves to x 0. Its y
    // stays with the part: 560 / 8 = 70 a row, and 2 * 70 = 140.
    for (std::int64_t s = 0; s < 26; ++s) sections[static_cast<std::size_t>(s)] = plist::Value(s == 1 ? 0 : s == 0 ? 1 : s);
    f.mm.commonModel().setSectionPositions(sections);
    EXPECT_EQ(cell.geometry().topLeft(), QPoint(0, 140)) << "section B now first";

    phrase.setIsValid(false);
    dispatch::drainMainQueue();
    EXPECT_EQ(cell.state(), kPhraseButtonEmpty);
    EXPECT_FALSE(cell.nameLabelShown());
}

}  // namespace
}  // namespace nw::mainscreen
