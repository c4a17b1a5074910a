// The wall clock: the system's follows time(), a manual one goes where it is
// set (back as well), installation is scoped, and the time of day follows TZ
// as it stands at each call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/clock/WallClock.h"
#include "platform/testing/Process.h"

using nw::platform::ManualWallClock;

TEST(WallClock, SystemClockIsTheTimeOfDayAndAManualOneGoesBothWays) {
    const double before = static_cast<double>(std::time(nullptr));
    const double now = nw::platform::wallClock().secondsSince1970();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 5);

    ManualWallClock manual(1706969109.0);
    {
        nw::platform::ScopedWallClock scope(manual);
        manual.advance(-3600);  // set back an hour
        EXPECT_DOUBLE_EQ(nw::platform::wallClock().secondsSince1970(), 1706965509.0);
        manual.set(10.5);
        EXPECT_DOUBLE_EQ(nw::platform::wallClock().secondsSince1970(), 10.5);
    }
    EXPECT_GE(nw::platform::wallClock().secondsSince1970(), before);
}

TEST(WallClock, TimeOfDayFollowsTheZoneOfEachCall) {
    NW_REQUIRE_FILE("/usr/share/zoneinfo/Asia/Tokyo", "tzdata");
    struct Case {
        const char* zone;
        double t;
        int year, month, day, hour, minute, second;
    };
    const Case cases[] = {
        {"UTC", 1706969109.0, 2024, 2, 3, 14, 5, 9},
        {"Asia/Tokyo", 1706969109.0, 2024, 2, 3, 23, 5, 9},
        {"Asia/Tokyo", 1706969109.999, 2024, 2, 3, 23, 5, 9},  // whole seconds, cut
        {"UTC", -0.5, 1969, 12, 31, 23, 59, 59},                // before 1970, rounded down
    };
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + std::to_string(c.t));
        ::setenv("TZ", c.zone, 1);
        std::tm t{};
        ASSERT_TRUE(nw::platform::localTimeOfDay(c.t, t));
        EXPECT_EQ(t.tm_year + 1900, c.year);
        EXPECT_EQ(t.tm_mon + 1, c.month);
        EXPECT_EQ(t.tm_mday, c.day);
        EXPECT_EQ(t.tm_hour, c.hour);
        EXPECT_EQ(t.tm_min, c.minute);
        EXPECT_EQ(t.tm_sec, c.second);
    }
    std::tm t{};
    EXPECT_FALSE(nw::platform::localTimeOfDay(NAN, t));
    EXPECT_FALSE(nw::platform::localTimeOfDay(1e300, t));
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
}
