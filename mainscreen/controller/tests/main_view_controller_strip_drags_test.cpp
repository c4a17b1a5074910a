// Dragging section and part cells on a tablet, through held presses and
// moves of the mouse over the real strips: the section strip's order with
// one undo step, the part strip's order and the channel that follows it
// through the real hub, a section dropped on the song view with and
// without chain play, and notifications whose payload is not a touch.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <string>
#include <vector>

#include "ControllerOnHub.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/controller/ControllerDrags.h"
#include "mainscreen/partcolumn/TrackButton.h"
#include "mainscreen/partcolumn/TrackView.h"
#include "mainscreen/phrasegrid/PhraseButton.h"
#include "mainscreen/phrasegrid/PhraseView.h"
#include "mainscreen/sectionstrip/SectionButton.h"
#include "mainscreen/sectionstrip/SectionView.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "model/ViewStates.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "timeline/SongView.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;
using Positions = std::vector<std::int64_t>;
using Bytes = sequencer::test::Bytes;

Positions positionsOf(const plist::Array& list) {
    Positions out;
    for (const plist::Value& v : list) out.push_back(v.integerValue().value_or(-1));
    return out;
}

class MainViewControllerDrags : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
    void SetUp() override {
        f_ = std::make_unique<ControllerOnHub>();
        // The animations end at once; the slides are seen in the screenshot test.
        drags().animation().setDuration(0);
        showScreen(0);
        undo().clear();
    }
    void TearDown() override {
        // A check that stopped a test mid-drag leaves no finger down.
        if (drags().sectionImageView() || drags().trackImageView())
            QTest::mouseRelease(background(), Qt::LeftButton, {}, {0, 0});
        f_.reset();
        model::ViewStates::sharedInstance().setSelectedView(0);
        model::setDraggedSectionIndex(-1);
        model::setDraggedTrackIndex(-1);
        WidgetTest::TearDown();
    }

    ControllerDrags& drags() { return f_->parts().drags; }
    model::UndoRedoManager& undo() { return model::UndoRedoManager::sharedManager(); }
    model::CommonModel& common() { return f_->mm.commonModel(); }
    QWidget* background() { return f_->controller->viewAtIndex(kMainViewBackground, true); }
    SectionView* strip() { return f_->widget<SectionView>(kMainViewSection, true); }
    TrackView* partStrip() { return f_->widget<TrackView>(kMainViewTrack, true); }
    timeline::SongView* song() { return f_->widget<timeline::SongView>(kMainViewSong, true); }
    PhraseView* grid() { return f_->widget<PhraseView>(kMainViewPhrase, false); }

    // The phrase view (0) with the section strip, the part strip and the
    // grid, or the song view (6) with the strips over the song blocks.
    void showScreen(std::int32_t selectedView) {
        model::ViewStates::sharedInstance().setSelectedView(selectedView);
        MainViewController& c = *f_->controller;
        c.setViewAtIndex(kMainViewSection, true);
        c.setViewAtIndex(kMainViewTrack, true);
        c.setViewAtIndex(kMainViewPhrase, selectedView == 0);
        c.setViewAtIndex(kMainViewSong, selectedView == 6);
    }

    // A point in the background's coordinates.
    QPoint inBackground(QWidget* w, QPoint p) { return w->mapTo(background(), p); }
    // The background point over strip position `position` (scrolled as it is now).
    QPoint overSectionPosition(std::int64_t position, int dx = 10) {
        SectionView* s = strip();
        const double pitch = s->contentSize().width() / 26.0;
        const int x = static_cast<int>(position * pitch + dx - s->contentOffset().x());
        return inBackground(s, {x, s->height() / 2});
    }
    QPoint overPartPosition(std::int64_t position, int dy = 10) {
        TrackView* t = partStrip();
        const double pitch = t->contentSize().height() / 8.0;
        const int y = static_cast<int>(position * pitch + dy - t->contentOffset().y());
        return inBackground(t, {t->width() / 2, y});
    }

    // Holds the cell until its hold begins, then moves the finger over
    // `path` (background points); `release` lets go at the last point.
    void holdAndMove(QWidget* cell, const std::vector<QPoint>& path, bool release = true) {
        QTest::mousePress(cell, Qt::LeftButton, {}, cell->rect().center());
        advance(0.6);
        for (const QPoint& p : path) QTest::mouseMove(background(), p);
        if (release) QTest::mouseRelease(background(), Qt::LeftButton, {}, path.back());
        advance(0.05);
    }

    SectionButton* sectionCellAtPosition(std::int64_t position) {
        const Positions now = positionsOf(common().sectionPositions());
        const auto it = std::find(now.begin(), now.end(), position);
        return strip()->sectionButtonOfIndex(it - now.begin());
    }

    // The hub's clock is the process's: main-queue timers (the hold's among
    // them) run on it.
    void advance(double seconds) {
        for (double t = 0; t < seconds; t += 0.01) {
            f_->clock.advance(0.01);
            dispatch::drainMainQueue();
        }
    }

    // What the hub's tone generator received since the last call (render
    // cycles until one brings nothing new).
    std::vector<Bytes> received() {
        sequencer::test::TestCore& core = *f_->hubCore;
        std::size_t before = 0;
        int budget = 1000;
        do {
            before = core.midiLog().size();
            f_->cycles(1);
        } while (core.midiLog().size() != before && --budget > 0);
        std::vector<Bytes> got = core.midiLog();
        core.clearMidi();
        return got;
    }

    std::unique_ptr<ControllerOnHub> f_;
};

