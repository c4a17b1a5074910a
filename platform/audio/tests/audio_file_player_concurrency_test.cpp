// The file player's render side on a null driver's own thread, in real time,
// while the main thread seeks, sets the volume and reads the position: it
// allocates and frees nothing under the render mark (counted by the engine
// tests' replacement of global operator new and delete, linked in), and the
// hand-over is race-free under ThreadSanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/Process.h"
#include "sequencer/audio/tests/support/RenderAllocCount.h"
#include "support/SoxSounds.h"

namespace nw::platform::audio {
namespace {

TEST(AudioFilePlayerThreads, TheRenderSideNeitherAllocatesNorRacesWithTheMainThread) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    dispatch::markMainThread();
    test::SoxSounds sounds;
    const auto file = sounds.make("tone.wav", {"-r", "22050", "-c", "1", "-b", "16", "synth", "2", "sine", "440"});
    auto driver = std::make_shared<NullDriver>(44100, 256);  // the monotonic clock: real time
    auto player = AudioFilePlayer::fromFile(file.string(), driver);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play());
    const int allocs = sequencer::test::renderAllocations();
    const int frees = sequencer::test::renderFrees();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    double lastSeen = 0;
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        // Read once the render side took the last seek, then seek again.
        lastSeen = std::max(lastSeen, player->currentTime());
        player->setCurrentTime((i % 7) * 0.1);
        player->setVolume((i % 3) / 2.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    player->pause();
    EXPECT_GT(driver->framesRendered(), 4410u);
    EXPECT_GT(lastSeen, 0.0);
    EXPECT_LE(player->currentTime(), player->duration());
    EXPECT_EQ(sequencer::test::renderAllocations() - allocs, 0);
    EXPECT_EQ(sequencer::test::renderFrees() - frees, 0);
    player->stop();
}

}  // namespace
}  // namespace nw::platform::audio
