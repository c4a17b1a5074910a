// Two graphs rendering at once on two driver threads: the engine's graph and
// a preview player's graph (the preview role) may overlap; two graphs of the
// engine role may not (checking builds abort at the second render mark).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/audio/AudioGraph.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::platform::audio {
namespace {

// Two render callbacks that each wait, inside their cycle, until the other
// is inside its own: the two cycles then surely overlap.
struct Rendezvous {
    std::atomic<int> inside{0};
    static int render(void* context, const AudioTimeStamp&, std::uint32_t, std::uint32_t, AudioBufferList&) {
        auto* r = static_cast<Rendezvous*>(context);
        r->inside.fetch_add(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (r->inside.load() < 2 && std::chrono::steady_clock::now() < until) {
        }
        return 0;
    }
};

// Renders one cycle of each graph on its own thread, at once; answers how
// many cycles saw the other inside.
int renderTogether(AudioGraph& a, AudioGraph& b) {
    Rendezvous r;
    a.setOutputCallback(&Rendezvous::render, &r);
    b.setOutputCallback(&Rendezvous::render, &r);
    auto da = std::make_shared<OfflineDriver>(44100, 64);
    auto db = std::make_shared<OfflineDriver>(44100, 64);
    a.setDriver(da);
    b.setDriver(db);
    a.start();
    b.start();
    std::thread ta([&] { da->renderCycles(1); });
    std::thread tb([&] { db->renderCycles(1); });
    ta.join();
    tb.join();
    a.stop();
    b.stop();
    return r.inside.load();
}

TEST(AudioGraphRole, AnEngineGraphAndAPreviewGraphRenderAtOnce) {
    AudioGraph engine;
    AudioGraph preview(AudioGraphRole::Preview);
    EXPECT_EQ(engine.role(), AudioGraphRole::Engine);
    EXPECT_EQ(renderTogether(engine, preview), 2);
    AudioGraph secondPreview(AudioGraphRole::Preview);
    AudioGraph thirdPreview(AudioGraphRole::Preview);
    EXPECT_EQ(renderTogether(secondPreview, thirdPreview), 2);
}

void twoEngineGraphsAtOnce() {
    AudioGraph a, b;
    renderTogether(a, b);
}

TEST(AudioGraphRoleDeathTest, TwoEngineGraphsRenderingAtOnceAreCaught) {
    if (!dispatch::checksRenderThreadOverlap()) GTEST_SKIP() << "this build does not check for a second render thread";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(twoEngineGraphsAtOnce(), "second thread took the render mark");
}

// A 16-bit stereo 44.1 kHz WAV of a ramp, in memory.
std::vector<std::uint8_t> wavBytes(std::uint32_t frames) {
    const std::uint32_t data = frames * 4;
    std::vector<std::uint8_t> b;
    auto put = [&](const char* s) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(s[i])); };
    auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i))); };
    auto u16 = [&](std::uint16_t v) { b.push_back(static_cast<std::uint8_t>(v)); b.push_back(static_cast<std::uint8_t>(v >> 8)); };
    put("RIFF"); u32(36 + data); put("WAVE"); put("fmt "); u32(16); u16(1); u16(2); u32(44100); u32(44100 * 4); u16(4); u16(16);
    put("data"); u32(data);
    for (std::uint32_t i = 0; i < frames * 2; ++i) u16(static_cast<std::uint16_t>(i * 97));
    return b;
}

TEST(AudioGraphRole, APreviewPlayerRendersWhileTheEngineHoldsTheRenderMark) {
    dispatch::markMainThread();
    auto previewDriver = std::make_shared<OfflineDriver>(44100, 256);
    auto player = AudioFilePlayer::fromData(wavBytes(44100), previewDriver);
    ASSERT_TRUE(player);
    ASSERT_TRUE(player->play());
    std::atomic<bool> holding{false}, done{false};
    std::thread engine([&] {
        dispatch::RenderThreadScope cycle;  // the engine's cycle, held throughout
        holding = true;
        while (!done) std::this_thread::yield();
    });
    while (!holding) std::this_thread::yield();
    bool rendered = false;
    std::thread([&] { rendered = previewDriver->renderCycles(20); }).join();
    done = true;
    engine.join();
    EXPECT_TRUE(rendered);
    EXPECT_EQ(player->graphFramesRendered(), 20u * 256u);
    player->stop();
    dispatch::drainMainQueue();
}

}  // namespace
}  // namespace nw::platform::audio