// The section strip: a release inside at another position saves the new
// order as one undo step; at its own position or outside nothing is saved
// and the strip shows the model's order again, whatever the preview showed.
TEST_F(MainViewControllerDrags, ASectionReleasedOnTheStripMovesWithOneUndoStep) {
    // A new project's order: section s at position s.
    const Positions start = positionsOf(common().sectionPositions());
    Positions identity(26);
    for (std::int64_t s = 0; s < 26; ++s) identity[static_cast<std::size_t>(s)] = s;
    ASSERT_EQ(start, identity);
    struct Case {
        const char* name;
        std::vector<std::int64_t> overPositions;  // the path over the strip, in positions
        bool endOutside;                          // the last point leaves the strip downwards
        bool saves;
    };
    const Case cases[] = {
            {"to position 7", {4, 6, 7}, false, true},
            {"back to its own position", {5, 3}, false, false},
            {"out of the strip after a preview", {7}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        undo().clear();
        common().setSectionPositions(plist::Array(start.begin(), start.end()));
        std::vector<QRect> framesBefore;
        for (std::int64_t s = 0; s < 26; ++s) framesBefore.push_back(strip()->sectionButtonOfIndex(s)->geometry());
        // The grid's column of each section, by its part 0 cell.
        const auto columnX = [&](std::int64_t section) { return grid()->phraseButtonOfIndex(8 * section)->x(); };
        std::vector<int> columnsBefore;
        for (std::int64_t s = 0; s < 26; ++s) columnsBefore.push_back(columnX(s));
        std::vector<QPoint> path;
        for (const std::int64_t p : c.overPositions) path.push_back(overSectionPosition(p));
        if (c.endOutside) path.push_back(path.back() + QPoint(0, strip()->height() + 40));

        // Held and moved, not let go: the picture floats over place 0 and
        // the strip previews the order; the model is untouched.
        holdAndMove(strip()->sectionButtonOfIndex(3), path, false);
        ASSERT_NE(drags().sectionImageView(), nullptr);
        EXPECT_EQ(drags().sectionImageView()->parentWidget(), background());
        EXPECT_DOUBLE_EQ(drags().sectionImageView()->opacity(), 0.5);
        EXPECT_EQ(model::draggedSectionIndex(), 3);
        EXPECT_EQ(positionsOf(common().sectionPositions()), start);
        const std::int64_t previewed = c.overPositions.back();
        if (previewed != 3) {
            // The section shown at `previewed` slid one place towards 3.
            EXPECT_EQ(strip()->sectionButtonOfIndex(previewed)->geometry().x(),
                      framesBefore[static_cast<std::size_t>(previewed - 1)].x());
            // And so did its column of the grid; section 3's column stands in its place.
            EXPECT_EQ(columnX(previewed), columnsBefore[static_cast<std::size_t>(previewed - 1)]);
            EXPECT_EQ(columnX(3), columnsBefore[static_cast<std::size_t>(previewed)]);
        }
        QTest::mouseRelease(background(), Qt::LeftButton, {}, path.back());
        advance(0.05);

        EXPECT_EQ(drags().sectionImageView(), nullptr);
        EXPECT_EQ(model::draggedSectionIndex(), -1);
        if (!c.saves) {
            EXPECT_EQ(undo().undoCount(), 0);
            EXPECT_EQ(positionsOf(common().sectionPositions()), start);
            for (std::int64_t s = 0; s < 26; ++s) {
                EXPECT_EQ(strip()->sectionButtonOfIndex(s)->geometry(), framesBefore[static_cast<std::size_t>(s)])
                        << "section " << s;
                EXPECT_EQ(columnX(s), columnsBefore[static_cast<std::size_t>(s)]) << "section " << s;
            }
            continue;
        }
        Positions want = start;
        for (const std::int64_t s : {4, 5, 6, 7}) want[static_cast<std::size_t>(s)] = s - 1;
        want[3] = 7;
        EXPECT_EQ(positionsOf(common().sectionPositions()), want);
        ASSERT_EQ(undo().undoMessages(), std::vector<std::string>{"moving a section"});
        // The strip follows the model: section 3's cell stands where position 7's stood.
        EXPECT_EQ(strip()->sectionButtonOfIndex(3)->geometry(), framesBefore[7]);
        ASSERT_TRUE(undo().undo());
        EXPECT_EQ(positionsOf(common().sectionPositions()), start);
    }
}

// A strip scrolled past the end of its content (as it bounces) puts the
// finger at its far edge over position 26 by the formula: kept at 25.
TEST_F(MainViewControllerDrags, AFingerAtTheFarEdgeOfAStripBouncedPastItsEndGivesTheLastPosition) {
    SectionView* s = strip();
    const double pitch = s->contentSize().width() / 26.0;
    const QPoint farEdge = inBackground(s, {s->width() - 2, s->height() / 2});
    QTest::mousePress(s->sectionButtonOfIndex(0), Qt::LeftButton, {}, s->sectionButtonOfIndex(0)->rect().center());
    advance(0.6);
    // Bounced a cell and a half past the end.
    s->setContentOffset({s->contentSize().width() - s->width() + 1.5 * pitch, 0});
    ASSERT_GE((farEdge.x() - s->x() + s->contentOffset().x()) / pitch, 26.0);
    QTest::mouseMove(background(), farEdge);
    EXPECT_EQ(drags().movingSectionPosition(), 25);
    QTest::mouseRelease(background(), Qt::LeftButton, {}, farEdge);
    const Positions now = positionsOf(common().sectionPositions());
    EXPECT_EQ(now[0], 25);
    Positions sorted = now;
    std::sort(sorted.begin(), sorted.end());
    for (std::int64_t p = 0; p < 26; ++p) EXPECT_EQ(sorted[static_cast<std::size_t>(p)], p);
}

// A part moved from row 0 to row 2 takes channel 2: its next control
// change reaches the tone generator there, and the part strip follows.
TEST_F(MainViewControllerDrags, APartMovedOnTheStripSendsItsNextControlChangeOnItsNewChannel) {
    ASSERT_EQ(common().channelOfTrackAtIndex(0), 0);
    const QRect rowTwo = partStrip()->trackButtonOfIndex(2)->geometry();
    holdAndMove(partStrip()->trackButtonOfIndex(0), {overPartPosition(1), overPartPosition(2)});
    EXPECT_EQ(positionsOf(common().trackPositions()), (Positions{2, 0, 1, 3, 4, 5, 6, 7}));
    EXPECT_EQ(undo().undoMessages(), std::vector<std::string>{"moving a track"});
    EXPECT_EQ(drags().trackImageView(), nullptr);
    EXPECT_EQ(model::draggedTrackIndex(), -1);
    EXPECT_EQ(partStrip()->trackButtonOfIndex(0)->geometry(), rowTwo);

    received();
    f_->mm.trackModelAtIndex(0)->setVolume(55);
    const std::vector<Bytes> got = received();
    EXPECT_NE(std::find(got.begin(), got.end(), Bytes{0xB2, 7, 55}), got.end());
    EXPECT_EQ(std::find(got.begin(), got.end(), Bytes{0xB0, 7, 55}), got.end());
}

// A section let go over the song view: with chain play on only the song
// view's chain menu opens; without it the section's phrases become song
// blocks at the finger, one per part that holds one.
TEST_F(MainViewControllerDrags, ASectionDroppedOnTheSongViewBecomesBlocksOrOpensTheChainMenu) {
    showScreen(6);
    ASSERT_NE(song(), nullptr);
    const std::int64_t section = 1;
    for (const std::int64_t part : {0, 2})
        f_->mm.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(part, section)))->setIsValid(true);
    f_->mm.sectionModelAtIndex(section)->setSectionLength(8.0);
    common().setSongQuantize(3);
    const auto validBlocks = [&] {
        std::vector<model::SongPhraseModel*> out;
        for (std::int32_t b = 0; b < 256; ++b)
            if (f_->mm.songPhraseModelAtIndex(b)->isValid()) out.push_back(f_->mm.songPhraseModelAtIndex(b));
        return out;
    };
    const double beat = 6.0;
    const QPoint drop = inBackground(song(), {static_cast<int>(song()->axis().xForBeat(beat)) + 3, 120});
    const QPoint overStrip = inBackground(strip(), strip()->sectionButtonOfIndex(section)->geometry().center());

    for (const bool chain : {true, false}) {
        SCOPED_TRACE(chain ? "chain play" : "no chain play");
        common().setChainPlay(chain);
        undo().clear();
        holdAndMove(strip()->sectionButtonOfIndex(section), {overStrip + QPoint(0, 60), drop, drop + QPoint(2, 0)});
        EXPECT_EQ(drags().sectionImageView(), nullptr);
        EXPECT_EQ(model::draggedSectionIndex(), -1);
        EXPECT_FALSE(song()->droppingSection());
        if (chain) {
            EXPECT_TRUE(validBlocks().empty());
            EXPECT_EQ(undo().undoCount(), 0);
            ASSERT_NE(song()->sectionChainDropMenu(), nullptr);
            song()->sectionChainDropMenu()->close();
            continue;
        }
        const std::vector<model::SongPhraseModel*> blocks = validBlocks();
        ASSERT_EQ(blocks.size(), 2u);
        EXPECT_EQ(blocks[0]->trackNumber(), 0);
        EXPECT_EQ(blocks[1]->trackNumber(), 2);
        for (model::SongPhraseModel* b : blocks) EXPECT_DOUBLE_EQ(b->startPosition(), beat);
        EXPECT_EQ(undo().undoCount(), 1);
    }
}

