#include "sources_softsynth/effects/tests/support/EffectRun.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace keff;
using namespace keff::fxtest;

// The first reflection arrives after the initial delay (8 → 12.7 ms) and
// the input filters; nothing reaches the output before it.
TEST(Reverb, FirstArrivalFollowsTheInitialDelayAtEveryRate) {
    struct Case {
        int msb, lsb;
        float rate;
        long frames;
    };
    const Case cases[] = {{1, 0, 44100, 560}, {1, 0, 48000, 610}, {1, 0, 96000, 1219}, {1, 0, 22050, 280},
                          {2, 0, 44100, 1115}, {4, 0, 44100, 418}};
    for (const Case& c : cases) {
        auto b = Make(Block::Reverb);
        ASSERT_EQ(b->SetSampleRate(c.rate), kEffOk);
        SetType(*b, c.msb, c.lsb);
        Stereo s = Impulse(4096);
        RunBlock(*b, s);
        EXPECT_EQ(FirstAbove(s.l), c.frames) << c.msb << "/" << c.lsb << " at " << c.rate;
        EXPECT_EQ(FirstAbove(s.r), c.frames) << c.msb << "/" << c.lsb << " at " << c.rate;
    }
}

TEST(Reverb, BalanceAndNoEffect) {
    auto b = Make(Block::Reverb);
    SetType(*b, 1, 0);
    b->SetParameter(3, 12, 127);  // balance: no initial reflection
    Stereo s = Impulse(4096);
    RunBlock(*b, s);
    EXPECT_GT(FirstAbove(s.l), 560);

    auto none = Make(Block::Reverb);
    SetType(*none, 0, 0);
    Stereo z = Impulse(4096);
    RunBlock(*none, z);
    EXPECT_EQ(Peak(z.l), 0.0f);
    EXPECT_EQ(Peak(z.r), 0.0f);
}

// A type change fades the old reverb out, clears its memory while the gain is
// zero and starts the new one from silence: nothing of the old tail follows.
TEST(Reverb, TypeChangeStartsFromSilence) {
    for (Block which : {Block::Reverb, Block::Variation}) {
        auto b = Make(which);
        SetType(*b, 1, 0);
        Stereo s(44100);
        for (size_t i = 0; i < s.size(); ++i) s.l[i] = s.r[i] = 0.5f * std::sin(0.03f * i);
        RunBlock(*b, s);
        b->SetParameter(1, 0, 2);
        b->SetParameter(2, 0, 0);
        Stereo quiet(44100);
        RunBlock(*b, quiet);
        // The fade out ends within 1920 frames; from the next call on only
        // the new, empty reverb sounds.
        EXPECT_GT(Peak(quiet.l, 0, 64), 0.0f);
        EXPECT_EQ(Peak(quiet.l, 1984), 0.0f);
        EXPECT_EQ(Peak(quiet.r, 1984), 0.0f);
    }
}
