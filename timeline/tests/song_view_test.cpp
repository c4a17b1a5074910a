// The song view on the real model, undo and hub (over the offline engine),
// drawn offscreen: the blocks it makes and their undo steps, the flags it
// shows while it makes them, its redraws during a load, the locator, and a
// screenshot.
#include "timeline/SongView.h"

#include <QAction>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/CommonModel.h"
#include "model/ModelManager.h"
#include "model/ModelManagerDelegate.h"
#include "model/PhraseModel.h"
#include "model/SectionModel.h"
#include "model/SongPhraseModel.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"
#include "sequencer/SongEvent.h"
#include "support/HubFixture.h"

namespace nw::timeline {
namespace {

// What the song view shows while a block turns valid, as the main screen's
// observer reads it; with `view` also redraws on every common-model change.
struct BlockWatcher : model::ModelManagerDelegate {
    // Not owned. SetUp points it at the view, and the callbacks test it for null because the
    // watcher exists before the view does.
    SongView* view = nullptr;
    // Off by default, so the setters a test calls to prepare its model don't redraw the view
    // behind its back.
    bool redrawOnCommonChange = false;
    struct Seen {
        std::int64_t block;
        bool creatingNewPhrase;
        std::optional<std::int64_t> pastingSectionIndex;
    };
    // The flags are copied at the moment of the notification, because the view has dropped them
    // again by the time its create call returns.
    std::vector<Seen> madeValid;
    std::vector<bool> loadingWhenRedrawn;
    void observeValueForKeyOfSongPhraseModel(const std::string& key, model::SongPhraseModel& m, std::int64_t index,
                                             const model::ModelChange&) override {
        // An undo changes isValid too, but to false; asking the model for its present value keeps
        // those changes out of the list.
        if (key == "isValid" && m.isValid() && view)
            madeValid.push_back({index, view->creatingNewPhrase(), view->pastingSectionIndex()});
    }
    void observeValueForKeyOfCommonModel(const std::string&, model::CommonModel&, const model::ModelChange&) override {
        if (!redrawOnCommonChange || !view) return;
        // Noted before the redraw, so the entry tells the state in which drawData() was called.
        loadingWhenRedrawn.push_back(model::ModelManager::sharedManager().isLoading());
        view->drawData();
    }
};

class SongViewTest : public app::testing::WidgetTest {
protected:
    sequencer::test::HubFixture f;
    // Both managers are process-wide singletons, so blocks and undo steps outlive a test; SetUp
    // starts a new project and clears the undo list for that reason.
    model::ModelManager& models = model::ModelManager::sharedManager();
    model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
    std::shared_ptr<BlockWatcher> watcher = std::make_shared<BlockWatcher>();
    std::unique_ptr<SongView> view;

