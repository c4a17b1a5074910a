// The frame every block shares: rates, the fade around type changes,
// parameter kinds, modes, chunking and the ringing tail.
#include "sources_softsynth/effects/Var.h"
#include "sources_softsynth/effects/tests/support/EffectRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace keff;
using namespace keff::fxtest;

TEST(EffectFrame, SampleRatesAreTheFiveRatesOnly) {
    for (Block which : {Block::Reverb, Block::Chorus, Block::Variation}) {
        auto b = Make(which);
        // Make returns the public interface; the rate and the fade step can only be read through
        // the calculation class.
        auto* calc = dynamic_cast<vx30::CUpCalc*>(b.get());
        ASSERT_NE(calc, nullptr);
        for (float r : {11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f}) {
            EXPECT_EQ(b->SetSampleRate(r), kEffOk) << r;
            EXPECT_EQ(calc->sampleRate(), static_cast<uint32_t>(r));
        }
        b->SetSampleRate(48000.0f);
        const float step = calc->fadeStep();
        // The fade lasts 43 ms, which is 2064 frames at 48000 Hz.
        EXPECT_FLOAT_EQ(step, 1.0f / (48000.0f * 0.043f));
        // A refused rate must leave both the rate and the step derived from it as they were. 33075
        // is a plausible rate that is still refused, and NaN is there because it fails every
        // comparison.
        for (float bad : {33075.0f, 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), 1e30f}) {
            EXPECT_EQ(b->SetSampleRate(bad), kEffBadArgument) << bad;
            EXPECT_EQ(calc->sampleRate(), 48000u);
            EXPECT_EQ(calc->fadeStep(), step);
        }
    }
}

// Although 0/0 passes its input once it has been written, a block that has received no type must
// give zeros.
TEST(EffectFrame, NewBlockIsSilentUntilATypeIsWritten) {
    for (Block which : {Block::Reverb, Block::Chorus, Block::Variation}) {
        auto b = Make(which);
        Stereo s(4096);
        for (size_t i = 0; i < s.size(); ++i) s.l[i] = s.r[i] = 0.5f;
        RunBlock(*b, s);
        EXPECT_EQ(Peak(s.l), 0.0f);
        EXPECT_EQ(Peak(s.r), 0.0f);
    }
}

// Input and output are faded in place, so a constant comes out as the square
// of the gain, which rises by 64 fade steps per call and reaches 1 at 1920.
TEST(EffectFrame, FadeInIsTheSquareOfTheGainAndEndsAtFrame1920) {
    auto b = Make(Block::Variation);
    // Kinds 1 and 2 are the msb and lsb of the type; writing them starts the fade even for 0/0.
    b->SetParameter(1, 0, 0);
    b->SetParameter(2, 0, 0);
    Stereo s(4096);
    for (size_t i = 0; i < s.size(); ++i) s.l[i] = s.r[i] = 1.0f;
    RunBlock(*b, s);
    const float step = 1.0f / (44100.0f * 0.043f);
    for (size_t i = 0; i < 1920; ++i) {
        const size_t call = i / 64, j = i % 64;
        // At 44100 Hz the fade needs 1896.3 frames. The call from 1856 starts at a gain of 0.979
        // and is limited to 1 at its end, so its 64 frames rise more slowly and frame 1919 is
        // still just below 1.
        const float g0 = std::fmin(call * 64 * step, 1.0f), g1 = std::fmin((call + 1) * 64 * step, 1.0f);
        const float g = g0 + j * ((g1 - g0) / 64.0f);
        ASSERT_NEAR(s.l[i], g * g, 1e-5f) << i;
    }
    EXPECT_LT(s.l[1919], 1.0f);
    for (size_t i = 1920; i < s.size(); ++i) ASSERT_EQ(s.l[i], 1.0f) << i;
}

