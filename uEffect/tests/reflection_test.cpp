// The reflection and diffusion generators, and the reflection module on the
// recording host.
#include <gtest/gtest.h>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostOptions;
using testing::RecordingHost;

// In each case the reflection line starts 258 words after the first feedback tap: 1627 - 1369 =
// 258 at 44100 and 1746 - 1488 = 258 at 48000. A change to the diffuser lengths has to move both
// figures together.
TEST(ReflectionModule, MemoryBasesFollowTheDiffuserLayoutOfTheBand) {
    struct Case {
        int variant, type;
        uint32_t rate, feedback, reflection;
    } cases[] = {{0, 0, 44100, 1369, 1627}, {0, 1, 44100, 3064, 3322}, {0, 2, 44100, 1890, 2148},
                 {1, 3, 44100, 1369, 1627}, {1, 5, 44100, 1890, 2148}, {2, 1, 44100, 3287, 3545},
                 {3, 0, 44100, 1890, 2148}, {0, 0, 48000, 1488, 1746}};
    for (const Case& c : cases) {
        // The trace number packs the case: variant 1, type 3 at 44100 prints 130, and a last digit
        // of 1 marks 48000.
        SCOPED_TRACE(c.variant * 100 + c.type * 10 + (c.rate == 48000));
        HostOptions o;
        o.sampleRate = c.rate;
        RecordingHost host(ReflectionModule, c.variant, o);
        host.setStartParam(0, static_cast<uint16_t>(c.type));
        host.setStartParam(2, 0);  // spread 0: feedback taps H, H + 1, H + 2, H + 3
        host.start();
        EXPECT_EQ(host.addresses()[28], c.feedback);
        EXPECT_EQ(host.addresses()[31], c.feedback + 3);
        EXPECT_EQ(host.addresses()[0], c.reflection);
        EXPECT_EQ(host.addresses()[20], 0u);
        // The diffusers end before the feedback taps begin, whatever the band.
        EXPECT_LT(host.addresses()[27], c.feedback);
    }
    // At these rates only the order is checked, with a nonzero spread: diffusers, then feedback
    // taps, then the reflection line.
    for (uint32_t rate : {22050u, 32000u, 48000u, 96000u}) {
        HostOptions o;
        o.sampleRate = rate;
        RecordingHost host(ReflectionModule, 0, o);
        host.setStartParam(2, 10);
        host.start();
        EXPECT_LT(host.addresses()[27], host.addresses()[28]) << rate;
        EXPECT_LT(host.addresses()[31], host.addresses()[0]) << rate;
    }
}

TEST(ReflectionModule, TapsSitAtTheirTimesBehindThePreDelay) {
    // Hundredths of a millisecond: 110 is 1.1 ms, or 110 / 100000 * 44100 = 48.5 samples.
    // Addresses are whole words, hence the tolerance of one word below.
    const double times[18] = {0, 110, 180, 260, 550, 610, 670, 850, 1060, 1170, 1410, 1580, 1760, 2010, 2270, 2640, 2840, 3080};
    RecordingHost host(ReflectionModule, 0);
    host.setStartParam(0, 0);
    host.setStartParam(1, 6);  // room scale 10: times as stored
    host.setStartParam(3, 20);
    host.start();
    const uint32_t start = host.addresses()[0];
    const uint32_t preDelay = up_CalDly10(44100, DelayTable200[20]);
    for (int i = 0; i < 18; ++i) {
        // Taps count from one word past the pre-delay, so even the tap at time 0 does not sit on
        // the base address.
        const double want = start + preDelay + 1 + times[i] / 100000.0 * 44100;
        EXPECT_NEAR(host.addresses()[1 + i], want, 1.0) << i;
    }
    // The slot after the 18 taps repeats the last tap's address.
    EXPECT_EQ(host.addresses()[19], host.addresses()[18]);
    // Liveness 5 reads the stored level itself: 255 is the top of the tap table.
    EXPECT_EQ(host.coefficients()[0], 32760 >> 1);
}

