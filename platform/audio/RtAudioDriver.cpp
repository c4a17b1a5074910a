#include <RtAudio.h>

#include <mutex>

#include "platform/audio/AudioDriver.h"
#include "platform/clock/Clock.h"

namespace nw::platform::audio {

struct RtAudioDriver::Impl {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    std::unique_ptr<RtAudio> rt;
    AudioGraph* graph = nullptr;
    std::vector<Sample824> left, right;
    mutable std::mutex errorMutex;  // control thread and RtAudio's error path only
    std::string lastError;
    RtAudioDriver* owner = nullptr;

    void setError(const std::string& e) {
        std::lock_guard lock(errorMutex);
        lastError = e;
    }

    // RtAudio's callback thread: one graph cycle, converted to float.
    static int callback(void* out, void*, unsigned int frames, double, RtAudioStreamStatus status, void* user) {
        auto* self = static_cast<Impl*>(user);
        auto* o = static_cast<float*>(out);
        if (frames > self->left.size()) frames = static_cast<unsigned>(self->left.size());
        const double now = nw::platform::clock().now();
        RtAudioDriver& d = *self->owner;
        if (d.callbacks_.fetch_add(1, std::memory_order_relaxed) == 0) d.firstTime_.store(now);
        d.lastTime_.store(now);
        if (status & RTAUDIO_OUTPUT_UNDERFLOW) d.underflows_.fetch_add(1, std::memory_order_relaxed);
        self->graph->renderCycle(frames, self->left.data(), self->right.data(), now);
        constexpr float kScale = 1.0f / static_cast<float>(kFullScale824);
        for (unsigned i = 0; i < frames; ++i) {
            o[i] = static_cast<float>(self->left[i]) * kScale;
            o[frames + i] = static_cast<float>(self->right[i]) * kScale;
        }
        d.rendered_.fetch_add(frames, std::memory_order_release);
        return 0;
    }
};

RtAudioDriver::RtAudioDriver(Backend backend, double sampleRate, std::uint32_t framesPerCycle)
    : impl_(std::make_unique<Impl>()), sampleRate_(sampleRate), frames_(framesPerCycle) {
    switch (backend) {
        case Backend::Alsa: impl_->api = RtAudio::LINUX_ALSA; break;
        case Backend::Pulse: impl_->api = RtAudio::LINUX_PULSE; break;
        case Backend::Jack: impl_->api = RtAudio::UNIX_JACK; break;
        case Backend::Any: impl_->api = RtAudio::UNSPECIFIED; break;
    }
    impl_->owner = this;
    impl_->left.resize(kMaxCycleFrames);
    impl_->right.resize(kMaxCycleFrames);
}

RtAudioDriver::~RtAudioDriver() { stop(); }

std::string RtAudioDriver::lastError() const {
    std::lock_guard lock(impl_->errorMutex);
    return impl_->lastError;
}

bool RtAudioDriver::start(AudioGraph& graph) {
    if (isRunning()) return true;
    try {
        if (!impl_->rt) impl_->rt = std::make_unique<RtAudio>(impl_->api);
        if (impl_->rt->getDeviceCount() == 0) {
            impl_->setError("no audio device");
            impl_->rt.reset();
            return false;
        }
        RtAudio::StreamParameters params;
        params.deviceId = impl_->rt->getDefaultOutputDevice();
        params.nChannels = 2;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_NONINTERLEAVED;
        options.streamName = "noteweave";
        unsigned int frames = frames_;
        impl_->graph = &graph;
        rendered_.store(0);
        callbacks_.store(0);
        underflows_.store(0);
        impl_->rt->openStream(&params, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned>(sampleRate_), &frames,
                              &Impl::callback, impl_.get(), &options, nullptr);
        impl_->rt->startStream();
        return true;
    } catch (const RtAudioError& e) {
        impl_->setError(e.getMessage());
        if (impl_->rt && impl_->rt->isStreamOpen()) impl_->rt->closeStream();
        return false;
    }
}

bool RtAudioDriver::stop() {
    if (!impl_->rt) return true;
    try {
        // stopStream drains and returns once the callback thread has finished
        // its last cycle.
        if (impl_->rt->isStreamRunning()) impl_->rt->stopStream();
        if (impl_->rt->isStreamOpen()) impl_->rt->closeStream();
    } catch (const RtAudioError& e) {
        impl_->setError(e.getMessage());
        impl_->rt.reset();  // destroying the handle closes the stream for good
        return true;
    }
    return true;
}

bool RtAudioDriver::isRunning() const { return impl_->rt && impl_->rt->isStreamRunning(); }

}  // namespace nw::platform::audio