TEST(EffectFrame, KindsOneAndTwoInOneCallGiveOneDip) {
    auto b = Make(Block::Variation);
    SetType(*b, 0, 0);
    // Both writes come before the next Process call, so the block should fade down once for the
    // pair and not once for each half of the type.
    b->SetParameter(1, 0, 77);
    b->SetParameter(2, 0, 0);
    Stereo s(8192);
    for (size_t i = 0; i < s.size(); ++i) s.l[i] = s.r[i] = 1.0f;
    RunBlock(*b, s);
    int dips = 0;
    for (size_t i = 1; i < s.size(); ++i)
        if (s.l[i] == 0.0f && s.l[i - 1] != 0.0f) ++dips;
    EXPECT_EQ(dips, 1);
    EXPECT_EQ(s.l.back(), s.l[s.size() - 2]);  // settled again
    int16_t msb = 0;
    b->GetParameter(1, 0, &msb);
    EXPECT_EQ(msb, 77);
}

TEST(EffectFrame, ParameterKindsRangesAndModulation) {
    auto b = Make(Block::Variation);
    auto* calc = dynamic_cast<vx30::CUpCalc*>(b.get());
    // Type 7/0 is algorithm 16.
    SetType(*b, 7, 0);  // ECHO: dry/wet (index 9, 1..127) is the control parameter
    EXPECT_EQ(b->SetParameter(3, 16, 5), kEffBadArgument);
    EXPECT_EQ(b->SetParameter(4, 0, 5), kEffBadArgument);
    // Kind 7 can be read, as the loop below does, but not written.
    EXPECT_EQ(b->SetParameter(7, 0, 5), kEffBadArgument);
    int16_t v = 0;
    EXPECT_EQ(b->GetParameter(3, 16, &v), kEffBadArgument);
    EXPECT_EQ(b->GetParameter(3, 0, nullptr), kEffBadArgument);
    EXPECT_EQ(b->GetParameter(5, 0, &v), kEffBadArgument);

    EXPECT_EQ(b->SetParameter(3, 0, 9000), kEffOk);  // left delay 1..3550
    b->GetParameter(3, 0, &v);
    EXPECT_EQ(v, 3550);
    // Index 10 is parameter 11, which has no range in this algorithm, so the value is accepted and
    // stored as 0.
    EXPECT_EQ(b->SetParameter(3, 10, 99), kEffOk);  // a parameter the type lacks
    b->GetParameter(3, 10, &v);
    EXPECT_EQ(v, 0);

    for (unsigned i = 0; i < 16; ++i) {
        b->GetParameter(7, i, &v);
        EXPECT_EQ(v, i == 9 ? 1 : 0) << i;
    }
    struct Case {
        int16_t user, offset, effective;
    };
    // offset × 127 / 128, truncated toward zero, then clamped.
    const Case cases[] = {{40, 64, 103}, {40, 1, 40}, {40, -1, 40}, {40, -3, 38}, {40, 127, 127},
                          {40, -127, 1}, {100, 30, 127}, {64, -64, 1}, {20, 100, 119}};
    for (const Case& c : cases) {
        b->SetParameter(3, 9, c.user);
        b->SetParameter(6, 9, c.offset);
        EXPECT_EQ(calc->effectiveParameter(9), c.effective) << c.user << " " << c.offset;
        b->GetParameter(3, 9, &v);
        // The offset must not leak into the stored value: reading kind 3 returns what the user
        // wrote.
        EXPECT_EQ(v, c.user);
    }
    b->SetParameter(6, 0, 64);  // not the control parameter: ignored
    // The value is still the 3550 to which 9000 was clamped earlier.
    EXPECT_EQ(calc->effectiveParameter(0), 3550);
}

