// The waveform extraction: the accumulator and the serial worker.
#include "chordassist/WaveformExtraction.h"

#include "chordassist/views/WaveformData.h"

#include <cmath>

#include "model/AppUtility.h"
#include "platform/audio/AssetReader.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::chordassist {


std::int64_t waveformUpdateStep() { return model::isPhone() ? 20 : 5000; }

WaveformAccumulator::WaveformAccumulator(std::int64_t capacity, int amplitudeScale)
    : bytes_(static_cast<std::size_t>(capacity > 0 ? capacity : 0), 0), scale_(amplitudeScale) {}

void WaveformAccumulator::add(const float* samples, std::size_t count) {
    std::size_t i = static_cast<std::size_t>(skip_);
    for (; i < count; i += kSampleStride) {
        sum_ += std::fabs(samples[i]);
        if (++visited_ == kValuesPerByte) {
            if (count_ < static_cast<std::int64_t>(bytes_.size()))
                bytes_[static_cast<std::size_t>(count_++)] =
                    static_cast<std::uint8_t>(static_cast<int>(scale_ * sum_ / kValuesPerByte));
            visited_ = 0;
            sum_ = 0;
        }
    }
    skip_ = static_cast<int>(i - count);
    samplesRead_ += static_cast<std::int64_t>(count);
}

// One extraction: its own buffer and flags. The cancel flag is written on the
// main thread and read on the worker.
struct WaveformExtractor::Job {
    platform::media::MediaItem item;
    Handlers handlers;
    std::atomic<bool> cancel{false};
    // A progress update is on its way to the main queue: later ones are
    // coalesced into it until it has drawn.
    std::atomic<bool> pendingUpdate{false};
};

WaveformExtractor::WaveformExtractor()
    : worker_(dispatch::makeSerialQueue("chordassist.waveform")), alive_(std::make_shared<bool>(true)) {}

WaveformExtractor::~WaveformExtractor() {
    if (current_) current_->cancel = true;
    *alive_ = false;
    worker_->sync([] {});
}

void WaveformExtractor::cancel() {
    if (current_) current_->cancel = true;
}

void WaveformExtractor::waitUntilIdle() { worker_->sync([] {}); }

void WaveformExtractor::start(const platform::media::MediaItem& item, Handlers handlers) {
    // One extraction at a time: the one that runs stops at its next buffer,
    // and the serial worker starts the next only once it has ended. The main
    // thread does not wait for that: a replaced job's outcomes are dropped.
    if (current_) current_->cancel = true;
    auto job = std::make_shared<Job>();
    job->item = item;
    job->handlers = std::move(handlers);
    current_ = job;
    running_ = true;
    std::weak_ptr<bool> alive = alive_;
    std::atomic<std::int64_t>* buffersRead = &buffersRead_;
    std::atomic<int>* atOnce = &atOnce_;
    std::atomic<int>* mostAtOnce = &mostAtOnce_;
    // The outcome reaches the owner only while this job is still its latest.
    auto deliver = [this, alive, job](std::function<void()> outcome) {
        dispatch::mainQueue()->async([this, alive, job, outcome = std::move(outcome)] {
            if (alive.expired() || current_ != job) return;
            outcome();
        });
    };
    auto finish = [this, alive, job](std::function<void()> outcome) {
        dispatch::mainQueue()->async([this, alive, job, outcome = std::move(outcome)] {
            if (alive.expired() || current_ != job) return;
            running_ = false;
            job->pendingUpdate = false;
            outcome();
        });
    };
    worker_->async([job, deliver, finish, buffersRead, atOnce, mostAtOnce] {
        // Counts the extractions decoding at once (one, by the serial worker).
        struct Running {
            std::atomic<int>& n;
            Running(std::atomic<int>& now, std::atomic<int>& most) : n(now) {
                const int mine = ++n;
                int seen = most.load();
                while (mine > seen && !most.compare_exchange_weak(seen, mine)) {}
            }
            ~Running() { --n; }
        } running(*atOnce, *mostAtOnce);
        const auto failed = [finish, job] {
            finish([job] {
                if (job->handlers.failed) job->handlers.failed();
            });
        };
        if (job->item.playbackDurationMs <= 0 || job->item.assetPath.empty()) return failed();
        // A job replaced or cancelled while it waited opens nothing.
        if (job->cancel.load()) return failed();
        std::unique_ptr<platform::audio::AudioAssetReader> reader;
        if (platform::audio::AudioAssetReader::open(job->item.assetPath, reader) != platform::audio::kAudioStatusOK ||
            !reader)
            return failed();
        const auto expected = static_cast<std::int64_t>(
            std::ceil(static_cast<double>(job->item.playbackDurationMs) / 1000.0 * 44100.0));
        const std::int64_t step = job->handlers.progress ? waveformUpdateStep() : 0;
        WaveformAccumulator acc(expected / 200, static_cast<int>(waveformAmplitudeScale()));
        std::int64_t nextMark = step;
        std::vector<float> buffer;
        while (reader->status() == platform::audio::AudioAssetReader::Status::Reading) {
            if (job->cancel.load()) return failed();
            if (!reader->copyNextBuffer(buffer) || buffer.empty()) break;
            buffersRead->fetch_add(1);
            acc.add(buffer.data(), buffer.size());
            if (step > 0 && acc.count() > nextMark && !job->pendingUpdate.exchange(true)) {
                Progress progress;
                progress.bytes = std::make_shared<const std::vector<std::uint8_t>>(acc.snapshot());
                progress.fraction = expected > 0 ? static_cast<double>(acc.samplesRead()) / expected : 0;
                deliver([job, progress] {
                    if (!job->pendingUpdate.exchange(false)) return;
                    if (job->handlers.progress) job->handlers.progress(progress);
                });
                nextMark = acc.count() + step;
            }
        }
        // A song the reader could not read to its end is no waveform.
        if (reader->status() == platform::audio::AudioAssetReader::Status::Failed) return failed();
        const std::int64_t samples = acc.samplesRead();
        WaveformBytes bytes = std::make_shared<const std::vector<std::uint8_t>>(acc.take());
        finish([job, bytes, samples] {
            if (job->handlers.finished) job->handlers.finished(bytes, samples);
        });
    });
}

}  // namespace nw::chordassist
