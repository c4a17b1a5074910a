#include <RtAudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/audio/AudioDriver.h"
#include "platform/audio/RateConverter.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::platform::audio {

namespace {

// What a loss reaches: the handler, read and changed on the control (main)
// thread only. A posted loss holds it weakly, so a driver gone before the
// block runs is never touched.
struct LossListener {
    std::mutex mutex;
    std::function<void()> handler;
};

}  // namespace

struct RtAudioDriver::Impl {
    RtAudio::Api api = RtAudio::UNSPECIFIED;
    std::unique_ptr<RtAudio> rt;
    AudioGraph* graph = nullptr;
    std::vector<Sample824> left, right;
    // Built with the stream, before it starts; the callback only uses it.
    std::unique_ptr<RateConverter> converter;
    double hostTime = 0;  // the current callback's time, for the converter's pulls
    mutable std::mutex errorMutex;  // control thread and RtAudio's error path only
    std::string lastError;
    RtAudioDriver* owner = nullptr;
    std::shared_ptr<LossListener> listener = std::make_shared<LossListener>();
    std::atomic<bool> lossPosted{false};
    // Some backends end a lost stream without calling the error callback
    // (RtAudio's JACK backend closes it when the server goes away). A
    // watchdog on a thread of its own reports a stream whose callbacks
    // stopped for kStallChecks checks in a row.
    static constexpr int kStallChecks = 10;
    static constexpr std::chrono::milliseconds kCheckInterval{200};
    std::thread watchdog;
    std::mutex watchdogMutex;
    std::condition_variable watchdogWake;
    bool watchdogStop = false;

    // The driver whose stream runs now; RtAudio's error callback has no
    // context of its own.
    static std::atomic<RtAudioDriver*> active;

    void setError(const std::string& e) {
        std::lock_guard lock(errorMutex);
        lastError = e;
    }

    // RtAudio's error path (its callback thread, or the control thread inside
    // an RtAudio call). Never the render mark's holder: the cycle has ended.
    static void errorCallback(RtAudioError::Type type, const std::string& text) {
        RtAudioDriver* d = active.load(std::memory_order_acquire);
        if (d == nullptr) return;
        d->impl_->setError(text);
        if (type == RtAudioError::WARNING || type == RtAudioError::DEBUG_WARNING) return;
        d->impl_->postLoss();
    }

    // Any thread but the render mark's holder.
    void postLoss() {
        if (lossPosted.exchange(true)) return;  // one loss per start
        std::weak_ptr<LossListener> weak = listener;
        dispatch::mainQueue()->async([weak] {
            auto l = weak.lock();
            if (!l) return;
            std::function<void()> handler;
            {
                std::lock_guard lock(l->mutex);
                handler = l->handler;
            }
            if (handler) handler();
        });
    }

    void startWatchdog() {
        {
            std::lock_guard lock(watchdogMutex);
            watchdogStop = false;
        }
        watchdog = std::thread([this] {
            std::uint64_t seen = owner->callbacks_.load(std::memory_order_relaxed);
            int still = 0;
            std::unique_lock lock(watchdogMutex);
            while (!watchdogWake.wait_for(lock, kCheckInterval, [this] { return watchdogStop; })) {
                const std::uint64_t now = owner->callbacks_.load(std::memory_order_relaxed);
                still = now == seen ? still + 1 : 0;
                seen = now;
                if (still == kStallChecks) {
                    setError("the device stopped calling back");
                    postLoss();
                }
            }
        });
    }

    void stopWatchdog() {
        if (!watchdog.joinable()) return;
        {
            std::lock_guard lock(watchdogMutex);
            watchdogStop = true;
        }
        watchdogWake.notify_all();
        watchdog.join();
    }

    static void pull(void* context, std::uint32_t frames, Sample824* l, Sample824* r) {
        auto* self = static_cast<Impl*>(context);
        self->graph->renderCycle(frames, l, r, self->hostTime);
        self->owner->rendered_.fetch_add(frames, std::memory_order_release);
    }

    // RtAudio's callback thread: one device buffer. At the graph's rate one
    // graph cycle converted to float; otherwise as many graph cycles as the
    // converter needs.
    static int callback(void* out, void*, unsigned int frames, double, RtAudioStreamStatus status, void* user) {
        auto* self = static_cast<Impl*>(user);
        auto* o = static_cast<float*>(out);
        const unsigned deviceFrames = frames;
        const double now = nw::platform::clock().now();
        RtAudioDriver& d = *self->owner;
        if (d.callbacks_.fetch_add(1, std::memory_order_relaxed) == 0) d.firstTime_.store(now);
        d.lastTime_.store(now);
        if (status & RTAUDIO_OUTPUT_UNDERFLOW) d.underflows_.fetch_add(1, std::memory_order_relaxed);
        if (self->converter) {
            self->hostTime = now;
            self->converter->render(o, o + deviceFrames, deviceFrames);
        } else {
            if (frames > self->left.size()) frames = static_cast<unsigned>(self->left.size());
            self->graph->renderCycle(frames, self->left.data(), self->right.data(), now);
            constexpr float kScale = 1.0f / static_cast<float>(kFullScale824);
            for (unsigned i = 0; i < frames; ++i) {
                o[i] = static_cast<float>(self->left[i]) * kScale;
                o[deviceFrames + i] = static_cast<float>(self->right[i]) * kScale;
            }
            std::fill(o + frames, o + deviceFrames, 0.0f);
            std::fill(o + deviceFrames + frames, o + 2 * deviceFrames, 0.0f);
            d.rendered_.fetch_add(frames, std::memory_order_release);
        }
        d.deviceFrames_.fetch_add(deviceFrames, std::memory_order_release);
        return 0;
    }

