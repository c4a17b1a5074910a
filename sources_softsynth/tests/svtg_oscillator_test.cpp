// The 16-bit oscillators stepped through Process: a block clear of the loop's
// end is left to the flush and stepped there with its group's other lanes;
// every lane's read-out must be what the frame-by-frame formula with the
// interpolation table gives, whether its group went four side by side, part
// side by side and part alone, or with lanes that step now.
#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/SvtgUnitOsc.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using namespace ksyn::spcm::svtg;

struct Lane {
    const char* what;
    uint8_t mode;  // wave mode: 0 loop, 1 one-shot
    int32_t pos, frac, step;
    bool deferred;  // stepped at the flush
    int ended;      // what Process answers
};

constexpr int32_t kLen = 4000;

// Frame n's read-out of a lane alone, with the table's weights; the lane's
// position and fraction after the block.
struct Expected {
    std::vector<float> frames;
    int32_t pos, frac;
};

Expected Reference(const std::vector<int16_t>& data, const Lane& l, const float (*interp)[2]) {
    Expected e;
    int32_t p = l.pos, f = l.frac;
    for (int n = 0; n < kBlock; ++n) {
        const float* w = interp[f >> 5];
        const float unit = 1.0f / 32768.0f;
        e.frames.push_back(unit * (float(data[size_t(p)]) * w[0]) + unit * (float(data[size_t(p + 1)]) * w[1]));
        const int32_t t = f + l.step;
        if (l.mode == 0) {
            p += t >> 15;
            f = t & 0x7FFF;
            while (p >= kLen) p -= kLen;
        } else if (p + (t >> 15) < kLen - 1) {
            p += t >> 15;
            f = t & 0x7FFF;
        }
    }
    e.pos = p;
    e.frac = f;
    return e;
}

TEST(SvtgOscillator, LanesLeftToTheFlushReadOutAsTheFormulaDoes) {
    std::vector<int16_t> data(kLen + 2);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>((i * 7919 + 13) % 65536 - 32768);
    const int32_t word = 32768;
    // Groups of four lanes: lanes 0-3 all clear, 4-7 with one lane wrapping
    // and one ending, 8-9 a group left short (ten lanes in all).
    const Lane lanes[] = {
        {"clear, a word a frame", 0, 10, 0, word, true, 0},
        {"clear, slow", 0, 300, 0x7FFF, 37, true, 0},
        {"clear, three words and more", 0, 1000, 0x0123, 3 * word + 4321, true, 0},
        {"clear, one-shot short of its end", 1, kLen - 2 - ((0x4000 + int64_t(word) * kBlock) >> 15), 0x4000, word, true, 0},
        {"clear, next to a wrapping lane", 0, 2000, 0x2A2A, word / 3, true, 0},
        {"wraps mid-block", 0, kLen - 20, 0x1000, word, false, 0},
        {"one-shot reaching its end", 1, kLen - 1 - ((0x0800 + int64_t(word) * kBlock) >> 15), 0x0800, word, false, 1},
        {"clear, after an ending lane", 0, 3000, 0x7000, word * 2, true, 0},
        {"clear, in a short group", 0, 50, 0x0101, word + 1, true, 0},
        {"clear, last lane", 1, 700, 0x5555, 5 * word, true, 0},
    };
    constexpr int kCount = sizeof lanes / sizeof lanes[0];
    float mix[8 * kBlock] = {};
    CSvtgCmn cmn(mix);
    cmn.BeginBlock();
    std::vector<CSvtgUnitOsc00_16> osc(kCount);
    for (int i = 0; i < kCount; ++i) {
        CSvtgUnitOsc00_16& o = osc[size_t(i)];
        o.Setup(&cmn);
        VtgWave w;
        w.format = 3;
        w.data = data.data();
        w.loopLen = kLen;
        w.mode = lanes[i].mode;
        o.SetWave(w);
        o.pos = lanes[i].pos;
        o.frac = lanes[i].frac;
        o.step = lanes[i].step;
        SCOPED_TRACE(lanes[i].what);
        EXPECT_EQ(o.Process(i), lanes[i].ended);
        EXPECT_EQ(cmn.deferredOsc[i] == &o, lanes[i].deferred);
    }
    CSvtgUnitOsc::RunDeferred(&cmn, kCount);
    for (int i = 0; i < kCount; ++i) {
        SCOPED_TRACE(lanes[i].what);
        EXPECT_EQ(cmn.deferredOsc[i], nullptr);
        const Expected e = Reference(data, lanes[i], cmn.interp);
        const float* out = cmn.LaneOut(i);
        for (int n = 0; n < kBlock; ++n) {
            uint32_t got, want;
            std::memcpy(&got, &out[n * kLanes], 4);
            std::memcpy(&want, &e.frames[size_t(n)], 4);
            ASSERT_EQ(got, want) << "frame " << n << ": " << out[n * kLanes] << " for " << e.frames[size_t(n)];
        }
        EXPECT_EQ(osc[size_t(i)].pos, e.pos);
        EXPECT_EQ(osc[size_t(i)].frac, e.frac);
    }
}

}  // namespace
