// MultiChannelAUPlayer, the audio engine: a pull graph of an output unit fed
// by a 17-input mixer (input 0 the tone generator, 1-16 the hosted
// instruments' slots), the MIDI timer's pacing source, the five MIDI output
// queues and the file-transfer queue, the metronome click and the mixdown tap.
//
// Each render cycle, on the render thread (the driver's callback, holding the
// render mark): clock the MIDI timer; drain output queues 0-4 and the
// file-transfer queue; render the tone generator in chunks of at most
// frameSamples(); arm check of the mixdown; then, on the way out, the
// mixdown tap, the routing port (none on this platform) and the click.
//
// Threads:
// - Main thread: construction, the session calls, playAudioUnit(),
//   stopAudioUnit(), renewSoftToneGenerator(), the click and mixdown calls,
//   the set-up properties.
// - outMidiMessage(): queue 0 and 3 from the main thread, 1 from the keyboard
//   sender's motion queue, 2 from the MIDI input threads (serialised here by a
//   lock the render thread never takes), 4 from the render thread.
// - outMidiForOxaWithMessage(): any thread (producers serialise on a lock).
// - sendExternalFromRenderThread(): render thread only.
// The render thread takes no lock and allocates nothing: click sounds, the
// channel-to-slot lookup and the timer reach it through atomically
// published pointers; external MIDI and the mixdown leave through rings.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioGraph.h"
#include "platform/audio/AudioSession.h"
#include "platform/routing/Routing.h"
#include "sequencer/audio/AudioUnitDelegate.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/audio/MidiByteRing.h"
#include "sequencer/audio/MidiOutputPort.h"
#include "sequencer/audio/MidiOutputThread.h"
#include "sequencer/audio/MidiTimer.h"
#include "sequencer/audio/MixdownWriter.h"
#include "sequencer/audio/RenderPublished.h"
#include "sequencer/audio/SoftToneGenerator.h"

namespace nw::platform {
class LogChannel;
}

namespace nw::sequencer {

// MidiRouteOption bits.
enum : std::uint8_t {
    kMidiRouteToneGenerator = 1,
    kMidiRouteExternal = 2,
    kMidiRouteRecord = 4,
    kMidiRouteNeverHosted = 8,
};

// Where the channel's part plays: a hosted instrument's slot and channel.
// Render thread; a plain function with a context, so calling it allocates nothing.
struct InstAppSlotLookup {
    bool (*lookup)(void* context, int channel, int* tgSlot, int* slotChannel) = nullptr;
    void* context = nullptr;
};

// 8.24 of a tone-generator float: x * 2^25 truncated, saturating (NaN 0),
// then clamped to full scale.
std::int32_t floatTo824(float x);

// Device table: 22 050 Hz and 512-frame machines by machine-name prefix.
struct DeviceSettings {
    bool uses22k = false;
    std::uint32_t frameSamples = 256;
    float sampleRate = 44100;
};
DeviceSettings deviceSettingsForMachine(const std::string& machineName);

class MultiChannelAUPlayer final : public MidiTimerSource {
public:
    static constexpr std::uint32_t kQueueBytes = 16384;
    static constexpr std::uint32_t kDrainBytes = 1024;
    static constexpr int kQueueCount = 5;

    struct Dependencies {
        std::shared_ptr<platform::audio::AudioDriver> driver;  // null: a null driver on the process clock
        ToneGeneratorFactory toneGenerator;
        MidiOutputPort* outputPort = nullptr;  // not owned; outlives the engine
        // Null: the process's manager.
        std::shared_ptr<ExternalInstrumentManager> externalInstrumentManager;
        std::string machineName;  // empty: uname's machine field
    };

    // The process's engine (its driver chosen by the app's start-up through
    // setInstanceDependencies() before the first call).
    static MultiChannelAUPlayer& instance();
    static void setInstanceDependencies(Dependencies deps);

    explicit MultiChannelAUPlayer(Dependencies deps);
    ~MultiChannelAUPlayer() override;
    MultiChannelAUPlayer(const MultiChannelAUPlayer&) = delete;
    MultiChannelAUPlayer& operator=(const MultiChannelAUPlayer&) = delete;

    // MidiTimerSource. Main thread. The timer is not owned; once this returns,
    // the render thread no longer runs inside the timer it replaced.
    void setMidiTimer(MidiTimer* timer) override;
    MidiTimer* midiTimer() const { return midiTimer_.load(std::memory_order_acquire); }
    void startTimer() override { playAudioUnit(); }
    void stopTimer() override { stopAudioUnit(); }
    bool isTimerRunning() const override { return isRunning(); }

