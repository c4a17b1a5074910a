// The ring modulators on the recording host; the sine in table memory is
// measured by numpy.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/testing/Process.h"
#include "support/ModuleChecks.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

using test::coef;

TEST(RingMod, SineInTableMemoryIsOneCleanCycle) {
    NW_REQUIRE_PYTHON("numpy");
    for (int variant : {0, 1}) {
        RecordingHost host(RingModModule, variant);
        host.start();
        ASSERT_TRUE(host.fault().empty()) << host.fault();
        // Start has to close table access again after loading the sine.
        EXPECT_FALSE(host.tableAccess());
        const auto& t = host.tableMemory();
        // The cycle has 256 points, and word 256 repeats word 0.
        EXPECT_EQ(t[256], t[0]);
        std::ostringstream in;
        // The repeated point is left out. With 257 values the block would no longer be one whole
        // period, and the spectrum would smear into other bins.
        for (int i = 0; i < 256; ++i) in << t[static_cast<std::size_t>(i)] << ' ';
        // The script wants the peak in bin 1, which means one cycle. A sine that starts 22/256 of
        // a cycle in has the angle 2 pi * 22 / 256 - pi / 2 there, and remainder wraps the
        // difference so that a full turn counts as none. Other bins, DC included, must lie 90 dB
        // lower.
        const auto r = nw::testing::runPython(R"(
import sys, math
import numpy as np
x = np.array([float(v) for v in sys.stdin.read().split()])
assert len(x) == 256, len(x)
X = np.fft.rfft(x)
mag = np.abs(X)
peak = int(np.argmax(mag))
assert peak == 1, "fundamental at bin %d" % peak
want = 2 * math.pi * 22 / 256 - math.pi / 2
err = math.remainder(float(np.angle(X[1])) - want, 2 * math.pi)
assert abs(err) < 1e-3, "phase off by %g rad" % err
others = np.delete(mag, 1)
worst = 20 * math.log10(max(others.max(), 1e-12) / mag[1])
assert worst <= -90, "a bin only %.1f dB below the fundamental" % worst
print("ok", worst)
)",
                                              {}, in.str());
        // A failed assert in the script gives a nonzero exit code, and its message reaches the
        // test output through r.err.
        EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    }
}

TEST(RingMod, CarrierWordsFromTheFrequencyTable) {
    // The word depends on both parameters: at carrier 127 the fine control alone moves it from
    // 7434 to 18066. The lowest setting still gives 1, not 0.
    struct Case {
        uint16_t carrier, fine;
        int16_t word;
    } cases[] = {{0, 0, 1}, {127, 127, 18066}, {127, 0, 7434}, {10, 64, 19}, {26, 127, 66}, {64, 1, 227}};
    for (const Case& c : cases) {
        RecordingHost host(RingModModule, 0);
        host.start();
        host.set(0, c.carrier);
        host.set(1, c.fine);
        EXPECT_EQ(coef(host, 0x30), c.word) << c.carrier << "/" << c.fine;
    }
}

// The depth word is 32 times the parameter, 100 * 32 = 3200 and 127 * 32 = 4064, but it is held at
// 0 while the rate is 0. A change of rate therefore has to rewrite the depth as well.
TEST(RingMod, VibratoDepthNeedsARate) {
    RecordingHost host(RingModModule, 0);
    host.setStartParam(3, 100);
    host.setStartParam(4, 0);
    host.start();
    EXPECT_EQ(coef(host, 0x31), 0);
    host.set(4, 20);
    EXPECT_EQ(coef(host, 0x31), 3200);
    const auto commits = test::callsOf(host, HostCall::Kind::Commit);
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.back()->a, 1);
    host.set(3, 127);
    EXPECT_EQ(coef(host, 0x31), 4064);
    host.set(4, 0);
    EXPECT_EQ(coef(host, 0x31), 0);
    // The waveform switch sets the oscillator's mode field.
    host.set(2, 1);
    // The mode field is bits 12 to 14 of the oscillator word; waveform 1 puts 4 there.
    EXPECT_EQ((host.oscillators()[1] >> 12) & 7, 4);
    host.set(2, 0);
    EXPECT_EQ((host.oscillators()[1] >> 12) & 7, 0);
}

