// The voice renderer and effect host as the core sees them, and the stand-ins
// that fill them until their own code lands.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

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

// Effect host (render thread only). Process runs variation, chorus and reverb
// on the mix buffer and leaves the stereo result in lanes 0 and 1.
class CSuefIF {
public:
    virtual ~CSuefIF() = default;
    virtual void SetSampleRate(float rate) = 0;
    virtual void Process() = 0;
    virtual void SetParameter(int kind, int index, int value) = 0;
    virtual void Reset() = 0;
    virtual void SetControllerCallback(ControllerCallback cb) = 0;
    // The parameter word with b0 in the most significant byte.
    virtual void DecodeWord(uint32_t msbFirstWord) = 0;
    virtual void ConnectVariation(int partId) = 0;       // operation (0, 4, part)
    virtual void SetVariationConnection(int value) = 0;  // connection operation
    virtual void UpdateVariationControl(int part) = 0;
    // What the part connected to an insertion input feeds it: pan 1-127,
    // input level as an attenuation (255 off), and sends 0 dry, 1 reverb,
    // 2 chorus as level codes (255 off).
    virtual void SetInsertionPan(int unit, int pan) = 0;
    virtual void SetInsertionLevel(int unit, int level) = 0;
    virtual void SetInsertionSend(int unit, int send, int code) = 0;
};

// Stand-in until the effect host lands: passes lanes 0 and 1 through and
// records the calls it gets (main-thread set-up, render-thread use; tests read
// the records only while nothing renders).
class PassThroughEffectHost final : public CSuefIF {
public:
    struct Call {
        char what;  // 'p' parameter, 'w' word, 'c' connect, 'v' connection, 'u' update, 'r' reset,
                    // 'P' insertion pan, 'L' insertion level, 'S' insertion send
        int a, b, c;
    };
    explicit PassThroughEffectHost(float* mix) : mix_(mix) { calls.reserve(4096); }
    void SetSampleRate(float rate) override { rate_ = rate; }
    void Process() override {}
    void SetParameter(int kind, int index, int value) override { record({'p', kind, index, value}); }
    void Reset() override { record({'r', 0, 0, 0}); }
    void SetControllerCallback(ControllerCallback cb) override { callback = std::move(cb); }
    void DecodeWord(uint32_t w) override { record({'w', static_cast<int>(w), 0, 0}); }
    void ConnectVariation(int part) override { record({'c', part, 0, 0}); }
    void SetVariationConnection(int v) override { record({'v', v, 0, 0}); }
    void UpdateVariationControl(int part) override { record({'u', part, 0, 0}); }
    void SetInsertionPan(int unit, int pan) override { record({'P', unit, pan, 0}); }
    void SetInsertionLevel(int unit, int level) override { record({'L', unit, level, 0}); }
    void SetInsertionSend(int unit, int send, int code) override { record({'S', unit, send, code}); }
    float rate() const { return rate_; }

    std::vector<Call> calls;
    ControllerCallback callback;

private:
    // Drops records beyond the reserved room so the render thread never allocates.
    void record(Call c) {
        if (calls.size() < calls.capacity()) calls.push_back(c);
    }
    float* mix_;
    float rate_ = 44100.0f;
};

}  // namespace ksyn::spcm
