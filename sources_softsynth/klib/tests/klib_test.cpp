/*
 * Checks the vector loops, the level ramp, the noise source and the floating-point scope against
 * plain formulas or short sequences worked by hand. Each test builds its own buffers and objects,
 * so the tests do not depend on their order. Lengths and values are picked to reach the edges:
 * empty input, tails after the groups of four, exact arrival at a target and nested scopes.
 */
#include "sources_softsynth/klib/Klib.h"

#include <gtest/gtest.h>

#include <vector>

#if defined(__x86_64__)
#include <xmmintrin.h>
#endif

TEST(Klib, VectorOperationsMatchTheirFormulasIncludingTails) {
    // 1 and 3 run as tail only, 4 and 64 as whole groups only, 6 and 67 as both.
    for (int n : {0, 1, 3, 4, 6, 64, 67}) {
        std::vector<float> a(n), b(n), l(n), r(n);
        for (int i = 0; i < n; ++i) {
            a[i] = 0.5f * i - 3;
            b[i] = 1.0f - 0.25f * i;
        }
        KlibMix(a.data(), b.data(), l.data(), n, 2.0f, -1.0f);
        for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(l[i], a[i] * 2 - b[i]);
        KlibSplit(a.data(), l.data(), r.data(), n, 0.5f, 3.0f);
        for (int i = 0; i < n; ++i) {
            EXPECT_FLOAT_EQ(l[i], a[i] * 0.5f);
            EXPECT_FLOAT_EQ(r[i], a[i] * 3.0f);
        }
        std::vector<float> acc(n, 1.0f), acc2(n, 2.0f);
        KlibAccumRamp2(a.data(), b.data(), acc.data(), acc2.data(), n, 1.0f, 0.5f, 0.0f, 0.25f);
        for (int i = 0; i < n; ++i) {
            EXPECT_NEAR(acc[i], 1.0f + a[i] * (1.0f + 0.5f * i), 1e-4);
            EXPECT_NEAR(acc2[i], 2.0f + b[i] * (0.25f * i), 1e-4);
        }
        KlibFill(l.data(), n, 7.0f);
        for (float v : l) EXPECT_EQ(v, 7.0f);
        KlibAdd2(a.data(), b.data(), l.data(), r.data(), n);
        // l still holds 7 from the fill, which shows that KlibAdd2 adds to its output and does not
        // overwrite it.
        for (int i = 0; i < n; ++i) EXPECT_FLOAT_EQ(l[i], 7.0f + a[i]);
    }
}

TEST(Klib, ScaleRampAndClipEdgeCases) {
    float in[6] = {1, 1, 1, 1, 1, 1}, out[6], outR[6];
    // Six frames make one group and a tail of two; the tail has to carry on at 1.0 and 1.25.
    KlibScaleRamp2(in, in, out, outR, 6, 0.0f, 0.25f, 1.0f, 0.0f);
    const float want[6] = {0, 0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(out[i], want[i]);
        EXPECT_FLOAT_EQ(outR[i], 1.0f);
    }
    float c[3] = {1.0f, -2.0f, 0.5f};
    KlibClip(c, c, 3, -1.0f, 32767.0f / 32768.0f);
    EXPECT_EQ(c[0], 32767.0f / 32768.0f);
    EXPECT_EQ(c[1], -1.0f);
    EXPECT_EQ(c[2], 0.5f);
}

TEST(Klib, ItpLvlRampsFromZeroToOneInThirtyBlocks) {
    KlibItpLvl lvl;
    lvl.InitItpLvl(0.043f, 1.0f);
    EXPECT_NEAR(lvl.step, 1.0 / 1896.3, 1e-7);
    lvl.SetTargets(1.0f, 1.0f);
    float ones[64], l[64], r[64];
    for (float& v : ones) v = 1.0f;
    int blocks = 0;
    // The limit of 100 ends the loop if the level never arrives.
    while (lvl.currentL < 1.0f && blocks < 100) {
        lvl.ApplyItpLvl(ones, ones, l, r, 64);
        ++blocks;
    }
    // 1896.3 frames / 64 = 29.6, so the 30th block covers the rest and lands on the target.
    EXPECT_EQ(blocks, 30);
    EXPECT_EQ(lvl.currentL, 1.0f);
    lvl.ApplyItpLvl(ones, ones, l, r, 0);  // n = 0 changes nothing
    EXPECT_EQ(lvl.currentL, 1.0f);
    // Time 0: the whole change within one block, as a straight ramp.
    KlibItpLvl fast;
    fast.InitItpLvl(0.0f, 1.0f);
    fast.SetTargets(1.0f, 0.0f);
    fast.ApplyItpLvl(ones, ones, l, r, 64);
    EXPECT_EQ(fast.currentL, 1.0f);
    // The slope is 1/64, so frame 32 has gain 32/64.
    EXPECT_NEAR(l[32], 0.5f, 1e-6);
    fast.SetItpRate(-5.0f);
    EXPECT_EQ(fast.rate, 44100.0f);
}

TEST(Klib, RandomStepsItsStateAndTreatsZeroAsOne) {
    KlibRandom<long long> rnd(0x1p-34f, 1, (1LL << 35) - 1, 1, 34);
    // At states this small the tap at 34 reads 0, so the new low bit is bit 1 of the state: 2
    // (binary 10) gives 4 + 1 = 5, and 5 (binary 101) gives 10.
    const long long want[] = {1, 2, 5, 10, 21, 42, 85, 170};
    for (long long w : want) {
        EXPECT_EQ(rnd.state(), w);
        float v;
        rnd.Generate(&v, 1);
        // State 1 gives 2^-34 - 1, which rounds to -1 in a float, so the lower bound is inclusive.
        EXPECT_GE(v, -1.0f);
        EXPECT_LT(v, 1.0f);
    }
    KlibRandom<long long> zero(0x1p-34f, 0, (1LL << 35) - 1, 1, 34);
    float v[2];
    zero.Generate(v, 2);
    EXPECT_EQ(zero.state(), 5);  // 0 counts as 1: 1 -> 2 -> 5
    zero.Generate(v, 0);
    EXPECT_EQ(zero.state(), 5);
    zero.Reseed();
    EXPECT_EQ(zero.state(), 1);
}

#if defined(__x86_64__)
TEST(Klib, FtzDazScopesSetAndRestoreMxcsrWhenNested) {
    unsigned before = _mm_getcsr();
    {
        KlibFtzDaz outer(1);
        EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
        {
            KlibFtzDaz inner(1);
            EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
        }
        EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
        // volatile keeps the multiplication at run time, where the mode applies.
        volatile float tiny = 1e-39f;  // a denormal reads as zero inside the scope
        volatile float product = tiny * 1.0f;
        EXPECT_EQ(product, 0.0f);
    }
    // Compares the whole word: exception flags raised inside the scope go too when the saved word
    // returns.
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif
