// The converters' companions: the cancellation flag, the pair and the memory figures.
#include <gtest/gtest.h>

#include <vector>

#include "Arrangio/Canceller.h"
#include "Arrangio/MemoryInfo.h"
#include "Arrangio/StyleAndMap.h"

// The second cancel() must leave the flag set: it is a one-way switch, not a toggle.
TEST(Companions, CancellerIsSetOnceAndStays) {
    Arrangio::Canceller c;
    EXPECT_FALSE(c.isCanceled());
    c.cancel();
    c.cancel();
    EXPECT_TRUE(c.isCanceled());
}

TEST(Companions, StyleAndMapHoldsBoth) {
    const auto style = Arrangio::makeData({1, 2});
    Arrangio::StyleAndMap pair(style, "$end$,0,\n");
    EXPECT_EQ(pair.style(), style);
    EXPECT_EQ(pair.map(), "$end$,0,\n");
    pair.setMap("x");
    // A null style is accepted and read back as nullptr, and the map set just before stays "x".
    pair.setStyle(nullptr);
    EXPECT_EQ(pair.map(), "x");
    EXPECT_EQ(pair.style(), nullptr);
}

TEST(Companions, MemoryFiguresFollowTheProcess) {
    const auto before = Arrangio::MemoryInfo::used();
    EXPECT_GT(before.virtualSize, 0u);
    EXPECT_GT(before.residentSize, 0u);
    std::vector<char> touched(64 << 20, 1);  // 64 MiB, written so it is resident
    const auto after = Arrangio::MemoryInfo::used();
    // 64 MiB were touched but only 32 MiB of growth is asked for, which leaves room for other
    // pages of the process being dropped between the two readings.
    EXPECT_GE(after.residentSize, before.residentSize + (32u << 20)) << touched[12345];
    EXPECT_GE(after.userTime + after.systemTime, before.userTime + before.systemTime);
}
