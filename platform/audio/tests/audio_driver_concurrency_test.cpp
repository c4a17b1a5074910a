// Drivers with threads of their own: the null driver keeps time with the
// clock, and one driver at a time holds the render mark.
#include <gtest/gtest.h>

#include <thread>

#include "platform/audio/AudioDriver.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "support/TestSource.h"

namespace nw::platform::audio {
namespace {

using test::Source;

TEST(AudioDriver, NullDriverRendersWhatTheClockSaysIsDue) {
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

TEST(AudioDriver, ChangingDriversStopsTheOldOneBeforeTheNewOneRenders) {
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
