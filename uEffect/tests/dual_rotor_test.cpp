// The dual rotor on the recording host: words, and the speed ramps.
#include <gtest/gtest.h>

#include <cfenv>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// Tests the dual rotor module: its balance, phase and drive words, and the way its speeds ramp
// between slow and fast. This helper reads an oscillator's rate code from the low ten bits of its
// first word. Parameter 15 switches speed, parameters 0 and 2 are the horn's slow and fast values,
// and parameter 4 sets how gradually it moves. A switch takes its first step inside set(), and the
// rest follow from a deferred call every ten ticks, so the tests advance in blocks of ten.
int rateCode(const RecordingHost& h, int oscillator) { return h.oscillators()[2 * oscillator] & 0x3FF; }

TEST(DualRotor, BalanceAndSpreadWords) {
    RecordingHost host(DualRotorModule, 0);
    host.setStartParam(8, 64);
    host.setStartParam(14, 0);
    host.start();
    // 23170 is 32768 * 0.7071, or -3 dB, and 20853 is nine tenths of it. The same six words go to
    // slots 81 to 86 and 88 to 93; slot 87 between them is not part of either set.
    const int16_t words[6] = {17376, -2896, 23170, 10422, -2601, 20853};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(host.coefficients()[81 + i], words[i]) << i;
        EXPECT_EQ(host.coefficients()[88 + i], words[i]) << i;
    }
    // Entries 0 and 3 are fillers, since the loop skips those oscillators.
    const int phases[6] = {0, PhaseCodeTable[94], PhaseCodeTable[94], 0, PhaseCodeTable[64], PhaseCodeTable[64]};
    for (int n : {1, 2, 4, 5}) EXPECT_EQ((host.oscillators()[2 * n + 1] >> 8) & 0xF, phases[n]) << n;
    host.set(14, 20);
    // The spread is split evenly around entry 94: a value of 20 moves one oscillator down by 10 to
    // 84 and the other up by 10 to 104.
    EXPECT_EQ((host.oscillators()[3] >> 8) & 0xF, PhaseCodeTable[84]);
    EXPECT_EQ((host.oscillators()[5] >> 8) & 0xF, PhaseCodeTable[104]);
}

TEST(DualRotor, AccelerationZeroReachesTheTargetInOneStepWithoutDividingByZero) {
    for (int variant : {0, 3, 4}) {
        SCOPED_TRACE(variant);
        RecordingHost host(DualRotorModule, variant);
        host.setStartParam(0, 10);
        host.setStartParam(2, 120);
        host.setStartParam(4, 0);
        host.setStartParam(5, 0);
        host.setStartParam(15, 0);
        if (variant == 4) host.setStartExtra(18, 50);
        host.start();
        // Makes a floating-point division by zero raise SIGFPE; by default it would quietly give
        // infinity or NaN, and the test could still pass.
        feenableexcept(FE_DIVBYZERO | FE_INVALID);
        host.set(15, 1);
        // With acceleration 0 the target is reached inside set(), so no deferred call may be left
        // waiting.
        EXPECT_FALSE(host.deferredPending());
        host.set(4, 1);  // variant 4 slowing: 1 * 50 / 100 = 0
        host.set(15, 0);
        host.ticks(10);
        // The trap setting belongs to the thread and would otherwise stay on for the tests that
        // run afterwards.
        fedisableexcept(FE_DIVBYZERO | FE_INVALID);
        EXPECT_FALSE(host.deferredPending());
        EXPECT_EQ(rateCode(host, 0), RateCodeTable[10]);
    }
}

