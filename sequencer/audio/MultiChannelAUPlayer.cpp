#include "sequencer/audio/MultiChannelAUPlayer.h"

#include <sys/utsname.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "platform/dispatch/Dispatch.h"
#include "platform/log/LogChannel.h"
#include "sources_softsynth/StartupMessages.h"

namespace nw::sequencer {

std::int32_t floatTo824(float x) {
    if (std::isnan(x)) return 0;
    const double v = static_cast<double>(x) * 33554432.0;  // 2^25: a gain of two into 8.24
    if (v >= platform::audio::kFullScale824) return platform::audio::kFullScale824;
    if (v <= -platform::audio::kFullScale824) return -platform::audio::kFullScale824;
    return static_cast<std::int32_t>(v);  // truncates toward zero
}

DeviceSettings deviceSettingsForMachine(const std::string& machineName) {
    struct Row {
        const char* prefix;
        bool uses22k;
    };
    static constexpr Row kTable[] = {
        {"iPhone1,", true}, {"iPhone2,", true}, {"iPhone3,", true}, {"iPhone4", false},
        {"iPhone5", false}, {"iPod3,", true},   {"iPod4,", true},   {"iPod5", false},
        {"iPad1,", true},   {"iPad2", false},   {"iPad3", false},
    };
    DeviceSettings s;
    for (const Row& r : kTable) {
        const std::size_t n = std::strlen(r.prefix);
        if (machineName.size() >= n && ::strncasecmp(machineName.c_str(), r.prefix, n) == 0) {
            s.uses22k = r.uses22k;
            s.frameSamples = 512;
            s.sampleRate = r.uses22k ? 22050.0f : 44100.0f;
            return s;
        }
    }
    return s;
}

namespace {

std::string unameMachine() {
    struct utsname u {};
    if (::uname(&u) != 0) return {};
    return u.machine;
}

std::mutex gInstanceMutex;
MultiChannelAUPlayer::Dependencies gInstanceDeps;

}  // namespace

void MultiChannelAUPlayer::setInstanceDependencies(Dependencies deps) {
    std::lock_guard lock(gInstanceMutex);
    gInstanceDeps = std::move(deps);
}

MultiChannelAUPlayer& MultiChannelAUPlayer::instance() {
    std::lock_guard lock(gInstanceMutex);
    static MultiChannelAUPlayer* engine = new MultiChannelAUPlayer(gInstanceDeps);  // never destroyed
    return *engine;
}

MultiChannelAUPlayer::MultiChannelAUPlayer(Dependencies deps)
    : machineName_(deps.machineName.empty() ? unameMachine() : deps.machineName),
      toneGeneratorFactory_(std::move(deps.toneGenerator)),
      externalInstrumentManager_(std::move(deps.externalInstrumentManager)),
      queueStorage_(new std::uint8_t[kQueueBytes * (kQueueCount + 2)]),
      tapScratch_(new std::int16_t[platform::audio::kMaxCycleFrames * 2]) {
    const DeviceSettings device = deviceSettingsForMachine(machineName_);
    uses22k_ = device.uses22k;
    frameSamples_ = device.frameSamples;
    sampleRate_ = device.sampleRate;
    renderLeft_.assign(frameSamples_, 0.0f);
    renderRight_.assign(frameSamples_, 0.0f);

    softToneGenerator_ = std::make_unique<SoftToneGenerator>(sampleRate_, toneGeneratorFactory_);
    sendStartupMessagesDirectly();

    if (!externalInstrumentManager_) {
        externalInstrumentManager_ = std::shared_ptr<ExternalInstrumentManager>(
            ExternalInstrumentManager::sharedInstance(), [](ExternalInstrumentManager*) {});
    }
    for (int q = 0; q < kQueueCount; ++q) MidiByteRingInit(&queues_[q], queueStorage_.get() + q * kQueueBytes, kQueueBytes, 1);
    MidiByteRingInit(&recordRing_, queueStorage_.get() + kQueueCount * kQueueBytes, kQueueBytes, 1);
    MidiByteRingInit(&oxaRing_, queueStorage_.get() + (kQueueCount + 1) * kQueueBytes, kQueueBytes, 1);

    inputAudioFormat_.sampleRate = sampleRate_;
    graph_.mixer().setInputCount(17);
    graph_.mixer().setInputCallback(0, &MultiChannelAUPlayer::mixerRenderCallback, this);
    graph_.setOutputCallback(&MultiChannelAUPlayer::remoteRenderCallback, this);
    // The hosted units' side of the graph: they join mixer inputs 1 to 16.
    externalInstrumentManager_->setGraph(&graph_);
    externalInstrumentManager_->setMixerNode(1);
    externalInstrumentManager_->setSampleRate(sampleRate_, frameSamples_);
    externalInstrumentManager_->setSendCompletion(&MultiChannelAUPlayer::hostedSendCompletion, this);
    // The timer's stop and start call its source, normally this engine
    // (stopTimer = stopAudioUnit, startTimer = playAudioUnit), so the graph
    // stops once and the core is reset once. The timer re-arms its time base
    // before the graph runs again, so the interrupted time gives no ticks.
    session_.setInterruptionHandler([this](bool began) {
        MidiTimer* timer = midiTimer_.load(std::memory_order_acquire);
        if (began) {
            if (timer) timer->stopMidiTimer();
            if (!timer || graph_.isRunning()) stopAudioUnit();  // a timer paced by another source
        } else {
            resetAudioSession();
            if (timer) timer->startMidiTimer();
            playAudioUnit();  // no timer, or one paced by another source
        }
    });
    setAudioSession();
    graph_.setDeviceLostHandler([this] { deviceLost(); });
    graph_.setDriver(deps.driver ? deps.driver
                                 : std::make_shared<platform::audio::NullDriver>(sampleRate_, frameSamples_));
    midiOut_.setPort(deps.outputPort);
    midiOut_.start();
}

MultiChannelAUPlayer::~MultiChannelAUPlayer() {
    graph_.stop();
    externalInstrumentManager_->setSendCompletion(nullptr, nullptr);
    externalInstrumentManager_->releaseGraph(&graph_);
    if (mixdown_.isOpen()) mixdown_.close();
    midiOut_.stop();
    clickSounds_.reclaim(true);
    instAppSlot_.reclaim(true);
}

void MultiChannelAUPlayer::hostedSendCompletion(void* context, std::int32_t status, const RemoteAU*) {
    if (status != kUnitNotInitialized) return;  // other failures are ignored
    auto* self = static_cast<MultiChannelAUPlayer*>(context);
    // Stash and purge from the main queue; the purge reports on the manager's
    // queue, so the recall (which waits on that queue) hops back first.
    dispatch::mainQueue()->async([self] {
        ExternalInstrumentManager* m = self->externalInstrumentManager_.get();
        m->stashCurrentSetup();
        m->purgeAllExternalInstrumentsWithCompletion([m](bool ok) {
            if (ok) dispatch::mainQueue()->async([m] { m->recallStashedSetup(); });
        });
    });
}

void MultiChannelAUPlayer::setMidiTimer(MidiTimer* timer) {
    midiTimer_.store(timer, std::memory_order_seq_cst);
    // A cycle that read the old pointer announced itself first: wait it out
    // here, on the main thread, so the old timer may be destroyed.
    while (renderInTimer_.load(std::memory_order_seq_cst)) std::this_thread::yield();
}

void MultiChannelAUPlayer::sendStartupMessagesDirectly() {
    for (const auto& m : ksyn::kStartupMessages) softToneGenerator_->processMidiMessage(m.bytes, m.length);
}

void MultiChannelAUPlayer::playAudioUnit() {
    if (!graph_.isRunning()) graph_.start();  // a failed start goes on without sound
}

platform::LogChannel& MultiChannelAUPlayer::engineLog() {
    static auto* channel = new platform::LogChannel("engine");  // never destroyed: threads may log at exit
    return *channel;
}

void MultiChannelAUPlayer::stopAudioUnit() {
    // A driver that cannot stop must not hang the main thread.
    for (int attempt = 0; attempt < 8 && graph_.isRunning(); ++attempt) {
        if (!graph_.stop()) break;
    }
    if (graph_.isRunning()) {
        // The render thread may still be inside the core: resetting it now
        // would race that call. It keeps its state; the next stop resets it.
        engineLog().log("the audio graph did not stop; the tone generator was not reset");
        return;
    }
    clickSounds_.reclaim(true);
    instAppSlot_.reclaim(true);
    if (softToneGenerator_) softToneGenerator_->reset();
}

void MultiChannelAUPlayer::renewSoftToneGenerator() {
    stopAudioUnit();
    if (graph_.isRunning()) return;  // the core must never change under a render call
    softToneGenerator_.reset();
    softToneGenerator_ = std::make_unique<SoftToneGenerator>(sampleRate_, toneGeneratorFactory_);
    for (const auto& m : ksyn::kStartupMessages) {
        outMidiMessage(m.bytes, static_cast<std::uint16_t>(m.length), kMidiRouteToneGenerator, 0);
    }
    playAudioUnit();
}

void MultiChannelAUPlayer::setDriver(std::shared_ptr<platform::audio::AudioDriver> driver) {
    graph_.setDriver(std::move(driver));
}

void MultiChannelAUPlayer::setIsInstAppSlot(InstAppSlotLookup lookup) {
    instAppSlot_.publish(lookup.lookup ? std::make_unique<InstAppSlotLookup>(lookup) : nullptr);
}

void MultiChannelAUPlayer::setAudioSession() {
    session_.setCategory(platform::audio::AudioSession::Category::Playback, true);
    session_.setPreferredSampleRate(sampleRate_);
    session_.setPreferredIOBufferDuration(static_cast<float>(frameSamples_) / sampleRate_);
    session_.setActive(true);
}

void MultiChannelAUPlayer::deviceLost() {
    session_.reportInterruption(true);
    graph_.setDriver(std::make_shared<platform::audio::NullDriver>(sampleRate_, frameSamples_));
    session_.reportInterruption(false);
}

// ---- Click ----

void MultiChannelAUPlayer::prepareClickSound(const std::filesystem::path& click, const std::filesystem::path& accent) {
    std::lock_guard lock(engineMutex_);
    auto sounds = std::make_unique<ClickSounds>();
    platform::audio::readMonoFile824(click, sampleRate_, sounds->click);  // unreadable: that click stays silent
    platform::audio::readMonoFile824(accent, sampleRate_, sounds->accent);
    static std::atomic<std::uint64_t> generation{0};
    sounds->generation = ++generation;
    clickSounds_.publish(std::move(sounds));
    if (!graph_.isRunning()) clickSounds_.reclaim(true);
}

void MultiChannelAUPlayer::sendClickWithAccent(bool accent) {
    std::lock_guard lock(engineMutex_);
    const std::uint32_t count = (clickRequest_.load(std::memory_order_relaxed) >> 1) + 1;
    clickRequest_.store((count << 1) | (accent ? 1u : 0u), std::memory_order_release);
}

// ---- Mixdown ----

bool MultiChannelAUPlayer::startRecordingWithFile(const std::filesystem::path& path, bool triggerStartFlag) {
    std::lock_guard lock(engineMutex_);
    if (path.empty() || audioRecState_.load() != 0 || mixdown_.isOpen()) return false;
    extFileURL_ = path;
    if (!mixdown_.open(path, 44100)) return false;
    mixdownFailurePosted_.store(false);
    audioRecState_.store(triggerStartFlag ? 2 : 1, std::memory_order_seq_cst);
    return true;
}

bool MultiChannelAUPlayer::stopRecording() {
    std::lock_guard lock(engineMutex_);
    const std::uint8_t was = audioRecState_.exchange(0, std::memory_order_seq_cst);
    if (was == 0) return false;
    // A tap that read the old state finishes its push before the file closes.
    while (renderInTap_.load(std::memory_order_seq_cst)) std::this_thread::yield();
    const bool closed = mixdown_.close();
    if (was == 2 && closed) {
        std::error_code ec;
        std::filesystem::remove(extFileURL_, ec);
        return true;
    }
    return closed;
}

}  // namespace nw::sequencer
