#include "sources_softsynth/renderer/SvtgLfo.h"

#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/LevelCode.h"

#include <algorithm>
#include <cmath>

namespace ksyn::spcm::svtg {

void CSvtgUnitLfo::KeyOn(const VtgLfo* block) {
    block_ = block;
    phase = 0;
    SetSpeed(block ? block->speed : 0);
}

void CSvtgUnitLfo::SetSpeed(int centiHz) {
    const float rate = cmn_->sampleRate();
    const int wave = block_ ? block_->wave : 0;
    const double r = LfoQuantisedRate(std::max(centiHz, 0), static_cast<int>(rate), kBlock, wave);
    const double cyclesPerBlock = LfoRateHz(r) * kBlock / rate;
    increment = static_cast<uint32_t>(std::llround(cyclesPerBlock * 4294967296.0) & 0xFFFFFFFFu);
}

float CSvtgUnitLfo::Value() const {
    const double x = phase / 4294967296.0;  // 0..1
    switch (block_ ? block_->wave : 0) {
        case 1: return static_cast<float>(2 * x - 1);
        case 2: return x < 0.5 ? 1.0f : -1.0f;
        case 3: return static_cast<float>(std::sin(2 * M_PI * x));
        default: return static_cast<float>(x < 0.25 ? 4 * x : x < 0.75 ? 2 - 4 * x : 4 * x - 4);
    }
}

void CSvtgUnitLfo::Step(float depth, int32_t out[4]) {
    lastDepth = depth;
    if (!block_) return;
    const float v = Value() * depth;
    // Depths are limited to 400 cents, 128 level units and 4800 cents.
    const int pitch = std::clamp<int>(block_->voicePitch, -400, 400);
    const int amp = std::clamp<int>(block_->voiceAmp, 0, 128);
    const int filter = std::clamp<int>(block_->voiceFilter, -4800, 4800);
    out[0] += static_cast<int32_t>(v * pitch * 4096 / 75);
    out[1] += static_cast<int32_t>((1.0f - v) * 0.5f * amp * 4096 * (depth > 0 ? 1 : 0));
    out[2] += static_cast<int32_t>(v * filter * 4096 / 75);
    phase += increment;
}

}  // namespace ksyn::spcm::svtg
