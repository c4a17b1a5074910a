// The analysis queue with the real bridge and the build's generated model:
// the analysis types, the batch count of three sox-made songs, a song of a
// temporary music folder decoded, analysed and stored, a stop while a song
// is decoded, and the failures that must not hang the queue (no model, a
// file cut mid-stream) with the next song still analysed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/analysis/tests/support/ToneReader.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "chordassist/store/AnalyzedData.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MediaLibrary.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::chordassist {
namespace {

namespace fs = std::filesystem;
using platform::media::MediaItem;

// Every report of the queue, in order, with the batch counts seen at each.
struct Recorder : AudioChordAnalyzerDelegate {
    struct Event {
        std::string what;
        std::string title;
        std::uint64_t analyzed = 0, analyzing = 0;
    };
    std::vector<Event> events;
    int progressReports = 0, partialReports = 0;
    std::size_t beatsSeen = 0;
    std::function<void(const std::string&, const MediaItem*)> onEvent;

    void note(AudioChordAnalyzer& a, const std::string& what, const MediaItem* item) {
        events.push_back({what, item ? item->title : "", a.numberOfAnalyzedMediaItems(),
                          a.numberOfAnalyzingMediaItems()});
        if (onEvent) onEvent(what, item);
    }
    void analysisUpdatedWithItemProgress(AudioChordAnalyzer& a, const MediaItem& item, float) override {
        if (progressReports++ == 0) note(a, "progress", &item);
    }
    void analysisFinishedWithItem(AudioChordAnalyzer& a, const MediaItem& item) override { note(a, "finished", &item); }
    void analysisFailedWithItem(AudioChordAnalyzer& a, const MediaItem& item) override { note(a, "failed", &item); }
    void analysisCancelled(AudioChordAnalyzer& a) override { note(a, "cancelled", nullptr); }
    void analysisStartedWithItem(AudioChordAnalyzer& a, const MediaItem& item) override { note(a, "started", &item); }
    void analysisUpdatedWithItemBeatDataMeasureDataChordData(AudioChordAnalyzer&, const MediaItem&,
                                                             const std::vector<std::int64_t>& beats,
                                                             const std::vector<std::int64_t>&,
                                                             const plist::Array&) override {
        ++partialReports;
        beatsSeen = beats.size();
    }
    std::vector<std::string> ends() const {
        std::vector<std::string> out;
        for (const auto& e : events)
            if (e.what == "finished" || e.what == "failed" || e.what == "cancelled") out.push_back(e.what + ":" + e.title);
        return out;
    }
};

// A song that never ends: a 220 Hz tone.
std::unique_ptr<AnalysisSongReader> endlessReader(const fs::path&) { return std::make_unique<ToneReader>(220.0); }

class AnalyzerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dispatch::markMainThread();
        fs::create_directories(libraryFolder());
        fs::create_directories(music());
        store_ = std::make_unique<store::ACADatabaseManager>(
            store::ACADatabaseManager::Environment{libraryFolder(), nullptr, nullptr});
        token_ = foundation::NotificationCenter::defaultCenter().addObserver(
            kAllAnalysisFinishedNotification, [this](const foundation::Notification&) { ++notices_; });
        useEnvironment();
        analyzer().setDelegate(&recorder_);
    }
    void TearDown() override {
        if (analyzer().isAnalyzing()) {
            analyzer().stopAnalyzing();
            dispatch::runMainQueueUntil([&] { return !analyzer().isAnalyzing(); }, 30);
        }
        analyzer().setDelegate(nullptr);
        analyzer().setEnvironmentForTesting({});
        foundation::NotificationCenter::defaultCenter().removeObserver(token_);
    }
    static AudioChordAnalyzer& analyzer() { return AudioChordAnalyzer::sharedAnalyzer(); }
    fs::path libraryFolder() const { return home_.root() / "Library"; }
    fs::path music() const { return home_.root() / "Music"; }
    void useEnvironment(AudioChordAnalyzer::ReaderFactory reader = nullptr) {
        analyzer().setEnvironmentForTesting({store_.get(), std::move(reader), nullptr});
    }
    // A two-tone sox song of `seconds` in the music folder.
    fs::path makeSong(const std::string& name, double seconds, const std::string& freq = "261.63") {
        const fs::path file = music() / name;
        auto made = testing::runProcess({"sox", "-n", "-r", "44100", "-c", "2", file.string(), "synth",
                                         std::to_string(seconds), "sine", freq, "sine", "392", "tremolo", "2", "90"});
        EXPECT_EQ(made.exitCode, 0) << made.err;
        return file;
    }
    // The songs of the music folder as the library scans them, by title.
    std::vector<MediaItem> songs() {
        platform::media::MediaLibrary lib(music());
        auto snap = lib.snapshot();
        std::vector<MediaItem> out = snap->songs;
        std::sort(out.begin(), out.end(), [](const MediaItem& a, const MediaItem& b) { return a.title < b.title; });
        return out;
    }
    bool runUntilIdle(double seconds = 240) {
        return dispatch::runMainQueueUntil([&] { return !analyzer().isAnalyzing(); }, seconds);
    }

    testing::TestHome home_;
    std::unique_ptr<store::ACADatabaseManager> store_;
    Recorder recorder_;
    int notices_ = 0;
    int token_ = 0;
};

