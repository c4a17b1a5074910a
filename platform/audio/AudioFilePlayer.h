// A player for one sound, a file or bytes in memory, on a graph of its own.
// The sound is decoded whole with libsndfile (bytes through its virtual I/O)
// and converted with libsamplerate to 44.1 kHz stereo 8.24 before anything
// plays, so the render callback only copies from a buffer that is ready. The
// player does not join the engine's mixer: it owns an AudioGraph and drives it
// with the driver it is given (defaultPreviewDriver() when none).
//
// Which thread may call what:
// - Every public call: the main thread (the thread that drains the main
//   queue). The finished and decode-error handlers run there, from the main
//   queue, while the player plays.
// - The render callback (private): the driver's thread. It reads the decoded
//   buffer and a few atomics, and never allocates, frees, locks, logs or waits.
//   The graph is of the preview role: that thread holds the preview render
//   mark, so it may render while the engine's render thread runs, and it
//   never posts on the engine's render ring (the end is seen through atomics).
//
// The current time is the graph's frames rendered since the track's start
// (at 44100 frames a second), moved by setCurrentTime().
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioGraph.h"

struct sf_private_tag;
struct SF_INFO;

namespace nw::dispatch {
class Timer;
}

namespace nw::platform::audio {

class AudioDriver;

// The driver a preview plays on outside tests: a sound device when one
// opens, else a NullDriver (always a NullDriver with NOTEWEAVE_AUDIO=null).
std::shared_ptr<AudioDriver> defaultPreviewDriver();

class AudioFilePlayer {
public:
    static constexpr double kSampleRate = 44100;

    // Decodes the file or the bytes; nullptr (with the reason in `error`)
    // when they cannot be read as sound. `driver` nullptr: defaultPreviewDriver().
    static std::unique_ptr<AudioFilePlayer> fromFile(const std::string& path, std::shared_ptr<AudioDriver> driver,
                                                     std::string* error = nullptr);
    static std::unique_ptr<AudioFilePlayer> fromData(const std::vector<std::uint8_t>& data,
                                                     std::shared_ptr<AudioDriver> driver,
                                                     std::string* error = nullptr);
    ~AudioFilePlayer();
    AudioFilePlayer(const AudioFilePlayer&) = delete;
    AudioFilePlayer& operator=(const AudioFilePlayer&) = delete;

    // `successfully`: the end of the sound was reached (true), or playback
    // ended on a decode error, after the error handler ran (false).
    void setFinishedHandler(std::function<void(bool successfully)> handler) { finished_ = std::move(handler); }
    // The decoder failed part way: playback ends where the readable audio ends.
    void setDecodeErrorHandler(std::function<void(const std::string& error)> handler) {
        decodeError_ = std::move(handler);
    }

    // Hands the graph its driver and render callback; true once ready.
    bool prepareToPlay();
    // Prepares when needed and starts the graph; false when the driver does
    // not start. Playing at the end of the sound starts it over.
    bool play();
    // Stops the graph and keeps the position.
    void pause();
    // Stops the graph; the position goes back to the start.
    void stop();
    bool isPlaying() const { return playing_; }

    // Seconds.
    double duration() const { return static_cast<double>(frames_) / kSampleRate; }
    double currentTime() const;
    // Clamped to [0, duration].
    void setCurrentTime(double seconds);
    // 0 to 1; gain on the output.
    void setVolume(float volume);
    float volume() const { return volume_.load(std::memory_order_relaxed); }

    // Frames the graph rendered since construction (tests wait on this).
    std::uint64_t graphFramesRendered() const { return graph_.framesRendered(); }
    // The driver it plays on: the one it was given, or the null driver once
    // the device went away.
    const std::shared_ptr<AudioDriver>& driver() const { return driver_; }
    // A decoder failure inside the sound, or "" (known right after decoding).
    const std::string& decodeErrorText() const { return decodeErrorText_; }

private:
    AudioFilePlayer(std::vector<Sample824> left, std::vector<Sample824> right, std::string decodeError,
                    std::shared_ptr<AudioDriver> driver);
    // Decodes and closes `file`.
    static std::unique_ptr<AudioFilePlayer> fromOpened(sf_private_tag* file, const SF_INFO& info,
                                                       std::shared_ptr<AudioDriver> driver, std::string* error);
    static int render(void* context, const AudioTimeStamp& time, std::uint32_t bus, std::uint32_t frames,
                      AudioBufferList& io);
    void watchForEnd();  // main queue
    void endReached();   // main queue

    const std::vector<Sample824> left_, right_;
    const std::uint64_t frames_;
    const std::string decodeErrorText_;
    std::shared_ptr<AudioDriver> driver_;
    AudioGraph graph_{AudioGraphRole::Preview};  // renders beside the engine's graph: the preview mark
    bool prepared_ = false;
    bool playing_ = false;
    std::function<void(bool)> finished_;
    std::function<void(const std::string&)> decodeError_;
    std::shared_ptr<dispatch::Timer> endWatch_;
    // Render thread writes position_ and atEnd_; the main thread writes
    // seekTo_ (taken by the next cycle) and reads the others.
    std::atomic<std::uint64_t> position_{0};
    std::atomic<std::int64_t> seekTo_{-1};
    std::atomic<bool> atEnd_{false};
    std::atomic<float> volume_{1.0f};
    std::shared_ptr<bool> alive_;
};

}  // namespace nw::platform::audio
