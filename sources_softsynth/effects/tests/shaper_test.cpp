// The variation block's three-band equaliser keeps its mid band stable
// where the filter words' rounding alone would put its poles on the unit
// circle (48 kHz) or at DC (96 kHz).
#include "sources_softsynth/effects/tests/support/EffectRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using namespace keff;
using namespace keff::fxtest;

TEST(ThreeBandEqualiser, MidBandStaysStableAtHigherRates) {
    {
        auto b = Make(Block::Variation);
        ASSERT_EQ(b->SetSampleRate(48000.0f), kEffOk);
        b->SetParameter(1, 0, 76);
        b->SetParameter(2, 0, 0);
        b->SetParameter(3, 1, 28);   // mid frequency 500 Hz
        b->SetParameter(3, 2, 70);   // mid gain +6 dB
        b->SetParameter(3, 3, 120);  // mid Q
        Stereo settle(8192);
        RunBlock(*b, settle);
        Stereo s = Impulse(48000 + 4800, 0.5f, 0.5f);
        RunBlock(*b, s);
        EXPECT_LT(Peak(s.l, 48000), 1.0f / 32768);
        EXPECT_LT(Peak(s.r, 48000), 1.0f / 32768);
    }
    {
        auto b = Make(Block::Variation);
        ASSERT_EQ(b->SetSampleRate(96000.0f), kEffOk);
        b->SetParameter(1, 0, 76);
        b->SetParameter(2, 0, 0);
        b->SetParameter(3, 1, 28);
        b->SetParameter(3, 2, 63);
        b->SetParameter(3, 3, 109);
        std::mt19937 rng(5);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        Stereo s(96000);
        float peak = 0.0f;
        for (int sec = 0; sec < 60; ++sec) {
            for (size_t i = 0; i < s.size(); ++i) s.l[i] = s.r[i] = u(rng);
            RunBlock(*b, s, 256);
            peak = std::fmax(peak, std::fmax(Peak(s.l), Peak(s.r)));
        }
        EXPECT_LT(peak, 100.0f);
        EXPECT_TRUE(std::isfinite(peak));
    }
}
