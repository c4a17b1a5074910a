// The renderer's noise block: every Render refills the 64 values from the
// linear-feedback generator (35-bit state from 1, taps 1 and 34, value
// state x 2^-34 - 1), continuing the sequence from block to block, and every
// channel is handed the same block.
#include "sources_softsynth/renderer/SvtgModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace {

using namespace ksyn::spcm::svtg;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

TEST(SvtgNoise, EachBlockContinuesTheFeedbackSequence) {
    float mix[8 * kBlock] = {};
    std::unique_ptr<CSvtgModel> m {CSvtgModel::Create(mix)};
    ASSERT_TRUE(m);
    // The first eight states as documented for this generator.
    const int64_t first[8] = {1, 2, 5, 10, 21, 42, 85, 170};
    m->Render();
    for (int i = 0; i < 8; ++i) EXPECT_EQ(m->noise()[i], static_cast<float>(first[i]) * 0x1p-34f - 1.0f) << i;
    // The sequence runs on across blocks: step the recurrence here.
    uint64_t s = 1;
    auto next = [&] { s = ((s << 1) | (((s >> 1) ^ (s >> 34)) & 1)) & ((uint64_t(1) << 35) - 1); };
    for (int i = 0; i < kBlock; ++i) next();
    bool moved = false;
    for (int b = 1; b < 50; ++b) {
        m->Render();
        for (int i = 0; i < kBlock; ++i) {
            const float want = static_cast<float>(s) * 0x1p-34f - 1.0f;
            ASSERT_EQ(m->noise()[i], want) << "block " << b << " value " << i;
            ASSERT_GT(m->noise()[i], -1.0f);
            ASSERT_LT(m->noise()[i], 1.0f);
            moved |= want > 0.0f;
            next();
        }
    }
    EXPECT_TRUE(moved);  // the values leave the neighbourhood of -1
    for (int c = 0; c < 64; ++c) EXPECT_EQ(m->channel(c).noise, m->noise()) << c;
}

}  // namespace
