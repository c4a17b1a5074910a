// The core behind CKsynIF: the 64-frame block loop with its leftover buffer,
// the 10 ms control tick counted from rendered frames, the eight-lane mix
// buffer, the master ramp and the final clip (CCore); the MIDI parser and main
// object (CSutg); the master volume and the parameter operations (CSutgModel).
// One thread at a time (the audio render thread); no locks, and nothing after
// Initialize allocates.
#pragma once

#include "sources_softsynth/klib/Klib.h"
#include "sources_softsynth/KsynIF.h"
#include "sources_softsynth/Renderer.h"

#include <functional>

class UTG_C;
class TgMidiParser;

namespace ksyn::spcm {

inline constexpr int kBlockFrames = 64;
inline constexpr int kMixLanes = 8;
// 0x3C23D70B: one unit in the last place above 0.01 s.
inline constexpr float kTickThreshold = 0.0100000007f;
// 0x3F7FFE00.
inline constexpr float kClipHigh = 32767.0f / 32768.0f;

class CCore : public CKsynIF {
public:
    CCore();
    ~CCore() override;
    CCore(const CCore&) = delete;
    CCore& operator=(const CCore&) = delete;

    KsynStatus GetVersion(int* a, int* b, int* c, int* d) override;
    KsynStatus Reset() override;
    KsynStatus SetSampleRate(float rate) override;
    KsynStatus Process(float* const* out, int frames) override;
    int Allocate() override;

    // Read-outs for tests and the wrapper.
    float sampleRate() const { return sampleRate_; }
    int leftoverPosition() const { return leftoverPos_; }
    int leftoverRemaining() const { return leftoverRemain_; }
    const KlibItpLvl& masterRamp() const { return ramp_; }
    CSvtgIF* renderer() const { return renderer_; }
    CSuefIF* effectHost() const { return effectHost_; }
    float* mixBuffer() const { return mix_; }
    long blocksRendered() const { return blocksRendered_; }

protected:
    void updateRampTargets();
    void cleanUp();
    void renderBlock(float* left, float* right);

    CSvtgIF* renderer_ = nullptr;
    CSuefIF* effectHost_ = nullptr;
    int blockFrames_ = kBlockFrames;
    int version_[4] = {0, 0, 0, 0};
    float sampleRate_ = 44100.0f;
    float* mix_ = nullptr;
    float* lane0_ = nullptr;
    float* lane1_ = nullptr;
    int mixLength_ = 0;
    float* leftover_ = nullptr;
    float* leftoverL_ = nullptr;
    float* leftoverR_ = nullptr;
    int leftoverPos_ = 0;
    int leftoverRemain_ = 0;
    KlibItpLvl ramp_;
    float masterVolume_ = 0.0f;
    float outputGain_ = 0.0f;
    float tickAccumulator_ = 0.0f;
    float secondsPerFrame_ = 1.0f / 44100.0f;
    long blocksRendered_ = 0;
};

// Factories the core uses for its renderer and effect host; empty members use
// the voice renderer and the effect host. Tests pass their own to see what the
// core does with them.
struct TgCoreHooks {
    std::function<CSvtgIF*(float* mix)> renderer;
    std::function<CSuefIF*(float* mix)> effectHost;
};

namespace SQV048 {

class CSutg : public CCore {
public:
    explicit CSutg(TgCoreHooks hooks = {});
    ~CSutg() override;

    KsynStatus MidiIn(const uint8_t* bytes, int length) override;
    CSvtgIF* CreateRenderer(float* mixBuffer) override;
    CSuefIF* CreateEffectHost(float* mixBuffer) override;
    void ControlTick() override;
    int Initialize(const TgWaveConfig* config) override;

    UTG_C* main() const { return main_; }
    TgMidiParser* parser() const { return parser_; }
    long controlTicks() const { return controlTicks_; }

protected:
    UTG_C* main_ = nullptr;
    TgMidiParser* parser_ = nullptr;
    TgCoreHooks hooks_;
    long controlTicks_ = 0;
};

class CSutgModel final : public CSutg {
public:
    explicit CSutgModel(TgCoreHooks hooks = {}) : CSutg(std::move(hooks)) {}
    KsynStatus SetParameter(int index, float value) override;
    KsynStatus GetParameter(int index, float* value) override;
    KsynStatus SetAdditionalData(int type, void* data, int size) override;
    KsynStatus GetAdditionalData(int type, void* data, int size) override;

private:
    float masterVolumeValue_ = 1.0f;
};

}  // namespace SQV048

CKsynIF* CreateTgCoreWith(const TgWaveConfig* config, TgCoreHooks hooks);

}  // namespace ksyn::spcm
