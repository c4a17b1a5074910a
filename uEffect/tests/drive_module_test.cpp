// The distortion family on the recording host.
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

// Tests the distortion family variant by variant on a recording host: filter corners, delay
// ranges, the user filter, tempo delays and the forced wet path. Variants select different signal
// chains, so a slot number has meaning together with the variant that the test starts. Options
// such as sample rate, memory size and connection are fixed when the host is built, and start
// parameters must be set before start(). Later changes go through set(), setExtra() or event().
TEST(DriveModule, CharacterRowsSetTheInputAndOutputCorners) {
    struct Case {
        int variant;
        double highPassHz, lowPassHz;
    } cases[] = {{0, 20, 10000}, {1, 50, 3200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        RecordingHost host(DriveModule, c.variant);
        host.start();
        const test::FilterGroup highPass{10, 6, 7, 8, 9, 1, 1}, lowPass{29, 30, -1, 31, -1, 1, 1};
        EXPECT_NEAR(test::groupGainDb(host, highPass, c.highPassHz, 44100), -3.0, 0.1);
        EXPECT_NEAR(test::groupGainDb(host, lowPass, c.lowPassHz, 44100), -3.0, 0.1);
        // A first-order high-pass at 50 Hz loses about 0.01 dB at 1 kHz, so the tolerance of 0.05
        // covers both variants.
        EXPECT_NEAR(test::groupGainDb(host, highPass, 1000, 44100), 0.0, 0.05);
    }
}

TEST(DriveModule, DelayRangeFollowsTheMemory) {
    RecordingHost host(DriveModule, 4);
    EXPECT_EQ(host.range(0, 0), 14860);
    EXPECT_EQ(host.range(1, 0), 1);
    host.setStartParam(0, 14860);
    host.start();
    for (int s : {60, 69, 66, 63}) EXPECT_EQ(host.addresses()[s], 65531u) << s;
    HostOptions none;
    none.sampleRate = 0;
    RecordingHost silent(DriveModule, 4, none);
    // Without a sample rate no delay time can be worked out, and the range is 0.
    EXPECT_EQ(silent.range(0, 0), 0);
    HostOptions huge;
    huge.memoryWords = 1u << 24;
    RecordingHost large(DriveModule, 6, huge);
    // 2^24 words at 44100 Hz last about 3.8 million tenths of a millisecond, far beyond 16 bits.
    EXPECT_EQ(large.range(0, 2), 65535);  // held, not wrapped
    RecordingHost threeTap(DriveModule, 6);
    threeTap.setStartParam(0, 10);
    threeTap.setStartParam(1, 20);
    threeTap.setStartParam(2, 30);
    threeTap.start();
    // The taps do not follow slot order: parameters 0, 1 and 2 set slots 63, 69 and 60.
    EXPECT_EQ(threeTap.addresses()[63], up_CalDly10(44100, 10));
    EXPECT_EQ(threeTap.addresses()[69], up_CalDly10(44100, 20));
    EXPECT_EQ(threeTap.addresses()[60], up_CalDly10(44100, 30));
}

TEST(DriveModule, UserFilterSaturatesInsteadOfWrapping) {
    RecordingHost host(DriveModule, 0);
    host.start();
    host.prm().extra[1] = 11;
    host.prm().extra[3] = 88;
    host.setExtra(3, 88);
    // Level 64 gives 16384 and 88 is 24 dB more, a factor of about 15.8. The product, near 260000,
    // must stop at 32767 and not wrap to an arbitrary sign.
    EXPECT_EQ(host.coefficients()[38], 32767);
    host.setExtra(1, 11);
    host.setExtra(3, 64);
    EXPECT_EQ(host.coefficients()[38], 16384);
}

TEST(DriveModule, TempoDelaysMuteAndFollowOneTickLater) {
    RecordingHost host(DriveModule, 10);
    host.setStartParam(0, 11);  // a quarter note
    host.start();
    // At start the delay is in place at once, with the level up and no tick needed. 22049 samples
    // are the 500 ms of a quarter note at 120 BPM.
    EXPECT_EQ(host.addresses()[69], 22049u);
    EXPECT_EQ(host.coefficients()[4], 16384);
    host.set(0, 12);
    EXPECT_EQ(host.coefficients()[4], 0);
    // The old address must still stand while the level is 0; moving it before the mute would make
    // a click.
    EXPECT_EQ(host.addresses()[69], 22049u);
    host.tick();
    EXPECT_EQ(host.coefficients()[4], 16384);
    EXPECT_LT(host.addresses()[69], 65536u);  // a half note halved to fit the memory
    // The deferred call runs once and does not arm itself again.
    EXPECT_FALSE(host.deferredPending());
    host.prm().tempo = 600;
    host.event(11);
    host.tick();
    EXPECT_LT(host.addresses()[69], 65536u);
}

TEST(DriveModule, ConnectionOneForcesWetAndTheCompressorModeWord) {
    HostOptions o;
    o.connection = 1;
    RecordingHost host(DriveModule, 3, o);
    host.setStartParam(9, 20);
    host.start();
    EXPECT_EQ(host.prm().wetForced, 1);
    EXPECT_EQ(host.coefficients()[25], 8192);
    EXPECT_EQ(host.coefficients()[12], up_GetLvlCoe(64, 2));
    EXPECT_EQ(host.coefficients()[83], 0);
    // Parameter 9 was set to 20, yet the wet word is that of 127 and slot 83 is 0: the connection
    // overrides the stored mix.
    EXPECT_EQ(host.coefficients()[84], up_GetWetCoe(0, 127, 64, 2));
    RecordingHost plain(DriveModule, 0);
    plain.start();
    EXPECT_EQ(plain.coefficients()[25], 1448);
    EXPECT_EQ(plain.coefficients()[43], 367);
    EXPECT_EQ(plain.coefficients()[42], 32033);
    EXPECT_EQ(plain.coefficients()[19], 11);
    EXPECT_EQ(plain.addresses()[30], 4608u);  // wave table 9
}

TEST(DriveModule, VariantsWithoutAHandlerDescribeThemselves) {
    RecordingHost host(DriveModule, 13);
    EXPECT_EQ(DriveModule.GetTypeNumber(&host.prm(), 0), 0xF301);
    EXPECT_EQ(host.range(0, 1), 14860);
    // Clears the log before start(), so the count below covers that call alone.
    host.clearLog();
    host.start();
    EXPECT_EQ(host.log().size(), 3u);  // only the descriptor's settings
}

}  // namespace
}  // namespace keff::up