TEST(RingMod, TooLittleTableMemoryStops) {
    struct Case {
        int variant;
        uint32_t size;
        // Used as a regular expression by EXPECT_DEATH, hence the escaped brackets and plus sign.
        const char* text;
    } cases[] = {{0, 256, "Prm->TableSize >= 257"}, {1, 1282, "Prm->TableSize >= \\( 1025 \\+ 258 \\)"}};
    // Each size is one word too small. Variant 0 needs 256 + 1 = 257 words, and variant 1 needs
    // 258 + 1025 = 1283 because its curve follows the sine. Adding one word must make start
    // succeed.
    for (const Case& c : cases) {
        HostOptions o;
        o.tableSize = c.size;
        RecordingHost small(RingModModule, c.variant, o);
        // The failing start runs in a child process, so the test itself carries on.
        EXPECT_DEATH(small.start(), c.text);
        o.tableSize = c.size + 1;
        RecordingHost enough(RingModModule, c.variant, o);
        enough.start();
        // The curve's last point sits at base + 1282: it must fit too.
        EXPECT_TRUE(enough.fault().empty()) << enough.fault();
        EXPECT_EQ(enough.tableMemory()[0], 16845) << c.variant;  // trunc(32767 sin(2 pi 22/256))
    }
}

TEST(DynaRingMod, SensitivityByFlagAndMode) {
    struct Case {
        uint8_t flag;
        uint16_t mode;
        int16_t word;
    } cases[] = {{0, 0, 12010}, {0, 1, 14650}, {1, 0, 2396}, {1, 1, 7958}};
    for (const Case& c : cases) {
        HostOptions o;
        o.mode = c.flag;
        RecordingHost host(RingModModule, 1, o);
        host.setStartParam(0, 127);
        host.setStartParam(6, c.mode);
        // Each mode has its own sensitivity parameter. Only the one for the mode under test is
        // raised, so reading the other one would show in the words.
        host.setStartExtra(5, c.mode == 0 ? 127 : 0);
        host.setStartExtra(6, c.mode == 1 ? 127 : 0);
        host.start();
        for (int s = 0x30; s < 0x34; ++s) EXPECT_EQ(coef(host, s), c.word) << int{c.flag} << c.mode;
    }
}

TEST(DynaRingMod, ModeChangeMutesThenSwitchesOneTickLater) {
    RecordingHost host(RingModModule, 1);
    host.setStartParam(0, 127);
    host.setStartParam(6, 0);
    host.setStartExtra(5, 127);
    host.setStartExtra(6, 127);
    host.start();
    EXPECT_EQ(coef(host, 0x00), 0x2000);
    EXPECT_EQ(coef(host, 0x39), 0x7FFF);
    // The change takes two steps. At once the words 0x00 and 0x01 drop to 0 while 0x39 still
    // selects the old mode. The next tick moves the selection to 0x3A, loads the new sensitivity
    // and brings 0x00 back, so the switch happens in silence.
    host.set(6, 1);
    EXPECT_EQ(coef(host, 0x00), 0);
    EXPECT_EQ(coef(host, 0x01), 0);
    EXPECT_EQ(coef(host, 0x39), 0x7FFF);
    host.tick();
    EXPECT_EQ(coef(host, 0x00), 0x2000);
    EXPECT_EQ(coef(host, 0x39), 0);
    EXPECT_EQ(coef(host, 0x3A), 0x7FFF);
    EXPECT_EQ(coef(host, 0x30), 14650);
}

TEST(DynaRingMod, SweepSpanAndCurve) {
    struct Case {
        uint16_t top, bottom;
        int16_t span, offset;
    } cases[] = {{127, 0, 32767, 0}, {100, 20, 20640, 5160}, {20, 100, 0, 25800}, {50, 50, 0, 12900}};
    for (const Case& c : cases)
        for (uint16_t curve : {0, 3}) {
            RecordingHost host(RingModModule, 1);
            host.setStartExtra(2, curve);
            host.setStartExtra(3, c.top);
            host.setStartExtra(4, c.bottom);
            host.start();
            // The span goes to 0x3F when a curve is chosen and to 0x40 for curve 0; the other slot
            // must be 0, or both paths would sweep.
            EXPECT_EQ(coef(host, curve ? 0x3F : 0x40), c.span) << c.top << "/" << c.bottom;
            EXPECT_EQ(coef(host, curve ? 0x40 : 0x3F), 0);
            EXPECT_EQ(coef(host, 0x41), c.offset);
        }
    // The curve lands above the sine; curve 0 leaves what was loaded.
    RecordingHost host(RingModModule, 1);
    host.setStartExtra(2, 4);
    host.start();
    // A copy, not a reference, so that the comparison after the next change is against the earlier
    // contents.
    const std::vector<int16_t> loaded = host.tableMemory();
    // Curve numbers start at 1 and the tables at 0, so curve 4 is table 3. Its last point lies at
    // 258 + 1024 = 1282.
    EXPECT_EQ(loaded[258 + 1024], DynaSweepCurves[3][1024]);
    host.setExtra(2, 0);
    EXPECT_EQ(host.tableMemory(), loaded);
    EXPECT_EQ(host.addresses()[3], 258u);
    EXPECT_EQ(host.addresses()[5], 128u);
}

}  // namespace
}  // namespace keff::up
