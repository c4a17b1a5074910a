// The song picker's rules over a real music library browser on sox-made
// songs: queueing one song and all songs of a list (with and without the
// reanalysis mode), the song "Select" hands back, the analysis strip and
// STOP, the error keys and their texts, the categories and the back stack,
// and the preview played through AudioFilePlayer on an offline driver.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "app/shell/Localization.h"
#include "chordassist/picker/AudioSelectLogic.h"
#include "chordassist/picker/tests/support/PickerFixtures.h"
#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/media/tests/support/MusicFolderFixture.h"

namespace nw::chordassist {
namespace {

using namespace nw::chordassist::testing;
using audiolib::medialib::IndexPath;

class PickerLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        NW_REQUIRE_PROGRAM("sox", "sox");
        lib = std::make_unique<PickerLibrary>();
    }
    // Ten analysable songs, "Song 01" .. "Song 10", in the songs list.
    AudioSelectLogic& tenSongs() {
        for (int i = 1; i <= 10; ++i) lib->addSong("Song " + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".wav");
        return make();
    }
    AudioSelectLogic& make() {
        AudioSelectLogic::Environment env;
        env.browser = &lib->browse();
        env.queue = &queue;
        env.tempoOfItem = tempoByTitle(tempi);
        env.previewDriver = driver;
        env.previewVolume = [this] { return volume; };
        logic = std::make_unique<AudioSelectLogic>(env);
        return *logic;
    }

    std::unique_ptr<PickerLibrary> lib;
    RecordingQueue queue;
    std::shared_ptr<std::map<std::string, std::int64_t>> tempi = std::make_shared<std::map<std::string, std::int64_t>>();
    std::shared_ptr<platform::audio::OfflineDriver> driver = std::make_shared<platform::audio::OfflineDriver>(44100, 256);
    float volume = 0.5f;
    std::unique_ptr<AudioSelectLogic> logic;
};

TEST_F(PickerLogicTest, AnalyzeAllSongsSkipsAnalysedAndQueuedSongsUnlessReanalysing) {
    AudioSelectLogic& picker = tenSongs();
    picker.chooseCategory(audiolib::medialib::kCategorySongs);
    ASSERT_EQ(rowTitles(picker).size(), 10u);
    *tempi = {{"Song 02", 120}, {"Song 05", 98}, {"Song 09", 141}};
    // Song 07 is already waiting in the queue.
    queue.startAnalyzingMediaItemWithReanalyzing(*picker.songAtIndexPath(rowTitled(picker, "Song 07")), false);
    queue.calls.clear();

    struct Case {
        bool reanalyze;
        std::vector<std::string> queued;
    };
    const Case cases[] = {
        {false, {"Song 01", "Song 03", "Song 04", "Song 06", "Song 08", "Song 10"}},
        {true, {"Song 01", "Song 02", "Song 03", "Song 04", "Song 05", "Song 06", "Song 08", "Song 09", "Song 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reanalyze ? "REANALYZE on" : "REANALYZE off");
        queue.queued.resize(1);  // only Song 07 stays queued
        queue.calls.clear();
        if (picker.reanalysisMode() != c.reanalyze) picker.toggleReanalysisMode();
        EXPECT_EQ(picker.analyzeAllSongs(), c.queued.size());
        ASSERT_EQ(queue.calls.size(), 1u);  // one batch, in list order
        EXPECT_EQ(queue.calls[0].titles, c.queued);
        EXPECT_EQ(queue.calls[0].reanalyzing, c.reanalyze);
        // The queued rows spin now; nothing left to take.
        EXPECT_TRUE(picker.rowAtIndexPath(rowTitled(picker, c.queued.front())).spinning);
        queue.calls.clear();
        EXPECT_EQ(picker.analyzeAllSongs(), 0u);
        EXPECT_TRUE(queue.calls.empty());
    }
    // Not a song list: nothing.
    picker.chooseCategory(audiolib::medialib::kCategoryAlbums);
    EXPECT_EQ(picker.analyzeAllSongs(), 0u);
}

TEST_F(PickerLogicTest, TappingASongPreviewsItAndQueuesItUnlessAnalysed) {
    AudioSelectLogic& picker = tenSongs();
    picker.chooseCategory(audiolib::medialib::kCategorySongs);
    *tempi = {{"Song 03", 120}};
    struct Case {
        const char* song;
        bool reanalyze;
        bool queues;
        const char* tempoText;  // of the row after the tap
    };
    const Case cases[] = {
        {"Song 03", false, false, "120 bpm"},  // analysed: preview only
        {"Song 01", false, true, ""},          // queued: the tempo hides behind the spinner
        {"Song 03", true, true, ""},           // reanalysis: queued, flagged, its tempo hidden
        {"Song 01", true, false, ""},          // already queued: not again
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.song) + (c.reanalyze ? " reanalyze" : ""));
        if (picker.reanalysisMode() != c.reanalyze) picker.toggleReanalysisMode();
        queue.calls.clear();
        IndexPath path = rowTitled(picker, c.song);
        picker.tapRowAtIndexPath(path);
        ASSERT_TRUE(picker.selectedIndexPath());
        EXPECT_EQ(picker.resultItem()->title, c.song);
        EXPECT_EQ(queue.calls.size(), c.queues ? 1u : 0u);
        if (c.queues) {
            EXPECT_EQ(queue.calls[0].reanalyzing, c.reanalyze);
        }
        EXPECT_EQ(picker.rowAtIndexPath(path).tempoText, c.tempoText);
        picker.stopPreview();
    }
}