// Over the song view the picture squeezes into a drop marker (4 points
// wide, the song view's height, a solid white bar once the squeeze has
// run) and turns back into the cell's picture outside it; let go outside,
// it fades out and the drag ends when the fade has run, making nothing.
TEST_F(MainViewControllerDrags, OverTheSongViewThePictureIsADropMarkerAndOutsideItFadesOut) {
    showScreen(6);
    f_->mm.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(1, 2)))->setIsValid(true);
    drags().animation().setDuration(0.3);
    SectionButton* cell = strip()->sectionButtonOfIndex(2);
    const QPoint overSong = inBackground(song(), {300, 100});
    const QPoint belowSong = inBackground(strip(), {300, -20}) + QPoint(0, 200);
    ASSERT_FALSE(song()->geometry().contains(belowSong));
    holdAndMove(cell, {overSong}, false);
    DragPictureView* picture = drags().sectionImageView();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(drags().animation().isRunning());
    // Out again before the squeeze has run: back to the cell's picture, no bar.
    QTest::mouseMove(background(), belowSong);
    drags().animation().finishAll();
    EXPECT_TRUE(picture->showsImage());
    EXPECT_DOUBLE_EQ(picture->opacity(), 0.5);
    EXPECT_DOUBLE_EQ(picture->frame().width, cell->width());

    QTest::mouseMove(background(), overSong);
    EXPECT_TRUE(drags().animation().isRunning());
    EXPECT_TRUE(picture->showsImage()) << "a bar only once the squeeze has run";
    drags().animation().finishAll();
    EXPECT_NEAR(picture->frame().width, 4.0, 1e-9);
    EXPECT_DOUBLE_EQ(picture->frame().height, song()->height());
    EXPECT_FALSE(picture->showsImage());
    EXPECT_EQ(picture->background(), QColor(Qt::white));
    EXPECT_DOUBLE_EQ(picture->opacity(), 1.0);

    QTest::mouseMove(background(), belowSong);
    EXPECT_TRUE(picture->showsImage());
    EXPECT_DOUBLE_EQ(picture->opacity(), 0.5);
    drags().animation().finishAll();
    EXPECT_DOUBLE_EQ(picture->frame().width, cell->width());
    EXPECT_DOUBLE_EQ(picture->frame().height, cell->height());

    QTest::mouseRelease(background(), Qt::LeftButton, {}, belowSong);
    ASSERT_EQ(drags().sectionImageView(), picture) << "the picture fades first";
    EXPECT_EQ(model::draggedSectionIndex(), 2);
    drags().animation().finishAll();
    EXPECT_EQ(drags().sectionImageView(), nullptr);
    EXPECT_EQ(model::draggedSectionIndex(), -1);
    for (std::int32_t b = 0; b < 256; ++b) EXPECT_FALSE(f_->mm.songPhraseModelAtIndex(b)->isValid()) << b;
    EXPECT_EQ(song()->sectionChainDropMenu(), nullptr);
}

