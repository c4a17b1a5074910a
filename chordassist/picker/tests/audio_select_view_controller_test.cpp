// The song picker widget, offscreen and driven with QTest: the result block
// (a second show replaces the first; "Select" in a group list hands back
// nil), the queue's delegate while shown, STOP, the menu, rows, Back and
// "Analyze All Songs" by click, and the screenshots on songs with progress.
#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>
#include <fstream>
#include <functional>

#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/AppWindow.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "chordassist/picker/ACAAudioSelectViewController.h"
#include "chordassist/picker/PickerLayout.h"
#include "chordassist/picker/tests/support/PickerFixtures.h"
#include "midi/MidiPort.h"
#include "model/AppUtility.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/audio/AudioDriver.h"

namespace nw::chordassist {
namespace {

using namespace nw::chordassist::testing;
using audiolib::medialib::IndexPath;

class PickerWidgetTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        NW_REQUIRE_PROGRAM("sox", "sox");
        lib = std::make_unique<PickerLibrary>();
    }
    void TearDown() override {
        picker.reset();
        host.reset();
        model::setDeviceClass(model::DeviceClass::Tablet);
        WidgetTest::TearDown();
    }
    ACAAudioSelectViewController& make() {
        AudioSelectLogic::Environment env;
        env.browser = &lib->browse();
        env.queue = &queue;
        env.tempoOfItem = tempoByTitle(tempi);
        env.previewDriver = std::make_shared<platform::audio::OfflineDriver>();
        env.previewVolume = [] { return 0.8f; };
        host = std::make_unique<QWidget>();
        host->resize(app::AppWindow::rootSizeForDeviceClass());
        picker = std::make_unique<ACAAudioSelectViewController>(env);
        return *picker;
    }
    void click(const QRect& r) {
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(picker.get(), Qt::LeftButton, {}, r.center());
    }
    QRect rowRect(const std::string& title) { return picker->listRowRect(rowTitled(picker->logic(), title)); }
    // Ten songs, each of its own section, "Amber Road" .. "Tempo Five".
    void addSongsAcrossTheAlphabet() {
        for (const char* s : {"Amber Road", "Blue Hour", "Copper Coast", "Drift Line", "Field Notes",
                              "Great Strides", "Morning Crossing", "Nadia", "Say When", "Tempo Five"})
            lib->addSong(std::string(s) + ".wav");
    }
    // `times` wheel turns of `delta` units over the list.
    void wheel(int delta, int times) {
        for (int i = 0; i < times; ++i) {
            QWheelEvent e(QPointF(300, 200), picker->mapToGlobal(QPointF(300, 200)), {}, QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(picker.get(), &e);
        }
    }

    std::unique_ptr<PickerLibrary> lib;
    RecordingQueue queue;
    std::shared_ptr<std::map<std::string, std::int64_t>> tempi = std::make_shared<std::map<std::string, std::int64_t>>();
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ACAAudioSelectViewController> picker;
};

TEST_F(PickerWidgetTest, ASecondShowReplacesTheFirstBlockAndSelectHandsBackTheSelectedSong) {
    lib->addSong("Blue Hour.wav");
    lib->addSong("Say When.wav");
    ACAAudioSelectViewController& view = make();
    std::vector<std::string> firstCalls, secondCalls;
    auto recorder = [](std::vector<std::string>& into) {
        return [&into](std::optional<MediaItem> item) { into.push_back(item ? item->title : "<nil>"); };
    };
    view.showWithResult(recorder(firstCalls), host.get());
    view.showWithResult(recorder(secondCalls), host.get());
    ASSERT_TRUE(view.isShown());
    EXPECT_EQ(queue.delegate(), static_cast<AudioChordAnalyzerDelegate*>(&view));  // while shown
    click(view.menuRowRect(audiolib::medialib::kCategorySongs));
    click(rowRect("Say When"));
    click(view.doneButtonRect());
    EXPECT_FALSE(view.isShown());
    EXPECT_TRUE(firstCalls.empty());
    EXPECT_EQ(secondCalls, std::vector<std::string>{"Say When"});
    // The block is dropped once called.
    view.dismissByForce(false);
    EXPECT_EQ(secondCalls.size(), 1u);

    // "Select" in a group list: nil. Forced: the block is dropped uncalled.
    std::vector<std::string> groupCalls, forcedCalls;
    view.showWithResult(recorder(groupCalls), host.get());
    click(view.menuRowRect(audiolib::medialib::kCategoryArtists));
    click(view.doneButtonRect());
    EXPECT_EQ(groupCalls, std::vector<std::string>{"<nil>"});
    view.showWithResult(recorder(forcedCalls), host.get());
    view.dismissByForce(true);
    view.dismissByForce(false);
    EXPECT_TRUE(forcedCalls.empty());

    // Released: no longer the queue's delegate.
    picker.reset();
    EXPECT_EQ(queue.delegate(), nullptr);
}

TEST_F(PickerWidgetTest, StopIsDisabledAtProgressMinusOneAndStopsTheQueueOtherwise) {
    lib->addSong("a.wav");
    ACAAudioSelectViewController& view = make();
    queue.analyzing = true;
    queue.batch = 2;
    queue.ordinal = 1;
    queue.progress = -1;
    view.showWithResult([](std::optional<MediaItem>) {}, host.get());  // shows the queue's progress
    EXPECT_FALSE(view.logic().isStopEnabled());
    click(view.stopButtonRect());
    EXPECT_EQ(queue.stops, 0);
    AudioChordAnalyzer& analyzer = AudioChordAnalyzer::sharedAnalyzer();  // only passed along
    view.analysisUpdatedWithItemProgress(analyzer, MediaItem{}, 0.25f);
    EXPECT_TRUE(view.logic().isStopEnabled());
    EXPECT_EQ(view.logic().analysisInfoText(), "Analyzing... (1/2)");
    click(view.stopButtonRect());
    EXPECT_EQ(queue.stops, 1);
    view.analysisCancelled(analyzer);
    EXPECT_FALSE(view.logic().isStopEnabled());
    click(view.stopButtonRect());
    EXPECT_EQ(queue.stops, 1);
    // A finished song while the queue runs shows 0; the last one shows -1.
    view.analysisFinishedWithItem(analyzer, MediaItem{});
    EXPECT_TRUE(view.logic().isStopEnabled());
    queue.analyzing = false;
    view.analysisFailedWithItem(analyzer, MediaItem{});
    EXPECT_FALSE(view.logic().isStopEnabled());
    EXPECT_EQ(view.logic().analysisInfoText(), "Analysis");
}

TEST_F(PickerWidgetTest, ClicksBrowseQueueAndToggleReanalysis) {
    for (const char* s : {"Quiet Rooms/Say When.wav", "Quiet Rooms/Freddie Freeloader.wav", "Great Strides/Nadia.wav"})
        lib->addSong(s);
    lib->addTaggedSong("Sketches/Flamenco.flac", "Flamenco", "Mika Dorne", "Sketches");
    *tempi = {{"Nadia", 90}, {"Flamenco", 100}};
    std::ofstream(lib->folder / "Late Night.m3u") << "Great Strides/Nadia.wav\nQuiet Rooms/Say When.wav\n";
    ACAAudioSelectViewController& view = make();
    app::testing::ManualMainClock time;
    view.showWithResult([](std::optional<MediaItem>) {}, host.get());
    click(view.menuRowRect(audiolib::medialib::kCategorySongs));
    EXPECT_EQ(view.logic().menuCategory(), audiolib::medialib::kCategorySongs);
    click(view.analyzeAllButtonRect());
    EXPECT_TRUE(app::FullScreenIndicatorView::sharedView().shown());  // over the walk, for half a second
    time.advance(0.45);
    EXPECT_TRUE(app::FullScreenIndicatorView::sharedView().shown());
    time.advance(0.1);
    EXPECT_FALSE(app::FullScreenIndicatorView::sharedView().shown());
    ASSERT_EQ(queue.calls.size(), 1u);
    EXPECT_EQ(queue.calls[0].titles, (std::vector<std::string>{"Freddie Freeloader", "Say When"}));
    // The queued rows' spinner turned a frame each twelfth of a second of the 0.55 s.
    EXPECT_EQ(view.spinnerFrame(), 6);
    EXPECT_FALSE(queue.calls[0].reanalyzing);
    click(view.reanalyzeButtonRect());
    EXPECT_TRUE(view.logic().reanalysisMode());
    click(view.analyzeAllButtonRect());
    ASSERT_EQ(queue.calls.size(), 2u);
    EXPECT_EQ(queue.calls[1].titles, (std::vector<std::string>{"Flamenco", "Nadia"}));  // the analysed ones
    EXPECT_TRUE(queue.calls[1].reanalyzing);

    // Playlists: a click opens the playlist's songs, in file order; Back returns.
    click(view.menuRowRect(audiolib::medialib::kCategoryPlaylists));
    EXPECT_TRUE(view.analyzeAllButtonRect().isEmpty());
    EXPECT_TRUE(view.backButtonRect().isEmpty());
    click(rowRect("Late Night"));
    EXPECT_EQ(view.logic().listTitles(), (std::vector<std::string>{"Playlists", "Songs"}));
    EXPECT_EQ(rowTitles(view.logic()), (std::vector<std::string>{"Nadia", "Say When"}));
    EXPECT_FALSE(view.analyzeAllButtonRect().isEmpty());
    click(view.backButtonRect());
    EXPECT_EQ(view.logic().listTitles(), std::vector<std::string>{"Playlists"});
    EXPECT_EQ(lib->db->numberOfSelectedCategories(), 1);

    // A song selected down a genre, then Back to the genre list (one section,
    // whose rows stand for songs): "Select" there hands back nil.
    std::vector<std::string> handed;
    view.showWithResult([&](std::optional<MediaItem> item) { handed.push_back(item ? item->title : "<nil>"); },
                        host.get());
    click(view.menuRowRect(audiolib::medialib::kCategoryGenres));
    for (const char* row : {"Jazz", "Mika Dorne", "Sketches", "Flamenco"}) click(rowRect(row));
    EXPECT_EQ(view.logic().resultItem()->title, "Flamenco");
    for (int i = 0; i < 3; ++i) click(view.backButtonRect());
    EXPECT_EQ(view.logic().listTitles(), std::vector<std::string>{"Genres"});
    click(view.doneButtonRect());
    EXPECT_EQ(handed, std::vector<std::string>{"<nil>"});
}

TEST_F(PickerWidgetTest, ThePreviewPausesWhenTheAppResignsEndsOnItsOwnAndStopsOnDismiss) {
    lib->addSong("short.wav", 0.3);
    ACAAudioSelectViewController& view = make();
    app::testing::ManualMainClock time;
    view.showWithResult([](std::optional<MediaItem>) {}, host.get());
    click(view.menuRowRect(audiolib::medialib::kCategorySongs));
    const IndexPath row = rowTitled(view.logic(), "short");
    click(view.listRowRect(row));
    ASSERT_TRUE(view.logic().isPreviewPlaying());
    EXPECT_NEAR(view.logic().audioPlayer()->volume(), 0.8f, 1e-6);  // the chord-assist volume
    view.setAudioVolume(0.3f);
    EXPECT_NEAR(view.logic().audioPlayer()->volume(), 0.3f, 1e-6);
    foundation::NotificationCenter::defaultCenter().post(midi::kApplicationWillResignActiveNotification);
    EXPECT_FALSE(view.logic().isPreviewPlaying());
    EXPECT_FALSE(view.logic().rowAtIndexPath(row).playing);
    // Played to its end: the row's icon and playingItem are reset.
    click(view.listRowRect(row));
    ASSERT_TRUE(view.logic().isPreviewPlaying());
    auto* driver = static_cast<platform::audio::OfflineDriver*>(view.logic().audioPlayer()->driver().get());
    ASSERT_TRUE(driver->renderCycles(100));  // 0.58 s of 256-frame cycles
    time.advance(0.2);
    EXPECT_FALSE(view.logic().playingItem());
    EXPECT_FALSE(view.logic().rowAtIndexPath(row).playing);
    // Dismissed while playing: the player is stopped and dropped.
    click(view.listRowRect(row));
    ASSERT_TRUE(view.logic().isPreviewPlaying());
    view.dismissByForce(true);
    EXPECT_FALSE(view.logic().audioPlayer());
    EXPECT_FALSE(view.logic().playingItem());
}

TEST_F(PickerWidgetTest, TheSectionIndexAndTheWheelScrollTheListWithinItsEnds) {
    model::setDeviceClass(model::DeviceClass::Phone);  // a short list pane: most sections reach the top
    addSongsAcrossTheAlphabet();
    ACAAudioSelectViewController& view = make();
    view.showWithResult([](std::optional<MediaItem>) {}, host.get());
    click(view.menuRowRect(audiolib::medialib::kCategorySongs));
    const PickerLayout l = PickerLayout::current();
    const double step = double(view.height() - l.barHeight) / 27.0;
    auto tapIndex = [&](int title) {  // 0 "A" .. 25 "Z", 26 "#"
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(view.width() - l.indexWidth / 2,
                                                            l.barHeight + int(step * (title + 0.5))));
    };
    const int underTheBar = l.barHeight + l.sectionHeaderHeight;
    tapIndex(3);  // "D": its header lands under the bar
    EXPECT_EQ(rowRect("Drift Line").top(), underTheBar);
    tapIndex(4);  // "E" is empty: the next section with songs, "F"
    EXPECT_EQ(rowRect("Field Notes").top(), underTheBar);
    tapIndex(19);  // "T" cannot reach the top: the list ends at the bottom edge
    EXPECT_EQ(rowRect("Tempo Five").bottom(), view.height() - 1);
    tapIndex(0);
    EXPECT_EQ(rowRect("Amber Road").top(), underTheBar);
    // The wheel: never above the top nor past the end; 120 units move 60 points.
    wheel(120, 40);
    EXPECT_EQ(view.analyzeAllButtonRect().top(), l.barHeight);
    wheel(-120, 1);
    EXPECT_EQ(view.analyzeAllButtonRect().top(), l.barHeight - 60);
    wheel(-120, 40);
    EXPECT_EQ(rowRect("Tempo Five").bottom(), view.height() - 1);
}