    void playAudioUnit();
    // Stops the graph (a bounded number of tries), then resets the tone
    // generator; a graph still running after them keeps its core as it is and
    // the engine log says so. Main thread.
    void stopAudioUnit();
    // The engine's development log (any thread but the render thread).
    static platform::LogChannel& engineLog();
    bool isRunning() const { return graph_.isRunning(); }
    void renewSoftToneGenerator();
    // Main thread, graph stopped or running: switches drivers between cycles.
    void setDriver(std::shared_ptr<platform::audio::AudioDriver> driver);
    platform::audio::AudioDriver* driver() const { return graph_.driver().get(); }

    // MIDI queues.
    void outMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::uint8_t options, std::int32_t queueID);
    void outMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length, std::int64_t port);
    // File-transfer messages taken into the queue so far (a message over 250
    // bytes, or one the full queue had no room for, is not). Any thread.
    std::uint64_t fileTransferAccepted() const { return oxaAccepted_.load(std::memory_order_acquire); }
    // Render thread: external MIDI in drain order (the tick drive's F8 and FE).
    bool sendExternalFromRenderThread(const std::uint8_t* bytes, std::uint16_t length) {
        return midiOut_.send(bytes, length);
    }
    std::uint64_t externalDrops() const { return midiOut_.dropped(); }
    MidiOutputThread& midiOutputThread() { return midiOut_; }

    // Click.
    void prepareClickSound(const std::filesystem::path& click, const std::filesystem::path& accent);
    void sendClickWithAccent(bool accent);
    void setClickVolume(double v) { clickVolume_.store(v, std::memory_order_relaxed); }
    double clickVolume() const { return clickVolume_.load(std::memory_order_relaxed); }

    // Mixdown tap.
    bool startRecordingWithFile(const std::filesystem::path& path, bool triggerStartFlag);
    bool stopRecording();
    std::uint8_t audioRecState() const { return audioRecState_.load(std::memory_order_acquire); }
    std::uint32_t mixdownQueuedFrames() const { return mixdown_.queuedFrames(); }
    std::uint64_t mixdownWriteFailures() const { return mixdownFailures_.load(std::memory_order_relaxed); }
    int mixdownWriteErrno() const { return mixdown_.writeErrno(); }  // the file's first failed write, else 0
    const std::filesystem::path& extFileURL() const { return extFileURL_; }

    // Audio session.
    platform::audio::AudioSession& audioSession() { return session_; }
    void setAudioSession();
    void activeAudioSession() { session_.setActive(true); }
    void deactiveAudioSession() { session_.setActive(false); }
    void resetAudioSession() { setAudioSession(); }
    // The device went away: interruption begins, the engine moves to the null
    // driver, the interruption ends.
    void deviceLost();

    // Set-up properties.
    void setAuDelegate(AudioUnitDelegate* d) { auDelegate_.store(d, std::memory_order_release); }
    void setIsInstAppSlot(InstAppSlotLookup lookup);
    std::uint32_t frameSamples() const { return frameSamples_; }
    float sampleRate() const { return sampleRate_; }
    bool isDeviceUsing22k() const { return uses22k_; }
    const std::string& machineName() const { return machineName_; }
    const platform::audio::StreamDescription& inputAudioFormat() const { return inputAudioFormat_; }
    // Main thread. The routing host's sender port, handed over at the end of
    // the start-up. Only held: this platform has no routing host, so the
    // engine renders to no such port.
    void setInterAppAudioSenderPort(std::shared_ptr<platform::routing::AudioSenderPort> port) {
        interAppAudioSenderPort_ = std::move(port);
    }
    const std::shared_ptr<platform::routing::AudioSenderPort>& interAppAudioSenderPort() const {
        return interAppAudioSenderPort_;
    }
    SoftToneGenerator* softToneGenerator() { return softToneGenerator_.get(); }
    ExternalInstrumentManager* externalInstrumentManager() { return externalInstrumentManager_.get(); }
    MidiByteRing& recordRing() { return recordRing_; }
    // Tests: a queue's ring, to leave bytes in it as a faulty producer would
    // (the caller then is that queue's one producer).
    MidiByteRing& outputQueueForTesting(int queueID) { return queues_[queueID]; }
    MidiByteRing& fileTransferQueueForTesting() { return oxaRing_; }
    MidiByteRing& recordRingForTesting() { return recordRing_; }
    // Render thread only.
    std::uint8_t voiceMsb(int ch) const { return voiceMsbLog_[ch & 15]; }
    std::uint8_t voiceLsb(int ch) const { return voiceLsbLog_[ch & 15]; }

