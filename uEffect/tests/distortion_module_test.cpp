// The distortion module on the recording host.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ModuleChecks.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::RecordingHost;

// Checks the distortion module through the coefficients and the call log of a recording host.
// Filter tests turn groups of coefficient slots into a gain in dB at a given frequency, while the
// switching test follows the output words over several ticks. start() and a later set() behave
// differently: a type chosen at start is loaded without a mute, and one chosen afterwards mutes
// first and returns on a later tick.
int16_t coef(const RecordingHost& h, int s) { return h.coefficients()[static_cast<std::size_t>(s)]; }

TEST(DistortionModule, AmplifierTypeZeroIsFlat) {
    RecordingHost host(DistortionModule, 2);
    host.setStartParam(1, 0);
    host.start();
    const test::FilterGroup groups[] = {{0x4C, 0x4D, -1, 0x4E, -1, 1, 1}, {0x52, 0x53, -1, 0x54, -1, 1, 1},
                                        {0x5C, 0x5D, 0x5E, 0x5F, 0x60, 2, 2}, {0x66, 0x67, 0x68, 0x69, 0x6A, 4, 4}};
    for (const auto& g : groups)
        for (double hz : {50.0, 1000.0, 8000.0}) EXPECT_NEAR(test::groupGainDb(host, g, hz, 44100), 0.0, 0.05) << g.b0;
    // Type 1 is not: its filter 4 lifts the top.
    RecordingHost type1(DistortionModule, 2);
    type1.setStartParam(1, 1);
    type1.start();
    // The counterpart to the flat check: without it, a gain helper that gave 0 dB for any input
    // would pass too.
    EXPECT_GT(std::fabs(test::groupGainDb(type1, groups[3], 8000, 44100)), 1.0);
}

TEST(DistortionModule, TypeSwitchMutesOnlyOutsideInitialisation) {
    RecordingHost host(DistortionModule, 2);
    host.setStartParam(1, 3);
    host.start();
    // Searches the whole log, because a mute that was lifted again before start() returned would
    // not show in the final words.
    for (const HostCall* c : test::callsOf(host, HostCall::Kind::Coefficients))
        for (const auto& [s, w] : c->pairs)
            if (s == 0x06 || s == 0x07) {
                EXPECT_NE(w, 0) << "muted while initialising";
            }
    const int16_t wet = coef(host, 0x06);
    host.set(1, 1);
    EXPECT_EQ(coef(host, 0x06), 0);
    EXPECT_EQ(coef(host, 0x04), 0);
    // The mute holds for three more ticks and ends on the fourth, with the wet word back at its
    // earlier value.
    host.ticks(3);
    EXPECT_EQ(coef(host, 0x06), 0);
    host.tick();
    EXPECT_EQ(coef(host, 0x06), wet);
    RecordingHost fresh(DistortionModule, 2);
    fresh.setStartParam(1, 1);
    fresh.start();
    // After the switch from type 3 to type 1 the slots must equal those of a host started with
    // type 1, so nothing of type 3 may remain.
    for (int s = 0; s < 0x70; ++s) EXPECT_EQ(coef(host, s), coef(fresh, s)) << s;
}

TEST(DistortionModule, PostFilterKindsPassUnchanged) {
    for (uint16_t kind : {11, 12, 13}) {
        RecordingHost host(DistortionModule, 0);
        host.setStartExtra(1, kind);
        host.setStartExtra(2, 30);
        host.setStartExtra(3, 88);
        host.setStartExtra(4, 10);
        host.start();
        if (kind == 11) {
            EXPECT_EQ(coef(host, 0x42), 32767);  // +24 dB at shift 1 saturates
            EXPECT_EQ(coef(host, 0x47), 32767);
        } else {
            // Kinds 12 and 13 leave the ten slots 0x42 to 0x4B at zero, although frequency, level
            // and width values are supplied.
            for (int s = 0x42; s < 0x4C; ++s) EXPECT_EQ(coef(host, s), 0) << kind << " " << s;
        }
    }
}

TEST(DistortionModule, UnhandledVariantsDoNothing) {
    for (int v = 3; v < 9; ++v) {
        RecordingHost host(DistortionModule, v);
        host.start();
        EXPECT_TRUE(host.log().empty()) << v;
        uint16_t n;
        const uint16_t* codes;
        DistortionModule.GetParamMap(&host.prm(), 0, &n, &codes);
        // Must stop the test on a mismatch, since the loop below reads sixteen entries.
        ASSERT_EQ(n, 16);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(codes[i], 5 + i);
    }
}

}  // namespace
}  // namespace keff::up
