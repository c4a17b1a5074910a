// Playback through the screen logic: a service track's audio fetched from the
// fake's stream and played from memory by the preview player (the client's
// stream player), the progress overlay only for a new fetch, resume, and the
// local play, pause and resume; the time text of a playing track.
#include <gtest/gtest.h>

#include "audiolib/tests/support/AudioLibraryLogicFixture.h"
#include "audiolib/tests/support/SoxFiles.h"
#include "platform/testing/Process.h"

namespace nw::audiolib {
namespace {

namespace fs = std::filesystem;
using logictest::LogicTest;

class Playback : public LogicTest {
protected:
    std::string mp3(double seconds) {
        const fs::path file = home.tmp() / "stream.mp3";
        EXPECT_TRUE(testing::sox({"-n", "-r", "44100", "-c", "2", file.string(), "synth", std::to_string(seconds),
                                  "sine", "440"}));
        return testing::fileBytes(file);
    }
};

TEST_F(Playback, AServiceTrackIsFetchedFromTheStreamAndPlayedFromMemory) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    fake.answerStream("/tracks/8/stream", mp3(2));
    logic->selectCategoryAtIndex(4);
    list.category = 4;
    nlohmann::json track = {{"id", 8}, {"title", "Wave"}, {"duration", 2000}, {"streamable", true},
                            {"stream_url", fake.baseUrl() + "/tracks/8/stream"}};
    list.list().addServiceTracks(nlohmann::json::array({track}), false);

    logic->playButtonDidTap();
    EXPECT_EQ(screen.indicatorShown, 1);  // a new fetch shows the overlay
    EXPECT_TRUE(logic->toolBarState().contains(ToolBarItem::Pause));
    EXPECT_EQ(list.playingTrackID(), 8);
    ASSERT_TRUE(runUntil([&] { return player->isPlaying(); }));
    EXPECT_TRUE(player->streaming());
    EXPECT_EQ(player->duration(), 2000);
    EXPECT_EQ(screen.indicatorDismissed, 1);  // the audio arrived
    const auto got = fake.requestsTo("/tracks/8/stream");
    ASSERT_EQ(got.size(), 1u);

    logic->pauseButtonDidTap();
    EXPECT_TRUE(player->isPaused());
    EXPECT_TRUE(logic->toolBarState().contains(ToolBarItem::Play));
    logic->playButtonDidTap();  // the same address while paused: resumed, not fetched again
    EXPECT_EQ(screen.indicatorShown, 1);
    EXPECT_TRUE(player->isPlaying());
    dispatch::runMainQueueUntil([] { return false; }, 0.2);
    EXPECT_EQ(fake.requestsTo("/tracks/8/stream").size(), 1u);

    logic->categoryDidChange(4);  // stops the player: the stopped display
    EXPECT_TRUE(player->isStopped());
    EXPECT_EQ(list.playingTrackID(), -1);
    EXPECT_TRUE(manager->streamingURL().empty());
    EXPECT_EQ(screen.timeText, "");
}

TEST_F(Playback, ALocalTrackResumesAfterAPauseAndShowsItsTime) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    const fs::path wav = foundation::documentsDirectory() / "three.wav";
    ASSERT_TRUE(testing::sox({"-n", "-r", "44100", "-b", "16", "-c", "2", wav.string(), "synth", "3", "sine", "200"}));
    ASSERT_TRUE(files->addRecordedTrackOfPath(wav.string(), std::string("three"), 0));
    logic->selectCategoryAtIndex(0);
    logic->reloadTrackList();
    ASSERT_NE(list.selectedTrackInfo(), nullptr);
    logic->trackSelectionDidChange();
    logic->playButtonDidTap();
    ASSERT_TRUE(player->isPlaying());
    EXPECT_FALSE(player->streaming());
    EXPECT_EQ(player->duration(), 3000);
    EXPECT_TRUE(screen.waveformVisible);
    ASSERT_TRUE(player->setPlaybackPosition(2000));
    logic->updateWaveformInfo();
    EXPECT_EQ(screen.timeText, "0:02 / 0:03");
    ASSERT_TRUE(screen.position.has_value());
    EXPECT_NEAR(*screen.position, 2.0 / 3.0, 0.02);

    logic->pauseButtonDidTap();
    EXPECT_TRUE(player->isPaused());
    EXPECT_TRUE(logic->toolBarState().contains(ToolBarItem::Play));  // from the player's state change
    logic->playButtonDidTap();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(static_cast<double>(player->playbackPosition()), 2000, 50);  // resumed, not restarted
}

TEST_F(Playback, TheWaveformIsDrawnOncePerTrackAndAPausedPlayerStopsForANewOne) {
    NW_REQUIRE_AVAILABLE(testing::missingSoxTools());
    for (const char* name : {"one.wav", "two.wav"}) {
        const fs::path wav = foundation::documentsDirectory() / name;
        ASSERT_TRUE(testing::sox({"-n", "-r", "44100", "-b", "16", "-c", "2", wav.string(), "synth", "2", "sine", "200"}));
        ASSERT_TRUE(files->addRecordedTrackOfPath(wav.string(), std::string(name), 0));
    }
    logic->selectCategoryAtIndex(0);
    logic->reloadTrackList();
    list.list().setSelectedRowIndex(0);
    logic->trackSelectionDidChange();
    const std::int64_t first = list.selectedTrackID();
    logic->playButtonDidTap();
    ASSERT_TRUE(player->isPlaying());
    EXPECT_EQ(logic->waveformDrawnTrackID(), first);
    // Opening the strip while it plays draws nothing again.
    screen.waveformVisible = false;
    logic->waveformButtonDidTap();
    EXPECT_TRUE(player->isPlaying());
    EXPECT_EQ(logic->waveformDrawnTrackID(), first);
    // Paused, then another track selected while the strip shows: stopped, position 0, drawn for it.
    logic->pauseButtonDidTap();
    ASSERT_TRUE(player->isPaused());
    screen.position = 0.7;
    screen.waveformVisible = true;
    list.list().setSelectedRowIndex(1);
    logic->trackSelectionDidChange();
    EXPECT_TRUE(player->isStopped());
    EXPECT_EQ(logic->waveformDrawnTrackID(), list.selectedTrackID());
    EXPECT_NE(list.selectedTrackID(), first);
    EXPECT_EQ(screen.position, 0.0);
    // Another category's list may repeat an id: after a change the strip is drawn again.
    const std::int64_t drawn = list.selectedTrackID();
    screen.waveformVisible = false;
    logic->categoryDidChange(1);
    logic->categoryDidChange(0);
    list.list().setSelectedRowIndex(1);
    ASSERT_EQ(list.selectedTrackID(), drawn);
    const int before = list.waveformUpdates;
    logic->waveformButtonDidTap();
    EXPECT_EQ(list.waveformUpdates, before + 1);
}

}  // namespace
}  // namespace nw::audiolib
