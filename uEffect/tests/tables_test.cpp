// The shared tables: their defining formulas, every quoted value of the
// tables known only at anchors, and their shapes.
#include <gtest/gtest.h>

#include <cmath>

#include "uEffect/com/up_com_tables.h"

namespace keff::up {
namespace {

// Holds the shared lookup tables against fixed numbers in three groups: tables with a formula,
// tables known at a few points, and the wave tables with their float copy. Single entries pin the
// values, and the monotone helper guards the stretches between them, where a wrong entry would
// otherwise go unseen. A table that turns back on itself gets point checks only. The tests read
// the tables and change nothing, so their order does not matter.
template <typename T>
bool monotone(const T* v, int n, int dir) {
    // Equal neighbours pass, so dir 1 means never falling and -1 never rising. The difference has
    // to be able to go negative: an unsigned T as wide as int would wrap and no step would ever
    // fail.
    for (int i = 1; i < n; ++i)
        if ((v[i] - v[i - 1]) * dir < 0) return false;
    return true;
}

TEST(SharedTables, FormulaTablesGiveTheirQuotedValues) {
    EXPECT_FLOAT_EQ(GainTable[24], 1.0f);
    EXPECT_NEAR(20 * std::log10(GainTable[0]), -24.0, 1e-4);
    EXPECT_NEAR(HalfGainTable[48] * HalfGainTable[48], GainTable[48], 1e-4);
    // The words fit 32767 * sin(pi/2 * (i - 1) / 126), rounded: entry 2 gives 408 and entry 126
    // gives 32764. The shift by one is why the table opens with two zeros and is full at 127.
    const int sine[] = {0, 0, 408, 817, 1225};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SineFadeTable[i], sine[i]) << i;
    EXPECT_EQ(SineFadeTable[126], 32764);
    EXPECT_EQ(SineFadeTable[127], 32767);
    EXPECT_EQ(SineFadeTable[128], 32767);
    // These fit 32767 * ((i - 1) / 63)^2: entry 2 gives 8, entry 63 gives 31735, and entry 64
    // reaches full scale.
    const int square[] = {0, 0, 8, 33, 74};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(SquareFadeTable[i], square[i]) << i;
    EXPECT_EQ(SquareFadeTable[63], 31735);
    EXPECT_EQ(SquareFadeTable[64], 32767);
    EXPECT_EQ(SquareFadeTable[128], 32767);
    EXPECT_EQ(DelayTable50[100], 100);
    EXPECT_EQ(DelayTable50[105], 155);
    EXPECT_EQ(DelayTable50[127], 500);
    EXPECT_EQ(DelayTable200[0], 1);
    EXPECT_EQ(DelayTable200[127], 2000);
    EXPECT_EQ(DelayTable400[127], 4000);
    EXPECT_EQ(RateCodeTable[8], 128);
    EXPECT_EQ(RateCodeTable[16], 192);
    EXPECT_EQ(RateCodeTable[32], 256);
    // From 32 to 76 the code gains 88 over 44 entries, two each on average, but the next entry
    // adds 4. The two neighbours pin the place where the slope changes.
    EXPECT_EQ(RateCodeTable[76], 344);
    EXPECT_EQ(RateCodeTable[77], 348);
    EXPECT_EQ(RateCodeTable[127], 566);
    EXPECT_TRUE(monotone(RateCodeTable.data(), 128, 1));
    // The codes climb to 8 at 124 and are back at 0 at 127, so a monotone check would fail here.
    EXPECT_EQ(PhaseCodeTable[64], 0);
    EXPECT_EQ(PhaseCodeTable[84], 3);
    EXPECT_EQ(PhaseCodeTable[94], 4);
    EXPECT_EQ(PhaseCodeTable[124], 8);
    EXPECT_EQ(PhaseCodeTable[127], 0);
    // Prewarping: tan(pi f / fs) up to 8, 8 from half the band's rate.
    EXPECT_NEAR(PrewarpTables[4][34], std::tan(M_PI * 1000 / 44100), 1e-6);
    EXPECT_FLOAT_EQ(PrewarpTables[0][60], 8.0f);
    EXPECT_FLOAT_EQ(PrewarpTables[1][60], 8.0f);
    // The tolerance leaves room for integer rounding at the quiet end: at -48 dB the exact value
    // is about 130.45, and storing 130 is already 0.03 dB off.
    for (int i = 0; i < 49; ++i) EXPECT_NEAR(20 * std::log10(DecibelStepTable[i] / 32767.0), -i, 0.05) << i;
    // Not plain i / 127: 66 / 127 is 0.520, while the table holds 0.522. Replacing the table by
    // the division would break this line.
    EXPECT_FLOAT_EQ(LinearCurve[66], 0.522f);
    EXPECT_FLOAT_EQ(LinearCurve[108], 0.852f);
    EXPECT_FLOAT_EQ(LinearCurve[1], 0.008f);
    EXPECT_FLOAT_EQ(LinearCurve[4], 0.031f);
    EXPECT_FLOAT_EQ(LinearCurve[127], 1.0f);
}

TEST(SharedTables, AnchorTablesPassThroughEveryQuotedValue) {
    const int points[] = {256, 512, 768};
    // Columns are the quarter, half and three-quarter points of a 1025-entry curve; -1 marks a
    // point with no quoted value, which the loop skips.
    const int sweep[7][3] = {{2051, 8207, 18467}, {4807, 16408, 27995}, {11593, 16383, 21208},
                             {12551, 23187, 30287}, {-1, 32766, -1},    {-1, 100, -1},
                             {21221, 24915, 23223}};
    for (int c = 0; c < 7; ++c)
        for (int k = 0; k < 3; ++k)
            if (sweep[c][k] >= 0) {
                EXPECT_EQ(DynaSweepCurves[c][points[k]], sweep[c][k]) << c << " " << k;
            }
    // Only the first four curves climb from 0 to full scale. Curve 4 rises and returns to 0, and
    // curve 6 drops from 24915 to 23223 on its way, so those get point checks.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(DynaSweepCurves[c][0], 0);
        EXPECT_EQ(DynaSweepCurves[c][1024], 32767);
        EXPECT_TRUE(monotone(DynaSweepCurves[c].data(), 1025, 1)) << c;
    }
    EXPECT_EQ(DynaSweepCurves[4][0], 0);
    EXPECT_EQ(DynaSweepCurves[4][1024], 0);
    EXPECT_EQ(DynaSweepCurves[5][0], 32766);
    EXPECT_EQ(DynaSweepCurves[6][1024], 32767);
    EXPECT_EQ(DynaCoefTableA[0], 0x7844BCA2u);
    EXPECT_EQ(DynaCoefTableA[127], 0x00345422u);
    EXPECT_EQ(DynaCoefTableB[0], 297842232);
    EXPECT_EQ(DynaCoefTableB[127], 358966);
    // Strictly falling: unlike monotone, this also rejects two equal neighbours.
    for (int i = 1; i < 128; ++i) {
        EXPECT_LT(DynaCoefTableA[i], DynaCoefTableA[i - 1]);
        EXPECT_LT(DynaCoefTableB[i], DynaCoefTableB[i - 1]);
    }
}