TEST_F(PickerLogicTest, SelectHandsBackOnlyTheSelectedSongOfASongList) {
    lib->addSong("Kind of Blue/So What.wav");
    AudioSelectLogic& picker = make();
    picker.chooseCategory(audiolib::medialib::kCategorySongs);
    EXPECT_FALSE(picker.resultItem());  // a song list with no selected row
    picker.tapRowAtIndexPath(rowTitled(picker, "So What"));
    ASSERT_TRUE(picker.resultItem());
    EXPECT_EQ(picker.resultItem()->title, "So What");
    picker.chooseCategory(audiolib::medialib::kCategoryArtists);
    EXPECT_FALSE(picker.resultItem());  // a group list
    ASSERT_EQ(picker.numberOfSections() > 0, true);
    picker.tapRowAtIndexPath({-1, 0});   // no row: nothing opens
    EXPECT_EQ(picker.listDepth(), 1);
}

TEST_F(PickerLogicTest, TheAnalysisStripAndStopFollowTheProgressAndTheQueue) {
    lib->addSong("a.wav");
    AudioSelectLogic& picker = make();
    queue.batch = 7;
    queue.ordinal = 3;
    struct Case {
        float progress;
        bool analyzing;
        bool stop;
        const char* text;
        const char* spoken;
        float bar;
    };
    const Case cases[] = {
        {0.426f, true, true, "Analyzing... (3/7)", "Analyzing 3/7 Progress 42 percent", 0.426f},
        {0.0f, true, true, "Analyzing... (3/7)", "Analyzing 3/7 Progress 0 percent", 0.0f},
        {-1.0f, true, false, "Analysis", "Analysis Information", 0.0f},
        {0.5f, false, false, "Analysis", "Analysis Information", 0.0f},
        {-1.0f, false, false, "Analysis", "Analysis Information", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.progress << (c.analyzing ? " running" : " idle"));
        queue.analyzing = c.analyzing;
        picker.updateAnalysisInfoWithProgress(c.progress);
        EXPECT_EQ(picker.isStopEnabled(), c.stop);
        EXPECT_EQ(picker.analysisInfoText(), c.text);
        EXPECT_EQ(picker.analysisAccessibilityText(), c.spoken);
        EXPECT_FLOAT_EQ(picker.analysisBarFraction(), c.bar);
    }
    // A finished song: progress 0 while the queue runs, else -1.
    queue.analyzing = true;
    picker.analysisEnded();
    EXPECT_TRUE(picker.isStopEnabled());
    queue.analyzing = false;
    picker.analysisEnded();
    EXPECT_FALSE(picker.isStopEnabled());
}

