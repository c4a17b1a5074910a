#include <gtest/gtest.h>

#include <atomic>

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
