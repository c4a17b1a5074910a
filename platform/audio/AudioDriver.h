// Output drivers: what clocks the graph. A device driver (RtAudio), a null
// driver that keeps the graph running in real time on the injectable clock
// when there is no device, and an offline driver that the caller pulls.
// Drivers are chosen by whoever builds the engine, never implicitly.
//
// Control calls (start, stop) come from one control thread. stop() is
// synchronous: once it returns, the driver's callbacks have ended for good,
// so another driver may take the render mark.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioGraph.h"

namespace nw::platform {
class Clock;
}

namespace nw::platform::audio {

class AudioDriver {
public:
    virtual ~AudioDriver() = default;
    virtual const char* name() const = 0;
    virtual bool start(AudioGraph& graph) = 0;
    virtual bool stop() = 0;
    virtual bool isRunning() const = 0;
    virtual double sampleRate() const = 0;
    virtual std::uint32_t framesPerCycle() const = 0;
    // Control thread. Called on the main queue when the device this driver
    // renders to goes away (a driver without a device never calls it).
    // Setting an empty handler means nobody listens any more: a loss reported
    // before that, whose block has not run yet, then calls nothing.
    virtual void setDeviceLostHandler(std::function<void()> handler) { (void)handler; }
};

// Renders only when asked, on the caller's thread.
class OfflineDriver final : public AudioDriver {
public:
    explicit OfflineDriver(double sampleRate = 44100, std::uint32_t framesPerCycle = 256);
    const char* name() const override { return "offline"; }
    bool start(AudioGraph& graph) override;
    bool stop() override;
    bool isRunning() const override { return graph_ != nullptr; }
    double sampleRate() const override { return sampleRate_; }
    std::uint32_t framesPerCycle() const override { return frames_; }

    // Renders `cycles` cycles of `frames` frames (0: framesPerCycle()) on this
    // thread; false when not started. The last cycle stays in left()/right().
    bool renderCycles(std::uint32_t cycles, std::uint32_t frames = 0);
    const std::vector<Sample824>& left() const { return left_; }
    const std::vector<Sample824>& right() const { return right_; }
    std::uint32_t lastFrames() const { return lastFrames_; }

private:
    double sampleRate_;
    std::uint32_t frames_;
    AudioGraph* graph_ = nullptr;
    std::uint64_t rendered_ = 0;
    std::vector<Sample824> left_, right_;
    std::uint32_t lastFrames_ = 0;
};

// Renders on its own thread as many cycles as the clock says are due since
// start, so the graph (and the sequencer on it) runs at the real rate on a
// machine without a sound card. With a manual clock it catches up whenever
// the clock moves.
class NullDriver final : public AudioDriver {
public:
    explicit NullDriver(double sampleRate = 44100, std::uint32_t framesPerCycle = 256, Clock* clock = nullptr);
    ~NullDriver() override;
    const char* name() const override { return "null"; }
    bool start(AudioGraph& graph) override;
    bool stop() override;
    bool isRunning() const override { return running_.load(); }
    double sampleRate() const override { return sampleRate_; }
    std::uint32_t framesPerCycle() const override { return frames_; }
    // Frames rendered since the last start.
    std::uint64_t framesRendered() const { return rendered_.load(std::memory_order_acquire); }

private:
    void run(AudioGraph* graph, double start);
    Clock& clock() const;
    double sampleRate_;
    std::uint32_t frames_;
    Clock* clock_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopRequested_ = false;
    std::atomic<bool> running_{false};
    std::atomic<std::uint64_t> rendered_{0};
    int listenerToken_ = 0;
};

// A sound device through RtAudio (ALSA, PulseAudio or JACK). The device is
// opened at the asked rate; when it does not list that rate the stream runs at
// the device's preferred rate (else its nearest listed one), the graph is
// still pulled at the asked rate and a RateConverter built when the stream
// opens turns each pull into the device's rate in the callback.
//
// Device loss: RtAudio's error callback carries no context, and only one
// driver renders at a time, so the running driver is kept in a static atomic
// pointer that the error callback reads. A stream error (anything but a
// warning) while running posts the device-lost handler to the main queue, as
// does a watchdog thread when the callbacks stop for two seconds (a backend
// may end a lost stream without an error: RtAudio's JACK backend does).
class RtAudioDriver final : public AudioDriver {
public:
    enum class Backend { Any, Alsa, Pulse, Jack };
    RtAudioDriver(Backend backend, double sampleRate = 44100, std::uint32_t framesPerCycle = 256);
    ~RtAudioDriver() override;
    const char* name() const override { return "rtaudio"; }
    bool start(AudioGraph& graph) override;
    bool stop() override;
    bool isRunning() const override;
    double sampleRate() const override { return sampleRate_; }
    std::uint32_t framesPerCycle() const override { return frames_; }
    void setDeviceLostHandler(std::function<void()> handler) override;
    // The rate the stream runs at (after a start; sampleRate() before).
    double deviceSampleRate() const { return deviceRate_.load(); }
    bool isResampling() const { return deviceSampleRate() != sampleRate_; }
    // Device frames the callbacks filled since the last start.
    std::uint64_t deviceFramesRendered() const { return deviceFrames_.load(std::memory_order_acquire); }
    // Tests: make this driver the one RtAudio's error callback reports for
    // (as start() does), and call that callback as RtAudio would
    // (warning: RtAudioError::WARNING, else RtAudioError::SYSTEM_ERROR).
    void activateForTesting();
    static void reportStreamErrorForTesting(bool warning, const std::string& text);
    // The last failure, for the development log.
    std::string lastError() const;
    // Render-callback statistics (read after stop): frames rendered and the
    // clock times of the first and the last callback.
    std::uint64_t framesRendered() const { return rendered_.load(std::memory_order_acquire); }
    double firstCallbackTime() const { return firstTime_.load(); }
    double lastCallbackTime() const { return lastTime_.load(); }
    std::uint64_t callbacks() const { return callbacks_.load(); }
    // Cycles the device reported lost (xruns) since the last start.
    std::uint64_t underflows() const { return underflows_.load(); }

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
    double sampleRate_;
    std::uint32_t frames_;
    std::atomic<std::uint64_t> rendered_{0}, callbacks_{0}, underflows_{0}, deviceFrames_{0};
    std::atomic<double> firstTime_{0}, lastTime_{0};
    std::atomic<double> deviceRate_;
    friend struct Impl;
};

}  // namespace nw::platform::audio