TEST(AnalysisType, OfItems) {
    MediaItem song;
    song.assetPath = "/music/a.wav";
    auto with = [&](auto change) {
        MediaItem m = song;
        change(m);
        return m;
    };
    struct Case {
        const char* name;
        std::optional<MediaItem> item;
        std::int64_t type;
    } cases[] = {
        {"no item", std::nullopt, kACAAnalysisTypeNoAsset},
        {"exactly 3600 s", with([](MediaItem& m) { m.playbackDurationMs = 3600000; }), kACAAnalysisTypeAnalyzable},
        {"3600.5 s", with([](MediaItem& m) { m.playbackDurationMs = 3600500; }), kACAAnalysisTypeTooLong},
        {"podcast", with([](MediaItem& m) { m.mediaType = platform::media::kMediaTypePodcast; }),
         kACAAnalysisTypeNotMusic},
        {"podcast in the cloud",
         with([](MediaItem& m) { m.mediaType = platform::media::kMediaTypePodcast, m.isCloudItem = true; }),
         kACAAnalysisTypeNotMusic},
        {"cloud song", with([](MediaItem& m) { m.isCloudItem = true; }), kACAAnalysisTypeCloudItem},
        {"no asset", with([](MediaItem& m) { m.assetPath.clear(); }), kACAAnalysisTypeNoAsset},
    };
    for (const auto& c : cases) {
        const MediaItem* item = c.item ? &*c.item : nullptr;
        EXPECT_EQ(AudioChordAnalyzer::analysisTypeOfItem(item), c.type) << c.name;
        EXPECT_EQ(AudioChordAnalyzer::isAnalyzableItem(item), c.type == kACAAnalysisTypeAnalyzable) << c.name;
    }
}

// Three songs into an idle queue: the first runs as 1 of 3, the second as 2
// of 3; each is stored, the tempo table gains its id, one notice at the end.
TEST_F(AnalyzerTest, ThreeSongsAreAnalysedAndStoredInTurn) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    makeSong("a.wav", 6);
    makeSong("b.wav", 5, "293.66");
    makeSong("c.wav", 5, "329.63");
    const auto items = songs();
    ASSERT_EQ(items.size(), 3u);

    analyzer().startAnalyzingMediaItemsWithReanalyzing(items, false);
    EXPECT_TRUE(analyzer().isAnalyzing());
    EXPECT_EQ(analyzer().numberOfAnalyzedMediaItems(), 1u);
    EXPECT_EQ(analyzer().numberOfAnalyzingMediaItems(), 3u);
    EXPECT_EQ(analyzer().currentAnalyzingItem(), items[0]);
    EXPECT_TRUE(analyzer().isMediaItemAnalyzing(items[2]));
    ASSERT_TRUE(runUntilIdle());

    std::vector<std::pair<std::uint64_t, std::uint64_t>> startedCounts;
    for (const auto& e : recorder_.events)
        if (e.what == "started") startedCounts.emplace_back(e.analyzed, e.analyzing);
    const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected{{1, 3}, {2, 3}, {3, 3}};
    EXPECT_EQ(startedCounts, expected);
    EXPECT_EQ(recorder_.ends(), (std::vector<std::string>{"finished:a", "finished:b", "finished:c"}));
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(analyzer().numberOfAnalyzingMediaItems(), 0u);
    EXPECT_EQ(analyzer().currentAnalysisProgress(), -1.0f);
    EXPECT_FALSE(analyzer().currentAnalyzingItem().has_value());
    for (const auto& item : items) {
        const std::string id = store::persistentIDString(item);
        EXPECT_TRUE(store_->tempoDatabase().count(id)) << item.title;
        EXPECT_TRUE(fs::exists(store_->directoryPath() / (id + ".nwv6"))) << item.title;
    }
}

