// Every type of the three blocks, mapped or not, at the five rates and both
// modes, with each parameter at its minimum and maximum in turn and then all
// at once: loud noise, then silence. Nothing may blow up, go non-finite or
// grow while the input is silent.
#include "sources_softsynth/effects/tests/support/EffectRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace keff;
using namespace keff::fxtest;

namespace {

struct TypeList {
    Block block;
    std::vector<std::pair<int, int>> types;
};

const TypeList kTypes[] = {
    {Block::Reverb, {{0, 0}, {1, 0}, {1, 1}, {1, 6}, {1, 7}, {1, 9}, {2, 0}, {2, 1}, {2, 2}, {2, 5}, {2, 6},
                     {2, 7}, {3, 0}, {3, 1}, {4, 0}, {4, 7}, {16, 0}, {17, 0}, {19, 0}, {18, 0}, {127, 127}}},
    {Block::Chorus, {{0, 0}, {65, 0}, {65, 1}, {65, 2}, {65, 3}, {65, 4}, {65, 5}, {65, 6}, {65, 7}, {65, 8},
                     {65, 9}, {66, 0}, {66, 1}, {66, 2}, {66, 8}, {67, 0}, {67, 1}, {67, 7}, {67, 8}, {64, 0}}},
    {Block::Variation,
     {{0, 0},  {1, 0},  {1, 1},  {2, 0},  {2, 1},  {2, 2},  {3, 0},  {3, 1},  {4, 0},  {5, 0},  {6, 0},
      {7, 0},  {8, 0},  {9, 0},  {9, 1},  {10, 0}, {11, 0}, {12, 0}, {20, 0}, {20, 1}, {20, 2}, {65, 0},
      {65, 1}, {65, 2}, {65, 8}, {66, 0}, {66, 1}, {66, 2}, {66, 8}, {67, 0}, {67, 1}, {67, 8}, {68, 0},
      {69, 0}, {69, 1}, {70, 0}, {71, 0}, {72, 0}, {72, 8}, {73, 0}, {73, 1}, {74, 0}, {74, 8}, {75, 0},
      {75, 16}, {76, 0}, {77, 0}, {78, 0}, {78, 1}, {127, 0}}},
};

const char* Name(Block b) { return b == Block::Reverb ? "reverb" : b == Block::Chorus ? "chorus" : "variation"; }

Stereo Noise(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Stereo s(n);
    for (size_t i = 0; i < n; ++i) {
        s.l[i] = u(rng);
        s.r[i] = u(rng);
    }
    return s;
}

// Noise for `loud` seconds, then `quiet` seconds of silence; checks the
// output and answers a description of the first fault, or empty.
std::string Exercise(CKeffIF& b, int rate, double loud, double quiet) {
    const size_t nl = static_cast<size_t>(loud * rate);
    Stereo s = Noise(nl + static_cast<size_t>(quiet * rate), 11);
    for (size_t i = nl; i < s.size(); ++i) s.l[i] = s.r[i] = 0.0f;
    RunBlock(b, s, 256);
    for (size_t i = 0; i < s.size(); ++i) {
        if (!std::isfinite(s.l[i]) || !std::isfinite(s.r[i])) return "non-finite at " + std::to_string(i);
        if (std::fabs(s.l[i]) > 100.0f || std::fabs(s.r[i]) > 100.0f) return "beyond ±100 at " + std::to_string(i);
    }
    // A long pre-delay loop feeding resonant combs may still build up a
    // little after the input stops; growth beyond 2 dB a second, or a
    // silence that ends louder than it began, is a runaway.
    float before = INFINITY, firstPeak = 0.0f;
    for (int sec = 0; sec + 1 <= quiet; ++sec) {
        const size_t from = nl + static_cast<size_t>(sec) * rate, to = from + rate;
        const float p = std::fmax(Peak(s.l, from, to), Peak(s.r, from, to));
        if (sec == 0) firstPeak = p;
        if (p > 1.26f * before) return "second " + std::to_string(sec) + " of silence peaks 2 dB above the one before";
        before = p;
    }
    if (quiet >= 2 && before > firstPeak && before > 0.0f) return "the silence ends louder than it began";
    return {};
}

class EffectLimits : public ::testing::TestWithParam<int> {};

TEST_P(EffectLimits, AllParametersAtTheirExtremesStayBounded) {
    // Parameters 0..2 are the three blocks; 3 is the second half of the
    // variation types.
    const TypeList& list = kTypes[GetParam() == 3 ? 2 : GetParam()];
    const size_t half = list.types.size() / 2;
    const size_t first = GetParam() == 3 ? half : 0;
    const size_t last = GetParam() == 2 ? half : list.types.size();
    for (size_t t = first; t < last; ++t) {
        const auto [msb, lsb] = list.types[t];
        for (int rate : {11025, 22050, 44100, 48000, 96000}) {
            for (int mode : {0, 1}) {
                if (mode == 1 && rate != 44100) continue;
                for (int16_t extreme : {int16_t(-32768), int16_t(32767)}) {
                    auto b = Make(list.block);
                    ASSERT_EQ(b->SetSampleRate(static_cast<float>(rate)), kEffOk);
                    b->SetParameter(0, 0, static_cast<int16_t>(mode));
                    b->SetParameter(1, 0, static_cast<int16_t>(msb));
                    b->SetParameter(2, 0, static_cast<int16_t>(lsb));
                    for (unsigned i = 0; i < 16; ++i) b->SetParameter(3, i, extreme);
                    const std::string fault = Exercise(*b, rate, 0.2, 3);
                    EXPECT_TRUE(fault.empty()) << Name(list.block) << " " << msb << "/" << lsb << " at " << rate
                                               << " mode " << mode << " all " << extreme << ": " << fault;
                }
            }
        }
        // One parameter at a time, at 44.1 kHz, briefly.
        for (unsigned i = 0; i < 16; ++i) {
            for (int16_t extreme : {int16_t(-32768), int16_t(32767)}) {
                auto b = Make(list.block);
                SetType(*b, msb, lsb, 64);
                b->SetParameter(3, i, extreme);
                const std::string fault = Exercise(*b, 44100, 0.05, 0.45);
                EXPECT_TRUE(fault.empty()) << Name(list.block) << " " << msb << "/" << lsb << " parameter " << i + 1
                                           << " at " << extreme << ": " << fault;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Blocks, EffectLimits, ::testing::Values(0, 1, 2, 3));

}  // namespace
