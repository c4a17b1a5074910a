// The compressor, enhancer and gates on the recording host.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// Tests the dynamics module: variants 0 and 3 are compressors, 1 is the enhancer and 5 a gate with
// auto-off. The first tests compare coefficients after start() with fixed values or with another
// variant. The gate tests play the signal side as well, by writing register 52, which the gate
// reads at its polls, and then follow its mute word in slot 53 and its Hold calls. The silence
// counter outlives a host, so the state in which a gate test starts matters.
TEST(DynamicsModule, EnvelopeWords) {
    RecordingHost host(DynamicsModule, 0);
    host.setStartParam(0, 0);
    host.setStartParam(1, 15);
    host.start();
    const auto& w = host.coefficients();
    EXPECT_EQ(w[56], 367);
    EXPECT_EQ(w[54], 367);
    EXPECT_EQ(w[55], 32033);
    EXPECT_EQ(w[23], 32766);
    EXPECT_EQ(w[26], 32766);
    EXPECT_EQ(w[28], 2);
    EXPECT_EQ(w[25], 0);
    host.set(3, 5);
    uint32_t start = 0;
    up_GetRomTableStart(5, &start);
    // Parameter 3 picks the wave table, and both address slots must point to the same start.
    EXPECT_EQ(host.addresses()[45], start);
    EXPECT_EQ(host.addresses()[48], start);
}

TEST(DynamicsModule, SecondCompressorSettingDoublesTheInputPair) {
    RecordingHost first(DynamicsModule, 0), second(DynamicsModule, 3);
    first.start();
    second.start();
    EXPECT_EQ(second.coefficients()[19], first.coefficients()[19] * 2);
    // 0.7071 * 8192 is cut to 5792 and halved to 2896; variant 3 keeps the full 5792.
    EXPECT_EQ(first.coefficients()[19], static_cast<int16_t>(0.70710677f * 8192) >> 1);
    const auto o = up_GetOutCoe(1, 64, 64, 2);
    EXPECT_EQ(first.coefficients()[90], o);
    EXPECT_EQ(first.coefficients()[93], o);
    // The second output word moves from slot 93 to slot 91, and the slot left behind must be 0.
    EXPECT_EQ(second.coefficients()[93], 0);
    EXPECT_EQ(second.coefficients()[91], o);
}

TEST(DynamicsModule, EnhancerDrivesAndMixesItsHighPass) {
    RecordingHost host(DynamicsModule, 1);
    host.setStartParam(0, 46);  // 4 kHz
    host.setStartParam(1, 100);
    host.start();
    // 32767 * 100 / 127 is 25800 with the fraction cut.
    EXPECT_EQ(host.coefficients()[18], 25800);
    EXPECT_EQ(host.coefficients()[10], 25800);
    const test::FilterGroup second{17, 13, 14, 15, 16, 1, 1};
    // The gain at the corner is 0.7, or -3.1 dB. A decade lower it must be under -30 dB, which a
    // single first-order stage, falling 20 dB a decade, could not reach.
    EXPECT_NEAR(test::groupGainDb(host, second, 4000, 44100), 20 * std::log10(0.7), 0.05);
    EXPECT_LT(test::groupGainDb(host, second, 400, 44100), -30);
    EXPECT_EQ(host.coefficients()[35], 0x4000);
    EXPECT_EQ(host.coefficients()[34], 0x5000);
}

// The auto-off gate polls every ten ticks; its silence counter is shared by the
// whole library, so each case starts from a poll that hears a signal.
TEST(DynamicsModule, AutoOffGateMutesAfterItsHoldTime) {
    struct Case {
        int hold, release;
        int autoOff;
        int mutingPoll;  // 0: never mutes
    } cases[] = {{15, 3, 1, 146}, {0, 0, 1, 1}, {1, 15, 1, 6}, {15, 3, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hold * 100 + c.autoOff);
        RecordingHost host(DynamicsModule, 5);
        host.setStartParam(4, static_cast<uint16_t>(c.hold));
        host.setStartParam(1, static_cast<uint16_t>(c.release));
        host.setStartParam(15, static_cast<uint16_t>(c.autoOff));
        // A non-zero upper half counts as a signal, so the poll inside start() begins from a
        // cleared silence count.
        host.setRegister(52, 0x00010000);
        host.start();
        EXPECT_EQ(host.coefficients()[53], 0x7FFF);
        host.setRegister(52, 0x0000FFFF);  // only the upper half counts
        host.clearLog();
        int polls = 0, muted = 0;
        // 1600 ticks make 160 polls, enough for the longest case, which mutes at poll 146. The
        // loop ends on the muting tick itself.
        for (int tick = 1; tick <= 1600 && !muted; ++tick) {
            host.tick();
            if (tick % 10 == 0) {
                ++polls;
                if (host.coefficients()[53] == 0) muted = polls;
            }
        }
        EXPECT_EQ(muted, c.mutingPoll);
        const auto holds = test::callsOf(host, HostCall::Kind::Hold);
        ASSERT_FALSE(holds.empty());
        const int holdValues[16] = {27, 30, 33, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 48, 52};
        // Muting sends the hold value selected by the release parameter: release 3 gives 35 and
        // release 15 gives 52. A gate that stays open sends 1.
        EXPECT_EQ(holds.back()->a, c.mutingPoll ? holdValues[c.release] : 1);
        if (c.mutingPoll > 1) {
            EXPECT_EQ(holds[holds.size() - 2]->a, 1);
        }
        // A signal releases the hold and unmutes at the next poll.
        host.setRegister(52, 0x00020000);
        // The loop ended on a multiple of ten, so ten ticks reach exactly the next poll.
        host.ticks(10);
        EXPECT_EQ(test::callsOf(host, HostCall::Kind::Hold).back()->a, 1);
        EXPECT_EQ(host.coefficients()[53], 0x7FFF);
    }
}

TEST(DynamicsModule, AutoOffGateAtHoldZeroMutesAtTheFirstPoll) {
    RecordingHost host(DynamicsModule, 5);
    host.setStartParam(4, 0);
    host.setStartParam(1, 0);
    host.setStartParam(15, 1);
    host.start();  // the first poll runs inside message 0, and hears nothing
    EXPECT_EQ(host.coefficients()[53], 0);
    EXPECT_EQ(test::callsOf(host, HostCall::Kind::Hold).back()->a, 27);
    // Polling goes on while the gate is muted; without it a returning signal could not open the
    // gate again.
    EXPECT_TRUE(host.deferredPending());
    host.set(15, 0);  // switching auto-off off polls at once
    // Register 52 is still silent here, so the gate opens because of the switch and not because of
    // a signal.
    EXPECT_EQ(host.coefficients()[53], 0x7FFF);
}

}  // namespace
}  // namespace keff::up