// A part dragged on the song view: the song rows follow the previewed
// order while the finger is over the part strip, and the model's order
// again once the part is let go outside it.
TEST_F(MainViewControllerDrags, APartDraggedOnTheSongViewRedrawsTheRowsInThePreviewedOrder) {
    showScreen(6);
    f_->mm.trackModelAtIndex(0)->setMuteSwitch(true);
    song()->updateAllSongMuteStates();
    ASSERT_TRUE(song()->rowMuted(0));
    holdAndMove(partStrip()->trackButtonOfIndex(0), {overPartPosition(1), overPartPosition(2)}, false);
    EXPECT_EQ(drags().movingTrackPosition(), 2);
    EXPECT_TRUE(song()->rowMuted(2));
    EXPECT_FALSE(song()->rowMuted(0));
    const QPoint overSong = inBackground(song(), {300, 100});
    QTest::mouseMove(background(), overSong);
    QTest::mouseRelease(background(), Qt::LeftButton, {}, overSong);
    EXPECT_EQ(positionsOf(common().trackPositions()), (Positions{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(undo().undoCount(), 0);
    EXPECT_TRUE(song()->rowMuted(0));
    EXPECT_FALSE(song()->rowMuted(2));
    EXPECT_EQ(model::draggedTrackIndex(), -1);
}

// A switch to another screen (the grid hidden after the shown screen
// changed) ends a drag under way: the picture goes and nothing is saved.
TEST_F(MainViewControllerDrags, ASwitchToAnotherScreenEndsTheDrags) {
    holdAndMove(strip()->sectionButtonOfIndex(3), {overSectionPosition(6)}, false);
    ASSERT_NE(drags().sectionImageView(), nullptr);
    model::ViewStates::sharedInstance().setSelectedView(2);
    f_->controller->setViewAtIndex(kMainViewPhrase, false);
    EXPECT_EQ(drags().sectionImageView(), nullptr);
    EXPECT_EQ(model::draggedSectionIndex(), -1);
    QTest::mouseRelease(background(), Qt::LeftButton, {}, overSectionPosition(6));
    EXPECT_EQ(undo().undoCount(), 0);
    EXPECT_EQ(positionsOf(common().sectionPositions())[3], 3);
}

// The chain menu of a drop places the dropped section, not the current one.
TEST_F(MainViewControllerDrags, TheChainMenuOfADropPlacesTheDroppedSection) {
    showScreen(6);
    f_->mm.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(5, 4)))->setIsValid(true);
    f_->mm.appModel().setCrSection(0);
    common().setChainPlay(true);
    const QPoint drop = inBackground(song(), {200, 120});
    holdAndMove(strip()->sectionButtonOfIndex(4), {drop, drop + QPoint(2, 0)});
    ASSERT_NE(song()->sectionChainDropMenu(), nullptr);
    song()->sectionChainDropMenu()->actions()[0]->trigger();
    std::int32_t valid = -1;
    for (std::int32_t b = 0; b < 256; ++b)
        if (f_->mm.songPhraseModelAtIndex(b)->isValid()) valid = b;
    ASSERT_NE(valid, -1);
    EXPECT_EQ(f_->mm.songPhraseModelAtIndex(valid)->trackNumber(), 5);
}

// Mid-drag on the phrase view with the 0.3 s slides: the cells stay where
// they were until the slide has run, the picture floats half-transparent
// over the strip; the screen is saved as build/screenshots/drag-tablet.png.
TEST_F(MainViewControllerDrags, MidDragTheCellsSlideToThePreviewAndThePictureFloats) {
    // Section D holds phrases on four parts, so its grid column shows where it goes.
    for (const std::int64_t part : {0, 1, 2, 3})
        f_->mm.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(part, 3)))->setIsValid(true);
    drags().animation().setDuration(0.3);
    SectionButton* five = strip()->sectionButtonOfIndex(5);
    const QRect fiveBefore = five->geometry();
    const QRect fourBefore = strip()->sectionButtonOfIndex(4)->geometry();
    holdAndMove(strip()->sectionButtonOfIndex(3), {overSectionPosition(4, 40), overSectionPosition(5, 40)}, false);
    ASSERT_TRUE(drags().animation().isRunning());
    EXPECT_EQ(drags().movingSectionPosition(), 5);
    EXPECT_NE(five->geometry(), fourBefore) << "the slide has not run yet";
    drags().animation().finishAll();
    EXPECT_FALSE(drags().animation().isRunning());
    EXPECT_EQ(five->geometry(), fourBefore);
    EXPECT_NE(fiveBefore, fourBefore);
    DragPictureView* picture = drags().sectionImageView();
    ASSERT_NE(picture, nullptr);
    EXPECT_DOUBLE_EQ(picture->opacity(), 0.5);
    // On the strip the picture keeps the cell's size, aligned with its top.
    EXPECT_EQ(picture->geometry().top(), strip()->geometry().top());
    EXPECT_EQ(picture->geometry().size(), five->size());

    f_->controller->resize(1024, 768);
    const QImage shot = f_->controller->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    EXPECT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath("drag-tablet.png").string())));
    QTest::mouseRelease(background(), Qt::LeftButton, {}, overSectionPosition(5, 40));
    drags().animation().finishAll();
}

