#include "sources_softsynth/SvtgTables.h"
#include <cmath>

#include <gtest/gtest.h>

TEST(SvtgTables, AnchorsHoldAndTablesFall) {
    const SvtgTableSet& t = kSvtgTables;
    EXPECT_EQ(t.A[0], 873373.0f);
    EXPECT_EQ(t.A[3], 660470.0f);
    EXPECT_EQ(t.A[127], 129.0f);
    EXPECT_EQ(t.B[2], 6710477.0f);
    EXPECT_EQ(t.C[1], 7456085.0f);
    EXPECT_EQ(t.C[127], 93.0f);
    EXPECT_EQ(t.D[0], 100.0f);
    EXPECT_EQ(t.D[3], 23.019f);
    EXPECT_EQ(t.D[125], 0.0091f);
    EXPECT_EQ(t.E[14], 64.0f);
    EXPECT_EQ(t.E[15], 1.0f);
    EXPECT_EQ(t.F[0], 4096);
    EXPECT_EQ(t.F[1023], 8186);
    for (int i = 1; i < 128; ++i) {
        EXPECT_LT(t.A[i], t.A[i - 1]) << i;
        EXPECT_LT(t.B[i], t.B[i - 1]) << i;
        EXPECT_LT(t.D[i], t.D[i - 1]) << i;
    }
    int i = SvtgRateIndex(t.A, 0.5);
    EXPECT_NEAR(SvtgRateSeconds(t.A, i), 0.5, 0.05);
}

TEST(SvtgTables, CutoffResonanceAndLfoMappings) {
    // 19200 cents reach coefficient 1: fs / 6.
    EXPECT_NEAR(CutoffWordToHz(19200), 44100.0 / 6, 1e-6);
    // A sounding cutoff floors at word 9600 (0x80000); an off filter sits an octave up from zero.
    EXPECT_NEAR(CutoffWordToHz(0), CutoffWordToHz(9600), 1e-9);
    EXPECT_LT(CutoffWordToHz(-1), CutoffWordToHz(0) / 100);
    // The resonance's ceiling caps the open filter below the top.
    EXPECT_LT(CutoffWordToHz(19200, 44100.0, 32), CutoffWordToHz(19200, 44100.0, 0));
    EXPECT_NEAR(CutoffWordToHz(19200, 44100.0, 0), 44100.0 / M_PI * std::asin(DcfCoefficient(4095 * 256) / 2), 1e-6);
    for (double hz : {50.0, 440.0, 1000.0, 5000.0}) {
        int w = HzToCutoffWord(hz);
        EXPECT_NEAR(CutoffWordToHz(w), hz, hz * 0.002) << hz;
    }
    EXPECT_EQ(HzToCutoffWord(20000.0), 19200);
    EXPECT_DOUBLE_EQ(ResonanceWordToDamping(32), 2.0);
    EXPECT_DOUBLE_EQ(ResonanceWordToDamping(16), 1.5);
    EXPECT_DOUBLE_EQ(ResonanceWordToDamping(0), 1.0);
    EXPECT_DOUBLE_EQ(ResonanceWordToDamping(-50, 8), 1.0);
    EXPECT_EQ(ResonanceByteForDamping(1.0), 32);
    EXPECT_EQ(LfoQuantisedRate(0), 0.0);
    EXPECT_EQ(LfoQuantisedRate(1), 1 / 128.0);
    EXPECT_EQ(LfoQuantisedRate(535), 0.5);
    EXPECT_EQ(LfoQuantisedRate(4291), 4.0);
    EXPECT_NEAR(LfoRateHz(LfoQuantisedRate(500)), 5.0, 0.05);
    EXPECT_EQ(LfoQuantisedRate(1000000), 31.5);  // capped below half the block rate
    EXPECT_EQ(LfoQuantisedRate(1000000, 44100, 16), 64 + 2.0 * 31);
}
