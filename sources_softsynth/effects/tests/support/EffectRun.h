// Test helpers: drive one effect block in place over whole signals.
#pragma once

#include "sources_softsynth/effects/EffectIF.h"

#include <memory>
#include <vector>

namespace keff::fxtest {

struct Stereo {
    std::vector<float> l, r;
    explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
    size_t size() const { return l.size(); }
};

using BlockPtr = std::unique_ptr<CKeffIF>;
enum class Block { Reverb, Chorus, Variation };
BlockPtr Make(Block which);

// Writes the type and lets the fade settle: `settle` frames of silence go
// through in calls of `call` frames.
void SetType(CKeffIF& b, int msb, int lsb, int settle = 8192, int call = 64);
// Processes the signal in place in calls of `call` frames.
void RunBlock(CKeffIF& b, Stereo& s, int call = 64);
Stereo Impulse(size_t n, float left = 1.0f, float right = 1.0f);
// Index of the first sample with |x| > threshold, or -1.
long FirstAbove(const std::vector<float>& x, float threshold = 0.0f);
float Peak(const std::vector<float>& x, size_t from = 0, size_t to = SIZE_MAX);

}  // namespace keff::fxtest
