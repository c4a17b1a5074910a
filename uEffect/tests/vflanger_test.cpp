// VFlanger on the recording host.
#include <gtest/gtest.h>

#include "support/ModuleChecks.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// Drives the VFlanger module on a recording host and compares the coefficient words, addresses and
// table memory it leaves behind with fixed numbers. Options go in when the host is built and start
// parameters before start; set then sends single changes to the running module. The tests read the
// words back by slot through this helper. A new host for each case keeps one case's state out of
// the next.
int16_t coef(const RecordingHost& h, int s) { return h.coefficients()[static_cast<std::size_t>(s)]; }

TEST(VFlanger, FeedbackSignAndTheWetWords) {
    RecordingHost host(VFlanger, 0);
    host.setStartParam(9, 100);
    host.start();
    // Parameter 4 is centred on 100: the feedback word is (value - 100) / 100 of 32767, so 100
    // gives 0, 150 gives 16384 and 0 gives -32767.
    host.set(4, 100);
    EXPECT_EQ(coef(host, 0x0D), 0);
    EXPECT_EQ(coef(host, 0x0E), 0);
    const int16_t wet = coef(host, 0x2C);
    // A zero here would let the sign checks below pass without showing anything, as -0 equals 0.
    ASSERT_GT(wet, 0);
    host.set(4, 150);
    EXPECT_EQ(coef(host, 0x0D), 16384);  // round(32767 / 2)
    EXPECT_EQ(coef(host, 0x2C), wet);
    host.set(4, 0);
    EXPECT_EQ(coef(host, 0x0D), -32767);
    // Negative feedback also turns the sign of the wet words, while positive feedback left 0x2C as
    // it was.
    EXPECT_EQ(coef(host, 0x2C), -wet);
    EXPECT_EQ(coef(host, 0x2D), -wet);
    EXPECT_EQ(coef(host, 0x2A), 0);
    EXPECT_EQ(coef(host, 0x26), 8192);
}

TEST(VFlanger, SpeedWordsByMode) {
    struct Case {
        uint16_t mode, speed;
        int16_t word;
    } cases[] = {  // mode 2 below 127: from the exponential formula, worked in Python
        {2, 127, 412}, {2, 0, 1}, {0, 50, 32767}, {1, 0, 5}, {1, 127, 128}, {2, 120, 287}};
    for (const Case& c : cases) {
        RecordingHost host(VFlanger, 0);
        host.setStartParam(2, c.mode);
        host.setStartParam(0, c.speed);
        host.start();
        for (int s = 0x01; s <= 0x04; ++s) EXPECT_EQ(coef(host, s), c.word) << c.mode << " " << c.speed;
    }
}

TEST(VFlanger, MemoryModeOneRunsFromFixedAddresses) {
    HostOptions o;
    o.memoryMode = 1;
    // Far below the 2144 words the curve takes, so a load attempted in this mode could not fit.
    o.tableSize = 16;  // not needed without the curve
    RecordingHost host(VFlanger, 0, o);
    EXPECT_EQ(host.range(0, 2), 1);
    host.start();
    EXPECT_TRUE(test::callsOf(host, HostCall::Kind::LoadTable).empty());
    for (int s = 0; s < 4; ++s) EXPECT_EQ(host.addresses()[s], 5384u);
    RecordingHost normal(VFlanger, 0);
    EXPECT_EQ(normal.range(0, 2), 2);
}

TEST(VFlanger, SweepCurveLoadsIntoTableMemory) {
    HostOptions o;
    o.tableSize = 2144;
    RecordingHost host(VFlanger, 0, o);
    host.start();
    ASSERT_TRUE(host.fault().empty()) << host.fault();
    EXPECT_FALSE(host.tableAccess());
    const auto& t = host.tableMemory();
    const std::pair<int, int16_t> quoted[] = {{0, 32},      {64, 96},      {256, 343},    {512, 1667},
                                              {1024, 11071}, {1536, 20990}, {2047, 30889}, {2143, 32748}};
    for (auto [i, v] : quoted) EXPECT_EQ(t[static_cast<std::size_t>(i)], v) << i;
    for (std::size_t i = 1; i < 2144; ++i) ASSERT_GE(t[i], t[i - 1]) << i;
    // One word short. The host is built outside the death check, so the stop has to come from
    // start itself.
    o.tableSize = 2143;
    RecordingHost small(VFlanger, 0, o);
    EXPECT_DEATH(small.start(), "Prm->TableSize >= 2144");
}

TEST(VFlanger, DepthShapingAboveOneHundredUsesTheLastPercent) {
    for (uint16_t depth : {100, 101, 127}) {
        RecordingHost host(VFlanger, 0);
        host.setStartParam(15, 1);
        host.setStartParam(1, depth);
        host.start();
        host.set(15, 1);
        EXPECT_EQ(coef(host, 0x31), 16384);
        // 32767 * 12288 >> 15 is 12287, the same for the three depths, so the shaping holds its
        // value from 100 upwards.
        EXPECT_EQ(coef(host, 0x32), (32767 * 12288) >> 15) << depth;
        // The plain depth word is not held: it goes on from 400 at 100 to 508 at 127.
        EXPECT_EQ(coef(host, 0x05), 4 * depth);
    }
}

}  // namespace
}  // namespace keff::up
