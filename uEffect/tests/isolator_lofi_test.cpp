// The isolator and the lo-fi module on the recording host.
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

TEST(IsolatorModule, BandWordsFollowTheSwitches) {
    struct Case {
        int on, killLow, killMid, killHigh, extra;
        int16_t low, mid, high, dry;
    } cases[] = {
        // Off: the square fade at 128 (its added last entry) gives the full dry word.
        {0, 0, 0, 0, 64, 0, 0, 0, 1023},
        {1, 0, 0, 0, 64, 0, 0, 0, 0},
        {1, 1, 0, 1, 64, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        RecordingHost host(IsolatorModule, 0);
        host.setStartParam(0, static_cast<uint16_t>(c.on));
        host.setStartParam(4, static_cast<uint16_t>(c.killLow));
        host.setStartParam(5, static_cast<uint16_t>(c.killMid));
        host.setStartParam(6, static_cast<uint16_t>(c.killHigh));
        host.start();
        // Slots 64, 65 and 66 hold the low, mid and high band words, and slots 67 and 71 both hold
        // the dry word.
        const auto& w = host.coefficients();
        EXPECT_EQ(w[67], c.dry);
        EXPECT_EQ(w[71], c.dry);
        if (c.on == 0) {
            for (int s : {64, 65, 66, 68, 69, 70}) EXPECT_EQ(w[s], 0) << s;
        } else {
            // Levels 64 (nearest 64): curve 0.2091 of the full wet word 8191.
            const float x = 8191.0f * 0.2091f;
            // Here x is about 1712.7. It is cut to 1712 before the shift, so the expected word is
            // 3424; shifting first would give 3425.
            EXPECT_EQ(w[65], c.killMid ? 0 : static_cast<int16_t>(static_cast<int>(x) << 1));
            // The low word is 490 << 1 = 980 and the high word 503 << 2 = 2012. The tolerances of
            // 2 and 4 each equal one unit before the shift, which covers the rounding of the
            // quoted factors.
            EXPECT_NEAR(w[64], c.killLow ? 0 : static_cast<int>(x * 0.2865) << 1, 2);
            EXPECT_NEAR(w[66], c.killHigh ? 0 : static_cast<int>(x * 0.2942) << 2, 4);
        }
    }
    RecordingHost host(IsolatorModule, 0);
    host.setStartParam(0, 1);
    host.setStartParam(2, 127);
    for (int kill : {4, 5, 6}) host.setStartParam(kill, 0);  // the kills start at 1, nearest 64
    host.setStartExtra(0, 76);
    host.start();
    EXPECT_EQ(host.coefficients()[65], 32767);  // saturated, not wrapped
    // Clearing the log drops the calls made by start, so the empty log below shows that parameter
    // 7 and extra 1 cause no host call of their own.
    host.clearLog();
    host.set(7, 1);
    host.setExtra(1, 3);
    EXPECT_TRUE(host.log().empty());
}

TEST(IsolatorModule, CrossoverSplitsAt400HzAnd3600Hz) {
    RecordingHost host(IsolatorModule, 0);
    host.start();
    const test::FilterGroup hp400{0, 1, 2, 3, 4, 1, 1}, lp400{10, 11, 12, 13, 14, 1, 1}, hp3600{20, 21, 22, 23, 24, 1, 1};
    // A second-order low-pass or high-pass has a gain equal to its Q at the cutoff, so Q 0.7 reads
    // as 20 log10(0.7), about -3.1 dB. The low-pass and high-pass at 400 Hz therefore meet at the
    // same level.
    EXPECT_NEAR(test::groupGainDb(host, hp400, 400, 44100), 20 * std::log10(0.7), 0.05);
    EXPECT_NEAR(test::groupGainDb(host, lp400, 400, 44100), 20 * std::log10(0.7), 0.05);
    EXPECT_NEAR(test::groupGainDb(host, hp3600, 3600, 44100), 20 * std::log10(0.7), 0.05);
    EXPECT_EQ(host.coefficients()[44], 0x5A3D);
    EXPECT_EQ(host.coefficients()[52], 0x58E8);
}

TEST(Lofi, RateWordsAndWordLengths) {
    // The points sit on both sides of the places where the slope changes. One step of the rate
    // adds 1 up to 47, 2 from 48, 4 from 64, 8 from 80, 16 from 96 and 32 from 112. For example,
    // 126 gives 574 + 14 x 32 = 1022, while 127 leaves the curve for 0x7FFF.
    struct Case {
        int rate;
        int16_t word;
    } rates[] = {{1, 16}, {47, 62}, {48, 64}, {63, 94}, {64, 98}, {80, 166}, {96, 302}, {112, 574}, {126, 1022},
                 {127, 0x7FFF}};
    RecordingHost host(Lofi, 0);
    host.setStartParam(6, 0);
    host.start();
    for (const Case& c : rates) {
        host.set(1, static_cast<uint16_t>(c.rate));
        EXPECT_EQ(host.coefficients()[1], c.word) << c.rate;
    }
    // Up to length 4 each step adds one bit to the mask. Beyond that the mask is full, and each
    // further length adds 6 to the gain setting instead.
    struct Length {
        int length;
        int16_t mask;
        int gainOffset;
    } lengths[] = {{0, 0x07FF, 0}, {3, 0x3FFF, 0}, {4, 0x7FFF, 0}, {5, 0x7FFF, 6}, {6, 0x7FFF, 12}};
    host.set(2, 12);
    const int16_t gain12 = host.coefficients()[16];
    EXPECT_EQ(gain12, 255);
    for (const Length& l : lengths) {
        host.set(6, static_cast<uint16_t>(l.length));
        EXPECT_EQ(host.coefficients()[17], l.mask);
        // Only lengths without an offset leave the gain word at 255 when the length changes.
        if (l.gainOffset == 0) {
            EXPECT_EQ(host.coefficients()[16], 255);
        }
        // The setting is lowered by the offset the length adds, so setting plus offset is 24 for
        // each length and the word must come out the same. Length 6, for example, is set to 12 and
        // adds 12.
        host.set(2, static_cast<uint16_t>(24 - l.gainOffset));
        EXPECT_EQ(host.coefficients()[16], 1016) << l.length;
        // Back to 12, so that the next length starts from the gain the 255 check expects.
        host.set(2, 12);
    }
    // Channel mode 0 clears the mix group's fourth word after the wet word.
    host.set(14, 0);
    EXPECT_EQ(host.coefficients()[13], 0);
    EXPECT_EQ(host.coefficients()[21], host.coefficients()[12]);
    host.set(14, 1);
    EXPECT_EQ(host.coefficients()[13], host.coefficients()[12]);
}

TEST(LofiDeathTest, WordLengthSevenStops) {
    RecordingHost host(Lofi, 0);
    host.start();
    // Length 7 is written straight into the parameter block and dispatched by hand as a change of
    // parameter 6. The death check runs the call in a child process and also needs "Lofi" in its
    // error output.
    host.prm().param[6] = 7;
    EXPECT_DEATH(host.module().Dispatch(&host.prm(), 1, 6), "Lofi");
}

TEST(Lofi, CharacterSetSwitchMutesThenFollowsATickLater) {
    RecordingHost host(Lofi, 0);
    host.start();
    ASSERT_EQ(host.coefficients()[14], 0x2000);
    // Saved before the switch because the mute zeroes this mask too; the tick has to bring back
    // the same value.
    const int16_t mask = host.coefficients()[17];
    host.clearLog();
    host.set(4, 3);
    // The mute is a single host call that zeroes slots 14, 15 and 17. The new filters wait for the
    // next tick, so they are loaded while the output is silent.
    ASSERT_EQ(host.log().size(), 1u);
    EXPECT_EQ(host.coefficients()[14], 0);
    EXPECT_EQ(host.coefficients()[15], 0);
    EXPECT_EQ(host.coefficients()[17], 0);
    host.clearLog();
    host.tick();
    EXPECT_GE(host.log().size(), 6u);  // three filters, left and right, then the levels
    EXPECT_EQ(host.coefficients()[14], 0x2000);
    EXPECT_EQ(host.coefficients()[17], mask);
    const test::FilterGroup record2{38, 39, 40, 41, 42, 2, 2};
    // At its centre the filter's gain is G times Q: 4 dB plus 20 log10(2) = 6.02 dB, about 10.02
    // dB.
    EXPECT_NEAR(test::groupGainDb(host, record2, 800, 44100), 4 + 20 * std::log10(2.0), 0.1);  // GQ
}

TEST(Lofi, ResonantLowPassPeaksAtItsQ) {
    RecordingHost host(Lofi, 0);
    host.setStartParam(3, 34);
    host.setStartParam(5, 120);
    host.start();
    const test::FilterGroup lowPass{22, 23, 24, 25, 26, 1, 1};
    // At the cutoff a resonant low-pass has a gain equal to its Q. Setting 120 means Q 12, and 20
    // log10(12) is 21.58 dB.
    EXPECT_NEAR(test::groupGainDb(host, lowPass, 1000, 44100), 21.6, 0.1);
    host.set(7, 1);
    // Each of these filters has only three words; -1 marks a position without a slot.
    const test::FilterGroup pre{54, 55, -1, 56, -1, 2, 2}, post{60, 61, -1, 62, -1, 2, 2};
    // The gains in dB cancel, so the post filter undoes the pre filter. The check at 15 kHz below
    // proves that the pair is not simply flat.
    EXPECT_NEAR(test::groupGainDb(host, pre, 20000, 44100) + test::groupGainDb(host, post, 20000, 44100), 0, 0.3);
    EXPECT_GT(test::groupGainDb(host, pre, 15000, 44100), 9);
}

}  // namespace
}  // namespace keff::up
