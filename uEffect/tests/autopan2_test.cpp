// AutoPan2 on the recording host.
#include <gtest/gtest.h>

#include "support/ModuleChecks.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// Runs the AutoPan2 module on a recording host and compares the words it leaves in the
// coefficient, address and oscillator memories with fixed numbers. The tests put start parameters
// in place, call start(), then read the memories, or send set() and event() and read them again. A
// tempo written straight into prm() reaches the oscillators through the event that follows it. An
// oscillator takes two words: the rate code is in the low ten bits of the first, the phase in bits
// 8 to 11 and the mode in bits 12 to 14 of the second.
TEST(AutoPan2, DepthPatternAndShapeWords) {
    // leftRight turns into -(value * 32768 / 127) with the fraction cut: 64 gives 2097152 / 127 =
    // 16513, 1 gives 258 and 127 gives the full -32768. Outside pattern 5 the shape word is 2048 +
    // 16 * shape, so 28 gives 2496.
    struct Case {
        int pattern, frontRear, leftRight, shape;
        int16_t frontRearWord, leftRightWord, u;
        // True for pattern 5, which has its own words in slots 40, 43 and 44 and a much steeper
        // shape curve in slots 47 to 50.
        bool fiveSet;
    } cases[] = {
        {0, 127, 127, 0, 0, -32768, 2048, false},
        {3, 127, 0, 10, 124, 0, 2208, false},
        {3, 64, 64, 28, 64, -16513, 2496, false},
        {4, 127, 1, 0, 124, -258, 2048, false},
        {1, 127, 127, 0, 0, -32768, 2048, false},
        {2, 127, 127, 0, 0, -32768, 2048, false},
        {5, 127, 127, 0, 0, -32768, 2730 + 32 * 1, true},
        {5, 0, 127, 28, 0, -32768, 2730 + 32 * 750, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern * 1000 + c.frontRear);
        RecordingHost host(AutoPan2, 0);
        host.setStartParam(3, static_cast<uint16_t>(c.pattern));
        host.setStartParam(2, static_cast<uint16_t>(c.frontRear));
        host.setStartParam(1, static_cast<uint16_t>(c.leftRight));
        host.setStartParam(4, static_cast<uint16_t>(c.shape));
        host.start();
        const auto& w = host.coefficients();
        EXPECT_EQ(w[37], c.leftRightWord);
        EXPECT_EQ(w[38], c.leftRightWord);
        EXPECT_EQ(w[0], c.frontRearWord);
        EXPECT_EQ(w[18], c.frontRearWord);
        for (int s : {47, 48, 49, 50}) EXPECT_EQ(w[s], c.u);
        EXPECT_EQ(w[43], c.fiveSet ? 0x3C00 : 0x7FFF);
        EXPECT_EQ(w[44], c.fiveSet ? static_cast<int16_t>(0xC800) : 0);
        EXPECT_EQ(w[40], c.fiveSet ? 0x7FFF : 0x3FFF);
        EXPECT_TRUE(host.fault().empty()) << host.fault();
    }
}

TEST(AutoPan2, PatternPhasesReachTheOscillators) {
    const int phaseA[6] = {0, 3, 0, 4, 0, 0}, phaseB[6] = {8, 0, 3, 0, 4, 8};
    RecordingHost host(AutoPan2, 0);
    host.start();
    // One host steps through the patterns, so a pass also fails if phases of the previous pattern
    // are left behind.
    for (int pattern = 0; pattern <= 5; ++pattern) {
        host.set(3, static_cast<uint16_t>(pattern));
        const auto& o = host.oscillators();
        for (int n = 0; n < 4; ++n) EXPECT_EQ((o[2 * n + 1] >> 8) & 0xF, n < 2 ? phaseA[pattern] : phaseB[pattern]) << pattern;
        EXPECT_EQ((o[1] >> 12) & 7, 4);  // modes 4, 0, 4, 0 from initialisation stay
        EXPECT_EQ((o[3] >> 12) & 7, 0);
    }
    const auto commits = test::callsOf(host, HostCall::Kind::Commit);
    // Guards the back() calls below, which are undefined on an empty container.
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.back()->a, 3);
    EXPECT_EQ(commits.back()->pairs.size(), 4u);
}

