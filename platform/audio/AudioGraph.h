// The pull graph: an output unit whose input callback pulls a mixer of 17
// inputs, each fed by a render callback. Between nodes, audio is stereo,
// non-interleaved 8.24 fixed point (signed 32-bit, 24 fraction bits; 1 << 24
// is full scale). A driver calls renderCycle() once per cycle.
//
// Which thread may call what:
// - Set-up (callbacks, input count, driver changes, start, stop): one control
//   thread (the main thread), never while a cycle runs on it.
// - renderCycle(): the driver's callback thread only. It takes the render mark
//   (the preview render mark for a graph of the preview role)
//   for the whole cycle and never allocates, locks or waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace nw::platform::audio {

using Sample824 = std::int32_t;
inline constexpr Sample824 kFullScale824 = 1 << 24;
// The largest cycle a node renders at once; drivers split longer requests.
inline constexpr std::uint32_t kMaxCycleFrames = 4096;

inline Sample824 clamp824(std::int64_t v) {
    return v > kFullScale824 ? kFullScale824 : v < -kFullScale824 ? -kFullScale824 : static_cast<Sample824>(v);
}

struct AudioBufferList {
    std::uint32_t numberBuffers = 2;
    Sample824* buffers[2] = {nullptr, nullptr};  // left, right
};

struct AudioTimeStamp {
    double sampleTime = 0;  // frames rendered before this cycle
    double hostTime = 0;    // the injectable clock's seconds at the cycle's start
};

// Gives 0; fills `frames` frames of every buffer of `io`.
using RenderCallback = int (*)(void* context, const AudioTimeStamp& time, std::uint32_t bus, std::uint32_t frames,
                               AudioBufferList& io);

// The graph's stream format: linear PCM, 8.24 packed non-interleaved.
struct StreamDescription {
    double sampleRate = 44100;
    std::uint32_t formatFlags = 0x0C2C;
    std::uint32_t bytesPerPacket = 4, framesPerPacket = 1, bytesPerFrame = 4;
    std::uint32_t channelsPerFrame = 2, bitsPerChannel = 32;
};

class MusicDeviceNodes;

// Sums its inputs at unity gain. An input without a callback plays the
// music-device node connected to it, if any; otherwise it is silent.
class Mixer {
public:
    static constexpr std::uint32_t kMaxInputs = 17;
    Mixer();
    ~Mixer();
    void setInputCount(std::uint32_t count);
    std::uint32_t inputCount() const { return inputCount_; }
    void setInputCallback(std::uint32_t bus, RenderCallback callback, void* context);
    // Render thread. Sums into `io`, clamped to full scale.
    int render(const AudioTimeStamp& time, std::uint32_t frames, AudioBufferList& io);
    // The hosted nodes this mixer pulls (see MusicDeviceNodes.h for threads).
    MusicDeviceNodes& nodes() { return *nodes_; }

private:
    struct Input {
        std::atomic<RenderCallback> callback{nullptr};
        std::atomic<void*> context{nullptr};
    };
    Input inputs_[kMaxInputs];
    std::uint32_t inputCount_ = 1;
    std::unique_ptr<MusicDeviceNodes> nodes_;
    std::vector<Sample824> scratchL_, scratchR_;
    std::vector<std::int64_t> sumL_, sumR_;
};

class AudioDriver;

// Which render mark the graph's cycles hold. The engine's graph holds the
// render mark (one thread at a time; it may post on the render ring); a
// preview player's own graph holds the preview render mark, so it renders
// beside the engine's on another driver thread and never posts on the ring.
enum class AudioGraphRole { Engine, Preview };

class AudioGraph {
public:
    AudioGraph();
    explicit AudioGraph(AudioGraphRole role);
    AudioGraphRole role() const { return role_; }
    ~AudioGraph();
    Mixer& mixer() { return mixer_; }
    // The output unit's input 0; it pulls the mixer itself.
    void setOutputCallback(RenderCallback callback, void* context);

    // Control thread. Stops the current driver (its callbacks have ended for
    // good when this returns) and keeps `driver` for the next start; a graph
    // that was running starts the new driver at once.
    void setDriver(std::shared_ptr<AudioDriver> driver);
    std::shared_ptr<AudioDriver> driver() const { return driver_; }
    // Control thread. Runs on the main queue when the current driver's device
    // goes away; the graph hands it to each driver it holds and takes it back
    // from a driver it lets go (and when it is destroyed).
    void setDeviceLostHandler(std::function<void()> handler);
    bool start();
    // Synchronous: no cycle runs once this returns true.
    bool stop();
    bool isRunning() const;

    // Driver thread. One cycle of `frames` frames into `left` and `right`
    // (longer requests render as several cycles). Holds the render mark, or
    // the preview render mark for a graph of the preview role.
    void renderCycle(std::uint32_t frames, Sample824* left, Sample824* right, double hostTime);
    // Frames rendered since construction.
    std::uint64_t framesRendered() const { return framesRendered_.load(std::memory_order_acquire); }

private:
    void renderCycleMarked(std::uint32_t frames, Sample824* left, Sample824* right, double hostTime);

    Mixer mixer_;
    std::atomic<RenderCallback> outputCallback_{nullptr};
    std::atomic<void*> outputContext_{nullptr};
    std::shared_ptr<AudioDriver> driver_;
    std::function<void()> deviceLost_;
    std::atomic<std::uint64_t> framesRendered_{0};
    AudioGraphRole role_ = AudioGraphRole::Engine;
};

}  // namespace nw::platform::audio