// The rows are painted where listRowRect puts them at every scroll: the
// selected row's fill follows its rect as the wheel moves the list (past the
// rows and section headers above it), and the rows beside it have none.
TEST_F(PickerWidgetTest, TheSelectedRowIsPaintedAtItsRectAtEveryScroll) {
    model::setDeviceClass(model::DeviceClass::Phone);  // a short list pane
    addSongsAcrossTheAlphabet();
    ACAAudioSelectViewController& view = make();
    view.showWithResult([](std::optional<MediaItem>) {}, host.get());
    click(view.menuRowRect(audiolib::medialib::kCategorySongs));
    click(rowRect("Great Strides"));
    ASSERT_TRUE(view.logic().selectedIndexPath());
    EXPECT_EQ(view.logic().selectedIndexPath()->section, rowTitled(view.logic(), "Great Strides").section);
    EXPECT_EQ(view.logic().selectedIndexPath()->row, rowTitled(view.logic(), "Great Strides").row);
    const int listTop = PickerLayout::current().barHeight;
    auto inList = [&](int y) { return y > listTop && y < view.height(); };
    int checked = 0;
    for (int step = 0; step < 60; ++step) {
        SCOPED_TRACE(step);
        const QRect r = rowRect("Great Strides");
        const QImage shot = view.grab().toImage();
        auto fill = [&](int y) { return shot.pixelColor(r.left() + 2, y); };
        if (inList(r.center().y())) {
            EXPECT_EQ(fill(r.center().y()), kPickerSelected);
            ++checked;
        }
        for (int y : {r.top() - 4, r.bottom() + 4}) {  // the rows (or header) above and below
            if (inList(y)) {
                EXPECT_NE(fill(y), kPickerSelected) << y;
            }
        }
        const int before = view.analyzeAllButtonRect().top();
        wheel(-50, 1);  // 25 points on
        if (view.analyzeAllButtonRect().top() == before) break;  // the end of the list
    }
    EXPECT_GT(checked, 5);
}