TEST(SharedTables, WaveTablesAndTheirFloatCopy) {
    auto table = [](int n) { return WaveRom.data() + WaveRomTables[n].start; };
    for (int i = 0; i < 512; ++i) ASSERT_EQ(table(0)[i], 32767);
    const int decayEnds[] = {4187, 1497, 535, 235, 165, 126, 93, 68};
    for (int t = 1; t <= 8; ++t) {
        // Entries 0 and 2 at full scale, with the falling check below, force entry 1 to full scale
        // as well.
        EXPECT_EQ(table(t)[0], 32767);
        EXPECT_EQ(table(t)[2], 32767);
        EXPECT_EQ(table(t)[511], decayEnds[t - 1]);
        EXPECT_TRUE(monotone(table(t), 512, -1)) << t;
    }
    for (int i = 0; i < 6; ++i) EXPECT_EQ(table(9)[i], 0);
    EXPECT_EQ(table(9)[511], 32767);
    EXPECT_TRUE(monotone(table(9), 512, 1));
    const int fallEnds[] = {22515, 19247, 17725, 17181, 16809};
    for (int t = 10; t <= 14; ++t) {
        EXPECT_EQ(table(t)[0], 30720);
        EXPECT_EQ(table(t)[2148], fallEnds[t - 10]);
        EXPECT_TRUE(monotone(table(t), 2149, -1));
    }
    // The words are 256 * sqrt(i) rounded: 362 for 2, 443 for 3, and 256 * 64 = 16384 at entry
    // 4096.
    const int roots[] = {0, 256, 362, 443, 512};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(table(15)[i], roots[i]);
    EXPECT_EQ(table(15)[4096], 16384);
    // The curve is clamped for 890 entries at each end, 0 to 889 and 3207 to 4096, with its zero
    // at the middle entry 2048.
    for (int i = 0; i < 890; ++i) ASSERT_EQ(table(16)[i], -32768);
    EXPECT_EQ(table(16)[2048], 0);
    for (int i = 3207; i < 4097; ++i) ASSERT_EQ(table(16)[i], 32767);
    EXPECT_TRUE(monotone(table(16), 4097, 1));
    EXPECT_EQ(table(17)[0], 0);
    EXPECT_EQ(table(17)[4096], 32767);
    // Converted at load.
    EXPECT_FLOAT_EQ(WaveRomFloat[WaveRomTables[16].start], -1.0f);
    EXPECT_FLOAT_EQ(WaveRomFloat[WaveRomTables[16].start + 4096], 1.0f - std::ldexp(1.0f, -15));
    // Samples the whole ROM in steps of 97, across table borders; dividing by 32768 maps -32768 to
    // exactly -1 and 32767 to just under 1.
    for (int i = 0; i < kWaveRomSize; i += 97) ASSERT_FLOAT_EQ(WaveRomFloat[i], WaveRom[i] / 32768.0f);
}

}  // namespace
}  // namespace keff::up
