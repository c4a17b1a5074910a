// An effect host for the tests of the main object, the parts and the core:
// it passes lanes 0 and 1 through and records every call (set-up on the test
// thread; tests read the records only while nothing renders).
#pragma once

#include "sources_softsynth/Renderer.h"

#include <vector>

namespace nwtest {

class RecordingEffectHost final : public ksyn::spcm::CSuefIF {
public:
    struct Call {
        char what;  // 'p' effect parameter, 'w' word, 'c' connect, 'v' connection, 'u' update, 'r' reset,
                    // 'P' insertion pan, 'L' insertion level, 'S' insertion send, 'b' block parameter
        int a, b, c;
    };
    explicit RecordingEffectHost(float* mix = nullptr) : mix_(mix) { calls.reserve(4096); }
    void Reset() override { record({'r', 0, 0, 0}); }
    void SetSampleRate(float rate) override { rate_ = rate; }
    void ForwardReserved2(int, int, int) override {}
    void ForwardReserved3(int, int, int, int) override {}
    int32_t SetBlockParam(int block, int kind, unsigned, int16_t value) override {
        record({'b', block, kind, value});
        return 0;
    }
    int32_t GetBlockParam(int, int, unsigned, int16_t* out) override {
        if (out) *out = 0;
        return 0;
    }
    void SetEffectParam(int kind, int index, int value) override { record({'p', kind, index, value}); }
    void SetInsertionPan(int unit, int pan) override { record({'P', unit, pan, 0}); }
    void SetInsertionLevel(int unit, int level) override { record({'L', unit, level, 0}); }
    void SetInsertionSend(int unit, int send, int code) override { record({'S', unit, send, code}); }
    void UpdateVariationControl() override { record({'u', 0, 0, 0}); }
    void SetControllerCallback(ksyn::spcm::ControllerCallback cb) override { callback = std::move(cb); }
    void Process() override {}
    int Initialize(float* mix) override {
        mix_ = mix;
        return mix ? 1 : 0;
    }
    void DecodeWord(uint32_t w) override { record({'w', static_cast<int>(w), 0, 0}); }
    void ConnectVariation(int part) override { record({'c', part, 0, 0}); }
    void SetVariationConnection(int v) override { record({'v', v, 0, 0}); }
    float rate() const { return rate_; }
    float* mix() const { return mix_; }

    std::vector<Call> calls;
    ksyn::spcm::ControllerCallback callback;

private:
    // Drops records beyond the reserved room so rendering never allocates.
    void record(Call c) {
        if (calls.size() < calls.capacity()) calls.push_back(c);
    }
    float* mix_;
    float rate_ = 44100.0f;
};

}  // namespace nwtest
