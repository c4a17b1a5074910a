// Stop requests crossing from the main thread to the decoder while it feeds
// the real bridge, after a different number of buffers each round: each
// round ends the queue with exactly one cancelled report and nothing else.
// (Not a ThreadSanitizer test: the engine's target_clones resolvers run
// before that runtime is ready and crash the program at load.)
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "chordassist/analysis/AudioChordAnalyzer.h"
#include "chordassist/analysis/tests/support/ToneReader.h"
#include "chordassist/store/ACADatabaseManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/TestHome.h"

namespace nw::chordassist {
namespace {

namespace fs = std::filesystem;

struct StopAfterProgress : AudioChordAnalyzerDelegate {
    int cancelled = 0, other = 0, progress = 0;
    int stopAfter = 1;
    void analysisUpdatedWithItemProgress(AudioChordAnalyzer& a, const platform::media::MediaItem&, float) override {
        if (++progress == stopAfter) a.stopAnalyzing();
    }
    void analysisFinishedWithItem(AudioChordAnalyzer&, const platform::media::MediaItem&) override { ++other; }
    void analysisFailedWithItem(AudioChordAnalyzer&, const platform::media::MediaItem&) override { ++other; }
    void analysisCancelled(AudioChordAnalyzer&) override { ++cancelled; }
};

TEST(AnalyzerStop, StopsWhileTheDecoderFeedsTheBridge) {
    dispatch::markMainThread();
    testing::TestHome home;
    fs::create_directories(home.root() / "Library");
    store::ACADatabaseManager store({home.root() / "Library", nullptr, nullptr});
    auto& analyzer = AudioChordAnalyzer::sharedAnalyzer();
    analyzer.setEnvironmentForTesting(
        {&store, [](const fs::path&) { return std::make_unique<ToneReader>(330.0); }, nullptr});
    platform::media::MediaItem song;
    song.persistentID = 7, song.title = "tone", song.assetPath = "/nowhere/tone", song.playbackDurationMs = 600000;
    for (int round = 0; round < 4; ++round) {
        StopAfterProgress delegate;
        delegate.stopAfter = 1 + round * 3;
        analyzer.setDelegate(&delegate);
        analyzer.startAnalyzingMediaItemWithReanalyzing(&song, false);
        ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !analyzer.isAnalyzing(); }, 120)) << round;
        EXPECT_EQ(delegate.cancelled, 1) << round;
        EXPECT_EQ(delegate.other, 0) << round;
        analyzer.setDelegate(nullptr);
    }
    analyzer.setEnvironmentForTesting({});
}

}  // namespace
}  // namespace nw::chordassist
