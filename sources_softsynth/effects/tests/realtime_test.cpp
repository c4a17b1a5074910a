// The blocks' render-thread operations allocate and free nothing: Process,
// parameter writes, type changes (their reconfiguration runs inside Process)
// and rate changes, over every type at 44.1 and 96 kHz.
#include "sources_softsynth/effects/tests/support/CountingNew.h"
#include "sources_softsynth/effects/tests/support/EffectRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace keff;
using namespace keff::fxtest;

TEST(EffectRealTime, NothingAllocatesOnTheRenderThread) {
    struct List {
        Block block;
        int msbFirst, msbLast;
    };
    const List lists[] = {{Block::Reverb, 0, 20}, {Block::Chorus, 64, 68}, {Block::Variation, 0, 79}};
    Stereo s(4096);  // longer than a fade out and a fade in
    for (const List& list : lists) {
        auto b = Make(list.block);
        for (float rate : {44100.0f, 96000.0f}) {
            const int before = AllocationsCounted();
            {
                RealTimeScope rt;
                b->SetSampleRate(rate);
                for (int msb = list.msbFirst; msb <= list.msbLast; ++msb) {
                    for (int lsb : {0, 1, 8}) {
                        b->SetParameter(1, 0, static_cast<int16_t>(msb));
                        b->SetParameter(2, 0, static_cast<int16_t>(lsb));
                        for (size_t i = 0; i < s.size(); ++i) s.l[i] = s.r[i] = 0.3f * std::sin(0.02f * i);
                        RunBlock(*b, s, 256);  // fades out, reconfigures, fades in
                        for (unsigned p = 0; p < 16; ++p) b->SetParameter(3, p, 64);
                        b->SetParameter(6, 9, 30);
                        b->SetParameter(0, 0, 1);
                        RunBlock(*b, s, 256);
                    }
                }
            }
            EXPECT_EQ(AllocationsCounted(), before) << "block " << static_cast<int>(list.block) << " at " << rate;
        }
    }
}

// The counter itself works: an allocation inside the scope counts.
TEST(EffectRealTime, TheCounterSeesAnAllocation) {
    const int before = AllocationsCounted();
    {
        RealTimeScope rt;
        std::vector<float> v(100, 1.0f);
        volatile float sink = v[7];
        (void)sink;
    }
    EXPECT_EQ(AllocationsCounted(), before + 2);
}