    // The rate to open the device at: the asked one when listed (or when the
    // device lists none), else its preferred one, else the nearest listed.
    static unsigned chooseRate(const RtAudio::DeviceInfo& info, unsigned asked) {
        const auto& rates = info.sampleRates;
        if (rates.empty() || std::find(rates.begin(), rates.end(), asked) != rates.end()) return asked;
        if (info.preferredSampleRate != 0 &&
            std::find(rates.begin(), rates.end(), info.preferredSampleRate) != rates.end())
            return info.preferredSampleRate;
        unsigned best = rates.front();
        for (unsigned r : rates) {
            if (std::abs(static_cast<double>(r) - asked) < std::abs(static_cast<double>(best) - asked)) best = r;
        }
        return best;
    }
};

std::atomic<RtAudioDriver*> RtAudioDriver::Impl::active{nullptr};

RtAudioDriver::RtAudioDriver(Backend backend, double sampleRate, std::uint32_t framesPerCycle)
    : impl_(std::make_unique<Impl>()), sampleRate_(sampleRate), frames_(framesPerCycle), deviceRate_(sampleRate) {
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

RtAudioDriver::~RtAudioDriver() {
    stop();
    RtAudioDriver* self = this;
    Impl::active.compare_exchange_strong(self, nullptr);
}

std::string RtAudioDriver::lastError() const {
    std::lock_guard lock(impl_->errorMutex);
    return impl_->lastError;
}

void RtAudioDriver::setDeviceLostHandler(std::function<void()> handler) {
    std::lock_guard lock(impl_->listener->mutex);
    impl_->listener->handler = std::move(handler);
}

void RtAudioDriver::activateForTesting() {
    impl_->lossPosted.store(false);
    Impl::active.store(this, std::memory_order_release);
}

void RtAudioDriver::reportStreamErrorForTesting(bool warning, const std::string& text) {
    Impl::errorCallback(warning ? RtAudioError::WARNING : RtAudioError::SYSTEM_ERROR, text);
}

bool RtAudioDriver::start(AudioGraph& graph) {
    if (isRunning()) return true;
    impl_->stopWatchdog();  // of a stream the backend ended on its own
    try {
        if (!impl_->rt) impl_->rt = std::make_unique<RtAudio>(impl_->api);
        if (impl_->rt->getDeviceCount() == 0) {
            impl_->setError("no audio device");
            impl_->rt.reset();
            return false;
        }
        if (impl_->rt->isStreamOpen()) impl_->rt->closeStream();  // a stream RtAudio stopped on its own
        RtAudio::StreamParameters params;
        params.deviceId = impl_->rt->getDefaultOutputDevice();
        params.nChannels = 2;
        RtAudio::StreamOptions options;
        options.flags = RTAUDIO_NONINTERLEAVED;
        options.streamName = "noteweave";
        const unsigned asked = static_cast<unsigned>(sampleRate_);
        const unsigned rate = Impl::chooseRate(impl_->rt->getDeviceInfo(params.deviceId), asked);
        // At another rate, ask for the buffer that spans one graph cycle.
        unsigned int frames =
            rate == asked ? frames_ : static_cast<unsigned>(std::lround(frames_ * static_cast<double>(rate) / asked));
        impl_->graph = &graph;
        impl_->converter.reset();
        rendered_.store(0);
        callbacks_.store(0);
        underflows_.store(0);
        deviceFrames_.store(0);
        impl_->lossPosted.store(false);
        // Errors while opening come back as exceptions (no stream runs yet).
        Impl::active.store(nullptr, std::memory_order_release);
        impl_->rt->openStream(&params, nullptr, RTAUDIO_FLOAT32, rate, &frames, &Impl::callback, impl_.get(),
                              &options, &Impl::errorCallback);
        deviceRate_.store(rate);
        if (rate != asked) {
            // Every buffer and the converter state exist before the first
            // callback; the device may call with up to kMaxCycleFrames.
            impl_->converter = std::make_unique<RateConverter>(sampleRate_, rate, frames_,
                                                               std::max<unsigned>(frames, kMaxCycleFrames),
                                                               &Impl::pull, impl_.get());
            if (!impl_->converter->isValid()) {
                impl_->setError("no converter from " + std::to_string(asked) + " Hz to " + std::to_string(rate) +
                                " Hz");
                impl_->rt->closeStream();
                impl_->converter.reset();
                return false;
            }
        }
        Impl::active.store(this, std::memory_order_release);
        impl_->rt->startStream();
        impl_->startWatchdog();
        return true;
    } catch (const RtAudioError& e) {
        impl_->setError(e.getMessage());
        RtAudioDriver* self = this;
        Impl::active.compare_exchange_strong(self, nullptr);
        if (impl_->rt && impl_->rt->isStreamOpen()) impl_->rt->closeStream();
        return false;
    }
}

bool RtAudioDriver::stop() {
    RtAudioDriver* self = this;
    Impl::active.compare_exchange_strong(self, nullptr);
    impl_->stopWatchdog();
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