// One song of a music folder, read back from the store: the beats are the
// ones the delegate saw, in sample order and within the song, and its tempo
// is the table's.
TEST_F(AnalyzerTest, SongOfTheMusicFolderIsDecodedAnalysedAndStored) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    makeSong("song.wav", 12);
    const auto items = songs();
    ASSERT_EQ(items.size(), 1u);
    analyzer().startAnalyzingMediaItemWithReanalyzing(&items[0], false);
    EXPECT_EQ(analyzer().currentAnalyzingTempoType(), 0);
    ASSERT_TRUE(runUntilIdle());

    EXPECT_EQ(recorder_.ends(), std::vector<std::string>{"finished:song"});
    EXPECT_EQ(notices_, 1);
    EXPECT_GT(recorder_.progressReports, 100);  // one per 4096-frame buffer: 12 s is 130 buffers
    const std::string id = store::persistentIDString(items[0]);
    auto record = store_->analyzedDataWithMediaID(id);
    ASSERT_TRUE(record.has_value());
    const plist::Array* beats = store::beatDataInAnalyzedData(*record);
    ASSERT_NE(beats, nullptr);
    ASSERT_GE(beats->size(), 2u);
    EXPECT_EQ(beats->size(), recorder_.beatsSeen);
    std::int64_t previous = -1;
    for (const auto& b : *beats) {
        const std::int64_t s = b.integerValue().value_or(-1);
        EXPECT_GT(s, previous);
        EXPECT_LE(s, 12 * 44100);
        previous = s;
    }
    ASSERT_TRUE(store_->tempoDatabase().count(id));
    EXPECT_EQ(store_->tempoDatabase().at(id), store::tempoInAnalyzedData(*record));
    EXPECT_GT(store::tempoInAnalyzedData(*record), 0);
}

// A reader that fails at once.
class FailingReader : public AnalysisSongReader {
public:
    double duration() const override { return 10.0; }
    bool copyNextBuffer(std::vector<float>&) override { return false; }
    bool failed() const override { return true; }
};

