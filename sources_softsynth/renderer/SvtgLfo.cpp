#include "sources_softsynth/renderer/SvtgLfo.h"

#include "sources_softsynth/SvtgTables.h"

#include <algorithm>
#include <cmath>

namespace ksyn::spcm::svtg {

namespace {

constexpr int32_t CentsCode(int cents) { return cents * 4096 / 75; }

}  // namespace

void CSvtgUnitLfo::Setup(CSvtgCmn* cmn, int index) {
    cmn_ = cmn;
    random_ = 0x9E3779B9u * static_cast<uint32_t>(index + 1) | 1u;
    // 65 degrees a channel, in the 20-bit phase, kept in the top 20 bits.
    phaseOffset = static_cast<uint32_t>((static_cast<uint64_t>(index) * 0x4100000u / 360u) & 0xFFFFFu) << 12;
    phase = 0;
    default_ = VtgLfo {};
    default_.smoothing = 0;
    default_.scaled[0] = default_.scaled[1] = default_.scaled[2] = 0;
    default_.maxPitch = default_.maxAmp = default_.maxFilter = 0;
    Configure(nullptr);
}

void CSvtgUnitLfo::Configure(const VtgLfo* block) {
    block_ = block ? block : &default_;
    const VtgLfo& b = *block_;
    sampleDue = true;
    for (int k = 0; k < 3; ++k) external[k] = b.scaled[k] == 1;
    pitchMax = CentsCode(std::clamp<int>(b.maxPitch, 0, 2400));
    ampMax = std::clamp<int>(b.maxAmp, 0, 255) * 4096;
    filterMax = CentsCode(std::clamp<int>(b.maxFilter, 0, 19200));
    for (int n = 0; n < 8; ++n) SetParam(n);
    ampDepth = ampTarget;
    if (b.keySync) {
        const int degrees = kLfoPhaseTable[std::min<int>(b.startPhase, 35)];
        phase = static_cast<uint32_t>(degrees * 0x100000 / 360) << 12;
    } else {
        phase += phaseOffset;
    }
    const int type = b.wave >= 0 && b.wave <= 12 ? b.wave : 0;
    halfOn = type < 5 || type > 8;
}

void CSvtgUnitLfo::SetParam(int n) {
    if (!block_) return;
    const VtgLfo& b = *block_;
    switch (n) {
        case 0: SetRate(b.speed); break;
        case 1: pitchBase = CentsCode(std::clamp<int>(b.ctrlPitch, -2400, 2400)); break;
        case 2: ampTarget = std::clamp<int>(b.ctrlAmp, -255, 255) * 4096; break;
        case 3: filterBase = CentsCode(std::clamp<int>(b.ctrlFilter, -19200, 19200)); break;
        case 4: ampGlide = static_cast<int32_t>(cmn_->decayStep[std::clamp<int>(b.smoothing, 0, 127)]); break;
        case 5: pitchMod = CentsCode(std::clamp<int>(b.voicePitch, 0, 2400)); break;
        case 6: ampMod = std::clamp<int>(b.voiceAmp, 0, 255) * 4096; break;
        case 7: filterMod = CentsCode(std::clamp<int>(b.voiceFilter, 0, 19200)); break;
        default: break;
    }
}

void CSvtgUnitLfo::SetRate(int centiHz) {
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
    // The sine ignores the per-output offsets: one value serves all three.
    const float sine = w.shape == Shape::Sine ? static_cast<float>(std::sin(2 * M_PI * p / 1048576.0)) : 0.0f;
    for (int k = 0; k < 3; ++k) {
        const int32_t v = (p + w.offset[k]) & 0xFFFFF;
        float x = 0.0f;
        switch (w.shape) {
            case Shape::Saw: x = static_cast<float>(v - 0x80000); break;
            case Shape::Triangle: x = static_cast<float>(((v & 0x80000) ? (v ^ 0xFFFFF) : v) - 0x40000); break;
            case Shape::Square: x = static_cast<float>((v & 0x80000) - 0x40000); break;
            case Shape::Hold: x = held; break;
            case Shape::Sine: x = sine; break;
        }
        const bool inverted = block_ && block_->invert[k] == 1;
        out[k] = kBias[k] + (inverted ? -w.scale[k] : w.scale[k]) * x;
    }
}

void CSvtgUnitLfo::Tick(float x) {
    lastInput = x;
    const int32_t d = ampTarget - ampDepth;
    ampDepth = d >= -ampGlide && d <= ampGlide ? ampTarget : ampDepth + (d > 0 ? ampGlide : -ampGlide);
    const int type = block_ && block_->wave >= 0 && block_->wave <= 12 ? block_->wave : 0;
    // A depth is zero whatever the input (finite) when its limit is zero or
    // its base and voice depth both are: then every output is zero, as the
    // depths below would give, and the wave is read only when a
    // sample-and-hold wave must draw its next value.
    auto still = [](int32_t base, int32_t mod, int32_t max) { return max == 0 || (base == 0 && mod == 0); };
    if (still(pitchBase, pitchMod, pitchMax) && still(ampDepth, ampMod, ampMax) &&
        still(filterBase, filterMod, filterMax) && kWaveTypes[type].shape != Shape::Hold) {
        outputs[0] = outputs[1] = outputs[2] = outputs[3] = 0;
    } else {
        auto depth = [&](int32_t base, int32_t mod, bool ext, int32_t max) {
            const float v = float(base) + (ext ? float(mod) * x : float(mod));
            return std::clamp(v, 0.0f, float(max));
        };
        const float pd = depth(pitchBase, pitchMod, external[0], pitchMax);
        const float ad = depth(ampDepth, ampMod, external[1], ampMax);
        const float fd = depth(filterBase, filterMod, external[2], filterMax);
        // With every depth at zero the outputs are zero whatever the wave's
        // values (they are finite).
        if (pd != 0.0f || ad != 0.0f || fd != 0.0f || kWaveTypes[type].shape == Shape::Hold) {
            float w[3];
            Values(w);
            outputs[0] = static_cast<int32_t>(pd * w[0]);
            outputs[1] = static_cast<int32_t>(ad * w[1]);
            outputs[2] = static_cast<int32_t>(fd * w[2]);
        } else {
            outputs[0] = outputs[1] = outputs[2] = 0;
        }
        outputs[3] = halfOn ? static_cast<int32_t>(fd * 0.5f) : 0;
    }
    const uint32_t before = phase;
    phase += increment;
    if ((before ^ phase) >> 30) sampleDue = true;
}

}  // namespace ksyn::spcm::svtg
