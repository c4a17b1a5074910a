// Parameter converters, the filter designer's words and the coefficient
// word formats.
#include "sources_softsynth/effects/Converters.h"
#include "sources_softsynth/effects/Rev.h"
#include "sources_softsynth/effects/RevTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace keff;
using namespace keff::vx30;

namespace {
// Reads the low ten bits as two's complement: 524 becomes -500 and 1023 becomes -1. 512 becomes
// -512 here, although CoefficientWordToFloat reads it as +1 or 0 depending on the register.
int Signed10(uint16_t w) { return (w & 0x3FF) >= 512 ? (w & 0x3FF) - 1024 : (w & 0x3FF); }
}  // namespace

TEST(EffectConverters, TimeAndLevelWords) {
    std::unique_ptr<CRev> b(new CRev());
    struct Case {
        float rate;
        uint16_t tenth10, hundredth100;
    };
    // Ten tenths and a hundred hundredths are both one millisecond, 44.1 samples at 44100 Hz, cut
    // to 44. The expected count stays at 44 for 48000 and 96000 Hz, so it does not grow above
    // 44100.
    const Case cases[] = {{44100, 44, 44}, {48000, 44, 44}, {96000, 44, 44}, {22050, 22, 22}, {11025, 11, 11}};
    for (const Case& c : cases) {
        ASSERT_EQ(b->SetSampleRate(c.rate), kEffOk);
        EXPECT_EQ(b->TenthMsToSamples(10), c.tenth10) << c.rate;
        EXPECT_EQ(b->HundredthMsToSamples(100), c.hundredth100) << c.rate;
    }
    // The curves return ten-bit words, so results below zero need Signed10 before they can be
    // compared.
    EXPECT_EQ(Signed10(CUpCalc::LevelCurveA(0)), -500);
    EXPECT_EQ(CUpCalc::LevelCurveA(64), 0);
    EXPECT_EQ(CUpCalc::LevelCurveA(127), 492);
    EXPECT_EQ(CUpCalc::LevelCurveA(80), 125);
    EXPECT_EQ(Signed10(CUpCalc::LevelCurveB(0)), -376);
    EXPECT_EQ(CUpCalc::LevelCurveB(64), 0);
    EXPECT_EQ(CUpCalc::LevelCurveB(127), 370);
}

