// The section strip on real widgets over the real hub: cells placed by the
// display order with their letters, the cell frames of each device class,
// the auto-scroll schedule on the main queue's clock, and the playing and
// waiting cells a new strip restores from the sequencer's records.
#include <gtest/gtest.h>

#include <QImage>
#include <vector>

#include "StripOnHub.h"
#include "app/controls/views/ViewTags.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "model/CommonModel.h"
#include "model/SectionModel.h"
#include "model/store/StoreUtility.h"

namespace nw::mainscreen {
namespace {

using testing::StripOnHubTest;

plist::Array positionArray(const std::vector<std::int64_t>& positions) {
    plist::Array array;
    for (std::int64_t p : positions) array.emplace_back(static_cast<long long>(p));
    return array;
}

// Section `moved` to the first position, the ones before it one on.
std::vector<std::int64_t> movedToFront(std::int64_t moved) {
    std::vector<std::int64_t> positions(26);
    for (std::int64_t s = 0; s < 26; ++s) positions[s] = s < moved ? s + 1 : s;
    positions[moved] = 0;
    return positions;
}

class SectionViewTest : public StripOnHubTest {};

TEST_F(SectionViewTest, CellsFollowTheDisplayOrderAndTakeTheLetterOfTheirPosition) {
    app::AppWindow window;
    SectionView strip(QRect(0, 0, 730, 101), false, window.rootView());
    EXPECT_EQ(app::viewWithTag(window.rootView(), 1001), &strip);
    // At creation every cell sits at its index position, without the layout's offset.
    EXPECT_EQ(strip.sectionButtonOfIndex(2)->geometry(), QRect(196, 0, 98, 101));
    EXPECT_EQ(app::viewTag(strip.sectionButtonOfIndex(2)), 202);

    mm().commonModel().setSectionPositions(positionArray(movedToFront(2)));
    mm().sectionModelAtIndex(2)->setSectionName(std::string("Intro"));
    mm().sectionModelAtIndex(3)->setSectionName(std::nullopt);
    strip.update();
    struct Cell {
        std::int64_t section;
        int x;
        const char* letter;
    };
    for (const Cell c : {Cell{2, 2, "A"}, Cell{0, 100, "B"}, Cell{1, 198, "C"}, Cell{3, 296, "D"}, Cell{25, 2452, "Z"}}) {
        SectionButton* cell = strip.sectionButtonOfIndex(c.section);
        EXPECT_EQ(cell->geometry(), QRect(c.x, 0, 98, 101)) << "section " << c.section;
        EXPECT_EQ(cell->sectionLetter(), c.letter) << "section " << c.section;
    }
    EXPECT_EQ(strip.sectionButtonOfIndex(2)->sectionName(), "Intro");
    EXPECT_EQ(strip.sectionButtonOfIndex(2)->accessibleName(), "Intro Section");
    EXPECT_EQ(strip.sectionButtonOfIndex(3)->accessibleName(), "Nameless Section");

    // A map of the wrong length changes nothing.
    strip.updateLayoutWithSectionPositions(std::vector<std::int64_t>(25, 0));
    EXPECT_EQ(strip.sectionButtonOfIndex(2)->geometry().x(), 2);
    EXPECT_EQ(strip.sectionButtonOfIndex(2)->sectionLetter(), "A");
    EXPECT_EQ(strip.sectionButtonOfIndex(26), nullptr);
    EXPECT_EQ(strip.sectionButtonOfIndex(-1), nullptr);

    // While a section is dragged in the phrase view its cell hides and the
    // letters keep their order until the drag ends.
    model::ViewStates::sharedInstance().setSelectedView(0);
    model::setDraggedSectionIndex(2);
    strip.updateLayoutWithSectionPositions(movedToFront(5));
    EXPECT_TRUE(strip.sectionButtonOfIndex(2)->isHidden());
    EXPECT_FALSE(strip.sectionButtonOfIndex(5)->isHidden());
    EXPECT_EQ(strip.sectionButtonOfIndex(5)->geometry().x(), 2);
    EXPECT_EQ(strip.sectionButtonOfIndex(5)->sectionLetter(), "F");
    model::setDraggedSectionIndex(-1);
    strip.updateLayoutWithSectionPositions(movedToFront(5));
    EXPECT_FALSE(strip.sectionButtonOfIndex(2)->isHidden());
    EXPECT_EQ(strip.sectionButtonOfIndex(5)->sectionLetter(), "A");

    // The current section is the selected cell.
    appModel().setCrSection(7);
    strip.updateSelectedSection();
    for (std::int64_t s = 0; s < 26; ++s) EXPECT_EQ(strip.sectionButtonOfIndex(s)->isSelected(), s == 7) << s;
}

TEST_F(SectionViewTest, CellFramesAndContentForEachDeviceClass) {
    struct Case {
        model::DeviceClass device;
        QRect secondCell;  // section 1 at display position 1 after a layout pass
        QSizeF content;
    };
    for (const Case& c : {Case{model::DeviceClass::Tablet, {100, 0, 98, 101}, {2548, 101}},
                          Case{model::DeviceClass::Phone, {76, 0, 76, 65}, {1976, 65}},
                          Case{model::DeviceClass::ShortPhone, {76, 0, 76, 65}, {1976, 65}}}) {
        model::setDeviceClass(c.device);
        SectionView strip(QRect(0, 0, 400, 101), false);
        strip.update();
        EXPECT_EQ(strip.sectionButtonOfIndex(1)->geometry(), c.secondCell) << static_cast<int>(c.device);
        EXPECT_EQ(strip.contentSize(), c.content) << static_cast<int>(c.device);
        // The background and the selection frame cover the cell.
        SectionButton* cell = strip.sectionButtonOfIndex(1);
        for (int tag : {SectionButton::kBackgroundTag, SectionButton::kSelectedFrameTag})
            EXPECT_EQ(app::viewWithTag(cell, tag)->geometry(), QRect(QPoint(0, 0), c.secondCell.size()));
    }
}

// Offsets after each tick of a drag held at `point` from `start`, until the
// timer stops (or 60 ticks).
struct Scroll {
    double start;
    double point;
    std::vector<double> offsets;
};

std::vector<double> expectedRightwards() {
    std::vector<double> offsets;
    double x = 0;
    for (int tick = 0; x < 1818; ++tick) {
        x += tick < 6 ? 10 : tick < 11 ? 20 : tick < 21 ? 50 : 100;
        offsets.push_back(std::min(x, 1818.0));
    }
    return offsets;
}

TEST_F(SectionViewTest, AutoScrollSpeedsUpOnTheMainQueuesTimerAndStopsAtTheContentsEnd) {
    QWidget parent;
    const Scroll cases[] = {
        // Near the right end: 10 x 6, 20 x 5, 50 x 10, then 100, up to 2548 - 730.
        {0, 100 + 730 - 20, expectedRightwards()},
        // Near the left end: back down to 0.
        {35, 100 + 20, {25, 15, 5, 0}},
    };
    for (const Scroll& c : cases) {
        SectionView strip(QRect(100, 0, 730, 101), false, &parent);
        strip.setContentOffset(QPointF(c.start, 0));
        strip.updateAutoScrollStateWithPoint(QPointF(c.point, 50));
        ASSERT_TRUE(strip.isAutoScrolling());
        std::vector<double> seen;
        for (int tick = 0; tick < 60 && strip.isAutoScrolling(); ++tick) {
            advance(0.1);
            seen.push_back(strip.contentOffset().x());
        }
        EXPECT_EQ(seen, c.offsets) << "from " << c.start;
        EXPECT_FALSE(strip.isAutoScrolling());
        advance(0.5);
        EXPECT_EQ(strip.contentOffset().x(), c.offsets.back()) << "the timer stopped";
    }
    // Outside the edge zones nothing starts; leaving them stops the timer;
    // stopAutoScroll ends it with direction 0.
    SectionView strip(QRect(100, 0, 730, 101), false, &parent);
    strip.updateAutoScrollStateWithPoint(QPointF(100 + 40, 50));
    strip.updateAutoScrollStateWithPoint(QPointF(100 + 730 - 40, 50));
    EXPECT_FALSE(strip.isAutoScrolling());
    strip.updateAutoScrollStateWithPoint(QPointF(100 + 730 - 39, 50));
    advance(0.1);
    EXPECT_EQ(strip.contentOffset().x(), 10);
    strip.updateAutoScrollStateWithPoint(QPointF(400, 50));
    EXPECT_FALSE(strip.isAutoScrolling());
    advance(0.3);
    EXPECT_EQ(strip.contentOffset().x(), 10);
    strip.updateAutoScrollStateWithPoint(QPointF(100 + 39, 50));
    strip.stopAutoScroll();
    EXPECT_FALSE(strip.isAutoScrolling());
    EXPECT_EQ(strip.autoScrollDirection(), 0);
    advance(0.3);
    EXPECT_EQ(strip.contentOffset().x(), 10);
}

TEST_F(SectionViewTest, ANewStripRestoresThePlayingAndTheWaitingCell) {
    makePhrases({24});  // part 0 in section 3
    struct Case {
        const char* when;
        bool play;
        std::int64_t reserved;
        std::vector<std::pair<std::int64_t, std::int32_t>> states;  // the cells not idle
    };
    const Case cases[] = {
        {"section 3 plays, 5 waits", true, 5, {{3, 3}, {5, 2}}},
        {"section 3 plays alone", true, -1, {{3, 3}}},
        {"stopped after section 3", false, -1, {{3, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        if (c.play) {
            playSection({24}, 3);
            model::setPlayingPhraseOfTrack(24, 0);
        } else {
            hub->hub->stop();
            hub->cycles(2);
            dispatch::drainMainQueue();
            model::setPlayingPhraseOfTrack(-1, 0);
        }
        model::setPlayingSectionIndex(3);
        model::setReservedSectionIndex(c.reserved);
        SectionView strip(QRect(0, 0, 730, 101), false);
        for (std::int64_t s = 0; s < 26; ++s) {
            std::int32_t want = 0;
            for (const auto& [section, state] : c.states)
                if (section == s) want = state;
            EXPECT_EQ(strip.sectionButtonOfIndex(s)->state(), want) << "section " << s;
        }
        if (!c.play) {
            EXPECT_EQ(strip.sectionButtonOfIndex(3)->measureLabelText(), "08");
        }
    }
    // Section 3's part stopped and another part waits to start section 4:
    // only the waiting cell shows.
    makePhrases({4 * 8 + 1});
    playSection({24}, 3);
    hub->hub->disablePatternPhrasePlaybackAtIndexArray({24}, false);
    hub->hub->enablePatternPhrasePlaybackAtIndexArray({4 * 8 + 1}, 4, false);
    hub->cycles(2);
    dispatch::drainMainQueue();
    ASSERT_EQ(model::store::patternPlaybackState(true), 1);
    model::setPlayingPhraseOfTrack(24, 0);
    model::setPlayingSectionIndex(3);
    model::setReservedSectionIndex(4);
    SectionView strip(QRect(0, 0, 730, 101), false);
    for (std::int64_t s = 0; s < 26; ++s)
        EXPECT_EQ(strip.sectionButtonOfIndex(s)->state(), s == 4 ? 2 : 0) << "section " << s;
}

TEST_F(SectionViewTest, ThePlayingSectionsLabelCountsTheMeasures) {
    makePhrases({8});
    appModel().setActiveSection(1);
    playSection({8}, 1);
    model::setPlayingSectionIndex(1);
    SectionView strip(QRect(0, 0, 730, 101), false);
    strip.updateMeasureLabels();
    EXPECT_EQ(strip.sectionButtonOfIndex(1)->measureLabelText(), "01 / 08");
    EXPECT_EQ(strip.sectionButtonOfIndex(0)->measureLabelText(), "08");
    hub->playTo(960 + 10);
    strip.updateMeasureLabels();
    EXPECT_EQ(strip.sectionButtonOfIndex(1)->measureLabelText(), "02 / 08");
}

TEST_F(SectionViewTest, Screenshots) {
    mm().sectionModelAtIndex(0)->setSectionName(std::string("Intro"));
    mm().sectionModelAtIndex(1)->setSectionName(std::string("Verse with a long name"));
    mm().sectionModelAtIndex(2)->setSectionName(std::string("Chorus"));
    mm().commonModel().setSectionPositions(positionArray(movedToFront(2)));
    appModel().setCrSection(0);
    struct Shot {
        model::DeviceClass device;
        QSize size;
        const char* file;
    };
    for (const Shot& shot : {Shot{model::DeviceClass::Tablet, {730, 101}, "sectionstrip-tablet.png"},
                             Shot{model::DeviceClass::Phone, {400, 65}, "sectionstrip-phone.png"}}) {
        model::setDeviceClass(shot.device);
        SectionView strip(QRect(QPoint(0, 0), shot.size), false);
        strip.update();
        strip.sectionButtonOfIndex(2)->setState(3);
        strip.sectionButtonOfIndex(2)->updateMeasureInfoLabelWithCurrentMeasure(3);
        strip.sectionButtonOfIndex(0)->setState(2);
        strip.sectionButtonOfIndex(1)->setState(1);
        const QImage image = strip.grab().toImage();
        ASSERT_TRUE(image.save(QString::fromStdString(app::testing::screenshotPath(shot.file).string())));
        EXPECT_EQ(image.size(), shot.size);
        // Each state's image shows low in its cell, right of the letter.
        auto lower = [&](std::int64_t s) {
            const QRect g = strip.sectionButtonOfIndex(s)->geometry();
            return image.pixel(g.x() + g.width() * 7 / 8, g.height() - 6);
        };
        EXPECT_NE(lower(2), lower(1)) << shot.file;  // playing, last played
        EXPECT_NE(lower(2), lower(3)) << shot.file;  // playing, idle
        EXPECT_NE(lower(1), lower(3)) << shot.file;  // last played, idle
    }
}

}  // namespace
}  // namespace nw::mainscreen