TEST(EffectFrame, ModeOneSilencesNoEffectAnd69Slash1ActsAsNoEffect) {
    struct Case {
        int msb, lsb, mode;
        bool silent;
    };
    // 69/1, 69/3 and 127/5 all map to algorithm 0, so they must act exactly like 0/0 in either
    // mode.
    const Case cases[] = {{0, 0, 0, false}, {0, 0, 1, true}, {69, 1, 0, false}, {69, 1, 1, true},
                          {69, 3, 1, true}, {127, 5, 0, false}};
    for (const Case& c : cases) {
        auto b = Make(Block::Variation);
        b->SetParameter(0, 0, static_cast<int16_t>(c.mode));
        SetType(*b, c.msb, c.lsb);
        Stereo s(1024);
        for (size_t i = 0; i < s.size(); ++i) {
            s.l[i] = 0.25f * std::sin(0.01f * i);
            // Opposite channels would cancel in a mono sum, so mixing them by mistake could not go
            // unnoticed.
            s.r[i] = -s.l[i];
        }
        Stereo ref = s;
        RunBlock(*b, s);
        if (c.silent) {
            EXPECT_EQ(Peak(s.l), 0.0f) << c.msb << "/" << c.lsb;
        } else {
            // The comparison is exact from the first frame, which requires the fade to be complete
            // when SetType returns.
            EXPECT_EQ(s.l, ref.l) << c.msb << "/" << c.lsb;
            EXPECT_EQ(s.r, ref.r) << c.msb << "/" << c.lsb;
        }
    }
}

// Every mapped variation type, chunked internally: one 600-frame call equals
// calls of 256, 256 and 88 frames.
TEST(EffectFrame, ChunkingDoesNotChangeTheOutput) {
    // The fixed seed makes a failure repeatable.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-0.5f, 0.5f);
    Stereo noise(600 * 8);
    for (size_t i = 0; i < noise.size(); ++i) {
        noise.l[i] = u(rng);
        noise.r[i] = u(rng);
    }
    // The list reaches each algorithm from 2 to 43 once and ends with no effect. A new algorithm
    // needs its type added here.
    const int types[][2] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {4, 0}, {5, 0},
                            {6, 0}, {7, 0}, {8, 0}, {9, 0}, {9, 1}, {10, 0}, {11, 0}, {20, 0}, {20, 1},
                            {20, 2}, {65, 0}, {65, 1}, {65, 2}, {65, 8}, {66, 0}, {66, 1}, {66, 2}, {66, 8},
                            {67, 0}, {67, 1}, {67, 8}, {68, 0}, {69, 0}, {70, 0}, {71, 0}, {72, 0}, {72, 8},
                            {73, 0}, {74, 0}, {75, 0}, {76, 0}, {77, 0}, {78, 0}, {0, 0}};
    for (const auto& t : types) {
        // Two separate blocks are needed, since filters, delays and modulation carry state from
        // call to call and would otherwise mix the two runs.
        auto a = Make(Block::Variation);
        auto b = Make(Block::Variation);
        SetType(*a, t[0], t[1]);
        SetType(*b, t[0], t[1]);
        Stereo x = noise, y = noise;
        for (size_t o = 0; o < x.size(); o += 600) {
            KeffBufferPair p {x.l.data() + o, x.r.data() + o};
            a->Process(p, p, 600);
            for (int part : {0, 256, 512}) {
                // 256 + 256 + 88 = 600, so both blocks have consumed the same frames at the end of
                // each round. Exact equality means no state may depend on where a call begins.
                const int n = part == 512 ? 88 : 256;
                KeffBufferPair q {y.l.data() + o + part, y.r.data() + o + part};
                b->Process(q, q, n);
            }
        }
        EXPECT_EQ(x.l, y.l) << t[0] << "/" << t[1];
        EXPECT_EQ(x.r, y.r) << t[0] << "/" << t[1];
    }
}