TEST_F(PickerLogicTest, UnanalysableSongsShowTheirErrorKeyAndCannotBeQueuedOrPreviewed) {
    lib->addSong("a.wav");
    AudioSelectLogic& picker = make();
    picker.chooseCategory(audiolib::medialib::kCategorySongs);
    const IndexPath path = rowTitled(picker, "a");
    MediaItem song = *picker.songAtIndexPath(path);
    struct Case {
        std::function<void(MediaItem&)> change;
        const char* key;
    };
    const Case cases[] = {
        {[](MediaItem& i) { i.mediaType = platform::media::kMediaTypePodcast; }, "ACAAnalysisErrorNonMusical"},
        {[](MediaItem& i) { i.isCloudItem = true; }, "ACAAnalysisErrorCloud"},
        {[](MediaItem& i) { i.assetPath.clear(); }, "ACAAnalysisError"},
        {[](MediaItem& i) { i.playbackDurationMs = 3600500; }, "ACAAnalysisErrorTooLong"},
        {[](MediaItem&) {}, ""},
    };
    for (const Case& c : cases) {
        MediaItem item = song;
        c.change(item);
        EXPECT_EQ(analysisErrorKeyOfType(queue.analysisTypeOfItem(item)), c.key);
    }
    // The keys have texts in both languages.
    std::ifstream ja(std::string(NW_TEST_SOURCE_DIR) + "/../../../resources/strings/ja.strings");
    std::stringstream jaText;
    jaText << ja.rdbuf();
    for (const char* key : {"ACAAnalysisErrorNonMusical", "ACAAnalysisErrorCloud", "ACAAnalysisError",
                            "ACAAnalysisErrorTooLong"}) {
        EXPECT_TRUE(app::hasLocalizedString(key)) << key;
        EXPECT_NE(jaText.str().find(std::string("\"") + key + "\" = "), std::string::npos) << key;
    }
    // A podcast row: grey with its error, no queueing, no preview.
    RecordingQueue podcasts;
    podcasts.typeOfEverySong = kACAAnalysisTypeNotMusic;
    AudioSelectLogic::Environment env = logic->environment();
    env.queue = &podcasts;
    AudioSelectLogic other(env);
    other.chooseCategory(audiolib::medialib::kCategorySongs);
    other.tapRowAtIndexPath(path);
    SongRow row = other.rowAtIndexPath(path);
    EXPECT_FALSE(row.analyzable);
    EXPECT_EQ(row.errorKey, "ACAAnalysisErrorNonMusical");
    EXPECT_TRUE(podcasts.calls.empty());
    EXPECT_FALSE(other.audioPlayer());
    EXPECT_EQ(other.resultItem()->title, "a");  // still the row "Select" hands back
}

// The categories and the back stack over the fixture library of the media
// tests (tagged songs, albums, artists, genres and playlists).
class PickerBrowsingTest : public nw::testing::MusicFolderTest {};

TEST_F(PickerBrowsingTest, CategoriesOpenTheirGroupsAndBackPopsTheBrowsersFilters) {
    PickerLibrary lib(folder);
    audiolib::medialib::MediaLibraryDatabase& db = lib.browse();
    ASSERT_FALSE(db.updatingDefaultData());
    RecordingQueue queue;
    AudioSelectLogic picker({&db, &queue, {}, nullptr, [] { return 1.0f; }});
    EXPECT_EQ(picker.listTitles(), std::vector<std::string>{"Playlists"});  // the start

    struct Step {
        std::int64_t category;           // -1: no new category
        std::vector<std::string> taps;   // rows tapped in turn
        std::vector<std::string> titles; // the list stack afterwards
        std::vector<std::string> rows;   // the rows shown (in list order)
    };
    const Step steps[] = {
        {audiolib::medialib::kCategoryArtists, {"The Beatles"}, {"Artists", "Albums"}, {"Abbey Road"}},
        {-1, {"Abbey Road"}, {"Artists", "Albums", "Songs"}, {"Come Together", "Something", "Because"}},
        {audiolib::medialib::kCategoryGenres, {"Rock", "The Beatles", "Abbey Road"},
         {"Genres", "Artists", "Albums", "Songs"}, {"Come Together", "Something", "Because"}},
        {audiolib::medialib::kCategoryAlbums, {"Soul Mining"}, {"Albums", "Songs"}, {"Uncertain Smile"}},
    };
    for (const Step& s : steps) {
        if (s.category >= 0) picker.chooseCategory(s.category);
        for (const auto& t : s.taps) picker.tapRowAtIndexPath(rowTitled(picker, t));
        EXPECT_EQ(picker.listTitles(), s.titles);
        EXPECT_EQ(db.numberOfSelectedCategories(), std::int64_t(s.titles.size()));
        EXPECT_EQ(rowTitles(picker), s.rows);
    }
    // Back from the genre's songs: each step pops one browser level.
    picker.chooseCategory(audiolib::medialib::kCategoryGenres);
    for (const char* t : {"Rock", "The Beatles", "Abbey Road"}) picker.tapRowAtIndexPath(rowTitled(picker, t));
    const std::vector<std::vector<std::string>> backs = {
        {"Abbey Road"}, {"The Beatles"}, {"", "Chanson", "Hip-Hop", "Metal", "Pop", "Rock"}};  // "": the untagged song
    for (const auto& want : backs) {
        std::int64_t depth = picker.listDepth();
        picker.goBack();
        EXPECT_EQ(picker.listDepth(), depth - 1);
        EXPECT_EQ(db.numberOfSelectedCategories(), depth - 1);
        auto got = rowTitles(picker);
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, want);
    }
    picker.goBack();  // at the root: stays
    EXPECT_EQ(picker.listDepth(), 1);
    EXPECT_EQ(db.numberOfSelectedCategories(), 1);

    // Songs: sections with the collation's index; a one-section album list has none.
    picker.chooseCategory(audiolib::medialib::kCategorySongs);
    EXPECT_EQ(picker.sectionIndexTitles().size(), 27u);
    EXPECT_EQ(picker.sectionHeaderTitle(rowTitled(picker, "Waterloo").section), "W");
    EXPECT_EQ(picker.sectionHeaderTitle(rowTitled(picker, "99 Problems").section), "#");
    EXPECT_EQ(picker.sectionHeaderTitle(3), "");  // no song under "D"
    EXPECT_EQ(picker.sectionHeaderTitle(1), "B");  // "Because"
    picker.chooseCategory(audiolib::medialib::kCategoryAlbums);
    picker.tapRowAtIndexPath(rowTitled(picker, "Abbey Road"));
    EXPECT_TRUE(picker.sectionIndexTitles().empty());
    EXPECT_EQ(picker.sectionHeaderTitle(0), "");
    // The menu's names.
    EXPECT_EQ(menuTitleWithCategory(4), "Genres");
    EXPECT_FALSE(menuTitleWithCategory(5));
    EXPECT_FALSE(menuTitleWithCategory(-1));
}

