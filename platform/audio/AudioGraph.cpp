/*
 * Turns a driver's request for frames into stereo 8.24 samples, pulled on the driver's thread.
 * renderCycle() takes the thread mark for the graph's role, cuts the request into pieces and
 * passes each to the output callback or, without one, to the mixer, which sums its inputs.
 * Callbacks reach the render thread through atomics, while starting and stopping are left to the
 * driver.
 */
#include "platform/audio/AudioGraph.h"

#include <algorithm>

#include "platform/audio/AudioDriver.h"
#include "platform/audio/MusicDeviceNodes.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::platform::audio {

Mixer::Mixer()
    : nodes_(std::make_unique<MusicDeviceNodes>()),
      scratchL_(kMaxCycleFrames), scratchR_(kMaxCycleFrames), sumL_(kMaxCycleFrames), sumR_(kMaxCycleFrames) {}

Mixer::~Mixer() = default;

// 0 becomes 1 and 40 becomes 17, so the loop in render() never runs past inputs_.
void Mixer::setInputCount(std::uint32_t count) { inputCount_ = std::clamp<std::uint32_t>(count, 1, kMaxInputs); }

void Mixer::setInputCallback(std::uint32_t bus, RenderCallback callback, void* context) {
    if (bus >= kMaxInputs) return;
    // The context goes first: the release store of the callback publishes it, so a render that
    // loads the new callback also finds its context.
    inputs_[bus].context.store(context, std::memory_order_relaxed);
    inputs_[bus].callback.store(callback, std::memory_order_release);
}

int Mixer::render(const AudioTimeStamp& time, std::uint32_t frames, AudioBufferList& io) {
    frames = std::min(frames, kMaxCycleFrames);
    std::fill_n(sumL_.begin(), frames, 0);
    std::fill_n(sumR_.begin(), frames, 0);
    nodes_->beginCycle();
    for (std::uint32_t bus = 0; bus < inputCount_; ++bus) {
        RenderCallback cb = inputs_[bus].callback.load(std::memory_order_acquire);
        AudioBufferList in;
        in.buffers[0] = scratchL_.data();
        in.buffers[1] = scratchR_.data();
        if (cb != nullptr) {
            // The inputs share the scratch buffers; without clearing, a callback that writes too
            // little would bring back an earlier input's samples.
            std::fill_n(scratchL_.begin(), frames, 0);
            std::fill_n(scratchR_.begin(), frames, 0);
            cb(inputs_[bus].context.load(std::memory_order_relaxed), time, bus, frames, in);
        } else if (!nodes_->pull(bus, time, frames, in)) {
            continue;
        }
        for (std::uint32_t i = 0; i < frames; ++i) {
            sumL_[i] += scratchL_[i];
            sumR_[i] += scratchR_[i];
        }
    }
    nodes_->endCycle();
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Clamping waits until the inputs are summed, so opposite signals can cancel: 1.5 and
        // -0.75 of full scale give 0.75, where clamping each input first would give 0.25.
        io.buffers[0][i] = clamp824(sumL_[i]);
        io.buffers[1][i] = clamp824(sumR_[i]);
    }
    return 0;
}

AudioGraph::AudioGraph() = default;

AudioGraph::AudioGraph(AudioGraphRole role) : role_(role) {}

AudioGraph::~AudioGraph() {
    // The driver is shared and may outlive the graph, so it has to stop calling in before the
    // members go.
    stop();
    if (driver_) driver_->setDeviceLostHandler({});
}

void AudioGraph::setOutputCallback(RenderCallback callback, void* context) {
    outputContext_.store(context, std::memory_order_relaxed);
    outputCallback_.store(callback, std::memory_order_release);
}

void AudioGraph::setDeviceLostHandler(std::function<void()> handler) {
    deviceLost_ = std::move(handler);
    if (driver_) driver_->setDeviceLostHandler(deviceLost_);
}

void AudioGraph::setDriver(std::shared_ptr<AudioDriver> driver) {
    // Read before the old driver stops, since isRunning() asks that driver.
    const bool wasRunning = isRunning();
    if (driver_) {
        driver_->stop();
        driver_->setDeviceLostHandler({});
    }
    driver_ = std::move(driver);
    if (driver_) driver_->setDeviceLostHandler(deviceLost_);
    if (wasRunning && driver_) driver_->start(*this);
}

bool AudioGraph::start() {
    if (!driver_) return false;
    if (driver_->isRunning()) return true;
    return driver_->start(*this);
}

bool AudioGraph::stop() { return driver_ ? driver_->stop() : true; }

bool AudioGraph::isRunning() const { return driver_ && driver_->isRunning(); }

void AudioGraph::renderCycle(std::uint32_t frames, Sample824* left, Sample824* right, double hostTime) {
    if (role_ == AudioGraphRole::Preview) {
        // The mark lives until the end of its block, so it covers every piece of the request.
        dispatch::PreviewRenderThreadScope mark;
        renderCycleMarked(frames, left, right, hostTime);
    } else {
        dispatch::RenderThreadScope mark;
        renderCycleMarked(frames, left, right, hostTime);
    }
}

void AudioGraph::renderCycleMarked(std::uint32_t frames, Sample824* left, Sample824* right, double hostTime) {
    while (frames > 0) {
        // 10000 frames run as 4096, 4096 and 1808; sampleTime moves on with each piece, hostTime
        // stays the same.
        const std::uint32_t n = std::min(frames, kMaxCycleFrames);
        AudioBufferList io;
        io.buffers[0] = left;
        io.buffers[1] = right;
        AudioTimeStamp time;
        time.sampleTime = static_cast<double>(framesRendered_.load(std::memory_order_relaxed));
        time.hostTime = hostTime;
        RenderCallback cb = outputCallback_.load(std::memory_order_acquire);
        if (cb != nullptr) {
            cb(outputContext_.load(std::memory_order_relaxed), time, 0, n, io);
        } else {
            mixer_.render(time, n, io);
        }
        framesRendered_.fetch_add(n, std::memory_order_release);
        left += n;
        right += n;
        frames -= n;
    }
}

}  // namespace nw::platform::audio
