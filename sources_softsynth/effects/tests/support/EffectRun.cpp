/*
 * Builds effect blocks, pushes whole stereo signals through them in short Process calls and finds
 * onsets and peaks in sample vectors.
 */
#include "sources_softsynth/effects/tests/support/EffectRun.h"

#include <algorithm>
#include <cmath>

namespace keff::fxtest {

BlockPtr Make(Block which) {
    switch (which) {
    case Block::Reverb: return BlockPtr(CreateReverbBlock());
    case Block::Chorus: return BlockPtr(CreateChorusBlock());
    default: return BlockPtr(CreateVariationBlock());
    }
}

void RunBlock(CKeffIF& b, Stereo& s, int call) {
    for (size_t o = 0; o < s.size(); o += static_cast<size_t>(call)) {
        // The last call takes the remainder: 100 frames at 64 a call go as 64, then 36.
        const int n = static_cast<int>(std::min<size_t>(static_cast<size_t>(call), s.size() - o));
        KeffBufferPair p {s.l.data() + o, s.r.data() + o};
        b.Process(p, p, n);
    }
}

void SetType(CKeffIF& b, int msb, int lsb, int settle, int call) {
    b.SetParameter(1, 0, static_cast<int16_t>(msb));
    b.SetParameter(2, 0, static_cast<int16_t>(lsb));
    Stereo s(static_cast<size_t>(settle));
    RunBlock(b, s, call);
}

Stereo Impulse(size_t n, float left, float right) {
    Stereo s(n);
    // Frame 0 is written unconditionally, so n must be at least 1.
    s.l[0] = left;
    s.r[0] = right;
    return s;
}

long FirstAbove(const std::vector<float>& x, float threshold) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold) return static_cast<long>(i);
    return -1;
}

float Peak(const std::vector<float>& x, size_t from, size_t to) {
    float p = 0.0f;
    // The end is clamped to the signal, so SIZE_MAX reaches the last sample; an empty range gives
    // 0, and a NaN sample leaves p unchanged.
    for (size_t i = from; i < std::min(to, x.size()); ++i) p = std::max(p, std::fabs(x[i]));
    return p;
}

}  // namespace keff::fxtest
