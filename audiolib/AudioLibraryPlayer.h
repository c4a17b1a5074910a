// The audio library's preview player: one track at a time, a library file or
// a streamed track's audio fetched whole into memory, on the platform's
// AudioFilePlayer. It adds a paused state, the caller's duration in ms that
// also ends playback (even while the audio goes on), and a 0.1 s timer on the
// main queue (the injectable clock) that tells the delegate the position may
// have moved.
//
// Main thread only: every call, the timer and every delegate call.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "audiolib/soundcloud/SoundCloudManagerDelegate.h"

namespace nw::dispatch {
class Timer;
}
namespace nw::platform::audio {
class AudioDriver;
class AudioFilePlayer;
}  // namespace nw::platform::audio

namespace nw::audiolib {

class AudioLibraryPlayer;

class AudioLibraryPlayerDelegate {
public:
    virtual ~AudioLibraryPlayerDelegate() = default;
    // After every start, pause, resume and stop.
    virtual void stateDidChangeInAudioLibraryPlayer(AudioLibraryPlayer& player) = 0;
    // Every 0.1 s once started, unless the tick stopped the player.
    virtual void onTimerInAudioLibraryPlayer(AudioLibraryPlayer& player) = 0;
    // The decoder failed during playback; the player stops right after.
    virtual void audioLibraryPlayerErrorDidOccur(AudioLibraryPlayer& player, const std::string& error) = 0;
};

class AudioLibraryPlayer {
public:
    // `driver`: what every track plays on (reused from track to track);
    // nullptr takes platform::audio::defaultPreviewDriver() at the first track.
    explicit AudioLibraryPlayer(std::shared_ptr<platform::audio::AudioDriver> driver = nullptr);
    ~AudioLibraryPlayer();
    AudioLibraryPlayer(const AudioLibraryPlayer&) = delete;
    AudioLibraryPlayer& operator=(const AudioLibraryPlayer&) = delete;

    // Not owned.
    void setDelegate(AudioLibraryPlayerDelegate* delegate) { delegate_ = delegate; }
    AudioLibraryPlayerDelegate* delegate() const { return delegate_; }

    // False for an empty path or a negative duration. A current track is
    // stopped first; an unreadable file answers false and reports nothing.
    bool playLocalTrackAtPath(const std::string& path, std::int64_t durationMs);
    // The same for a streamed track's fetched audio; plays as `streaming`.
    bool playNetworkTrackWithData(const std::vector<std::uint8_t>& data, std::int64_t durationMs);
    // Starts the track made by the two calls above. False when there is none,
    // or when it does not start (it is then held until the next stop).
    bool playTrackWithDuration(std::int64_t durationMs, bool streaming);

    // False when not paused; else whether the track started again.
    bool resumePlayback();
    // Answers the paused flag (unchanged when stopped).
    bool pause();
    // Reports a change only when there was a track.
    void stop();

    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    bool isStopped() const { return audioPlayer_ == nullptr; }

    // ms, truncated; 0 when stopped.
    std::int64_t playbackPosition() const;
    // False when stopped.
    bool setPlaybackPosition(std::int64_t ms);

    std::int64_t duration() const { return duration_; }
    bool streaming() const { return streaming_; }

    // The service client's view of this player for streamed tracks: the
    // fetched bytes are played from memory (playNetworkTrackWithData). Main
    // thread; lives as long as the player.
    soundcloud::SoundCloudStreamPlayer& streamPlayer() { return *stream_; }

    // Tests: the platform player of the current track, or nullptr.
    platform::audio::AudioFilePlayer* audioFilePlayerForTesting() const { return audioPlayer_.get(); }

private:
    const std::shared_ptr<platform::audio::AudioDriver>& driver();
    void onTimer();
    void notifyStateChange();

    AudioLibraryPlayerDelegate* delegate_ = nullptr;
    std::unique_ptr<platform::audio::AudioFilePlayer> audioPlayer_;
    std::int64_t duration_ = 0;
    std::shared_ptr<dispatch::Timer> timer_;
    bool streaming_ = false;
    bool paused_ = false;
    std::shared_ptr<platform::audio::AudioDriver> driver_;
    std::shared_ptr<bool> alive_;
    std::unique_ptr<soundcloud::SoundCloudStreamPlayer> stream_;
};

}  // namespace nw::audiolib