    void SetUp() override {
        // The models outlive every fixture object, so a flag held in the fixture would register
        // the observers again for each test.
        static bool registered = false;  // once per process
        if (!registered) models.registerAllObservers(), registered = true;
        // The hub becomes the shared sequencer before the project is reset and the view is built,
        // so both work against the hub the test drives.
        sequencer::SequenceManager::setSharedManagerForTesting(f.hub.get());
        models.newProject();
        // The tests compare absolute undo counts, which therefore have to start from 0.
        undo.clear();
        view = std::make_unique<SongView>();
        // The height matters to the screenshot test, which works out its row positions from 575.
        view->setGeometry(0, 0, 726, 575);
        watcher->view = view.get();
        // Added after newProject(), so the changes made by that reset are not in the watcher's
        // lists when a test begins.
        models.addDelegate(watcher);
    }
    void TearDown() override {
        // The watcher leaves first: its view pointer is not cleared, and a model change after the
        // reset below would otherwise reach a destroyed view.
        models.removeDelegate(watcher.get());
        view.reset();
        // The hub belongs to the fixture and dies after this method, so the shared pointer has to
        // let go of it here.
        sequencer::SequenceManager::setSharedManagerForTesting(nullptr);
        WidgetTest::TearDown();
    }
    // The result is dereferenced unchecked, so the index has to be that of an existing block, 0 to
    // 255.
    model::SongPhraseModel& block(std::int64_t i) { return *models.songPhraseModelAtIndex(static_cast<std::int32_t>(i)); }
    void placeBlock(std::int64_t i, std::int64_t part, double start, double length) {
        block(i).setTrackNumber(part);
        block(i).setStartPosition(start);
        block(i).setSongPhLength(length);
        // Last on purpose: an observer told that the block is valid can already read its part,
        // start and length.
        block(i).setIsValid(true);
    }
    std::int64_t validCount() {
        std::int64_t n = 0;
        // A bool adds 0 or 1. The loop covers all 256 block slots, so a block made in an
        // unexpected slot is counted as well.
        for (int i = 0; i < 256; ++i) n += block(i).isValid();
        return n;
    }
};

TEST_F(SongViewTest, EmptyBlockAtTheQuantisedDownPositionOnTheCurrentPartIsOneUndoStep) {
    models.appModel().setCrTrack(5);
    f.hub->setCurrentTimeStamp(11.0);
    // The expected starts below are worked out from exactly 11.0, so a hub that had moved or
    // rounded the time would make them meaningless.
    ASSERT_DOUBLE_EQ(f.hub->currentTimeStamp(true), 11.0);
    struct Case {
        std::int64_t quantize;
        double start;
    };
    // Whole notes, half notes, off.
    const std::vector<Case> cases = {{1, 8.0}, {2, 10.0}, {0, 11.0}};
    std::int64_t made = 0;
    for (const Case& c : cases) {
        models.commonModel().setSongQuantize(c.quantize);
        ASSERT_TRUE(view->createAndSelectEmptySongPhrase()) << c.quantize;
        // Blocks are taken from the lowest free index, so the count made so far is also the index
        // of the next one: 0, 1, then 2.
        EXPECT_TRUE(block(made).isValid());
        EXPECT_EQ(block(made).trackNumber(), 5);
        EXPECT_DOUBLE_EQ(block(made).startPosition(), c.start) << "quantise " << c.quantize;
        EXPECT_DOUBLE_EQ(block(made).songPhLength(), 4.0);  // one 4/4 measure
        EXPECT_EQ(block(made).voicePgm(), -1);
        // The new block replaces the selection instead of joining it, and the model's selected
        // index follows.
        EXPECT_EQ(view->selection(), BlockSelection{made});
        EXPECT_EQ(model::selectedSongPhraseIndex(), made);
        EXPECT_EQ(undo.undoCount(), made + 1);
        ++made;
    }
    EXPECT_EQ(validCount(), 3);
    // The view's own list is up to date without a drawData() call from the test.
    EXPECT_EQ(view->blocks().size(), 3u);
    // The observer saw each block turn valid while the view said it was making it.
    ASSERT_EQ(watcher->madeValid.size(), 3u);
    for (const auto& seen : watcher->madeValid) {
        EXPECT_TRUE(seen.creatingNewPhrase);
        EXPECT_FALSE(seen.pastingSectionIndex);
    }
    EXPECT_FALSE(view->creatingNewPhrase());
    // Each undo takes away one block, the newest first.
    ASSERT_TRUE(undo.undo());
    // Only block 2, the newest, has gone; the count drops from 3 to 2.
    EXPECT_FALSE(block(2).isValid());
    EXPECT_TRUE(block(1).isValid());
    EXPECT_EQ(undo.undoCount(), 2);
    // The undo changes the model; this redraw is what the test relies on to bring the view's list
    // and selection in line with it.
    view->drawData();
    EXPECT_EQ(view->blocks().size(), 2u);
    EXPECT_EQ(view->selection(), BlockSelection{});  // the selected block went away
}

TEST_F(SongViewTest, NoBlockAndNoUndoStepWhenAllBlocksAreInUse) {
    // Leaves slot 200 as the single gap. The starts are 4 beats apart and the blocks 4 beats long,
    // so none overlaps another.
    for (int i = 0; i < 256; ++i)
        if (i != 200) placeBlock(i, i % 8, i * 4.0, 4.0);
    undo.clear();
    ASSERT_TRUE(view->createAndSelectEmptySongPhrase());  // the last free one
    EXPECT_TRUE(block(200).isValid());
    EXPECT_EQ(undo.undoCount(), 1);
    // With no slot free the call reports false and leaves the undo count, the blocks and the
    // earlier selection of block 200 as they were.
    EXPECT_FALSE(view->createAndSelectEmptySongPhrase());
    EXPECT_EQ(undo.undoCount(), 1);
    EXPECT_EQ(validCount(), 256);
    EXPECT_EQ(view->selection(), BlockSelection{200});
}

TEST_F(SongViewTest, ASectionsBlocksAtAnXAsOneUndoStep) {
    // Steps of one beat, so the drop at beat 10.6 below lands on beat 10.
    models.commonModel().setSongQuantize(3);  // beats
    const std::int64_t section = 3;
    // Only parts 1 and 6 get a phrase in this section, so two blocks are expected and not one for
    // each of the eight parts.
    for (const std::int64_t part : {1, 6})
        models.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(part, section)))->setIsValid(true);
    models.sectionModelAtIndex(section)->setSectionLength(8.0);
    // Takes slot 0, which pushes the section's blocks to slots 1 and 2 and shows that a used block
    // is not overwritten.
    placeBlock(0, 2, 0.0, 4.0);  // in use already
    undo.clear();
    const double x = view->axis().xForBeat(10.6);
    view->createSongPhrasesFromSectionAtIndex(section, x);
    EXPECT_EQ(validCount(), 3);
    // Pairs of block index and part: free slots are filled in the order of the parts, and both
    // blocks get the section's length of 8 beats.
    for (const auto& [index, part] : std::vector<std::pair<std::int64_t, std::int64_t>>{{1, 1}, {2, 6}}) {
        EXPECT_TRUE(block(index).isValid());
        EXPECT_EQ(block(index).trackNumber(), part);
        EXPECT_DOUBLE_EQ(block(index).startPosition(), 10.0);
        EXPECT_DOUBLE_EQ(block(index).songPhLength(), 8.0);
    }
    EXPECT_EQ(view->selection(), (BlockSelection{1, 2}));
    ASSERT_EQ(watcher->madeValid.size(), 3u);  // the placed block, then the section's two
    EXPECT_EQ(watcher->madeValid[1].pastingSectionIndex, section);
    EXPECT_EQ(watcher->madeValid[2].pastingSectionIndex, section);
    // The two flags exclude each other here: pasting a section does not count as creating a new
    // phrase.
    EXPECT_FALSE(watcher->madeValid[1].creatingNewPhrase);
    EXPECT_FALSE(view->pastingSectionIndex());
    EXPECT_EQ(undo.undoCount(), 1);
    ASSERT_TRUE(undo.undo());
    // One undo removes both blocks; block 0 stays, since it was placed before the undo list was
    // cleared.
    EXPECT_EQ(validCount(), 1);
    EXPECT_TRUE(block(0).isValid());
    // A section without phrases makes nothing and saves no step.
    view->createSongPhrasesFromSectionAtIndex(4, x);
    EXPECT_EQ(validCount(), 1);
    // The undo above brought the count back to 0, so a step saved for the empty section would show
    // as 1.
    EXPECT_EQ(undo.undoCount(), 0);
}

