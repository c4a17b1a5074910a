// Accelerometer updates arrive on their queue at the set interval of the
// injectable clock, report a device at rest, and stop when asked.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/clock/Clock.h"
#include "platform/motion/MotionManager.h"

namespace nw::platform::motion {
namespace {

TEST(MotionManager, UpdatesComeAtTheIntervalAtRestOnTheirQueueUntilStopped) {
    ManualClock clock;
    // The manual clock is in place before the updates start, so the timer runs on it.
    ScopedClock scoped(clock);
    auto queue = dispatch::makeSerialQueue("motion-test");
    MotionManager m;
    EXPECT_FALSE(m.isAccelerometerAvailable());
    m.setAccelerometerUpdateInterval(0.005);
    std::atomic<int> updates{0}, moving{0}, offQueue{0};
    m.startAccelerometerUpdates(queue, [&](const Acceleration& a) {
        if (a.x != 0 || a.y != 0 || a.z != 0) ++moving;
        if (!queue->isCurrent()) ++offQueue;
        // Counted last, so once waitFor sees update n the other two counters already include it.
        ++updates;
    });
    EXPECT_TRUE(m.isAccelerometerActive());
    auto waitFor = [&](int n) {
        // Waits up to about two seconds of real time for the queue's thread. A timeout is not
        // reported here; the check after it fails.
        for (int i = 0; i < 2000 && updates.load() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    clock.advance(0.004);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(updates.load(), 0);  // not yet due
    for (int i = 1; i <= 3; ++i) {
        // The clock reads 0.009, 0.014 and 0.019 in turn, passing the due times 0.005, 0.010 and
        // 0.015 one at a time.
        clock.advance(0.005);
        waitFor(i);
        EXPECT_EQ(updates.load(), i);
    }
    m.stopAccelerometerUpdates();
    EXPECT_FALSE(m.isAccelerometerActive());
    // Long enough for 200 more updates if the timer were still running.
    clock.advance(1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(updates.load(), 3);
    EXPECT_EQ(moving.load(), 0);
    EXPECT_EQ(offQueue.load(), 0);
}

}  // namespace
}  // namespace nw::platform::motion
