// The pitch and equaliser module on the recording host. Filter responses are
// measured by numpy from the words in the coefficient image: it runs each
// group's difference equation on an impulse and takes the response's DFT.
#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "platform/testing/Process.h"
#include "support/ModuleChecks.h"
#include "uEffect/families/up_pitch.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

using test::coef;

// One measurement: the cascade of the groups' words, taken from the image
// when the probe is made, at `hz` (0: DC).
struct Probe {
    // The words are kept as text copied from the image, so the host can take further messages
    // before the probe is measured.
    std::string name, words;
    double hz, want, tolerance;
};

// Each group becomes seven numbers in the order the script unpacks them: the two shifts, then b0,
// b1, b2, a1 and a2, with 0 for a slot the group lacks. The text starts with a space, so it can
// follow the rate directly.
Probe probe(const RecordingHost& h, std::string name, double hz, const std::vector<test::FilterGroup>& groups,
            double want, double tolerance) {
    std::ostringstream s;
    for (const auto& g : groups) {
        s << ' ' << g.ns << ' ' << g.ds;
        for (int slot : {g.b0, g.b1, g.b2, g.a1, g.a2}) s << ' ' << (slot < 0 ? 0 : coef(h, slot));
    }
    return {std::move(name), s.str(), hz, want, tolerance};
}

// Each input line is a frequency, a rate and groups of seven numbers; the output of one group
// feeds the next. A shift of 2 makes 8192 stand for 1.0 and a shift of 4 makes it 2048. The a
// words are added, so they carry the opposite sign to the usual denominator form. The response is
// cut at 8192 samples, so it must have died away by then. A response of exactly zero has no
// logarithm and ends the script with an error.
constexpr const char* kMeasureScript = R"(
import sys, math
import numpy as np
N = 8192
def run(ns, ds, b0, b1, b2, a1, a2, x):
    sn, sd = 2.0 ** (15 - ns), 2.0 ** (15 - ds)
    y = np.zeros(N)
    x1 = x2 = y1 = y2 = 0.0
    for n in range(N):
        v = (b0 * x[n] + b1 * x1 + b2 * x2) / sn + (a1 * y1 + a2 * y2) / sd
        y[n] = v
        x2, x1 = x1, x[n]
        y2, y1 = y1, v
    return y
for text in sys.stdin:
    f = text.split()
    if not f:
        continue
    hz, rate = float(f[0]), float(f[1])
    x = np.zeros(N)
    x[0] = 1.0
    w = [int(v) for v in f[2:]]
    for i in range(0, len(w), 7):
        x = run(*w[i:i + 7], x)
    h = np.sum(x * np.exp(-2j * math.pi * hz / rate * np.arange(N)))
    print("%.4f" % (20 * math.log10(abs(h))))
)";

// One Python process measures all the probes and prints one number for each in the same order, so
// results are matched by position.
void measure(const std::vector<Probe>& probes, double rate) {
    std::string input;
    for (const Probe& m : probes) input += std::to_string(m.hz) + " " + std::to_string(rate) + m.words + "\n";
    const auto r = nw::testing::runPython(kMeasureScript, {}, input);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::istringstream out(r.out);
    for (const Probe& m : probes) {
        double db = 0;
        // Fewer numbers than probes fail here instead of comparing a stale value.
        ASSERT_TRUE(out >> db) << r.out;
        EXPECT_NEAR(db, m.want, m.tolerance) << m.name << ":" << m.words;
    }
}

// The two shelves of a side together must give parameter 0 minus 64 in decibels at DC, from -12 at
// 52 to +12 at 76, whatever the corner frequency.
TEST(PitchEq, CascadedLowShelvesGiveTheGainAtDc) {
    NW_REQUIRE_PYTHON("numpy");
    const std::vector<test::FilterGroup> left = {{0x40, 0x41, -1, 0x42, -1, 2, 2}, {0x46, 0x47, -1, 0x48, -1, 2, 2}};
    const std::vector<test::FilterGroup> right = {{0x43, 0x44, -1, 0x45, -1, 2, 2}, {0x49, 0x4A, -1, 0x4B, -1, 2, 2}};
    std::vector<Probe> probes;
    for (uint16_t frequency : {8, 20, 40}) {
        RecordingHost host(PitchEqModule, 3);
        host.setStartParam(5, frequency);
        host.start();
        for (uint16_t g = 52; g <= 76; ++g) {
            host.set(0, g);
            const std::string name = "f " + std::to_string(frequency) + " g " + std::to_string(g);
            probes.push_back(probe(host, name, 0, left, g - 64.0, 0.25));
            // The right side has the same shifts as the left, so equal text means an equal
            // response and only the left needs measuring. The wanted value and tolerance play no
            // part in this comparison.
            EXPECT_EQ(probe(host, name, 0, right, 0, 0).words, probes.back().words) << name;
        }
    }
    measure(probes, 44100);
}