TEST_F(SongViewTest, TheDropMenuPlacesTheSectionOrItsChainAtThePoint) {
    models.commonModel().setSongQuantize(3);
    // Sections 0 and 1 hold phrases on parts 0 and 3; the chain from 0 ends at
    // the empty section 2.
    models.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(0, 0)))->setIsValid(true);
    models.phraseModelAtIndex(static_cast<std::int32_t>(model::phraseIndexOfTrack(3, 1)))->setIsValid(true);
    models.sectionModelAtIndex(0)->setSectionLength(8.0);
    models.sectionModelAtIndex(1)->setSectionLength(12.0);
    // With no section being dragged, the menu places the current section or the chain that starts
    // there.
    models.appModel().setCrSection(0);
    ASSERT_EQ(f.hub->nextChainSection(0), 1);
    // 255 is how the hub reports that no section follows, so the chain is sections 0 and 1.
    ASSERT_EQ(f.hub->nextChainSection(1), 255);
    undo.clear();
    // The cast cuts off the fraction of a pixel. Aiming at 4.2 keeps the point past beat 4; aiming
    // at 4.0 itself could slip back into beat 3.
    const QPoint at(static_cast<int>(view->axis().xForBeat(4.2)), 100);
    view->showSectionChainDropMenuAtPoint(at);
    ASSERT_NE(view->sectionChainDropMenu(), nullptr);
    ASSERT_EQ(view->sectionChainDropMenu()->actions().size(), 2);
    // Triggering the action runs its handler directly, without a mouse or an open popup.
    view->sectionChainDropMenu()->actions()[1]->trigger();  // the chain
    EXPECT_EQ(validCount(), 2);
    EXPECT_EQ(block(0).trackNumber(), 0);
    EXPECT_DOUBLE_EQ(block(0).startPosition(), 4.0);
    EXPECT_EQ(block(1).trackNumber(), 3);
    // The chain is laid end to end: section 0 starts at 4 and is 8 beats long, so section 1 starts
    // at 4 + 8 = 12.
    EXPECT_DOUBLE_EQ(block(1).startPosition(), 12.0);  // where section 0 ends
    EXPECT_DOUBLE_EQ(block(1).songPhLength(), 12.0);
    // The single section: only section 0 again, at the point.
    view->showSectionChainDropMenuAtPoint(at);
    view->sectionChainDropMenu()->actions()[0]->trigger();
    EXPECT_EQ(validCount(), 3);
    EXPECT_EQ(block(2).trackNumber(), 0);
    // Block 0 already lies at this place on part 0; an occupied spot does not stop the drop, and a
    // further block is made over it.
    EXPECT_DOUBLE_EQ(block(2).startPosition(), 4.0);
    // Shown for a section being dropped, the menu places that one (section 1,
    // part 3's phrase), though the drag ends while the menu is up.
    model::setDraggedSectionIndex(1);
    view->showSectionChainDropMenuAtPoint(at);
    // -1 means no drag. The current section is still 0, so a menu that looked the section up on
    // the click would place part 0's phrase.
    model::setDraggedSectionIndex(-1);
    view->sectionChainDropMenu()->actions()[0]->trigger();
    EXPECT_EQ(validCount(), 4);
    EXPECT_EQ(block(3).trackNumber(), 3);
}

