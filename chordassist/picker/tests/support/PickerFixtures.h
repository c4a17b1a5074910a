// Test fixtures of the song picker: a recording analysis queue (it counts
// what is queued and answers the real analyzer's analysability rule) and a
// music folder of sox-made songs browsed through the real MediaLibraryDatabase.
// Header-only; main thread only.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audiolib/medialib/MediaLibraryDatabase.h"
#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/picker/AnalysisQueuePort.h"
#include "chordassist/picker/AudioSelectLogic.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/MediaLibrary.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace nw::chordassist::testing {

namespace fs = std::filesystem;
using platform::media::MediaItem;

class RecordingQueue final : public AnalysisQueuePort {
public:
    struct Call {
        std::vector<std::string> titles;
        bool reanalyzing;
    };
    bool isAnalyzing() const override { return analyzing || !queued.empty(); }
    std::uint64_t numberOfAnalyzingMediaItems() const override { return batch; }
    std::uint64_t numberOfAnalyzedMediaItems() const override { return ordinal; }
    bool isMediaItemAnalyzing(const MediaItem& item) const override {
        for (const auto& q : queued)
            if (q == item) return true;
        return false;
    }
    float currentAnalysisProgress() const override { return progress; }
    std::int64_t analysisTypeOfItem(const MediaItem& item) const override {
        return typeOfEverySong >= 0 ? typeOfEverySong : AudioChordAnalyzer::analysisTypeOfItem(&item);
    }
    void startAnalyzingMediaItemWithReanalyzing(const MediaItem& item, bool reanalyzing) override {
        queued.push_back(item);
        calls.push_back({{item.title}, reanalyzing});
    }
    void startAnalyzingMediaItemsWithReanalyzing(const std::vector<MediaItem>& items, bool reanalyzing) override {
        Call call{{}, reanalyzing};
        for (const auto& i : items) {
            queued.push_back(i);
            call.titles.push_back(i.title);
        }
        calls.push_back(call);
    }
    void stopAnalyzing() override { ++stops; }
    AudioChordAnalyzerDelegate* delegate() const override { return delegate_; }
    void setDelegate(AudioChordAnalyzerDelegate* d) override { delegate_ = d; }

    bool analyzing = false;
    std::int64_t typeOfEverySong = -1;  // >= 0: this type for every song
    std::uint64_t batch = 0, ordinal = 0;
    float progress = -1;
    std::vector<MediaItem> queued;
    std::vector<Call> calls;
    int stops = 0;
    AudioChordAnalyzerDelegate* delegate_ = nullptr;
};

// A music folder (a new one, or `music` when given) and the browser over it;
// songs are added with sox before browse() builds the caches.
class PickerLibrary {
public:
    explicit PickerLibrary(fs::path music = {}) {
        dispatch::markMainThread();
        folder = music.empty() ? home.root() / "Music" : std::move(music);
        fs::create_directories(folder);
        fs::create_directories(home.tmp());
    }
    ~PickerLibrary() {
        if (db) dispatch::runMainQueueUntil([&] { return !db->updatingDefaultData(); }, 30);
    }
    // A sine of `seconds` at `amplitude`, stereo 44.1 kHz; the file name is the title.
    void addSong(const std::string& relative, double seconds = 0.5, double amplitude = 0.5) {
        fs::path path = folder / relative;
        fs::create_directories(path.parent_path());
        auto made = nw::testing::runProcess({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", path.string(), "synth",
                                             std::to_string(seconds), "sine", "440", "vol",
                                             std::to_string(amplitude)});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    // A FLAC song with its tags as Vorbis comments (sox writes them).
    void addTaggedSong(const std::string& relative, const std::string& title, const std::string& artist,
                       const std::string& album, const std::string& genre = "Jazz") {
        fs::path path = folder / relative;
        fs::create_directories(path.parent_path());
        auto made = nw::testing::runProcess({"sox", "-n", "-r", "44100", "-c", "2", "-b", "16", "--comment",
                                             "TITLE=" + title, "--add-comment", "ARTIST=" + artist, "--add-comment",
                                             "ALBUM=" + album, "--add-comment", "GENRE=" + genre, path.string(), "synth", "0.5", "sine", "440", "vol", "0.5"});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }
    audiolib::medialib::MediaLibraryDatabase& browse() {
        library = std::make_unique<platform::media::MediaLibrary>(folder);
        defaults = std::make_unique<foundation::UserDefaults>(home.root() / "defaults.plist");
        db = std::make_unique<audiolib::medialib::MediaLibraryDatabase>(
            audiolib::medialib::MediaLibraryDatabase::Environment{library.get(), home.tmp(), defaults.get(), {}, false});
        db->updateDefaultDataForced(true);
        EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return !db->updatingDefaultData(); }, 30));
        return *db;
    }

    nw::testing::TestHome home;
    fs::path folder;
    std::unique_ptr<platform::media::MediaLibrary> library;
    std::unique_ptr<foundation::UserDefaults> defaults;
    std::unique_ptr<audiolib::medialib::MediaLibraryDatabase> db;
};

// Tempo-table entries by title.
inline std::function<std::optional<std::int64_t>(const MediaItem&)> tempoByTitle(
    std::shared_ptr<std::map<std::string, std::int64_t>> table) {
    return [table](const MediaItem& item) -> std::optional<std::int64_t> {
        auto it = table->find(item.title);
        if (it == table->end()) return std::nullopt;
        return it->second;
    };
}

// The titles of the current list, in list order.
inline std::vector<std::string> rowTitles(const AudioSelectLogic& logic) {
    std::vector<std::string> out;
    for (std::int64_t s = 0; s < logic.numberOfSections(); ++s)
        for (std::int64_t r = 0; r < logic.numberOfRowsInSection(s); ++r) out.push_back(logic.rowAtIndexPath({s, r}).title);
    return out;
}

// The index path of the row titled `title`; fails the test when none.
inline audiolib::medialib::IndexPath rowTitled(const AudioSelectLogic& logic, const std::string& title) {
    for (std::int64_t s = 0; s < logic.numberOfSections(); ++s)
        for (std::int64_t r = 0; r < logic.numberOfRowsInSection(s); ++r)
            if (logic.rowAtIndexPath({s, r}).title == title) return {s, r};
    ADD_FAILURE() << "no row " << title;
    return {-1, -1};
}

}  // namespace nw::chordassist::testing
