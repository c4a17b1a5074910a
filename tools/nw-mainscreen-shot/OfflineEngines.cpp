#include "tools/nw-mainscreen-shot/OfflineEngines.h"

#include <QCoreApplication>
#include <chrono>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <system_error>
#include <thread>

#include "midi/NoteweaveMidiPort.h"
#include "platform/audio/AudioDriver.h"
#include "platform/clock/Clock.h"
#include "platform/dispatch/Dispatch.h"
#include "sequencer/audio/AudioMixdownRecorder.h"
#include "sequencer/audio/MixdownWriter.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::tools::shot {

namespace seq = nw::sequencer;

namespace {

// Hears the recorder's outcome and passes the start and a cancel on to the
// delegate the screen set (its chord bar follows the recording). The stop
// stays here: the tool keeps the take itself, so the screen's save
// questions are never asked (nor drawn into the picture).
class MixdownWatch final : public seq::AudioMixdownRecorderDelegate {
public:
    explicit MixdownWatch(seq::AudioMixdownRecorder& recorder) : recorder_(recorder), next_(recorder.delegate()) {
        recorder_.setDelegate(this);
    }
    ~MixdownWatch() override {
        if (recorder_.delegate() == this) recorder_.setDelegate(next_);
    }
    bool stopped = false, cancelled = false;

    void audioMixdownRecorderDidStartRecording(seq::AudioMixdownRecorder& r) override {
        if (next_) next_->audioMixdownRecorderDidStartRecording(r);
    }
    void audioMixdownRecorder(seq::AudioMixdownRecorder& r, std::int32_t reason, const std::string& name) override {
        (void)r;
        (void)reason;
        (void)name;
        stopped = true;
    }
    void audioMixdownRecorderDidCancelRecording(seq::AudioMixdownRecorder& r) override {
        cancelled = true;
        if (next_) next_->audioMixdownRecorderDidCancelRecording(r);
    }

private:
    seq::AudioMixdownRecorder& recorder_;
    seq::AudioMixdownRecorderDelegate* next_;
};

// The main queue until the hub has no phrase conversion under way (the
// renderer's thread hands its result back through the main queue), so the
// rendered time never outruns a conversion.
void waitForConversions(seq::SequenceManager& hub) {
    dispatch::drainMainQueue();
    for (int i = 0; i < 20000 && hub.isUpdatingPatternPhrase(); ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
        dispatch::drainMainQueue();
    }
}

}  // namespace

OfflineEngines::OfflineEngines(platform::ManualClock& clock)
    : clock_(clock), driver_(std::make_shared<platform::audio::OfflineDriver>()) {
    midi::NoteweaveMidiPort& port = midi::NoteweaveMidiPort::instance();
    seq::MultiChannelAUPlayer::Dependencies engine;
    engine.driver = driver_;
    engine.outputPort = &port;
    seq::MultiChannelAUPlayer::setInstanceDependencies(std::move(engine));
    seq::MultiChannelAUPlayer::instance();
    seq::SequenceManager::Dependencies hub;
    hub.engine = &seq::MultiChannelAUPlayer::instance();
    hub.port = &port;
    hub.startAudio = false;
    seq::SequenceManager::setSharedDependencies(std::move(hub));
    seq::SequenceManager::sharedManager();
}

OfflineEngines::~OfflineEngines() {
    // The shared instances live on; they fall silent here.
    hub().stop();
    dispatch::drainMainQueue();
    hub().midiTimer()->stopMidiTimer();
    dispatch::drainMainQueue();
}

seq::MultiChannelAUPlayer& OfflineEngines::engine() const { return seq::MultiChannelAUPlayer::instance(); }
seq::SequenceManager& OfflineEngines::hub() const { return seq::SequenceManager::sharedManager(); }
seq::AudioMixdownRecorder& OfflineEngines::recorder() const { return seq::AudioMixdownRecorder::sharedRecorder(); }

void OfflineEngines::startMidiTimer() {
    hub().midiTimer()->startMidiTimer();
    // The timer's first callback only sets its time base.
    renderOneCycle();
}

double OfflineEngines::cycleSeconds() const { return driver_->framesPerCycle() / driver_->sampleRate(); }

bool OfflineEngines::renderOneCycle() {
    if (!driver_->renderCycles(1)) return false;
    clock_.advance(cycleSeconds());
    waitForConversions(hub());
    QCoreApplication::processEvents();
    return true;
}

std::string OfflineEngines::run(double seconds, long steps, const std::function<std::string(long)>& step,
                                bool record, std::filesystem::path* take) {
    const long cycles = std::max(steps, static_cast<long>(std::ceil(seconds / cycleSeconds() - 1e-9)));
    seq::AudioMixdownRecorder& rec = recorder();
    std::optional<MixdownWatch> watch;
    if (record) {
        *take = rec.audioDirectoryPath() / seq::AudioMixdownRecorder::kTemporaryFileName;
        watch.emplace(rec);
        if (!rec.startRecording()) {
            dispatch::drainMainQueue();
            return take->string() + ": cannot create: " + std::strerror(errno);
        }
        dispatch::drainMainQueue();
    }
    std::string failure;
    for (long c = 0; failure.empty() && c < cycles && (!record || rec.isRecording()); ++c) {
        if (c < steps) failure = step(c);
        if (failure.empty() && !renderOneCycle()) failure = "the offline driver refused a render cycle";
        // The writer drains the ring on its own thread: let it keep up.
        while (record && rec.isRecording() && engine().mixdownQueuedFrames() > seq::MixdownWriter::kRingFrames / 2)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!record) return failure;
    if (!failure.empty()) rec.cancelRecording();
    else if (rec.isRecording()) rec.stopRecordingForReason(seq::kMixdownStopByUser);
    dispatch::drainMainQueue();
    if (failure.empty() && (watch->cancelled || !watch->stopped)) {
        const int e = engine().mixdownWriteErrno();
        failure = take->string() + ": cannot write: " + (e != 0 ? std::strerror(e) : "the recording was cancelled");
    }
    if (!failure.empty()) {
        std::error_code ec;
        std::filesystem::remove(*take, ec);
    }
    return failure;
}

}  // namespace nw::tools::shot