TEST_F(SongViewTest, DrawDataRedrawsNothingWhileAProjectLoads) {
    placeBlock(0, 0, 0.0, 4.0);
    // Switched on only after the block is placed, so the notifications recorded below come from
    // the load.
    watcher->redrawOnCommonChange = true;
    const std::int32_t before = view->drawDataCount();
    models.newProject();  // copies a new project in through the setters
    // Without this check the loop below would pass on an empty list, proving nothing.
    ASSERT_FALSE(watcher->loadingWhenRedrawn.empty());
    for (const bool loading : watcher->loadingWhenRedrawn) EXPECT_TRUE(loading);
    // The watcher called drawData() at least once during the load, yet the count stands still: a
    // call made while loading returns without drawing.
    EXPECT_EQ(view->drawDataCount(), before);
    EXPECT_EQ(view->blocks().size(), 0u);  // the block of before the load was never drawn either
    view->drawData();
    // The load leaves nothing blocked: the next ordinary call draws and is counted.
    EXPECT_EQ(view->drawDataCount(), before + 1);
}

TEST_F(SongViewTest, BlocksLieOnTheirPartsRowsAndFollowATemporaryOrder) {
    // Indexed by part, with the row as the value: part 0 lies on row 3 and part 1 on row 0.
    plist::Array positions;
    for (const std::int64_t row : {3, 0, 1, 2, 4, 5, 6, 7}) positions.push_back(plist::Value(row));
    models.commonModel().setTrackPositions(positions);
    placeBlock(0, 0, 0.0, 4.0);
    placeBlock(1, 1, 4.0, 4.0);
    models.trackModelAtIndex(0)->setMuteSwitch(true);
    view->update();
    ASSERT_EQ(view->blocks().size(), 2u);
    EXPECT_EQ(view->blocks()[0].row, 3);
    EXPECT_EQ(view->blocks()[1].row, 0);
    // Muting is set by part but asked for by row; part 0's mute shows on row 3.
    EXPECT_TRUE(view->rowMuted(3));
    EXPECT_FALSE(view->rowMuted(0));
    // Part p goes to row 7 - p, so part 0 moves to 7 and part 1 to 6. Blocks and mutes follow at
    // once, with no update() in between.
    view->setTemporaryTrackPositions(std::vector<std::int64_t>{7, 6, 5, 4, 3, 2, 1, 0});
    EXPECT_EQ(view->blocks()[0].row, 7);
    EXPECT_EQ(view->blocks()[1].row, 6);
    EXPECT_TRUE(view->rowMuted(7));
    // Without a temporary order the model's positions count again, which puts part 0 back on row
    // 3.
    view->setTemporaryTrackPositions(std::nullopt);
    EXPECT_EQ(view->blocks()[0].row, 3);
}

