#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

#include "platform/clock/Clock.h"

using nw::platform::ManualClock;

TEST(ManualClock, MovesOnlyForwardAndTellsListeners) {
    ManualClock c(1.0);
    int heard = 0;
    const int token = c.addListener([&] { ++heard; });
    c.advance(0.25);
    EXPECT_DOUBLE_EQ(c.now(), 1.25);
    c.set(0.5);  // backwards: ignored
    EXPECT_DOUBLE_EQ(c.now(), 1.25);
    c.set(3.0);
    EXPECT_DOUBLE_EQ(c.now(), 3.0);
    EXPECT_EQ(heard, 3);
    c.removeListener(token);
    c.advance(1.0);
    EXPECT_EQ(heard, 3);
}

TEST(Clock, ScopedClockInstallsAndRestores) {
    const double before = nw::platform::clock().now();
    {
        ManualClock manual(42.0);
        nw::platform::ScopedClock scope(manual);
        EXPECT_DOUBLE_EQ(nw::platform::clock().now(), 42.0);
    }
    EXPECT_GE(nw::platform::clock().now(), before);
    EXPECT_NE(nw::platform::clock().now(), 42.0);
}

namespace {
void readClockAtExit() {
    volatile double t = nw::platform::clock().now();
    (void)t;
}
}  // namespace

TEST(ClockDeathTest, ReadableWhileTheProcessExits) {
    // A fresh process, so the handler is registered before the clock's first
    // use: handlers and static destructors then run in reverse order, and the
    // handler reads the clock after everything made later has been torn down,
    // as a worker thread or a timer callback still running at exit would.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(readClockAtExit);
            readClockAtExit();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
