// The graph and its drivers: the mixer sums at unity and clamps, the offline
// driver renders on the caller's thread, the null driver keeps time with the
// clock, and one driver at a time holds the render mark.
#include <gtest/gtest.h>

#include <thread>

#include "platform/audio/AudioDriver.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::platform::audio {
namespace {

struct Source {
    Sample824 value = 0;
    std::atomic<int> calls{0};
    std::atomic<bool> onRenderThread{true};
    static int render(void* ctx, const AudioTimeStamp&, std::uint32_t, std::uint32_t frames, AudioBufferList& io) {
        auto* self = static_cast<Source*>(ctx);
        ++self->calls;
        if (!dispatch::isRenderThread()) self->onRenderThread = false;
        for (std::uint32_t i = 0; i < frames; ++i) {
            io.buffers[0][i] = self->value;
            io.buffers[1][i] = -self->value;
        }
        return 0;
    }
};

TEST(AudioGraph, MixerSumsItsInputsAtUnityAndClampsTheMix) {
    struct Case {
        std::vector<Sample824> inputs;
        Sample824 mix;
    };
    const Case cases[] = {
        {{1000, 2000, 3000}, 6000},
        {{kFullScale824 / 2, kFullScale824 / 2, 1}, kFullScale824},
        {std::vector<Sample824>(17, kFullScale824), kFullScale824},
        {{-kFullScale824, -5}, -kFullScale824},
    };
    for (const Case& c : cases) {
        AudioGraph graph;
        graph.mixer().setInputCount(17);
        std::vector<Source> sources(c.inputs.size());
        for (std::size_t i = 0; i < c.inputs.size(); ++i) {
            sources[i].value = c.inputs[i];
            graph.mixer().setInputCallback(static_cast<std::uint32_t>(i), &Source::render, &sources[i]);
        }
        auto driver = std::make_shared<OfflineDriver>();
        graph.setDriver(driver);
        ASSERT_TRUE(graph.start());
        ASSERT_TRUE(driver->renderCycles(2));
        EXPECT_EQ(driver->left()[0], c.mix);
        EXPECT_EQ(driver->right()[255], -c.mix);
        for (const Source& s : sources) {
            EXPECT_EQ(s.calls.load(), 2);
            EXPECT_TRUE(s.onRenderThread.load());
        }
    }
}

TEST(AudioGraph, NullDriverRendersWhatTheClockSaysIsDue) {
    ManualClock clock(100.0);
    ScopedClock scoped(clock);
    AudioGraph graph;
    Source s;
    s.value = 1;
    graph.mixer().setInputCallback(0, &Source::render, &s);
    auto driver = std::make_shared<NullDriver>(44100, 256, &clock);
    graph.setDriver(driver);
    ASSERT_TRUE(graph.start());
    for (int i = 0; i < 30; ++i) clock.advance(0.1);
    // Caught up once the frames rendered stop growing short of the target.
    for (int i = 0; i < 5000 && driver->framesRendered() + 256 <= 132300; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NEAR(static_cast<double>(driver->framesRendered()), 132300.0, 256.0);
    EXPECT_TRUE(s.onRenderThread.load());
    // Time stands still: nothing more is rendered.
    const auto before = driver->framesRendered();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(driver->framesRendered(), before);
    ASSERT_TRUE(graph.stop());
    EXPECT_FALSE(graph.isRunning());
    clock.advance(1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(driver->framesRendered(), before);
}

TEST(AudioGraph, ChangingDriversStopsTheOldOneBeforeTheNewOneRenders) {
    ManualClock clock;
    ScopedClock scoped(clock);
    AudioGraph graph;
    Source s;
    graph.mixer().setInputCallback(0, &Source::render, &s);
    auto null = std::make_shared<NullDriver>(44100, 256, &clock);
    graph.setDriver(null);
    ASSERT_TRUE(graph.start());
    clock.advance(0.5);
    auto offline = std::make_shared<OfflineDriver>();
    graph.setDriver(offline);  // the running graph moves over
    EXPECT_FALSE(null->isRunning());
    EXPECT_TRUE(offline->isRunning());
    const auto nullFrames = null->framesRendered();
    // The render mark is free for this thread now (a second holder aborts
    // in checking builds).
    ASSERT_TRUE(offline->renderCycles(4));
    clock.advance(0.5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(null->framesRendered(), nullFrames);
    EXPECT_EQ(graph.framesRendered(), nullFrames + 4 * 256);
}

}  // namespace
}  // namespace nw::platform::audio