// The horn goes from 20 to 100 with acceleration 10, which makes (100 - 20) / 10 = 8 a step: 28 at
// once, then 36, 44 and so on.
TEST(DualRotor, RampArrivesInItsStepsWithoutPassingThenStops) {
    RecordingHost host(DualRotorModule, 0);
    host.setStartParam(0, 20);
    host.setStartParam(2, 100);
    host.setStartParam(4, 10);
    host.setStartParam(1, 30);
    host.setStartParam(3, 70);
    host.setStartParam(5, 0);  // the rotor jumps, so only the horn ramps
    host.setStartParam(15, 0);
    host.start();
    host.set(15, 1);  // the first step runs at once
    int steps = 1;
    float last = host.prm().state->value[0];
    // The exact comparison holds only if the last step lands on the target itself. A ramp that
    // stopped beside it would run to the limit of 50 and fail the check on steps.
    while (host.prm().state->value[0] != 100.0f && steps < 50) {
        host.ticks(10);
        ++steps;
        const float now = host.prm().state->value[0];
        ASSERT_GT(now, last);
        ASSERT_LE(now, 100.0f);
        EXPECT_EQ(rateCode(host, 0), RateCodeTable[static_cast<int>(now)]);
        last = now;
    }
    // Rounding in the float sum may leave a tiny rest after ten steps, which takes an eleventh.
    EXPECT_TRUE(steps == 10 || steps == 11) << steps;
    EXPECT_FALSE(host.prm().state->call.linked);
    host.clearLog();
    host.ticks(30);
    // A finished ramp must not go on writing the same rate.
    EXPECT_TRUE(host.log().empty());
    // A switch mid-ramp turns back from where the ramp is.
    host.set(15, 0);
    host.ticks(20);
    const float mid = host.prm().state->value[0];
    EXPECT_LT(mid, 100.0f);
    EXPECT_GT(mid, 20.0f);
    host.set(15, 1);
    EXPECT_GT(host.prm().state->value[0], mid);
    // The step is still 8, so it comes from the whole span between slow and fast, not from the
    // distance that is left after turning back.
    EXPECT_NEAR(host.prm().state->value[0], mid + 8.0f, 1e-3);
}

TEST(DualRotor, SpeedTableVariantRampsInHzAndInstallsItsHook) {
    RecordingHost host(DualRotorModule, 3);
    host.setStartParam(0, 40);
    host.setStartParam(2, 120);
    host.setStartParam(4, 4);
    host.setStartParam(15, 0);
    host.start();
    EXPECT_EQ(rateCode(host, 0), RateCodeTable[40]);
    host.set(15, 1);
    int lastValue = 40;
    for (int i = 0; i < 10 && host.deferredPending(); ++i) {
        host.ticks(10);
        int value = 0;
        while (value < 127 && RateCodeTable[value] != rateCode(host, 0)) ++value;
        EXPECT_GE(value, lastValue);
        EXPECT_LE(value, 120);
        lastValue = value;
    }
    EXPECT_EQ(rateCode(host, 0), RateCodeTable[120]);
    ASSERT_NE(host.prm().loadHook, nullptr);
    host.clearLog();
    // Calls the installed hook directly, after clearing the log, so the two control calls recorded
    // are its own.
    host.prm().loadHook(&host.prm());
    const auto controls = test::callsOf(host, HostCall::Kind::Control);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0]->a, 86);
    EXPECT_EQ(controls[0]->c, 0x1000);
    EXPECT_EQ(controls[1]->a, 93);
    EXPECT_EQ(controls[1]->c, 0x0700);
    EXPECT_EQ(host.coefficients()[18], 0x77F3);
}

TEST(DualRotor, DriveWordsBySwitchAndHandler) {
    struct Case {
        int variant, sw, drive;
        int16_t horn0, horn2, hornLevel;
    } cases[] = {
        {0, 1, 127, static_cast<int16_t>(0x8000), static_cast<int16_t>(-(82 * 32768 / 127)), static_cast<int16_t>(16384)},
        {0, 0, 8, static_cast<int16_t>(-(57 * 32768 / 127)), static_cast<int16_t>(-(37 * 32768 / 127)), static_cast<int16_t>(10 * 16384 / 127)},
        {1, 0, 10, static_cast<int16_t>(-(30 * 32768 / 127)), static_cast<int16_t>(-(30 * 32768 / 127)), static_cast<int16_t>(10 * 16384 / 127)},
    };
    for (const Case& c : cases) {
        RecordingHost host(DualRotorModule, c.variant);
        host.setStartParam(15, static_cast<uint16_t>(c.sw));
        host.setStartParam(6, static_cast<uint16_t>(c.drive));
        host.start();
        EXPECT_EQ(host.coefficients()[2], c.horn0) << c.variant << c.sw;
        EXPECT_EQ(host.coefficients()[10], c.horn2) << c.variant << c.sw;
        EXPECT_EQ(host.coefficients()[1], c.hornLevel) << c.variant << c.sw;
    }
}

}  // namespace
}  // namespace keff::up
