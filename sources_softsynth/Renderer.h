// The voice renderer and effect host as the core sees them.
#pragma once

#include <cstdint>
#include <functional>

namespace ksyn::spcm {

// What the renderer reports of itself at start-up.
struct SvtgInfo {
    int records = 0, channels = 0;
    int rateCode = 2;           // 0 11025, 1 22050, 2 44100, 3 48000, 4 96000 Hz
    uint8_t settings[3] = {};   // LFO units a voice, portamento units, channel-EQ switch
};

// Voice renderer (render thread only). Render accumulates every sounding
// voice into the eight 64-frame lanes of the mix buffer it was created with.
class CSvtgIF {
public:
    virtual ~CSvtgIF() = default;
    virtual void Render() = 0;
    virtual void SetSampleRate(float rate) = 0;
    // Channels running (neither pending, fading nor waiting).
    virtual int CountRunning() const { return SoundingVoices(); }
    // Model descriptor: false when the renderer has none.
    virtual bool GetInfo(SvtgInfo* out) const {
        (void)out;
        return false;
    }
    // The count's former name, still overridden by older test renderers.
    virtual int SoundingVoices() const { return 0; }
};

// Variation-control callback: fills modulation, pitch bend, channel pressure,
// AC1 and AC2 of a part, or nothing (answers false) for no part.
using ControllerCallback = std::function<bool(int part, int16_t out[5])>;

// Effect host (render thread only; the core creates and destroys it). Process
// runs variation, chorus and reverb on the mix buffer and leaves the stereo
// result in lanes 0 and 1. The first fourteen operations after the destructor
// keep their order; the last three are the main object's helpers.
class CSuefIF {
public:
    virtual ~CSuefIF() = default;
    virtual void Reset() = 0;
    virtual void SetSampleRate(float rate) = 0;
    // Blocks 0 reverb, 1 chorus, 2 variation; other block numbers do nothing.
    virtual void ForwardReserved2(int block, int a, int b) = 0;
    virtual void ForwardReserved3(int block, int a, int b, int c) = 0;
    virtual int32_t SetBlockParam(int block, int kind, unsigned index, int16_t value) = 0;
    virtual int32_t GetBlockParam(int block, int kind, unsigned index, int16_t* out) = 0;
    virtual void SetEffectParam(int kind, int index, int value) = 0;
    // What the part connected to an insertion input feeds it: pan 1-127,
    // input level as an attenuation (255 off), and sends 0 dry, 1 reverb,
    // 2 chorus as attenuation steps (255 off).
    virtual void SetInsertionPan(int unit, int pan) = 0;
    virtual void SetInsertionLevel(int unit, int level) = 0;
    virtual void SetInsertionSend(int unit, int send, int code) = 0;
    // Re-reads the stored variation part's controllers through the callback.
    virtual void UpdateVariationControl() = 0;
    virtual void SetControllerCallback(ControllerCallback cb) = 0;
    virtual void Process() = 0;
    virtual int Initialize(float* mixBuffer) = 0;
    // The parameter word with b0 in the most significant byte.
    virtual void DecodeWord(uint32_t msbFirstWord) = 0;
    virtual void ConnectVariation(int partId) = 0;       // operation (0, 4, part)
    virtual void SetVariationConnection(int value) = 0;  // connection operation
};

// The effect host with its three blocks on the given mix buffer; null when
// anything fails to allocate (main thread, at start-up).
CSuefIF* CreateEffectHost(float* mixBuffer);

}  // namespace ksyn::spcm