TEST(ReflectionModule, LateTapsOfALargeRoomGoToTheLastAddressSilenced) {
    HostOptions o;
    o.memoryWords = 65536;
    RecordingHost host(ReflectionModule, 2);
    host.setStartParam(1, 127);
    host.setStartParam(3, 127);
    host.start();
    int silenced = 0;
    for (int i = 0; i < 18; ++i) {
        ASSERT_LE(host.addresses()[1 + i], 65535u);
        // A tap that would fall past the end of memory is parked on the last word, and its gain
        // must be zero or that word would be heard as a false reflection.
        if (host.addresses()[1 + i] == 65535u) {
            EXPECT_EQ(host.coefficients()[i], 0);
            ++silenced;
        }
    }
    // Guards the loop above: with no parked tap its zero-gain check would never have run.
    EXPECT_GT(silenced, 0);
    EXPECT_EQ(host.coefficients()[15], 0);  // variant 2's last three words
    EXPECT_NE(host.coefficients()[0], 0);
    // The upper limit of the room scale follows the memory mode at the time of the call, so
    // switching the mode back restores 127 without a restart.
    host.prm().memoryMode = 1;
    EXPECT_EQ(host.range(0, 1), 44);
    host.prm().memoryMode = 0;
    EXPECT_EQ(host.range(0, 1), 127);
}

TEST(ReflectionModule, DelayHandlerPlacesItsTapAfter8192) {
    // Both counts are one sample short of 0.4 s: 17640 - 1 and 19200 - 1. The tap at 44100
    // therefore lands on 8192 + 17639 = 25831.
    for (auto [rate, samples] : {std::pair{44100u, 17639u}, std::pair{48000u, 19199u}}) {
        HostOptions o;
        o.sampleRate = rate;
        RecordingHost host(ReflectionModule, 4, o);
        host.setStartParam(0, 127);
        host.start();
        EXPECT_EQ(host.addresses()[32], 8192u);
        EXPECT_EQ(host.addresses()[33], 8192 + samples);
        EXPECT_EQ(host.addresses()[35], 8192 + samples);
        EXPECT_EQ(host.addresses()[20], 1u);  // its diffusers start at 1
    }
}

TEST(DiffusionGenerator, MasksSpreadAndShortTimes) {
    Diffusers d;
    up_CalDiffusers(0, 5, 20, 3, 4, 100, 44100, &d);
    ASSERT_EQ(d.count, 4);
    for (int i = 0; i < 4; ++i) {
        // With a first argument of 0 all four sections are switched off: first word 16384, last
        // word 0.
        EXPECT_EQ(d.words[4 * i], 16384);
        EXPECT_EQ(d.words[4 * i + 3], 0);
    }
    EXPECT_EQ(d.starts[0], 100u);
    EXPECT_EQ(d.ends[0], 100 + up_CalDly100(44100, 575) + 1);
    // Sections are chained with the next start one word after the previous end, so neighbours
    // share no address.
    EXPECT_EQ(d.starts[1], d.ends[0] + 1);
    up_CalDiffusers(0, 0, 20, 3, 4, 0, 44100, &d);  // spread 0: section 3 repeats section 2's length
    EXPECT_EQ(d.ends[3] - d.starts[3], d.ends[2] - d.starts[2]);
    up_CalDiffusers(4, 5, 20, 0, 6, 0, 44100, &d);
    ASSERT_EQ(d.count, 6);
    for (int i = 0; i < 6; ++i) {
        // The other three words derive from the gain g. If g were 8192, the section would hold
        // -8192, 8192, 24576, 8192.
        const int16_t g = d.words[4 * i + 3];
        EXPECT_GT(g, 0) << i;
        EXPECT_EQ(d.words[4 * i], -g);
        EXPECT_EQ(d.words[4 * i + 1], 16384 - g);
        EXPECT_EQ(d.words[4 * i + 2], 16384 + g);
    }
    // Saved now because the next call overwrites d.
    const int16_t full = d.words[3];
    up_CalDiffusers(4, 5, 0, 0, 6, 0, 44100, &d);  // reverb time 0 of pattern 0: 60 %
    EXPECT_EQ(d.words[3], static_cast<int16_t>(60 * full / 100));
    up_CalDiffusers(1, 5, 20, 0, 8, 0, 44100, &d);  // mask 40: sections 3 and 5; the extras restart at bit 0
    ASSERT_EQ(d.count, 8);
    // 40 is binary 101000, so bits 3 and 5 are set. Sections 6 and 7 reuse bits 0 and 1, which are
    // clear, and stay off.
    const bool on[8] = {false, false, false, true, false, true, false, false};
    // The first word tells the states apart: it is 16384 when off and -g, a negative number, when
    // on.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(d.words[4 * i] != 16384, on[i]) << i;
}

}  // namespace
}  // namespace keff::up
