// The drive and delay module on the recording host.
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

using test::coef;

// Tests the drive and delay module in its variants with a free delay and with a tempo delay. This
// helper takes host options and turns on the shared base, with which delay addresses count from 0;
// without it the second base lies at half the memory. Most tests build their hosts through it, so
// expected addresses equal the computed delay lengths. Changes made after start() are then checked
// in the coefficients, addresses and control calls.
HostOptions shared(HostOptions o = {}) {
    o.sharedBase = true;
    return o;
}

// With parameter 9 at 100 the dry side uses 128 - 100 = 28. Drive 0 raises the dry level index
// from 64 to 67, which is 3 dB at 1 dB a step. Drive 256 has a low byte of 0 and so counts as
// drive 0.
TEST(DriveDelay, DriveZeroSwitchesTheRegistersAndRaisesTheDry) {
    struct Case {
        int variant;
        uint16_t drive;
        int control, dryIndex;
    } cases[] = {{0, 0, 10240, 67}, {0, 1, 0x3600, 64}, {1, 127, 0x3600, 64}, {2, 0, 10240, 67},
                 {3, 80, 0x3600, 64}, {0, 256, 10240, 67}};  // only the low byte counts
    for (const Case& c : cases) {
        RecordingHost host(DriveDelayModule, c.variant, shared());
        host.setStartParam(9, 100);
        host.start();
        // Drops the calls made by start(), so that the two control calls counted below come from
        // set() alone.
        host.clearLog();
        host.set(3, c.drive);
        const auto controls = test::callsOf(host, HostCall::Kind::Control);
        ASSERT_EQ(controls.size(), 2u) << c.drive;
        EXPECT_EQ(controls[0]->a, 88);
        EXPECT_EQ(controls[1]->a, 91);
        for (const auto* k : controls) {
            EXPECT_EQ(k->b, 0);
            EXPECT_EQ(k->c, c.control) << c.variant << " drive " << c.drive;
        }
        EXPECT_EQ(coef(host, 0x44), up_GetWetCoe(0, 28, c.dryIndex, 2)) << c.drive;
        EXPECT_EQ(coef(host, 0x46), up_GetWetCoe(0, 100, host.prm().extra[0], 2));
        EXPECT_EQ(coef(host, 0x49), up_GetWetCoe(0, 28, c.dryIndex, 2));
        EXPECT_EQ(coef(host, 0x48), up_GetWetCoe(0, 100, host.prm().extra[0], 1));
    }
}

TEST(DriveDelay, PresenceWords) {
    // The mode flag changes the law: parameter 10 at 127 gives 32766 in slot 0x4E with flag 0 and
    // 9559 with flag 1. The rows for parameter 12 fit -327680 / value with the fraction cut, so 11
    // gives -29789 and 120 gives -2730.
    struct Case {
        uint8_t flag;
        int index;
        uint16_t value;
        int slot;
        int16_t word;
    } cases[] = {
        {0, 12, 10, 0x50, -32768}, {0, 12, 11, 0x50, -29789}, {1, 12, 120, 0x50, -2730},
        {0, 11, 0, 0x4F, 8005},    {1, 11, 127, 0x4F, 32742}, {0, 10, 127, 0x4E, 32766},
        {0, 10, 127, 0x4D, 32767}, {1, 10, 32, 0x4E, 8704},   {1, 10, 127, 0x4E, 9559},
        {1, 10, 91, 0x4D, 32760},  {1, 10, 92, 0x4D, 32767},  {0, 13, 52, 0x53, 159},
        {0, 13, 67, 0x51, 32766},  {1, 13, 60, 0x53, -32768}, {1, 13, 60, 0x52, 32749},
    };
    for (const Case& c : cases) {
        HostOptions o = shared();
        o.mode = c.flag;
        RecordingHost host(DriveDelayModule, 0, o);
        host.start();
        host.set(c.index, c.value);
        EXPECT_EQ(coef(host, c.slot), c.word) << "flag " << int{c.flag} << " p" << c.index << "=" << c.value;
    }
}

TEST(DriveDelay, FreeDelayRunsFromTheSecondBase) {
    RecordingHost host(DriveDelayModule, 0, shared());
    host.start();
    EXPECT_EQ(host.range(0, 0), 14860);
    host.set(0, 14860);
    // 14860 tenths of a millisecond at 44100 Hz is about 65532 samples, just inside a memory of
    // 65536 words; one step more would pass its end.
    for (int s = 0; s < 4; ++s) EXPECT_EQ(host.addresses()[s], 65531u);
    RecordingHost halves(DriveDelayModule, 0);  // second base at half the memory
    halves.start();
    halves.set(0, 1000);
    EXPECT_EQ(halves.addresses()[0], 32768u + up_CalDly10(44100, 1000));
}

TEST(DriveDelay, TempoDelayMutesThenLands) {
    RecordingHost host(DriveDelayModule, 2, shared());
    host.setStartParam(9, 100);
    host.start();
    const int16_t mix = coef(host, 0x48);
    // With a mix word of 0, the muted and the restored state could not be told apart.
    ASSERT_NE(mix, 0);
    for (int index : {0, 7, 8}) {
        host.set(index, index == 0 ? 11 : 90);
        // The mute comes at once and the new addresses are checked one tick later, so the delay
        // jump is not heard.
        EXPECT_EQ(coef(host, 0x48), 0) << index;
        EXPECT_EQ(coef(host, 0x49), 0);
        host.tick();
        EXPECT_EQ(coef(host, 0x48), mix);
        uint32_t l[3];
        up_CalTempoDelays(44100, host.prm().tempo, 65536, host.prm().param[0], host.prm().param[7],
                          host.prm().param[8], l);
        // The three lengths feed four taps: l[2] goes to slots 0 and 2, l[0] to slot 1 and l[1] to
        // slot 3.
        EXPECT_EQ(host.addresses()[0], l[2]);
        EXPECT_EQ(host.addresses()[1], l[0]);
        EXPECT_EQ(host.addresses()[2], l[2]);
        EXPECT_EQ(host.addresses()[3], l[1]);
    }
    // A tempo change re-reads the note length; the free delay ignores it.
    host.prm().tempo = 600;
    // Writing prm().tempo does not move the taps by itself; event 11 starts the change, and it
    // lands on the next tick.
    host.event(11);
    host.tick();
    uint32_t l[3];
    up_CalTempoDelays(44100, 600, 65536, 11, 90, 90, l);
    EXPECT_EQ(host.addresses()[1], l[0]);
    RecordingHost free(DriveDelayModule, 0, shared());
    free.start();
    free.clearLog();
    free.event(11);
    EXPECT_TRUE(free.log().empty());
}

}  // namespace
}  // namespace keff::up