// On a group list too (the starting Playlists list) the REANALYZE tap
// repaints the picker (its ON/OFF label), and so does the library's update
// notice.
TEST_F(PickerWidgetTest, ReanalyzeAndALibraryUpdateRepaintAGroupList) {
    lib->addSong("a.wav");
    ACAAudioSelectViewController& view = make();
    host->show();  // paint events reach shown widgets only
    ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    view.showWithResult([](std::optional<MediaItem>) {}, host.get());
    ASSERT_FALSE(view.logic().isSongList());
    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    view.installEventFilter(&counter);
    const struct {
        const char* name;
        std::function<void()> act;
    } cases[] = {
        {"REANALYZE", [&] { click(view.reanalyzeButtonRect()); }},
        {"library updated",
         [] {
             foundation::NotificationCenter::defaultCenter().post(
                 audiolib::medialib::kMediaLibraryDatabaseActiveDataDidUpdateNotification);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QApplication::processEvents();
        counter.paints = 0;
        c.act();
        QApplication::processEvents();
        EXPECT_GT(counter.paints, 0);
    }
    EXPECT_TRUE(view.logic().reanalysisMode());
    view.removeEventFilter(&counter);
}

TEST_F(PickerWidgetTest, ScreenshotsOnSongsWithProgress) {
    struct Song {
        const char* title;
        const char* artist;
        const char* album;
    };
    const Song songs[] = {{"Amber Road", "Cora Lindqvist", "Low Tide"},
                          {"Blue Hour", "Mika Dorne", "Quiet Rooms"},
                          {"Copper Coast", "Hale Arden", "North Isles"},
                          {"Drift Line", "Hale Arden", "Morning Crossing"},
                          {"Field Notes", "Wren Sato", "Orchard"},
                          {"Great Strides", "Jon Calder", "Great Strides"},
                          {"Morning Crossing", "Hale Arden", "Morning Crossing"},
                          {"Nadia", "Jon Calder", "Great Strides"},
                          {"Say When", "Mika Dorne", "Quiet Rooms"},
                          {"Tempo Five", "Dana Brook", "Time Away"}};
    for (const Song& s : songs) lib->addTaggedSong(std::string(s.title) + ".flac", s.title, s.artist, s.album);
    for (auto device : {model::DeviceClass::Tablet, model::DeviceClass::Phone}) {
        SCOPED_TRACE(device == model::DeviceClass::Tablet ? "tablet" : "phone");
        model::setDeviceClass(device);
        picker.reset();
        queue = RecordingQueue{};
        *tempi = {{"Amber Road", 126}, {"Field Notes", 84}, {"Say When", 136}};
        ACAAudioSelectViewController& view = make();
        view.showWithResult([](std::optional<MediaItem>) {}, host.get());
        click(view.menuRowRect(audiolib::medialib::kCategorySongs));
        app::testing::ManualMainClock time;
        click(view.analyzeAllButtonRect());  // queues the seven unanalysed songs
        time.advance(0.6);                   // the busy overlay goes
        queue.batch = 7;
        queue.ordinal = 3;
        view.analysisUpdatedWithItemProgress(AudioChordAnalyzer::sharedAnalyzer(), MediaItem{}, 0.42f);
        click(rowRect("Field Notes"));  // selected and previewing
        ASSERT_TRUE(view.logic().isPreviewPlaying());
        EXPECT_EQ(view.geometry(), host->rect());  // the picker covers its host
        const QImage shot = host->grab().toImage();
        // The strip's bar: blue up to 42 % of the menu's width, black after.
        const int menu = view.menuRowRect(0).width();
        const int y = view.height() - 3;
        EXPECT_EQ(shot.pixelColor(int(menu * 0.42) - 4, y).blue() > 200, true);
        EXPECT_EQ(shot.pixelColor(int(menu * 0.42) + 6, y), QColor(Qt::black));
        const std::string name = std::string("aca-picker-") + (device == model::DeviceClass::Tablet ? "tablet" : "phone") + ".png";
        const auto path = app::testing::screenshotPath(name);
        EXPECT_TRUE(shot.save(QString::fromStdString(path.string()))) << path;
        view.dismissByForce(true);
    }
}

}  // namespace
}  // namespace nw::chordassist