TEST_F(PickerLogicTest, PreviewPlaysTheSongThroughTheFilePlayerAtTheChordAssistVolume) {
    lib->addSong("tone.wav", 2.0, 0.5);
    lib->addSong("other.wav", 1.0, 0.5);
    AudioSelectLogic& picker = make();
    picker.chooseCategory(audiolib::medialib::kCategorySongs);
    // The oracle: sox's own RMS of the file.
    auto stat = nw::testing::runProcess({"sox", (lib->folder / "tone.wav").string(), "-n", "stat"});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(stat.err, m, std::regex("RMS\\s+amplitude:\\s+([0-9.]+)"))) << stat.err;
    const double fileRms = std::stod(m[1]);
    ASSERT_GT(fileRms, 0.3);

    auto rms = [&] {
        double sum = 0;
        std::size_t n = 0;
        for (int c = 0; c < 40; ++c) {
            EXPECT_TRUE(driver->renderCycles(1));
            for (std::uint32_t i = 0; i < driver->lastFrames(); ++i, ++n) {
                double v = driver->left()[i] / double(platform::audio::kFullScale824);
                sum += v * v;
            }
        }
        return n ? std::sqrt(sum / double(n)) : 0.0;
    };
    const IndexPath tone = rowTitled(picker, "tone");
    picker.tapRowAtIndexPath(tone);
    ASSERT_TRUE(picker.audioPlayer());
    EXPECT_TRUE(picker.isPreviewPlaying());
    EXPECT_TRUE(picker.rowAtIndexPath(tone).playing);
    EXPECT_EQ(picker.playingItem()->title, "tone");
    const double playing = rms();
    EXPECT_GT(playing, 0.01);
    EXPECT_NEAR(playing, fileRms * 0.5, 0.03);  // at the chord-assist volume
    picker.setPreviewVolume(1.0f);                // the volume slider moved
    EXPECT_NEAR(rms(), fileRms, 0.05);

    // A second tap pauses; a third plays on.
    picker.tapRowAtIndexPath(tone);
    EXPECT_FALSE(picker.isPreviewPlaying());
    EXPECT_FALSE(picker.rowAtIndexPath(tone).playing);
    picker.tapRowAtIndexPath(tone);
    EXPECT_TRUE(picker.isPreviewPlaying());
    // Another song replaces the player; the first row shows its play icon again.
    picker.tapRowAtIndexPath(rowTitled(picker, "other"));
    ASSERT_TRUE(picker.audioPlayer());
    EXPECT_NEAR(picker.audioPlayer()->duration(), 1.0, 0.01);  // the other file's player
    EXPECT_EQ(picker.playingItem()->title, "other");
    EXPECT_FALSE(picker.rowAtIndexPath(tone).playing);
    EXPECT_TRUE(picker.rowAtIndexPath(rowTitled(picker, "other")).playing);
    picker.stopPreview();
    EXPECT_FALSE(picker.audioPlayer());
    EXPECT_FALSE(picker.playingItem());
}

}  // namespace
}  // namespace nw::chordassist