TEST_F(SongViewTest, TheLocatorFollowsTheSequencerOnlyWhilePlayingWhenAsked) {
    f.hub->setCurrentTimeStamp(8.0);
    // The first argument asks for scrolling to the locator, the second for following only while
    // the sequencer plays.
    view->updateLocatorByTransportButton(false, true);  // stopped: stays
    EXPECT_DOUBLE_EQ(view->locatorBeat(), 0.0);
    view->updateLocatorByTransportButton(false, false);
    EXPECT_DOUBLE_EQ(view->locatorBeat(), 8.0);
    f.hub->start();
    f.cycles(200);
    ASSERT_TRUE(f.hub->isPlaying());
    // No cycles run between this reading and the view's update, so the two times can be compared
    // for equality.
    const double playing = f.hub->currentTimeStamp(true);
    ASSERT_GT(playing, 8.0);
    view->updateLocatorByTransportButton(false, true);
    EXPECT_DOUBLE_EQ(view->locatorBeat(), playing);
    f.hub->stop();
    f.cycles(4);
    ASSERT_FALSE(f.hub->isPlaying());
    f.hub->setCurrentTimeStamp(200.0);
    view->updateLocatorByTransportButton(true, true);  // stopped again: neither moves nor scrolls
    // The time set while stopped, 200, is ignored, and the locator keeps the last position it took
    // while playing.
    EXPECT_DOUBLE_EQ(view->locatorBeat(), playing);
    EXPECT_DOUBLE_EQ(view->axis().firstBeat(), 0.0);
    // By the transport's buttons the locator is scrolled into view.
    view->updateLocatorByTransportButton(true, false);
    EXPECT_DOUBLE_EQ(view->locatorBeat(), 200.0);
    const double x = view->axis().xForBeat(200.0);
    EXPECT_GE(x, 0.0);
    // The view is 726 wide and started at beat 0; it has to scroll so that beat 200 falls inside
    // that width.
    EXPECT_LT(x, view->width());
}