// The corner must stay at the same frequency in hertz at both rates, so the words have to be
// worked out from the rate; a fixed set would move the -3 dB point.
TEST(PitchEq, CutFilterCorners) {
    NW_REQUIRE_PYTHON("numpy");
    const test::FilterGroup highPass{0x24, 0x25, -1, 0x26, -1, 2, 2}, lowPass{0x2A, 0x2B, -1, 0x2C, -1, 2, 2};
    for (uint32_t rate : {44100u, 48000u}) {
        HostOptions o;
        o.sampleRate = rate;
        RecordingHost host(PitchEqModule, 5, o);
        host.setStartParam(10, 16);
        host.setStartParam(11, 0);
        host.start();
        // These probes hold the words for low-pass index 0, so the message below does not change
        // what they measure.
        std::vector<Probe> probes = {probe(host, "high-pass 16 at 500 Hz", 500, {highPass}, -3.0, 0.1),
                                     probe(host, "low-pass 0 at 1 kHz", 1000, {lowPass}, -3.0, 0.1)};
        // At index 26 the low-pass must leave the signal alone, within 0.01 dB even at 15 kHz.
        host.set(11, 26);
        for (double hz : {100.0, 5000.0, 15000.0})
            probes.push_back(probe(host, "low-pass 26 at " + std::to_string(hz), hz, {lowPass}, 0, 0.01));
        measure(probes, rate);
    }
}

// Raising the pitch lowers the corner, to keep out what would otherwise fold back. At 88 it is
// down about 3 dB at 5 kHz, a quarter of the 20 kHz used at 64 and below, and both voices must
// agree.
TEST(PitchEq, AntiAliasLowPassFollowsThePitch) {
    NW_REQUIRE_PYTHON("numpy");
    const test::FilterGroup left{0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 4, 4}, right{0x1F, 0x20, 0x21, 0x22, 0x23, 4, 4};
    RecordingHost host(PitchEqModule, 0);
    host.setStartParam(0, 88);
    host.start();
    std::vector<Probe> probes = {probe(host, "pitch 88 left at 5 kHz", 5000, {left}, -3.1, 0.1),
                                 probe(host, "pitch 88 right at 5 kHz", 5000, {right}, -3.1, 0.1)};
    // At or below 64 the corner stays at the top index (20 kHz).
    host.set(0, 64);
    probes.push_back(probe(host, "pitch 64 at 5 kHz", 5000, {left}, 0, 0.1));
    measure(probes, 44100);
}

// The words are zero when pitch and fine are both 64, or when the guard is outside 32 to 96.
// Otherwise the sign of the third word gives the direction. Pitch decides it first: 50 with fine
// 100 still counts as down. Fine decides only when pitch is 64.
TEST(PitchEq, DirectionWords) {
    struct Case {
        int pitch, fine, guard;
        int16_t w[3];
    } cases[] = {{64, 64, 64, {0, 0, 0}},
                 {70, 64, 31, {0, 0, 0}},
                 {70, 64, 97, {0, 0, 0}},
                 {70, 64, 32, {0x3000, 0x3000, 0x4000}},
                 {50, 100, 96, {0x3000, 0x3000, static_cast<int16_t>(0xC000)}},
                 {64, 63, 64, {0x3000, 0x3000, static_cast<int16_t>(0xC000)}},
                 {64, 65, 64, {0x3000, 0x3000, 0x4000}}};
    for (const Case& c : cases) {
        // Starting from ones shows that the zero cases really write their zeros.
        int16_t w[3] = {1, 1, 1};
        PitchDirection(c.pitch, c.fine, c.guard, w);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w[i], c.w[i]) << c.pitch << " " << c.fine << " " << c.guard;
    }
    // On the host: the feedback parameter is the guard of both voices.
    RecordingHost host(PitchEqModule, 1);
    host.setStartParam(0, 64);
    host.setStartParam(2, 64);
    host.setStartParam(3, 80);
    host.start();
    // The first voice has pitch and fine at 64 and gets zeros, while the second, with fine 80,
    // points up.
    for (int s = 0x0A; s < 0x0D; ++s) EXPECT_EQ(coef(host, s), 0);
    EXPECT_EQ(coef(host, 0x0F), 0x4000);
    // 20 is below the guard's lower limit of 32, so the words of both voices go to zero.
    host.set(4, 20);
    for (int s = 0x0A; s < 0x10; ++s) EXPECT_EQ(coef(host, s), 0);
}

