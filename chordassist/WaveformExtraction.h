// The waveform extraction of the chord-assist screen: a song decoded through
// the asset reader into its amplitude bytes, one byte per 200 samples (44100
// Hz mono), each the mean of every 20th absolute sample among them times the
// device's amplitude scale, truncated.
//
// Threads: one serial worker runs one extraction at a time. start() and
// cancel() are main-thread calls and never wait for the worker; start()
// cancels the extraction that runs and queues the next behind it on the
// serial worker, so two never overlap. Each
// extraction fills its own buffer and hands it over on the main queue as a
// shared, read-only vector. Outcomes of an extraction that a newer start()
// replaced are dropped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/MediaItem.h"

namespace nw::dispatch {
class Queue;
}

namespace nw::chordassist {

using WaveformBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// Bytes between progress redraws: 5000 on tablets, 20 on phones.
std::int64_t waveformUpdateStep();

// The folding of samples into bytes, one buffer at a time; the position in
// the stride of 20 carries over from buffer to buffer. Any thread (one owner).
class WaveformAccumulator {
public:
    static constexpr int kSampleStride = 20;
    static constexpr int kValuesPerByte = 10;  // 200 samples a byte

    // `capacity` bytes at most are stored; samples past them are read, not stored.
    WaveformAccumulator(std::int64_t capacity, int amplitudeScale);
    void add(const float* samples, std::size_t count);
    std::int64_t count() const { return count_; }
    std::int64_t samplesRead() const { return samplesRead_; }
    // A copy of the bytes filled so far.
    std::vector<std::uint8_t> snapshot() const { return {bytes_.begin(), bytes_.begin() + count_}; }
    std::vector<std::uint8_t> take() {
        bytes_.resize(static_cast<std::size_t>(count_));
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t count_ = 0;
    std::int64_t samplesRead_ = 0;
    int scale_;
    int skip_ = 0;      // samples to skip before the next visited one
    int visited_ = 0;   // visited samples in the current byte
    double sum_ = 0;
};

class WaveformExtractor {
public:
    struct Progress {
        WaveformBytes bytes;  // the buffer as filled so far
        double fraction = 0;  // samples read / expected samples
    };
    struct Handlers {
        std::function<void(const Progress&)> progress;
        // The bytes and the samples read.
        std::function<void(WaveformBytes, std::int64_t samples)> finished;
        std::function<void()> failed;
    };

    WaveformExtractor();
    // Cancels and waits for the extraction that runs.
    ~WaveformExtractor();
    WaveformExtractor(const WaveformExtractor&) = delete;
    WaveformExtractor& operator=(const WaveformExtractor&) = delete;

    // Main thread. Cancels the running extraction and queues `item` behind
    // it on the worker; the handlers run on the main queue.
    void start(const platform::media::MediaItem& item, Handlers handlers);
    // Main thread. The running extraction stops at its next buffer and
    // reports failure.
    void cancel();
    // Main thread: true from start() until its outcome was handed over.
    bool isRunning() const { return running_; }
    // Main thread. Waits until the worker is idle (tests).
    void waitUntilIdle();
    // Buffers the worker has taken from readers since construction (tests).
    std::int64_t buffersRead() const { return buffersRead_.load(); }
    // The most extractions seen decoding at once since construction (tests).
    int mostAtOnce() const { return mostAtOnce_.load(); }

private:
    struct Job;
    std::shared_ptr<dispatch::Queue> worker_;
    std::shared_ptr<Job> current_;
    bool running_ = false;
    std::atomic<std::int64_t> buffersRead_{0};
    std::atomic<int> atOnce_{0}, mostAtOnce_{0};
    std::shared_ptr<bool> alive_;
};

}  // namespace nw::chordassist