// Let go outside while the cells still slide to a preview: the slides stop
// and the cells stand where the model's order puts them.
TEST_F(MainViewControllerDrags, ALetGoDuringTheSlidesLeavesTheCellsWhereTheModelPutsThem) {
    drags().animation().setDuration(0.3);
    std::vector<QRect> framesBefore;
    for (std::int64_t s = 0; s < 26; ++s) framesBefore.push_back(strip()->sectionButtonOfIndex(s)->geometry());
    const QPoint below = overSectionPosition(6) + QPoint(0, strip()->height() + 40);
    holdAndMove(strip()->sectionButtonOfIndex(3), {overSectionPosition(6), below}, false);
    ASSERT_TRUE(drags().animation().isRunning());
    QTest::mouseRelease(background(), Qt::LeftButton, {}, below);
    drags().animation().finishAll();
    for (std::int64_t s = 0; s < 26; ++s)
        EXPECT_EQ(strip()->sectionButtonOfIndex(s)->geometry(), framesBefore[static_cast<std::size_t>(s)]) << s;
}

// Nothing but a touch is a drag: a notification without the cell, a key or
// with a value of another type leaves everything as it was.
TEST_F(MainViewControllerDrags, ANotificationWithoutATouchPayloadIsIgnored) {
    SectionButton* cell = strip()->sectionButtonOfIndex(2);
    const QPointF global = cell->mapToGlobal(cell->rect().center());
    const plist::Dictionary good{{"tag", 202}, {"state", 1}, {"x", global.x()}, {"y", global.y()}};
    struct Case {
        const char* name;
        const void* object;
        plist::Dictionary info;
    };
    std::vector<Case> cases{{"no object", nullptr, good}};
    for (const char* key : {"tag", "state", "x", "y"}) {
        plist::Dictionary missing = good;
        missing.erase(key);
        cases.push_back({key, cell, missing});
        plist::Dictionary wrong = good;
        wrong[key] = plist::Value("202");
        cases.push_back({key, cell, wrong});
    }
    plist::Dictionary integerX = good;
    integerX["x"] = plist::Value(static_cast<long long>(global.x()));
    cases.push_back({"an integer x", cell, integerX});
    auto& center = foundation::NotificationCenter::defaultCenter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        center.post(ControllerDrags::kSectionMove, c.object, c.info);
        EXPECT_EQ(drags().sectionImageView(), nullptr);
        EXPECT_EQ(model::draggedSectionIndex(), -1);
    }
    // The well-formed one begins a drag.
    center.post(ControllerDrags::kSectionMove, cell, good);
    EXPECT_NE(drags().sectionImageView(), nullptr);
    EXPECT_EQ(model::draggedSectionIndex(), 2);
    drags().resetTouchAndHoldOfSection();
}

}  // namespace
}  // namespace nw::mainscreen