// The increment has the opposite sign to the shift and is 0 with pitch and fine at 64. In variant
// 0 it is not proportional: one pitch step up gives -1559, and 88 with fine 114 only -1586.
// Variant 1 gives 1229 at 40 but -1228 at 88, so one side cannot be had by negating the other.
TEST(PitchEq, IncrementsByVariant) {
    struct Case {
        int variant, pitch, fine;
        int16_t word;
    } cases[] = {{0, 64, 60, 368},   {0, 64, 70, -528}, {0, 64, 64, 0},    {0, 65, 64, -1559},
                 {0, 40, 14, 1586},  {0, 88, 114, -1586}, {1, 64, 64, 0},  {1, 40, 64, 1229},
                 {1, 88, 64, -1228}, {6, 40, 64, 1229}};
    for (const Case& c : cases) {
        RecordingHost host(PitchEqModule, c.variant);
        EXPECT_EQ(PitchIncrement(&host.prm(), c.pitch, c.fine), c.word) << c.variant << " " << c.pitch << " " << c.fine;
    }
    RecordingHost a(PitchEqModule, 0), b(PitchEqModule, 1);
    // Fine 64 is left out on purpose: with pitch 64 both variants give 0 there and would not
    // differ.
    for (int pitch : {40, 52, 63, 64, 65, 76, 88})
        for (int fine : {14, 50, 80, 114})
            EXPECT_NE(PitchIncrement(&a.prm(), pitch, fine), PitchIncrement(&b.prm(), pitch, fine)) << pitch << " " << fine;
    // On the host the pitch re-applies both fines.
    RecordingHost host(PitchEqModule, 0);
    host.setStartParam(2, 60);
    host.setStartParam(3, 70);
    host.start();
    // Parameter 0 was not set, so this also relies on its start value being 64.
    EXPECT_EQ(coef(host, 0x08), PitchIncrement(&host.prm(), 64, 60));
    host.set(0, 65);
    EXPECT_EQ(coef(host, 0x08), PitchIncrement(&host.prm(), 65, 60));
    EXPECT_EQ(coef(host, 0x09), PitchIncrement(&host.prm(), 65, 70));
}

// In memory mode 1 the listed delay parameters stop at 63 instead of 127. The cap shows in the
// range itself, so a sender that keeps to the range needs no rule of its own.
TEST(PitchEq, MemoryModeOneCapsTheDelays) {
    struct Case {
        int variant, index;
    } cases[] = {{0, 1}, {1, 1}, {6, 2}, {6, 6}};
    for (const Case& c : cases)
        for (uint16_t mode : {0, 1}) {
            HostOptions o;
            o.memoryMode = mode;
            RecordingHost host(PitchEqModule, c.variant, o);
            EXPECT_EQ(host.range(0, c.index), mode == 1 ? 63 : 127) << c.variant << " " << c.index;
        }
    RecordingHost detune(PitchEqModule, 2);
    EXPECT_EQ(detune.range(0, 1), 127);
    // Variant 0 sets the third and fourth tap of each voice 384 words on.
    RecordingHost host(PitchEqModule, 0);
    // With the delay at zero the addresses show the bare layout: the second voice repeats the taps
    // of the first 32769 words further on, in the upper half of the memory.
    host.setStartParam(1, 0);
    host.start();
    const auto& a = host.addresses();
    EXPECT_EQ(a[0], 0u);
    EXPECT_EQ(a[2], a[1] + 384);
    EXPECT_EQ(a[5], 32769u);
    EXPECT_EQ(a[7], a[6] + 384);
    EXPECT_EQ(a[6], a[1] + 32769u);
}

TEST(PitchEq, LoadHookWritesTheTwoControls) {
    RecordingHost host(PitchEqModule, 0);
    host.start();
    ASSERT_NE(host.prm().loadHook, nullptr);
    // Start alone must send no control; the two appear only when the hook is called.
    EXPECT_TRUE(test::callsOf(host, HostCall::Kind::Control).empty());
    host.prm().loadHook(&host.prm());
    const auto controls = test::callsOf(host, HostCall::Kind::Control);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(controls[0]->a, 4);
    EXPECT_EQ(controls[1]->a, 40);
    for (const auto* c : controls) {
        EXPECT_EQ(c->b, 1);
        EXPECT_EQ(c->c, 17);
    }
    // Only variant 0 sets the hook, so a caller has to test it for null before using it.
    for (int v = 1; v < 8; ++v) {
        RecordingHost other(PitchEqModule, v);
        other.start();
        EXPECT_EQ(other.prm().loadHook, nullptr) << v;
    }
}

}  // namespace
}  // namespace keff::up