TEST_F(SongViewTest, ScreenshotShowsBlocksWithTheirNotesAndTheLocator) {
    models.commonModel().setSongLength(160.0);
    models.commonModel().setSongLoopSw(true);
    models.commonModel().setSongLoopA(4.0);
    models.commonModel().setSongLoopB(20.0);
    placeBlock(0, 0, 0.0, 8.0);
    placeBlock(1, 0, 12.0, 4.0);
    placeBlock(2, 2, 4.0, 16.0);
    placeBlock(3, 5, 8.0, 8.0);
    placeBlock(4, 7, 20.0, 12.0);
    models.trackModelAtIndex(7)->setMuteSwitch(true);
    sequencer::EventList notes;
    // Sixteen notes 120 ticks apart; (k * 5) % 12 spreads the keys over 60 to 71: 60, 65, 70, 63
    // and so on.
    for (int k = 0; k < 16; ++k)
        notes.push_back(std::make_shared<sequencer::SongEventNoteOn>(k * 120, 60 + (k * 5) % 12, 100, 100));
    view->setNoteEvents(notes, 2);
    view->setNoteEvents(notes, 0);
    view->update();
    // A tap on block 3 selects it and names its part (5).
    struct Taps : SongViewDelegate {
        // Collects the part of each tap, so a callback that came twice would show as a second
        // entry.
        std::vector<std::int64_t> parts;
        void songViewBlockDidSelectAtTrackIndex(SongView&, std::int64_t part) override { parts.push_back(part); }
        void songViewScrollViewDidScroll(SongView&, QPoint) override {}
    } taps;
    view->setDelegate(&taps);
    // A copy, since the click may make the view refill the list it comes from.
    const TimelineBlock tapped = view->blocks()[3];
    // The eight rows share what is left below a 16 pixel strip: 559 / 8 = 69.875 each. The middle
    // of row 5 is then at 16 + 5.5 * 69.875, about 400.
    const double rowHeight = (575 - 16) / 8.0;
    QTest::mouseClick(view.get(), Qt::LeftButton, {},
                      QPoint(static_cast<int>(view->axis().xForBeat(tapped.start + 2)),
                             static_cast<int>(16 + (tapped.row + 0.5) * rowHeight)));
    EXPECT_EQ(view->selection(), BlockSelection{3});
    // The delegate gets the part, 5, and not the block's index, 3.
    EXPECT_EQ(taps.parts, std::vector<std::int64_t>{5});
    // The delegate is a local of this test while the view lives on until TearDown, so the pointer
    // has to be taken back.
    view->setDelegate(nullptr);
    f.hub->setCurrentTimeStamp(10.0);
    view->updateLocatorByTransportButton(false, false);
    EXPECT_EQ(view->noteCountOfBlock(2), 16u);
    EXPECT_EQ(view->noteCountOfBlock(3), 0u);

    const QImage shot = view->grab().toImage();
    ASSERT_TRUE(shot.save(QString::fromStdString(app::testing::screenshotPath("timeline-song.png").string())));
    // Inside block 3 (part 5's colour) and off every block the pixels differ.
    const TimelineBlock b3 = view->blocks()[3];
    // Beat 9, a fifth of the way down the row, keeps clear of the locator at beat 10.
    const QPointF inBlock(view->axis().xForBeat(b3.start + 1.0), 16 + (b3.row + 0.2) * ((575 - 16) / 8.0));
    // The last block ends at 20 + 12 = 32, so beat 40 is past every block whichever row is
    // sampled.
    const QPointF empty(view->axis().xForBeat(40.0), 16 + 1.5 * ((575 - 16) / 8.0));
    EXPECT_NE(shot.pixel(inBlock.toPoint()), shot.pixel(empty.toPoint()));
    // The locator's red line at beat 10.
    const QColor locator = shot.pixelColor(static_cast<int>(view->axis().xForBeat(10.0)), 300);
    // Bounds instead of one exact colour, so blending at the line's edge does not fail the test.
    EXPECT_GT(locator.red(), 200);
    EXPECT_LT(locator.green(), 120);
}

}  // namespace
}  // namespace nw::timeline