// After a burst the reverb keeps running for 0x20000 frames of quiet output,
// then stops and hands its (faded) input through; one loud sample restarts it.
TEST(EffectFrame, RingingTailStopsAfterItsLengthAndRestarts) {
    struct Case {
        Block which;
        int msb, lsb;
        long tail;
    };
    // Reverb and chorus have different tails, 131072 and 32768 frames.
    const Case cases[] = {{Block::Reverb, 1, 0, 0x20000}, {Block::Chorus, 65, 0, 0x8000}};
    for (const Case& c : cases) {
        auto b = Make(c.which);
        SetType(*b, c.msb, c.lsb);
        const size_t n = static_cast<size_t>(c.tail) + 48000 * 8;
        Stereo s(n);
        // After the burst the input stays at 1e-5, below the loudness limit of 1/32768 (about
        // 3.05e-5). It cannot keep the block awake, yet it is easy to recognise once it is passed
        // through.
        for (size_t i = 0; i < n; ++i) s.l[i] = s.r[i] = (i < 4410 ? 0.5f * std::sin(0.05f * i) : 1e-5f);
        RunBlock(*b, s);
        long lastLoud = -1;
        for (size_t i = 0; i < n; ++i)
            if (std::fabs(s.l[i]) >= 1.0f / 32768 || std::fabs(s.r[i]) >= 1.0f / 32768) lastLoud = static_cast<long>(i);
        // A loud frame after the burst proves that the effect itself was ringing.
        ASSERT_GT(lastLoud, 4410);
        // The first call that begins after c.tail quiet frames passes the input.
        const long lastCall = (lastLoud / 64) * 64;
        // Quiet frames count from the call after the last loud one. With the last loud frame at
        // 10000, lastCall is 9984 and the reverb's stop is 9984 + 64 + 131072 = 141120.
        const long stop = lastCall + 64 + ((c.tail + 63) / 64) * 64;
        long firstPass = -1;
        for (long i = lastCall + 64; i < static_cast<long>(n); i += 64) {
            bool pass = true;
            // A call counts as passed only if all its 64 frames equal the input on both channels,
            // so a single matching sample in the tail is not enough.
            for (long j = i; j < i + 64; ++j) pass = pass && s.l[j] == 1e-5f && s.r[j] == 1e-5f;
            if (pass) {
                firstPass = i;
                break;
            }
        }
        // The call that begins with exactly c.tail quiet frames behind it still runs the effect;
        // the input comes through one call later.
        EXPECT_EQ(firstPass, stop + 64) << c.msb;
        for (long i = firstPass; i < static_cast<long>(n); ++i) ASSERT_EQ(s.l[i], 1e-5f) << i;
        // One loud sample wakes the block again.
        Stereo w(4096);
        for (size_t i = 0; i < w.size(); ++i) w.l[i] = w.r[i] = 1e-5f;
        // The sample equals the limit exactly, so the test also fixes that a level at the limit
        // counts as loud.
        w.l[100] = 1.0f / 32768;
        RunBlock(*b, w);
        EXPECT_NE(w.l[4000], 1e-5f) << c.msb;
    }
}

TEST(EffectFrame, EmptyCallsAndVersionOutputsAreSafe) {
    auto b = Make(Block::Variation);
    auto* calc = dynamic_cast<vx30::CUpCalc*>(b.get());
    SetType(*b, 0, 0);
    const float gain = calc->currentGain();
    float x[4] = {1, 1, 1, 1};
    // A null left pointer, a count of zero and a negative count are all accepted and must do
    // nothing: the gain does not advance and the buffer keeps its values.
    EXPECT_EQ(b->Process({nullptr, x}, {nullptr, x}, 4), kEffOk);
    EXPECT_EQ(b->Process({x, x}, {x, x}, 0), kEffOk);
    EXPECT_EQ(b->Process({x, x}, {x, x}, -64), kEffOk);
    EXPECT_EQ(calc->currentGain(), gain);
    EXPECT_EQ(x[0], 1.0f);
    int a = 0, c = 0;
    // The outputs that are given are filled even though the call reports that it is not supported,
    // and null ones are skipped.
    EXPECT_EQ(b->GetVersion(&a, nullptr, &c, nullptr), kEffNotSupported);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(b->Reset(), kEffNotSupported);
    EXPECT_EQ(b->Reserved2(1, 2), kEffNotSupported);
}
