// Device loss through RtAudio's context-free error callback: the running
// driver reports a stream error on the main queue, where the graph's owner
// moves to the null driver. No device is needed: the test marks the driver
// as the running one and calls the error callback as RtAudio would.
#include <gtest/gtest.h>

#include <memory>

#include "platform/audio/AudioDriver.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::platform::audio {
namespace {

struct LossCounter {
    int calls = 0;
    bool onMainThread = true;
};

// The engine's reaction, as the engine does it: the null driver takes over.
void watch(AudioGraph& graph, LossCounter& counter) {
    graph.setDeviceLostHandler([&graph, &counter] {
        ++counter.calls;
        if (!dispatch::isMainThread()) counter.onMainThread = false;
        graph.setDriver(std::make_shared<NullDriver>(44100, 256));
    });
}

TEST(RtAudioDeviceLoss, AStreamErrorOfTheRunningDriverMovesTheGraphToTheNullDriverOnTheMainQueue) {
    dispatch::markMainThread();
    AudioGraph graph;
    LossCounter counter;
    watch(graph, counter);
    auto driver = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack);
    graph.setDriver(driver);

    // Not running: nobody is told.
    RtAudioDriver::reportStreamErrorForTesting(false, "not running");
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 0);

    // Stopped after running: nobody either.
    driver->activateForTesting();
    ASSERT_TRUE(graph.stop());
    RtAudioDriver::reportStreamErrorForTesting(false, "after stop");
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 0);

    // Running: a warning is kept for the log, an error is a loss, reported on
    // the main queue, not on the thread that reported it.
    driver->activateForTesting();
    RtAudioDriver::reportStreamErrorForTesting(true, "a warning");
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(driver->lastError(), "a warning");
    RtAudioDriver::reportStreamErrorForTesting(false, "device gone");
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(driver->lastError(), "device gone");
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_TRUE(counter.onMainThread);
    ASSERT_TRUE(graph.driver());
    EXPECT_STREQ(graph.driver()->name(), "null");

    // The lost driver was let go: later errors reach nobody.
    RtAudioDriver::reportStreamErrorForTesting(false, "again");
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 1);
}

TEST(RtAudioDeviceLoss, ALossStillQueuedWhenItsDriverIsReplacedOrDestroyedCallsNothing) {
    dispatch::markMainThread();
    AudioGraph graph;
    LossCounter counter;
    watch(graph, counter);

    // Replaced before the main queue ran the report.
    auto first = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack);
    graph.setDriver(first);
    first->activateForTesting();
    RtAudioDriver::reportStreamErrorForTesting(false, "gone");
    graph.setDriver(std::make_shared<OfflineDriver>());
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 0);
    EXPECT_STREQ(graph.driver()->name(), "offline");

    // Destroyed before the main queue ran the report.
    {
        auto second = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack);
        graph.setDriver(second);
        second->activateForTesting();
        RtAudioDriver::reportStreamErrorForTesting(false, "gone");
        graph.setDriver(nullptr);
    }
    RtAudioDriver::reportStreamErrorForTesting(false, "after its end");
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 0);

    // One loss per start: a burst of errors moves the graph once.
    auto third = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Jack);
    graph.setDriver(third);
    third->activateForTesting();
    for (int i = 0; i < 5; ++i) RtAudioDriver::reportStreamErrorForTesting(false, "gone");
    dispatch::drainMainQueue();
    EXPECT_EQ(counter.calls, 1);
    EXPECT_STREQ(graph.driver()->name(), "null");
}

}  // namespace
}  // namespace nw::platform::audio
