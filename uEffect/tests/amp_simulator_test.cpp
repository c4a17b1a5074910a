// The amplifier simulator on the recording host.
#include <gtest/gtest.h>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// Drive 1 gives curve index 1 * 100 / 127 = 0, hence the same first word, 8, as drive 0, although
// the second word already differs. At full drive and level, mode 1 gives an output word eight
// times that of mode 0, 4096 against 512.
TEST(AmpSimulator, DriveAndOutputLevelWords) {
    struct Case {
        int drive, level, mode;
        int16_t w0, w1, w2;
    } cases[] = {
        {0, 0, 0, 8, 0x0800, 0},
        {127, 127, 1, 32767, 0x1000, 4096},
        {127, 127, 0, 32767, 0x1000, 512},
        {7, 127, 1, 29, 0x1000, 4096},  // curve index 7 * 100 / 127 = 5
        {1, 127, 1, 8, 0x1000, 13307},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drive);
        HostOptions o;
        o.mode = static_cast<uint8_t>(c.mode);
        RecordingHost host(AmpSimulatorModule, 0, o);
        host.setStartParam(0, static_cast<uint16_t>(c.drive));
        host.setStartParam(3, static_cast<uint16_t>(c.level));
        host.start();
        EXPECT_EQ(host.coefficients()[12], c.w0);
        EXPECT_EQ(host.coefficients()[21], c.w1);
        EXPECT_EQ(host.coefficients()[29], c.w2);
    }
}

// Counts coefficient writes whose first pair is slot 8, the mark of a filter load here. Only
// entries since the last clearLog() count, and the empty test guards pairs[0].
int filterLoads(const RecordingHost& host) {
    int n = 0;
    for (const auto& c : host.log())
        if (c.kind == HostCall::Kind::Coefficients && !c.pairs.empty() && c.pairs[0].first == 8) ++n;
    return n;
}

// A type change mutes at once and loads four ticks later, and a second change restarts that wait.
// Type 2 would have loaded on the second of the three ticks after the change to 5, so a count of 0
// there shows it was dropped.
TEST(AmpSimulator, TypeChangesMuteAndLoadTheLastTypeOnce) {
    RecordingHost host(AmpSimulatorModule, 0);
    host.start();
    const int16_t level0 = host.coefficients()[0], level49 = host.coefficients()[49];
    ASSERT_NE(level0, 0);
    host.clearLog();
    host.set(1, 2);
    EXPECT_EQ(host.coefficients()[0], 0);
    EXPECT_EQ(host.coefficients()[1], 0);
    EXPECT_EQ(host.coefficients()[49], 0);
    host.ticks(2);
    host.set(1, 5);
    host.ticks(3);
    EXPECT_EQ(filterLoads(host), 0);
    EXPECT_EQ(host.coefficients()[0], 0);
    host.tick();  // the fourth tick after the second change
    EXPECT_EQ(filterLoads(host), 1);
    // Time for the levels to come back; more ticks must neither load again nor leave a deferred
    // call linked.
    host.ticks(10);
    EXPECT_EQ(filterLoads(host), 1);
    EXPECT_FALSE(host.deferredPending());
    EXPECT_EQ(host.coefficients()[0], level0);
    EXPECT_EQ(host.coefficients()[49], level49);
    // Type 5's last filter is a high shelf at index 38, +6 dB: the words are type 5's.
    RecordingHost fresh(AmpSimulatorModule, 0);
    fresh.setStartParam(1, 5);
    fresh.start();
    // Compares every slot with a host started on type 5, so a word left over from the start type
    // or type 2 would show.
    for (int s = 0; s < RecordingHost::kSlots; ++s) ASSERT_EQ(host.coefficients()[s], fresh.coefficients()[s]) << s;
}

TEST(AmpSimulator, TypeZeroLoadsUnityFiltersAndConnectionForcesWet) {
    HostOptions o;
    o.connection = 1;
    RecordingHost host(AmpSimulatorModule, 0, o);
    host.setStartParam(1, 0);
    host.setStartParam(9, 30);
    host.start();
    // A tolerance of 0 asks for exact words: 16384 in slots 11 and 37, 2048 in slot 47, 8192 in
    // slots 8 and 42.
    for (int s : {8, 11, 37, 42, 47}) EXPECT_NEAR(host.coefficients()[s], (16 >> (s == 11 || s == 37 ? 1 : s == 47 ? 4 : 2)) * 2048, 0) << s;
    EXPECT_EQ(host.prm().wetForced, 1);
    EXPECT_EQ(host.coefficients()[48], 0x4000);
    EXPECT_EQ(host.coefficients()[60], 0);  // dry: the fade at 1
    // Parameter 9 holds 30, yet the word is the one for 127 while the connection is on.
    EXPECT_EQ(host.coefficients()[61], up_GetWetCoe(0, 127, 64, 2));
    host.prm().connection = 0;
    // The same 30 is sent again because changing the Prm field alone tells the module nothing; the
    // message makes it work out the words afresh.
    host.set(9, 30);
    EXPECT_EQ(host.prm().wetForced, 0);
    EXPECT_EQ(host.coefficients()[48], 11599);
    EXPECT_EQ(host.coefficients()[61], up_GetWetCoe(0, 30, 64, 2));
}

TEST(AmpSimulator, AmplifierLevelExtraRewritesTheLevelWords) {
    RecordingHost host(AmpSimulatorModule, 0);
    host.start();
    host.clearLog();
    host.setExtra(1, 76);
    // The factor is 10^(12/20), or 12 dB, and 76 is 12 above 64. The product 16306.47 is cut to
    // 16306, not rounded.
    EXPECT_EQ(host.coefficients()[0], static_cast<int16_t>(3.981071705534972 * (8192 >> 1)));
    EXPECT_EQ(host.coefficients()[49], up_GetLvlCoe(64, 1));
    host.setExtra(2, 76);  // no such extra: nothing
    // Both entries come from extra 1; extra 2 is stored in the Prm but must cause no host call.
    EXPECT_EQ(host.log().size(), 2u);
}

}  // namespace
}  // namespace keff::up
