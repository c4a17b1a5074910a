/*
 * Records a mixdown through the engine into one temporary file and ends it in one of two ways. A
 * stop keeps the file and gives the delegate a name made from the start time; a cancel deletes the
 * file. Resigning active and the time limit lead to a stop, while a failed write, a failed start
 * or a failed stop leads to a cancel. Starting, stopping and cancelling take the same mutex, and
 * both endings clear the app's mixdown flags and drop the timer.
 */
#include "sequencer/audio/AudioMixdownRecorder.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <system_error>

#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "platform/clock/Clock.h"
#include "platform/clock/WallClock.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/audio/MultiChannelAUPlayer.h"

namespace nw::sequencer {

AudioMixdownRecorder& AudioMixdownRecorder::sharedRecorder() {
    // Never destroyed: notifications may still arrive while the process ends.
    static AudioMixdownRecorder* const recorder = [] {
        // Only the engine is named here. The constructor fills in the default notification centre,
        // and the clocks and app model fall back to the platform's and the shared manager's where
        // they are used.
        Dependencies deps;
        deps.engine = &MultiChannelAUPlayer::instance();
        return new AudioMixdownRecorder(deps);
    }();
    return *recorder;
}

AudioMixdownRecorder::AudioMixdownRecorder(Dependencies deps) : deps_(deps) {
    if (deps_.notificationCenter == nullptr)
        deps_.notificationCenter = &foundation::NotificationCenter::defaultCenter();
    resignToken_ = deps_.notificationCenter->addObserver(
        kWillResignActiveNotification, [this](const foundation::Notification&) {
            stopRecordingForReason(kMixdownStopResignActive);
        });
    // From any sender: the engine's writer and its render thread both report.
    // A report that arrives after the mixdown ended cancels nothing: its file
    // is the client's by then, and a cancel would delete it.
    writeFailedToken_ = deps_.notificationCenter->addObserver(
        kWriteFailedNotification, [this](const foundation::Notification&) {
            // The test and the cancel share one hold of the lock, so a stop on another thread
            // cannot finish between them and lose its file.
            std::lock_guard lock(mutex_);
            if (isRecording()) cancelLocked();
        });
}

// Observers go first so that no new report comes in. Clearing the flag then turns blocks already
// queued on the main queue into no-ops; they test it there, so destruction belongs on the main
// queue too.
AudioMixdownRecorder::~AudioMixdownRecorder() {
    deps_.notificationCenter->removeObserver(resignToken_);
    deps_.notificationCenter->removeObserver(writeFailedToken_);
    *alive_ = false;
    dropTimer();
    // A tap left running would keep writing a file nobody names.
    if (isRecording() && deps_.engine != nullptr) deps_.engine->stopRecording();
}

double AudioMixdownRecorder::monotonicNow() const {
    return (deps_.clock != nullptr ? *deps_.clock : platform::clock()).now();
}

// Gives local time with zero-padded fields, so tm_mon 2 and tm_mday 5 print as 03_05 (tm_mon
// counts from 0). The result is empty when the time cannot be converted.
std::string AudioMixdownRecorder::fileNameForDate(double secondsSince1970) {
    std::tm t{};
    if (!platform::localTimeOfDay(secondsSince1970, t)) return {};
    char name[64];
    std::snprintf(name, sizeof name, "%04d_%02d_%02d-%02d_%02d_%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return name;
}

// May be called from any thread. The delegate is read when the block runs, so one replaced or
// cleared in the meantime is respected.
void AudioMixdownRecorder::tellOnMainQueue(void (AudioMixdownRecorderDelegate::*call)(AudioMixdownRecorder&)) {
    std::weak_ptr<bool> alive = alive_;
    dispatch::mainQueue()->async([this, alive, call] {
        const auto a = alive.lock();
        if (!a || !*a) return;
        if (delegate_ != nullptr) (delegate_->*call)(*this);
    });
}

void AudioMixdownRecorder::dropTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void AudioMixdownRecorder::clearMixdownFlags() {
    model::AppModel& app =
        deps_.appModel != nullptr ? *deps_.appModel : model::ModelManager::sharedManager().appModel();
    app.setMixdownSyncMode(false);
    model::setMixdownStartArmed(false);
}

// The first two refusals change nothing and report nothing. When the engine cannot start, the
// delegate hears of a cancel without having heard of a start.
bool AudioMixdownRecorder::startRecording() {
    std::lock_guard lock(mutex_);
    if (isRecording()) return false;
    if (audioDirectoryPath_.empty() || deps_.engine == nullptr) return false;
    const std::filesystem::path path = audioDirectoryPath_ / kTemporaryFileName;
    std::error_code ec;
    std::filesystem::remove(path, ec);  // a folder that cannot hold it fails the tap's open below
    if (!deps_.engine->startRecordingWithFile(path, false)) {
        cancelLocked();
        return false;
    }
    // Two clocks are read: the time of day names the file, the monotonic time measures the length.
    recStartDate_ = (deps_.wallClock != nullptr ? *deps_.wallClock : platform::wallClock()).secondsSince1970();
    recStartMonotonic_ = monotonicNow();
    std::weak_ptr<bool> alive = alive_;
    // The limit is tested once a second, so a take can run about a second past it.
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), 1.0, true, [this, alive](dispatch::Timer&) {
        const auto a = alive.lock();
        if (a && *a) onTimer();
    });
    tellOnMainQueue(&AudioMixdownRecorderDelegate::audioMixdownRecorderDidStartRecording);
    return true;
}

// The delegate is told within this call, on the caller's thread and with the mutex held, unlike
// the start and cancel reports, which are queued.
bool AudioMixdownRecorder::stopRecordingForReason(std::int32_t reason) {
    std::lock_guard lock(mutex_);
    if (!isRecording()) return false;
    const bool stopped = deps_.engine->stopRecording();
    if (stopped) {
        // The name has to be made before the start date is reset below.
        const std::string name = fileNameForDate(*recStartDate_);
        clearMixdownFlags();
        recStartDate_.reset();
        if (delegate_ != nullptr) delegate_->audioMixdownRecorder(*this, reason, name);
        dropTimer();
    } else {
        cancelLocked();
    }
    return stopped;
}

void AudioMixdownRecorder::cancelRecording() {
    std::lock_guard lock(mutex_);
    cancelLocked();
}

// The caller holds the mutex. The engine is stopped before its file is removed, and the report
// goes out even when nothing was recording.
void AudioMixdownRecorder::cancelLocked() {
    if (deps_.engine != nullptr) deps_.engine->stopRecording();  // nothing to stop is fine here
    if (!audioDirectoryPath_.empty()) {
        std::error_code ec;
        std::filesystem::remove(audioDirectoryPath_ / kTemporaryFileName, ec);
    }
    clearMixdownFlags();
    recStartDate_.reset();
    dropTimer();
    tellOnMainQueue(&AudioMixdownRecorderDelegate::audioMixdownRecorderDidCancelRecording);
}

// A tick may already be queued when the take ends, hence the first test. The stop tests again
// under the lock.
void AudioMixdownRecorder::onTimer() {
    if (!isRecording()) return;
    // Both times are the monotonic clock's: a time of day set meanwhile counts for nothing.
    if (std::fabs(monotonicNow() - recStartMonotonic_) >= kTimeLimitSeconds)
        stopRecordingForReason(kMixdownStopTimeLimit);
}

}  // namespace nw::sequencer
