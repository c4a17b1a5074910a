#include "sources_softsynth/renderer/SvtgLfo.h"

#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/LevelCode.h"

#include <algorithm>
#include <cmath>

namespace ksyn::spcm::svtg {

void CSvtgUnitLfo::KeyOn(const VtgLfo* block) {
    block_ = block;
    phase = 0;
    sampleDue = true;
    SetSpeed(block ? block->speed : 0);
}

void CSvtgUnitLfo::SetSpeed(int centiHz) {
    const float rate = cmn_->sampleRate();
    const int wave = block_ ? block_->wave : 0;
    const double r = LfoQuantisedRate(std::max(centiHz, 0), static_cast<int>(rate), kBlock, wave);
    const double cyclesPerBlock = LfoRateHz(r) * kBlock / rate;
    increment = static_cast<uint32_t>(std::llround(cyclesPerBlock * 4294967296.0) & 0xFFFFFFFFu);
}

namespace {

enum class Shape { Saw, Triangle, Square, Hold, Sine };

struct WaveType {
    Shape shape;
    int32_t offset[3];  // added to the 20-bit phase, per output
    float scale[3];     // polarity flags clear
};

constexpr float kS20 = 1.0f / 1048576.0f, kS19 = 1.0f / 524288.0f;
constexpr WaveType kWaveTypes[13] = {
    {Shape::Saw, {0x80000, 0x80000, 0x80000}, {kS20, -kS20, -kS20}},
    {Shape::Triangle, {0x40000, -0x40000, -0x40000}, {kS19, kS19, kS19}},
    {Shape::Square, {0x80000, 0, 0}, {kS19, kS19, kS19}},
    {Shape::Hold, {0, 0, 0}, {0.5f, -0.5f, -0.5f}},
    {Shape::Sine, {0, 0, 0}, {0.5f, -0.5f, -0.5f}},
    {Shape::Saw, {0x80000, 0, 0}, {kS20, kS20, kS20}},
    {Shape::Triangle, {0x40000, 0, 0}, {kS19, kS19, kS19}},
    {Shape::Square, {0x80000, 0, 0}, {kS19, kS19, kS19}},
    {Shape::Hold, {0, 0, 0}, {0.5f, -0.5f, -0.5f}},
    {Shape::Saw, {0x80000, 0, 0}, {kS20, kS20, kS20}},
    {Shape::Triangle, {0x40000, 0, 0}, {kS19, kS19, kS19}},
    {Shape::Square, {0x80000, 0, 0}, {kS19, kS19, kS19}},
    {Shape::Hold, {0, 0, 0}, {0.5f, -0.5f, -0.5f}},
};
constexpr float kBias[3] = {0.0f, 0.5f, 0.5f};

}  // namespace

void CSvtgUnitLfo::Values(float out[3]) {
    const int type = block_ && block_->wave >= 0 && block_->wave <= 12 ? block_->wave : 0;
    const WaveType& w = kWaveTypes[type];
    const int32_t p = static_cast<int32_t>(phase >> 12);  // 20-bit phase
    if (w.shape == Shape::Hold && sampleDue) {
        random_ ^= random_ << 13;
        random_ ^= random_ >> 17;
        random_ ^= random_ << 5;
        held = static_cast<float>(static_cast<int32_t>(random_)) / 2147483648.0f;
        sampleDue = false;
    }
    for (int k = 0; k < 3; ++k) {
        const int32_t v = (p + w.offset[k]) & 0xFFFFF;
        float x = 0.0f;
        switch (w.shape) {
            case Shape::Saw: x = static_cast<float>(v - 0x80000); break;
            case Shape::Triangle: x = static_cast<float>(((v & 0x80000) ? (v ^ 0xFFFFF) : v) - 0x40000); break;
            case Shape::Square: x = static_cast<float>((v & 0x80000) - 0x40000); break;
            case Shape::Hold: x = held; break;
            case Shape::Sine: x = static_cast<float>(std::sin(2 * M_PI * p / 1048576.0)); break;
        }
        out[k] = kBias[k] + w.scale[k] * x;
    }
}

void CSvtgUnitLfo::Step(float depth, int32_t out[4]) {
    lastDepth = depth;
    if (!block_) return;
    float w[3];
    Values(w);
    // Depths are limited to 400 cents, 128 level units and 4800 cents.
    const int pitch = std::clamp<int>(block_->voicePitch, -400, 400);
    const int amp = std::clamp<int>(block_->voiceAmp, 0, 128);
    const int filter = std::clamp<int>(block_->voiceFilter, -4800, 4800);
    out[0] += static_cast<int32_t>(2.0f * w[0] * depth * pitch * 4096 / 75);
    out[1] += static_cast<int32_t>(w[1] * amp * 4096 * (depth > 0 ? 1 : 0));
    out[2] += static_cast<int32_t>(w[2] * depth * filter * 4096 / 75);
    const uint32_t before = phase;
    phase += increment;
    if ((before ^ phase) >> 30) sampleDue = true;
}

}  // namespace ksyn::spcm::svtg