TEST(EffectConverters, CoefficientFormats) {
    struct Case {
        int row, reg;
        uint16_t word;
        float value;
    };
    // Row and register together select the format: 1.0 is the word 512 at register 10 but 128 at
    // register 45. 886 is 6 * 128 + 118, and its value is 118 scaled by 64, the sixth power of
    // two.
    const Case cases[] = {
        {0, 10, 512, 1.0f},        {0, 10, 513, -511.0f / 512},     {0, 10, 1023, -1.0f / 512},
        {0, 10, 256, 0.5f},        {0, 45, 128, 1.0f},              {0, 190, 64, 0.5f},
        {0, 9, 886, 118 * 64 / 4194304.0f}, {0, 9, 0x3FF, 127 / 128.0f}, {0, 0, 512, 0.0f},
        {1, 121, 8, 8 / 4194304.0f}, {1, 136, 512, 0.0f},           {2, 170, 128, 1.0f},
        {3, 126, 48, 48 / 4194304.0f}, {3, 153, 100, 0.0f},         {1, 109, 128, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CoefficientWordToFloat(c.row, c.reg, c.word), c.value) << c.row << " " << c.reg;
    // The LFO runs at 22050 × x Hz: value 127 is 39.7 Hz, value 1 0.042 Hz.
    EXPECT_NEAR(22050.0 * CoefficientWordToFloat(0, 9, kLfoFrequencyWords[127]), 39.7, 0.05);
    // The word 8 stands for 8 / 4194304, and 22050 times that is 0.042.
    EXPECT_NEAR(22050.0 * CoefficientWordToFloat(0, 9, kLfoFrequencyWords[1]), 0.042, 0.001);
}

TEST(EffectConverters, TablesKeepTheirLengthsAndQuotedEntries) {
    // The elements are single bytes, so sizeof is also their count and entry 69 is the last.
    EXPECT_EQ(sizeof(kRevTimeByte), 70u);
    EXPECT_EQ(kRevTimeByte[69], 130);
    EXPECT_EQ(kRevPairs[0].feedback, 1);
    EXPECT_EQ(kRevPairs[0].input, 105);
    EXPECT_EQ(kRevPairs[203].feedback, 256);
    EXPECT_EQ(kRevPairs[255].input, 2);
    EXPECT_EQ(kBalanceTable[64], 512);
    EXPECT_EQ(kBalanceTable[128], 512);
    EXPECT_EQ(kBalanceTable[1], 0);
    EXPECT_EQ(sizeof(kRoomOffset), 119u);
    EXPECT_EQ(kRoomOffset[0], 105);
    EXPECT_EQ(kRoomDimTime[134], 12383);
    EXPECT_EQ(kFilterFrequencyHz[28], 500);
    EXPECT_EQ(kLfoFrequencyWords[6], 48);
}

// With g = 64 the first-order shelves are flat: b0 = 1, a1 = −b1.
TEST(EffectConverters, DesignFilterShelvesAtUnityGainAreFlat) {
    // The inner loop takes every fifth frequency index from 0 to 60.
    for (uint32_t rate : {44100u, 48000u, 96000u, 22050u, 11025u}) {
        for (int kind : {2, 3}) {
            for (int i = 0; i < 61; i += 5) {
                uint16_t w[5];
                DesignFilterWords(rate, 1, kind, i, 64, 0, w);
                // b0 = 1 and a1 = −b1, each to its word's rounding.
                EXPECT_EQ(Signed10(w[0]), 128) << rate << " " << kind << " " << i;
                // The a1 word is four times finer than the b1 word, so a b1 of -100 calls for an
                // a1 near 400. Rounding b1 to its coarser step is multiplied by four as well,
                // hence the allowance of 3.
                EXPECT_LE(std::abs(Signed10(w[2]) + 4 * Signed10(w[1])), 3) << rate << " " << kind << " " << i;
            }
        }
    }
    // The array has no initial values, so finding zeros shows that the designer writes all five
    // words even for a kind it does not know.
    uint16_t w[5];
    for (int kind : {12, 20, 31}) {
        DesignFilterWords(44100, 2, kind, 30, 70, 10, w);
        for (uint16_t x : w) EXPECT_EQ(x, 0) << kind;
    }
    // 11025 Hz caps the frequency at 5000 Hz.
    EXPECT_FLOAT_EQ(PrewarpedFrequency(11025, 60), PrewarpedFrequency(11025, 48));
}

// Second-order words always keep their poles inside the unit circle. At
// 48 and 96 kHz the rounding of the peaking filter at 500 Hz would put them
// on the circle (a tone ringing for ever) or at DC.
TEST(EffectConverters, DesignFilterKeepsSecondOrderPolesInside) {
    for (uint32_t rate : {44100u, 48000u, 96000u, 22050u, 11025u})
        for (int kind = 4; kind <= 10; ++kind)
            for (int i = 0; i < 61; ++i)
                for (int g = 52; g <= 76; ++g)
                    for (int q = 1; q <= 127; q += (rate == 44100u ? 1 : 3)) {
                        // Only 44100 Hz walks through every q; the other rates take every third to
                        // limit the run time.
                        uint16_t w[5];
                        DesignFilterWords(rate, 2, kind, i, g, q, w);
                        const int a1 = Signed10(w[3]), a2 = Signed10(w[4]);
                        // The filter adds its feedback terms, so with 128 as one its poles lie
                        // inside the circle when a2 > -1 and |a1| < 1 - a2. Together the two
                        // conditions also keep a2 below 1.
                        ASSERT_TRUE(a2 > -128 && std::abs(a1) < 128 - a2)
                            << rate << " kind " << kind << " i " << i << " g " << g << " q " << q;
                    }
    struct Case {
        uint32_t rate;
        int index, gain, q;
    };
    const Case cases[] = {{48000, 28, 64, 120}, {48000, 28, 58, 115}, {96000, 34, 70, 118}, {96000, 28, 63, 109}};
    for (const Case& c : cases) {
        uint16_t w[5];
        DesignFilterWords(c.rate, 2, 10, c.index, c.gain, c.q, w);
        // -127 is the closest to the circle that the check above permits for a2, so these cases
        // decay slowest.
        EXPECT_EQ(Signed10(w[4]), -127) << c.rate << " " << c.index;
        // An impulse dies away within a second.
        CSysFilter2F f;
        // In second-order designs 128 is one for all five words, unlike the first-order a1.
        f.b0 = Signed10(w[0]) / 128.0f;
        f.b1 = Signed10(w[1]) / 128.0f;
        f.b2 = Signed10(w[2]) / 128.0f;
        f.a1 = Signed10(w[3]) / 128.0f;
        f.a2 = Signed10(w[4]) / 128.0f;
        float x = 1.0f, y = 0.0f, last = 0.0f;
        // One frame per call lets x be cleared after the first, making the input a single impulse.
        // Only the last 4799 frames are measured, so the early ringing does not count.
        for (uint32_t n = 0; n < c.rate; ++n) {
            f.Process(&y, &x, 1);
            x = 0.0f;
            if (n > c.rate - 4800) last = std::fmax(last, std::fabs(y));
        }
        EXPECT_LT(last, 1.0f / 32768) << c.rate << " " << c.index;
    }
}
