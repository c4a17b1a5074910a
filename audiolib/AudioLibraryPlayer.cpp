/*
 * Plays one track at a time, from a file or from bytes in memory, and reports changes to a
 * delegate. Both play calls stop the current track, build a new platform player and hand over to
 * playTrackWithDuration, which installs the handlers and starts the timer. Natural end, decode
 * error and elapsed duration all finish in stop(), the one place that clears the track's state.
 */
#include "audiolib/AudioLibraryPlayer.h"

#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFilePlayer.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::audiolib {

namespace audio = platform::audio;

namespace {
constexpr double kTickSeconds = 0.1;

// The service client's side of the player: a streamed track's fetched bytes
// played from memory. Main thread, like the player.
class StreamPlayer final : public soundcloud::SoundCloudStreamPlayer {
public:
    explicit StreamPlayer(AudioLibraryPlayer& player) : player_(player) {}
    bool isPaused() const override { return player_.isPaused(); }
    void resumePlayback() override { player_.resumePlayback(); }
    void stop() override { player_.stop(); }
    bool isStopped() const override { return player_.isStopped(); }
    bool playNetworkTrackWithData(std::string data, std::int64_t durationMs) override {
        // The bytes are copied because the player takes a vector of unsigned bytes, not a string.
        const std::vector<std::uint8_t> bytes(data.begin(), data.end());
        return player_.playNetworkTrackWithData(bytes, durationMs);
    }

private:
    // A plain reference is enough: the player owns this adapter through stream_.
    AudioLibraryPlayer& player_;
};
}  // namespace

AudioLibraryPlayer::AudioLibraryPlayer(std::shared_ptr<audio::AudioDriver> driver)
    : driver_(std::move(driver)), alive_(std::make_shared<bool>(true)), stream_(std::make_unique<StreamPlayer>(*this)) {}

// Cancels the ticks without calling stop(), so destruction itself reports no state change to the
// delegate.
AudioLibraryPlayer::~AudioLibraryPlayer() {
    if (timer_) timer_->cancel();
}

const std::shared_ptr<audio::AudioDriver>& AudioLibraryPlayer::driver() {
    if (!driver_) driver_ = audio::defaultPreviewDriver();
    return driver_;
}

bool AudioLibraryPlayer::playLocalTrackAtPath(const std::string& path, std::int64_t durationMs) {
    if (path.empty() || durationMs < 0) return false;
    // Has to precede driver(): stop() takes the driver back from the old track, and the new track
    // then plays on that one.
    stop();
    audioPlayer_ = audio::AudioFilePlayer::fromFile(path, driver());
    return playTrackWithDuration(durationMs, false);
}

bool AudioLibraryPlayer::playNetworkTrackWithData(const std::vector<std::uint8_t>& data, std::int64_t durationMs) {
    if (durationMs < 0) return false;
    stop();
    audioPlayer_ = audio::AudioFilePlayer::fromData(data, driver());
    return playTrackWithDuration(durationMs, true);
}

bool AudioLibraryPlayer::playTrackWithDuration(std::int64_t durationMs, bool streaming) {
    if (!audioPlayer_) return false;
    // The callbacks hold only a weak reference to the token. Once the player is gone lock() fails,
    // and they return before touching `this`.
    std::weak_ptr<bool> alive = alive_;
    audioPlayer_->setFinishedHandler([this, alive](bool) {
        if (alive.lock()) stop();
    });
    audioPlayer_->setDecodeErrorHandler([this, alive](const std::string& error) {
        if (!alive.lock()) return;
        if (delegate_) delegate_->audioLibraryPlayerErrorDidOccur(*this, error);
        // Checked a second time because the delegate may have destroyed the player during the
        // error call.
        if (alive.lock()) stop();
    });
    audioPlayer_->prepareToPlay();
    if (!audioPlayer_->play()) return false;
    // This method can be called again for a track already held, so an earlier timer is cancelled
    // to avoid double ticks.
    if (timer_) timer_->cancel();
    timer_ = dispatch::scheduleTimer(dispatch::mainQueue(), kTickSeconds, true, [this, alive](dispatch::Timer&) {
        if (alive.lock()) onTimer();
    });
    // Set before the notification, so the delegate reads the new track's values.
    duration_ = durationMs;
    streaming_ = streaming;
    notifyStateChange();
    return true;
}

bool AudioLibraryPlayer::resumePlayback() {
    if (!paused_) return false;
    const bool started = audioPlayer_ && audioPlayer_->play();
    // Cleared even when the track fails to start, so a second call answers false without trying
    // again.
    paused_ = false;
    notifyStateChange();
    return started;
}

bool AudioLibraryPlayer::pause() {
    if (audioPlayer_) {
        // The timer is left running, so the delegate goes on getting ticks while paused.
        audioPlayer_->pause();
        paused_ = true;
        notifyStateChange();
    }
    return paused_;
}

void AudioLibraryPlayer::stop() {
    if (timer_) timer_->cancel();
    timer_.reset();
    // Makes repeated stops harmless: with no track, nothing is reset or reported.
    if (!audioPlayer_) return;
    audioPlayer_->stop();
    // Must be read before the platform player is released on the next line.
    driver_ = audioPlayer_->driver();  // the null driver when the device went away
    audioPlayer_.reset();
    streaming_ = false;
    paused_ = false;
    duration_ = 0;
    notifyStateChange();
}

bool AudioLibraryPlayer::isPlaying() const { return audioPlayer_ && audioPlayer_->isPlaying(); }

std::int64_t AudioLibraryPlayer::playbackPosition() const {
    if (!audioPlayer_) return 0;
    // Truncates rather than rounds: 1.2349 s gives 1234.
    return static_cast<std::int64_t>(audioPlayer_->currentTime() * 1000.0);
}

bool AudioLibraryPlayer::setPlaybackPosition(std::int64_t ms) {
    if (!audioPlayer_) return false;
    audioPlayer_->setCurrentTime(static_cast<double>(ms) / 1000.0);
    return true;
}

// The caller's duration ends playback even when the audio goes on.
void AudioLibraryPlayer::onTimer() {
    // The comparison is strict: with a duration of 3000 a tick at 3000 ms plays on and one at 3001
    // stops. That tick then skips the delegate's timer call.
    if (duration_ < playbackPosition()) {
        stop();
        return;
    }
    if (delegate_) delegate_->onTimerInAudioLibraryPlayer(*this);
}

void AudioLibraryPlayer::notifyStateChange() {
    if (delegate_) delegate_->stateDidChangeInAudioLibraryPlayer(*this);
}

}  // namespace nw::audiolib
