// AudioMixdownRecorder: records what the app plays into a WAVE file through
// the engine's mixdown tap. A recording goes to ".audio_rec_temporary.wav" in
// audioDirectoryPath(); its client keeps or discards that file and files it
// under the name the stop gives ("yyyy_MM_dd-HH_mm_ss" of the start, in the
// system time zone). A recording runs at most 1800 s, measured on the
// injectable (monotonic) clock so that setting the time of day neither ends
// nor extends it; it stops when the app leaves the foreground and is
// cancelled (its file deleted) when a write fails.
//
// Threads: the main thread calls everything here; startRecording() also holds
// the recorder's lock, so a start from another thread is safe. The 1 s check
// and both notifications run on the main thread. The delegate hears the start
// and the cancel on the main queue, the stop on the thread that stopped it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dispatch/Dispatch.h"

namespace nw::platform {
class Clock;
class WallClock;
}  // namespace nw::platform
namespace nw::foundation {
class NotificationCenter;
}
namespace nw::model {
class AppModel;
}

namespace nw::sequencer {

class MultiChannelAUPlayer;
class AudioMixdownRecorder;

// Why a mixdown stopped.
enum MixdownStopReason : std::int32_t {
    kMixdownStopByUser = 0,
    kMixdownStopResignActive = 1,
    kMixdownStopTimeLimit = 2,
};

class AudioMixdownRecorderDelegate {
public:
    virtual ~AudioMixdownRecorderDelegate() = default;
    virtual void audioMixdownRecorderDidStartRecording(AudioMixdownRecorder& recorder) = 0;
    // The stop, with its MixdownStopReason; `fileName` has no extension.
    virtual void audioMixdownRecorder(AudioMixdownRecorder& recorder, std::int32_t reason,
                                      const std::string& fileName) = 0;
    virtual void audioMixdownRecorderDidCancelRecording(AudioMixdownRecorder& recorder) = 0;
};

class AudioMixdownRecorder {
public:
    static constexpr const char* kTemporaryFileName = ".audio_rec_temporary.wav";
    static constexpr const char* kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* kWriteFailedNotification = "ExtAudioFileWriteAsync";
    static constexpr double kTimeLimitSeconds = 1800.0;

    struct Dependencies {
        MultiChannelAUPlayer* engine = nullptr;  // not owned; outlives the recorder
        // The limit's clock. The 1 s check runs on the dispatch layer's timers,
        // which read the process's clock: a test installs its manual clock there
        // (platform::ScopedClock) and passes the same one here. Null: the process's.
        const platform::Clock* clock = nullptr;
        const platform::WallClock* wallClock = nullptr;  // the start date; null: the process's
        foundation::NotificationCenter* notificationCenter = nullptr;  // null: the default centre
        model::AppModel* appModel = nullptr;  // whose mixdown sync mode a stop clears; null: the live one
    };

    // The process's recorder, on the process's engine, created on first use.
    static AudioMixdownRecorder& sharedRecorder();

    explicit AudioMixdownRecorder(Dependencies deps);
    ~AudioMixdownRecorder();
    AudioMixdownRecorder(const AudioMixdownRecorder&) = delete;
    AudioMixdownRecorder& operator=(const AudioMixdownRecorder&) = delete;

    void setDelegate(AudioMixdownRecorderDelegate* delegate) { delegate_ = delegate; }  // not owned
    AudioMixdownRecorderDelegate* delegate() const { return delegate_; }
    void setAudioDirectoryPath(const std::filesystem::path& path) { audioDirectoryPath_ = path; }
    const std::filesystem::path& audioDirectoryPath() const { return audioDirectoryPath_; }
    // Seconds since 1970 of the running mixdown's start; none while idle.
    std::optional<double> recStartDate() const { return recStartDate_; }
    bool isRecording() const { return recStartDate_.has_value(); }

    bool startRecording();
    bool stopRecordingForReason(std::int32_t reason);
    // Also when none runs: tells the delegate the cancel all the same.
    void cancelRecording();
    // The 1 s check.
    void onTimer();

    // "yyyy_MM_dd-HH_mm_ss" of a time of day in the system time zone; empty
    // when it cannot be represented.
    static std::string fileNameForDate(double secondsSince1970);

private:
    void cancelLocked();
    void dropTimer();
    void clearMixdownFlags();
    double monotonicNow() const;
    // On the main queue, unless the recorder is gone by then.
    void tellOnMainQueue(void (AudioMixdownRecorderDelegate::*call)(AudioMixdownRecorder&));

    Dependencies deps_;
    std::shared_ptr<dispatch::Timer> timer_;
    AudioMixdownRecorderDelegate* delegate_ = nullptr;
    std::filesystem::path audioDirectoryPath_;
    std::optional<double> recStartDate_;
    double recStartMonotonic_ = 0;
    std::recursive_mutex mutex_;  // a refused start cancels inside the lock
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // main thread
    int resignToken_ = 0, writeFailedToken_ = 0;
};

}  // namespace nw::sequencer
