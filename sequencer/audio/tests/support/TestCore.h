// A tone-generator core for engine tests: renders a chosen signal, records
// every MIDI message and Process call, and counts live cores. Its MIDI log
// is preallocated so the render thread's calls allocate nothing.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sources_softsynth/KsynIF.h"

namespace nw::sequencer::test {

class TestCore : public CKsynIF {
public:
    enum class Signal { Constant, Sine, Ramp, Counter };
    static std::atomic<int> live;

    TestCore();
    ~TestCore() override;

    Signal signal = Signal::Constant;
    std::atomic<float> value{0.0f};  // Constant: every sample; Sine: amplitude (tests change it while rendering)
    double frequency = 1000;  // Sine
    std::uint64_t framesDone = 0;
    std::vector<int> processFrames;  // reserved; one entry per Process call
    std::vector<std::vector<std::uint8_t>> midi;  // reserved slots
    std::size_t midiCount = 0;
    std::vector<std::uint8_t> midiAt(std::size_t i) const { return midi[i]; }
    std::vector<std::vector<std::uint8_t>> midiLog() const {
        return {midi.begin(), midi.begin() + static_cast<std::ptrdiff_t>(midiCount)};
    }
    void clearMidi() { midiCount = 0; }
    int resets = 0;

    KsynStatus GetVersion(int*, int*, int*, int*) override { return kKsynOk; }
    KsynStatus Reset() override {
        ++resets;
        return kKsynOk;
    }
    KsynStatus SetSampleRate(float r) override {
        rate = r;
        return kKsynOk;
    }
    KsynStatus SetParameter(int index, float v) override {
        lastParameter = index;
        lastValue = v;
        return kKsynOk;
    }
    KsynStatus GetParameter(int, float* v) override {
        *v = lastValue;
        return kKsynOk;
    }
    KsynStatus SetAdditionalData(int, void*, int size) override {
        lastSize = size;
        return kKsynOk;
    }
    KsynStatus GetAdditionalData(int, void*, int size) override {
        lastSize = size;
        return kKsynOk;
    }
    KsynStatus MidiIn(const uint8_t* bytes, int length) override;
    KsynStatus Process(float* const* out, int frames) override;
    int Allocate() override { return 0; }
    ksyn::spcm::CSvtgIF* CreateRenderer(float*) override { return nullptr; }
    ksyn::spcm::CSuefIF* CreateEffectHost(float*) override { return nullptr; }
    void ControlTick() override {}
    int Initialize(const TgWaveConfig*) override { return 0; }

    float rate = 0;
    int lastParameter = -1;
    float lastValue = 0;
    int lastSize = -1;
};

// A factory whose cores are TestCores over any file (the wave table is only
// read, not checked). `last` points to the newest core.
struct TestCoreFactory {
    TestCore* last = nullptr;
    ToneGeneratorFactory factory();
};

// Writes a file named Noteweave.tbl into `bundle` and points
// NOTEWEAVE_RESOURCES at it for the object's lifetime.
class TestBundle {
public:
    explicit TestBundle(const std::filesystem::path& dir, const std::vector<std::uint8_t>& table = {1, 2, 3, 4});
    ~TestBundle();
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
    std::string old_;
    bool had_ = false;
};

}  // namespace nw::sequencer::test