private:
    std::shared_ptr<platform::routing::AudioSenderPort> interAppAudioSenderPort_;
    struct ClickSounds {
        std::vector<std::int32_t> click, accent;
        std::uint64_t generation = 0;
    };
    static int mixerRenderCallback(void* self, const platform::audio::AudioTimeStamp& time, std::uint32_t bus,
                                   std::uint32_t frames, platform::audio::AudioBufferList& io);
    static int remoteRenderCallback(void* self, const platform::audio::AudioTimeStamp& time, std::uint32_t bus,
                                    std::uint32_t frames, platform::audio::AudioBufferList& io);
    void renderToneGenerator(std::uint32_t frames, platform::audio::AudioBufferList& io);
    void processQueue(MidiByteRing& ring);
    void processQueueForOxa();
    void deliverInside(const std::uint8_t* msg, std::uint32_t length, std::uint8_t options);
    bool sendVoiceBankForSoftToneGeneratorWithChannel(int ch);
    void tapMixdown(std::uint32_t frames, const platform::audio::AudioBufferList& io);
    void mixClick(std::uint32_t frames, platform::audio::AudioBufferList& io);
    void sendStartupMessagesDirectly();
    // Manager's queue: a hosted unit stopped answering (-10867) restarts them all.
    static void hostedSendCompletion(void* self, std::int32_t status, const RemoteAU* unit);

    // Fixed at creation.
    std::string machineName_;
    bool uses22k_ = false;
    std::uint32_t frameSamples_ = 256;
    float sampleRate_ = 44100;
    platform::audio::StreamDescription inputAudioFormat_;
    ToneGeneratorFactory toneGeneratorFactory_;
    std::vector<float> renderLeft_, renderRight_;

    platform::audio::AudioGraph graph_;
    platform::audio::AudioSession session_;
    std::unique_ptr<SoftToneGenerator> softToneGenerator_;
    std::shared_ptr<ExternalInstrumentManager> externalInstrumentManager_;
    std::atomic<MidiTimer*> midiTimer_{nullptr};
    std::atomic<bool> renderInTimer_{false};  // the render thread is inside the timer's callback
    std::atomic<AudioUnitDelegate*> auDelegate_{nullptr};

    // Queues: storage and rings live as long as the engine.
    std::unique_ptr<std::uint8_t[]> queueStorage_;
    MidiByteRing queues_[kQueueCount];
    MidiByteRing recordRing_;
    MidiByteRing oxaRing_;
    std::mutex queue2ProducerMutex_;  // MIDI input threads; never the render thread
    std::mutex oxaProducerMutex_;     // file-transfer producers; never the render thread
    std::atomic<std::uint64_t> oxaAccepted_{0};
    std::uint8_t drainScratch_[kDrainBytes] = {};
    std::uint8_t voiceMsbLog_[16] = {}, voiceLsbLog_[16] = {};
    MidiOutputThread midiOut_;
    RenderPublished<InstAppSlotLookup> instAppSlot_;

    // Click: the sounds are published whole; a start is a request number.
    RenderPublished<ClickSounds> clickSounds_;
    std::atomic<std::uint32_t> clickRequest_{0};  // (count << 1) | accent
    std::atomic<double> clickVolume_{1.0};
    std::uint32_t clickSeen_ = 0;                 // render thread
    std::uint64_t clickHeldGeneration_ = 0;       // render thread
    const std::int32_t* clickCurrent_ = nullptr;  // render thread
    std::uint32_t clickFrames_ = 0, clickRp_ = 0; // render thread

    // Mixdown: 0 off, 1 writing, 2 armed.
    std::atomic<std::uint8_t> audioRecState_{0};
    std::atomic<bool> renderInTap_{false};
    std::atomic<std::uint64_t> mixdownFailures_{0};
    std::atomic<bool> mixdownFailurePosted_{false};
    MixdownWriter mixdown_;
    std::filesystem::path extFileURL_;
    std::unique_ptr<std::int16_t[]> tapScratch_;
    std::mutex engineMutex_;  // main-thread side of the click and mixdown calls
};

}  // namespace nw::sequencer