TEST(AutoPan2, SynchronisedVariantRunsAtTheNoteLength) {
    HostOptions o;
    o.tempo = 1200;
    o.mode = 1;
    RecordingHost host(AutoPan2, 1, o);
    host.setStartParam(0, 11);
    host.setStartParam(15, 1);
    host.start();
    // Tempo counts tenths of a BPM. At 1200 a quarter note (value 11) lasts 0.5 s, so the
    // oscillators run at 2 Hz, code 287; at 600 they run at 1 Hz, code 223.
    for (int n = 0; n < 4; ++n) EXPECT_EQ(host.oscillators()[2 * n] & 0x3FF, 287);
    host.prm().tempo = 600;
    host.event(11);
    EXPECT_EQ(host.oscillators()[0] & 0x3FF, 223);
    host.clearLog();
    host.event(13);  // sync kind 1 answers event 12 only
    EXPECT_TRUE(test::callsOf(host, HostCall::Kind::Restart).empty());
    host.event(12);
    EXPECT_EQ(test::callsOf(host, HostCall::Kind::Restart).size(), 1u);
    EXPECT_EQ(host.range(0, 15), 2);
    // The range of parameter 15 is worked out from the mode at the time of the query, so it
    // changes with no event in between.
    host.prm().mode = 0;
    EXPECT_EQ(host.range(0, 15), 0);
    EXPECT_EQ(host.range(0, 0), 29);
    EXPECT_EQ(host.range(1, 0), 5);
    RecordingHost free(AutoPan2, 0);
    free.start();
    free.clearLog();
    free.event(12);
    free.event(11);
    EXPECT_TRUE(free.log().empty());
}

TEST(AutoPan2, PeakingBandDecodesToItsGain) {
    RecordingHost host(AutoPan2, 0);
    host.setStartParam(10, 34);
    host.setStartParam(11, 76);
    host.setStartParam(12, 10);
    host.start();
    // Value 76 lies 12 above the 0 dB value 64, hence 12 dB at 1 kHz. The band is held twice, in
    // slots 7 to 11 and 25 to 29, and both copies must carry the same gain.
    const test::FilterGroup peak{11, 7, 8, 9, 10, 2, 2};
    EXPECT_NEAR(test::groupGainDb(host, peak, 1000, 44100), 12.0, 0.02);
    const test::FilterGroup copy{29, 25, 26, 27, 28, 2, 2};
    EXPECT_NEAR(test::groupGainDb(host, copy, 1000, 44100), 12.0, 0.02);
}

TEST(AutoPan2, InputModeWritesTheSecondChannelTaps) {
    HostOptions o;
    o.memoryWords = 4096;
    RecordingHost host(AutoPan2, 0, o);
    host.start();
    host.set(14, 1);
    // The second channel's taps start at half the memory: with 4096 words, 1, 2 and 2 become 2049,
    // 2050 and 2050.
    const uint32_t stereo[6] = {1, 2, 2, 2049, 2050, 2050};
    const int slots[6] = {63, 3, 6, 66, 21, 24};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(host.addresses()[slots[i]], stereo[i]);
    EXPECT_EQ(host.coefficients()[66], 0x7FFF);
    host.set(14, 0);
    // Going back to mode 0 must undo the change, so tap 66 returns to address 0.
    EXPECT_EQ(host.addresses()[66], 0u);
    EXPECT_EQ(host.coefficients()[62], 0x4000);
    EXPECT_EQ(host.coefficients()[63], 0x4000);
}

TEST(AutoPan2, MapsAndRanges) {
    RecordingHost host(AutoPan2, 0);
    uint16_t count = 99;
    const uint16_t* list = nullptr;
    AutoPan2.GetParamMap(&host.prm(), 0, &count, &list);
    ASSERT_EQ(count, 16);
    EXPECT_EQ(list[0], 39);
    EXPECT_EQ(list[15], 163);
    AutoPan2.GetParamMap(&host.prm(), 1, &count, &list);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0], 251);
    AutoPan2.GetParamMap(&host.prm(), 2, &count, &list);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(host.range(2, 0), 76);
    EXPECT_EQ(host.range(3, 0), 52);
    // Queries past the end of a page, or for a page that does not exist, answer 0.
    EXPECT_EQ(host.range(2, 1), 0);
    EXPECT_EQ(host.range(4, 0), 0);
    EXPECT_EQ(host.range(0, 16), 0);
    ProgramDescriptor d;
    AutoPan2.GetProgram(&host.prm(), &d);
    EXPECT_EQ(d.coefficientCount, 7);
    EXPECT_EQ(d.addressCount, 6);
    EXPECT_EQ(d.oscillatorCount, 0);
    EXPECT_EQ(d.coefficients[6], 0x0000003Fu);
}

}  // namespace
}  // namespace keff::up