// A stop ends the whole queue, whether it is asked while a song is decoded or
// while one song's end is being told (it is not lost when the next song would
// start): after what ended before it, one cancelled report, the second song
// never started, no notice, nothing stored, the queue idle.
TEST_F(AnalyzerTest, AStopCancelsTheWholeQueue) {
    struct Case {
        const char* name;
        AudioChordAnalyzer::ReaderFactory reader;
        const char* stopOn;  // the report during which the stop is asked
        std::vector<std::string> ends;
    } cases[] = {
        {"while decoding", endlessReader, "progress", {"cancelled:"}},
        {"between songs", [](const fs::path&) { return std::make_unique<FailingReader>(); }, "failed",
         {"failed:a", "cancelled:"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder_ = Recorder{};
        useEnvironment(c.reader);
        MediaItem a, b;
        a.persistentID = 11, a.title = "a", a.assetPath = "/nowhere/a.wav", a.playbackDurationMs = 600000;
        b = a, b.persistentID = 12, b.title = "b";
        recorder_.onEvent = [&c](const std::string& what, const MediaItem*) {
            if (what == c.stopOn) analyzer().stopAnalyzing();
        };
        analyzer().startAnalyzingMediaItemWithReanalyzing(&a, false);
        analyzer().startAnalyzingMediaItemWithReanalyzing(&b, false);
        ASSERT_TRUE(runUntilIdle(60));
        dispatch::runMainQueueUntil([] { return false; }, 0.3);  // nothing more arrives

        EXPECT_EQ(recorder_.ends(), c.ends);
        for (const auto& e : recorder_.events) EXPECT_FALSE(e.what == "started" && e.title == "b");
        EXPECT_EQ(notices_, 0);
        EXPECT_EQ(analyzer().numberOfAnalyzingMediaItems(), 0u);
        EXPECT_EQ(analyzer().currentAnalysisProgress(), -1.0f);
        EXPECT_TRUE(store_->tempoDatabase().empty());
    }
}

// The decoder has a thread of its own: with every thread of the global pool
// busy (the library refresh and the cloud copies run there), a song is still
// decoded and reports progress.
TEST_F(AnalyzerTest, ABusyGlobalPoolDoesNotHoldTheDecoderUp) {
    useEnvironment(endlessReader);
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto busy = std::make_shared<std::atomic<int>>(0);
    const int blocks = 2 * static_cast<int>(std::max(8u, std::thread::hardware_concurrency()));  // past any pool size
    for (int i = 0; i < blocks; ++i)
        dispatch::globalQueue(dispatch::Priority::Default)->async([release, busy] {
            ++*busy;
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return busy->load() >= 2; }, 10));
    MediaItem a;
    a.persistentID = 31, a.title = "a", a.assetPath = "/nowhere/a.wav", a.playbackDurationMs = 600000;
    analyzer().startAnalyzingMediaItemWithReanalyzing(&a, false);
    const bool progressed = dispatch::runMainQueueUntil([&] { return recorder_.progressReports > 0; }, 20);
    release->store(true);
    EXPECT_TRUE(progressed);
    analyzer().stopAnalyzing();
    ASSERT_TRUE(runUntilIdle(60));
    EXPECT_EQ(recorder_.ends(), std::vector<std::string>{"cancelled:"});
}

// Neither a missing model nor a file cut mid-stream hangs the queue: the song
// is reported failed, nothing of it is stored, the next song is analysed and
// the queue ends idle with one notice.
TEST_F(AnalyzerTest, FailedSongsLetTheNextSongRun) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    const fs::path emptyResources = home_.root() / "no-model";
    fs::create_directories(emptyResources);
    const fs::path flac = makeSong("cut.flac", 8);
    makeSong("whole.wav", 5);
    {  // cut the FLAC in half: the reader fails part way through
        const auto size = fs::file_size(flac);
        fs::resize_file(flac, size / 2);
    }
    const auto items = songs();
    ASSERT_EQ(items.size(), 2u);
    const MediaItem& cut = items[0];
    const MediaItem& whole = items[1];
    ASSERT_EQ(cut.title, "cut");

    struct Case {
        const char* name;
        bool withoutModel;  // the resource folder holds no model while the first song is set up
        const MediaItem* failing;
    } cases[] = {{"no model", true, &whole}, {"file cut mid-stream", false, &cut}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder_.events.clear();
        notices_ = 0;
        fs::remove_all(store_->directoryPath());
        store_ = std::make_unique<store::ACADatabaseManager>(
            store::ACADatabaseManager::Environment{libraryFolder(), nullptr, nullptr});
        useEnvironment();
        // The decoder finds the model through NOTEWEAVE_RESOURCES when it sets
        // up each song; it comes back for the song after the failed one (the
        // decoder is idle while the failure is told).
        std::optional<nw::testing::ScopedEnvironmentVariable> noModel;
        if (c.withoutModel) noModel.emplace("NOTEWEAVE_RESOURCES", emptyResources.c_str());
        recorder_.onEvent = [&noModel](const std::string& what, const MediaItem*) {
            if (what == "failed") noModel.reset();
        };
        analyzer().startAnalyzingMediaItemsWithReanalyzing({*c.failing, whole}, false);
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(recorder_.ends(), (std::vector<std::string>{"failed:" + c.failing->title, "finished:whole"}));
        EXPECT_FALSE(analyzer().isAnalyzing());
        EXPECT_EQ(notices_, 1);
        const std::string failedID = store::persistentIDString(*c.failing);
        if (c.failing != &whole) {
            EXPECT_FALSE(fs::exists(store_->directoryPath() / (failedID + ".nwv6")));
            EXPECT_FALSE(store_->tempoDatabase().count(failedID));
        }
        EXPECT_TRUE(store_->tempoDatabase().count(store::persistentIDString(whole)));
    }
}

// Top priority moves a queued song right behind the one under analysis; the
// song under analysis and a song not queued change nothing. A song queued
// twice is there twice.
TEST_F(AnalyzerTest, TopPriorityReordersBehindTheSongUnderAnalysis) {
    useEnvironment(endlessReader);
    std::vector<MediaItem> items(4);
    for (int i = 0; i < 4; ++i) {
        items[i].persistentID = 100 + i, items[i].title = std::string(1, char('a' + i));
        items[i].assetPath = "/nowhere/" + items[i].title, items[i].playbackDurationMs = 600000;
    }
    analyzer().startAnalyzingMediaItemsWithReanalyzing(items, false);
    analyzer().startAnalyzingMediaItemWithReanalyzing(&items[1], true);
    auto order = [&] {
        std::string s;
        for (const auto& q : analyzer().queueForTesting()) s += q.mediaItem.title;
        return s;
    };
    EXPECT_EQ(order(), "abcdb");
    analyzer().makeMediaItemTopPriority(&items[3]);
    EXPECT_EQ(order(), "adbcb");
    analyzer().makeMediaItemTopPriority(&items[0]);
    MediaItem stranger = items[0];
    stranger.persistentID = 999;
    analyzer().makeMediaItemTopPriority(&stranger);
    analyzer().makeMediaItemTopPriority(nullptr);
    EXPECT_EQ(order(), "adbcb");
    EXPECT_EQ(analyzer().numberOfAnalyzingMediaItems(), 5u);
    analyzer().stopAnalyzing();
    ASSERT_TRUE(runUntilIdle(60));
}

}  // namespace
}  // namespace nw::chordassist
