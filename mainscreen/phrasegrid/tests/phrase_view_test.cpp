// The phrase grid: 208 cells built once in index order, the layout by the
// display order of sections and parts on each device class, and a refresh
// of every cell from the model and the real hub, drawn into the build's
// screenshots.
#include <gtest/gtest.h>

#include <QImage>

#include "GridOnHub.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/BundleImage.h"
#include "mainscreen/PlaybackButtonStates.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "model/CommonModel.h"
#include "model/ViewStates.h"

namespace nw::mainscreen {
namespace {

using testing::GridOnHub;

plist::Array positionArray(const std::vector<std::int64_t>& map) {
    plist::Array a(map.size());
    for (std::size_t i = 0; i < map.size(); ++i) a[i] = plist::Value(map[i]);
    return a;
}

// The unmoved order: the entry at index i is the display position of section or part i, so
// identity(26) puts the sections and identity(8) the parts in index order.
std::vector<std::int64_t> identity(std::int64_t n) {
    std::vector<std::int64_t> map;
    for (std::int64_t i = 0; i < n; ++i) map.push_back(i);
    return map;
}

class PhraseViewTest : public app::testing::WidgetTest {
protected:
    GridOnHub f;
    // The view states are one shared instance, so scroll offsets set elsewhere would carry over
    // into the next test; the pixel checks on a grabbed grid count on an unscrolled one.
    void SetUp() override {
        model::ViewStates::sharedInstance().setSectionViewContentOffsetX(0);
        model::ViewStates::sharedInstance().setTrackViewContentOffsetY(0);
    }
};

TEST_F(PhraseViewTest, BuildsTheCellsOnceInIndexOrderAtTheirIndexPositions) {
    PhraseView grid(QRect(282, 82, 730, 560));
    EXPECT_EQ(app::viewTag(&grid), 1002);
    // 26 sections of 98 points by 8 parts of 70: 2548 x 560. The frame's own size and place do not
    // enter into it.
    EXPECT_EQ(grid.contentSize(), QSizeF(2548, 560));
    EXPECT_EQ(grid.phraseButtonOfIndex(-1), nullptr);
    EXPECT_EQ(grid.phraseButtonOfIndex(208), nullptr);
    for (std::int64_t p = 0; p < 208; ++p) {
        PhraseButton* cell = grid.phraseButtonOfIndex(p);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(app::viewTag(cell), 300 + p);
        EXPECT_EQ(cell->phraseIndex(), p);
        EXPECT_EQ(cell->parentWidget(), grid.contentView());
        EXPECT_EQ(cell->state(), kPhraseButtonEmpty);
        // The index runs down a column of 8 parts before it moves to the next section: 17 is
        // section 2, part 1, at (196, 70). A cell is 101 x 73 on a pitch of 98 x 70, so neighbours
        // overlap by 3 points.
        EXPECT_EQ(cell->geometry(), QRect(98 * static_cast<int>(p / 8), 70 * static_cast<int>(p % 8), 101, 73)) << p;
    }
    // Built once: a refresh makes no new cell.
    const auto cells = [&] {
        std::size_t n = 0;
        for (QObject* child : grid.contentView()->children()) n += dynamic_cast<PhraseButton*>(child) != nullptr;
        return n;
    };
    EXPECT_EQ(cells(), 208u);
    grid.update();
    EXPECT_EQ(cells(), 208u);
}

TEST_F(PhraseViewTest, AColumnAndARowFollowTheDisplayOrderAndABadMapChangesNothing) {
    PhraseView grid(QRect(0, 0, 730, 560));
    // Section C moved to the first position: A and B move one on.
    std::vector<std::int64_t> sections = identity(26);
    // The map goes from section to position, not from position to section: section 2 gets column
    // 0, and sections 0 and 1 get columns 1 and 2, at x 98 and 196.
    sections[2] = 0;
    sections[0] = 1;
    sections[1] = 2;
    std::vector<std::int64_t> parts = identity(8);
    // Parts 0 and 3 trade rows, so part 0 is expected at y = 3 * 70 = 210 and part 3 at y = 0.
    std::swap(parts[0], parts[3]);
    f.mm.commonModel().setSectionPositions(positionArray(sections));
    f.mm.commonModel().setTrackPositions(positionArray(parts));
    grid.update();
    struct Case {
        std::int64_t section, part;
        QPoint at;
    } const cases[] = {
        {2, 1, {0, 70}}, {0, 1, {98, 70}}, {1, 1, {196, 70}}, {3, 1, {294, 70}},
        {2, 0, {0, 210}}, {2, 3, {0, 0}}, {25, 7, {2450, 490}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid.phraseButtonOfIndex(c.part + c.section * 8)->geometry().topLeft(), c.at)
            << "section " << c.section << " part " << c.part;

    // Trial maps for a drag, then maps of the wrong length: the frames stay.
    std::vector<std::int64_t> trial = identity(26);
    // A null map stands for the model's own. The trial order puts section 2 back at column 2, x =
    // 196, while part 3 still has row 0 from the model.
    grid.updateLayoutWithSectionPositionsTrackPositions(&trial, nullptr);
    EXPECT_EQ(grid.phraseButtonOfIndex(2 * 8 + 1)->geometry().topLeft(), QPoint(196, 70));
    EXPECT_EQ(grid.phraseButtonOfIndex(3)->geometry().topLeft(), QPoint(0, 0)) << "the model's part map";
    // With both maps null the model's order is back, which ends the trial. This is the frame that
    // the bad maps below must leave alone, hence the ASSERT.
    grid.updateLayoutWithSectionPositionsTrackPositions(nullptr, nullptr);
    ASSERT_EQ(grid.phraseButtonOfIndex(2 * 8 + 1)->geometry().topLeft(), QPoint(0, 70));
    std::vector<std::int64_t> reversed = identity(26);
    std::reverse(reversed.begin(), reversed.end());
    // 25 entries instead of 26. Had a reversed map been used, section 2 would sit at position 23,
    // x = 2254, so an unchanged frame proves the refusal.
    const std::vector<std::int64_t> shortMap(reversed.begin(), reversed.end() - 1);
    const std::vector<std::int64_t> longParts = identity(9);
    grid.updateLayoutWithSectionPositionsTrackPositions(&shortMap, nullptr);
    // The section map is valid here, but the nine-entry part map beside it makes the call change
    // neither.
    grid.updateLayoutWithSectionPositionsTrackPositions(&reversed, &longParts);
    EXPECT_EQ(grid.phraseButtonOfIndex(2 * 8 + 1)->geometry().topLeft(), QPoint(0, 70));
    f.mm.commonModel().setSectionPositions(positionArray(shortMap));
    grid.update();
    EXPECT_EQ(grid.phraseButtonOfIndex(2 * 8 + 1)->geometry().topLeft(), QPoint(0, 70));
}

TEST_F(PhraseViewTest, CellFramesAndContentForEachDeviceClass) {
    struct Case {
        model::DeviceClass device;
        QRect cell;  // part 1 of section 2
        QSizeF content;
        QSize image;
    } const cases[] = {
        {model::DeviceClass::Tablet, {196, 70, 101, 73}, {2548, 560}, {101, 73}},
        {model::DeviceClass::Phone, {152, 57, 76, 57}, {1976, 456}, {76, 57}},
        {model::DeviceClass::ShortPhone, {152, 57, 76, 57}, {1976, 456}, {76, 57}},
    };
    f.makeRecordedPhrase(17, "Lead");
    for (const Case& c : cases) {
        // Set before the grid is built, so that the cells, the content size and the images are
        // made for this class. On a phone the pitch equals the cell, 76 x 57, which gives 26 * 76
        // = 1976 and 8 * 57 = 456.
        model::setDeviceClass(c.device);
        PhraseView grid(QRect(0, 0, 400, 300));
        grid.update();
        PhraseButton* cell = grid.phraseButtonOfIndex(17);
        EXPECT_EQ(cell->geometry(), c.cell) << static_cast<int>(c.device);
        EXPECT_EQ(grid.contentSize(), c.content) << static_cast<int>(c.device);
        EXPECT_EQ(cell->shownImage().size(), c.image) << "the part colour's image fills the cell";
    }
}

TEST_F(PhraseViewTest, ARefreshSetsEachCellFromTheModelAndTheHub) {
    model::AppModel& app = f.mm.appModel();
    // Part 0 plays its phrase of section A; part 1's phrase of section A
    // waits to start; parts 2 and 4 hold phrases that do not play, part
    // 4's a preset with a remix; part 2 has colour 5, the others none.
    f.makeRecordedPhrase(0, "Drums");
    f.makeRecordedPhrase(8, "Drums B");
    f.makeRecordedPhrase(1, "Bass line");
    f.makeRecordedPhrase(2, "Keys", 32);
    f.makeRecordedPhrase(4 + 8, "Arpeggio");
    model::PhraseModel& preset = *f.mm.phraseModelAtIndex(12);
    preset.setPhraseFile(std::string("arp.nwst"));
    preset.setRemixVariation(1);
    f.makeRecordedPhrase(6 + 16, "Pad");
    f.mm.trackModelAtIndex(2)->setTrackColor(5);
    f.play(0);
    // Enabled while part 0 is playing, phrase 1 has to wait for its start; the ASSERT makes sure
    // the waiting state exists before a cell is tested for it.
    f.hub->enablePatternPhrasePlaybackAtIndexArray({1}, 0, false);
    f.cycles(1);
    ASSERT_EQ(f.trackState(1), sequencer::kTrackStateWaitingToStart);
    app.setCrPhrase(12);

    PhraseView grid(QRect(0, 0, 730, 560));
    grid.update();
    // A part without a colour of its own falls back to its part index: phrase 12 is part 4 and
    // gives 4, and the empty phrase 207 gives 7. Part 2 was set to 5.
    struct Case {
        std::int64_t phrase;
        std::int32_t state;
        std::int64_t colour;
        const char* name;
    } const cases[] = {
        {0, kPhraseButtonPlaying, 0, "Drums"},       {8, kPhraseButtonIdle, 0, "Drums B"},
        {1, kPhraseButtonWaiting, 1, "Bass line"},   {2, kPhraseButtonIdle, 5, "Keys"},
        {12, kPhraseButtonIdle, 4, "Arpeggio"},      {22, kPhraseButtonIdle, 6, "Pad"},
        {3, kPhraseButtonEmpty, 3, nullptr},         {207, kPhraseButtonEmpty, 7, nullptr},
    };
    for (const Case& c : cases) {
        const PhraseButton& cell = *grid.phraseButtonOfIndex(c.phrase);
        EXPECT_EQ(cell.state(), c.state) << c.phrase;
        EXPECT_EQ(cell.loadedColorIndex(), c.colour) << c.phrase;
        if (c.name) {
            EXPECT_EQ(cell.phraseName().toStdString(), c.name) << c.phrase;
        }
        EXPECT_EQ(cell.isSelected(), c.phrase == 12) << c.phrase;
    }
    EXPECT_EQ(grid.phraseButtonOfIndex(2)->measureLabelText().toStdString(), "08");
    EXPECT_TRUE(grid.phraseButtonOfIndex(12)->presetMarkerShown());
    EXPECT_TRUE(grid.phraseButtonOfIndex(12)->remixMarkerShown());
    EXPECT_FALSE(grid.phraseButtonOfIndex(0)->presetMarkerShown());
    // The image names count from 1 where the colours count from 0, so colour 5 is phrase6; an idle
    // cell takes the off image.
    EXPECT_EQ(grid.phraseButtonOfIndex(2)->shownImage(), app::BundleImage::unprefixed("ipad_nw_phrase6_off.png"));

    // Drawn: the playing cell in its part's bright colour, the empty one dark.
    const QImage shot = grid.grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath("phrasegrid-tablet.png").string())));
    const QImage on = app::BundleImage::unprefixed("ipad_nw_phrase1_on.png");
    // Cell (0, 0) starts at the grid's corner, so a point in the grabbed picture is the same point
    // in the image.
    EXPECT_EQ(shot.pixelColor(50, 60), on.pixelColor(50, 60)) << "cell (0, 0) shows part 0's on image";
    // Three columns on is phrase 24, part 0 of section 3, which holds no phrase.
    EXPECT_LT(shot.pixelColor(50 + 98 * 3, 60).lightness(), on.pixelColor(50, 60).lightness());

    // The same scene on a phone, at the phone's grid place.
    model::setDeviceClass(model::DeviceClass::Phone);
    PhraseView phoneGrid(QRect(0, 0, 480, 228));
    phoneGrid.update();
    const QImage phoneShot = phoneGrid.grab().toImage();
    ASSERT_TRUE(phoneShot.save(QString::fromStdString(app::testing::screenshotPath("phrasegrid-phone.png").string())));
    EXPECT_EQ(phoneShot.pixelColor(38, 45), app::BundleImage::unprefixed("iphone_nw_phrase1_on.png").pixelColor(38, 45));
    // The first grid was built for the tablet and is refreshed once more below, so the class goes
    // back before that.
    model::setDeviceClass(model::DeviceClass::Tablet);

    // The sequence stops: the active phrase shows active and stopped.
    f.hub->stop();
    f.cycles(2);
    grid.update();
    EXPECT_EQ(grid.phraseButtonOfIndex(0)->state(), kPhraseButtonActiveStopped);
    EXPECT_EQ(grid.phraseButtonOfIndex(1)->state(), kPhraseButtonWaiting) << "still enabled, so still waiting";
}

}  // namespace
}  // namespace nw::mainscreen
