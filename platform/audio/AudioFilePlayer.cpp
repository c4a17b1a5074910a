/*
 * Decodes a whole sound to 44.1 kHz stereo 8.24 in memory and plays it from there through an audio
 * graph. fromFile() and fromData() both open a libsndfile handle and pass it to fromOpened(),
 * which runs decode() and builds the player. From then on the main thread and the render callback
 * share the fixed sample buffers and four atomics: a seek is posted in seekTo_ and taken by the
 * next render cycle, which publishes position_ and atEnd_. A timer on the main queue polls atEnd_
 * while playing, and endReached() then stops the graph before it queues the handlers. The main
 * thread writes position_ and atEnd_ itself only when the graph is not running.
 */
#include "platform/audio/AudioFilePlayer.h"

#include <samplerate.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioDriver.h"
#include "platform/audio/AudioFile.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::platform::audio {
namespace {

// How often the main queue looks whether the render side reached the end.
// The render thread only raises a flag: it posts nothing, so a preview never
// adds a second producer to the render post ring while the engine renders.
constexpr double kEndWatchInterval = 0.02;
// Frames per read; decode() also sizes its conversion buffers from it.
constexpr sf_count_t kReadChunk = 4096;
// What the render side shares with the main thread never locks.
static_assert(std::atomic<std::uint64_t>::is_always_lock_free && std::atomic<std::int64_t>::is_always_lock_free &&
              std::atomic<float>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// A read cursor over bytes it does not own. It lives on the stack of fromData(), which works
// because the sound is fully decoded and its handle closed before that call returns.
struct MemoryFile {
    const std::uint8_t* data;
    sf_count_t size;
    sf_count_t pos = 0;
};

sf_count_t memLength(void* user) { return static_cast<MemoryFile*>(user)->size; }

sf_count_t memSeek(sf_count_t offset, int whence, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    sf_count_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->size : 0;
    const sf_count_t to = base + offset;
    // A position equal to `size` is valid and means end of data. A refused seek leaves `pos`
    // unchanged, which keeps it within 0 to `size` for memRead().
    if (to < 0 || to > m->size) return -1;
    m->pos = to;
    return m->pos;
}

sf_count_t memRead(void* ptr, sf_count_t count, void* user) {
    auto* m = static_cast<MemoryFile*>(user);
    // Cuts the request to what is left: with size 100 and pos 96, a request for 16 bytes yields 4.
    // At the end it returns 0, and memcpy is skipped, so an empty vector's pointer is not used.
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, m->size - m->pos));
    if (n > 0) std::memcpy(ptr, m->data + m->pos, static_cast<std::size_t>(n));
    m->pos += n;
    return n;
}

// Fills the write slot of the callback table; the handle is opened with SFM_READ, so there is
// nothing to store.
sf_count_t memWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t memTell(void* user) { return static_cast<MemoryFile*>(user)->pos; }

// Scales in double and rounds to a 64-bit integer before clamp824() sees the value, so a sample
// beyond full scale is still intact when it gets there.
Sample824 to824(float v) { return clamp824(std::llround(static_cast<double>(v) * kFullScale824)); }

struct Decoded {
    std::vector<Sample824> left, right;
    std::string decodeError;  // the decoder failed after `left.size()` frames
};

// Reads every frame, takes the first two channels (mono on both sides) and
// converts them in chunks to 44.1 kHz.
bool decode(SNDFILE* file, const SF_INFO& info, Decoded& out, std::string* error) {
    // Must come first: the sample rate is a divisor below and the channel count sizes a buffer.
    const std::string refused = refusedLayoutReason(info.channels, info.samplerate);
    if (!refused.empty()) {
        if (error) *error = refused;
        return false;
    }
    const int channels = info.channels;
    const double ratio = AudioFilePlayer::kSampleRate / info.samplerate;
    int srcError = 0;
    // The converter gets 2 channels whatever the file has, because the samples are folded to
    // stereo before they reach it. At 44.1 kHz no converter is made, and `src` being null selects
    // the plain copy below.
    SRC_STATE* src = ratio == 1.0 ? nullptr : src_new(SRC_SINC_MEDIUM_QUALITY, 2, &srcError);
    if (ratio != 1.0 && src == nullptr) {
        if (error) *error = std::string("cannot convert the sample rate: ") + src_strerror(srcError);
        return false;
    }
    std::vector<float> raw(static_cast<std::size_t>(kReadChunk * channels));
    std::vector<float> stereo(static_cast<std::size_t>(kReadChunk * 2));
    // Room for one converted chunk with some slack. From 48 kHz the ratio is 0.91875, so 4096
    // frames need 3764, and 3828 are allotted; the buffer doubles that for two interleaved
    // channels.
    const auto outCapacity = static_cast<std::size_t>(std::ceil(kReadChunk * ratio)) + 64;
    std::vector<float> converted(outCapacity * 2);
    // Only a reservation from the header's frame count; the real length is whatever the loop
    // appends.
    if (info.frames > 0) {
        const auto expected = static_cast<std::size_t>(static_cast<double>(info.frames) * ratio) + 64;
        out.left.reserve(expected);
        out.right.reserve(expected);
    }
    auto append = [&](const float* interleaved, long frames) {
        for (long i = 0; i < frames; ++i) {
            out.left.push_back(to824(interleaved[2 * i]));
            out.right.push_back(to824(interleaved[2 * i + 1]));
        }
    };
    bool ok = true;
    for (bool last = false; !last;) {
        const sf_count_t got = sf_readf_float(file, raw.data(), kReadChunk);
        // The read that returns nothing does not leave the loop at once: it makes one more pass
        // with no input, so that the converter can be flushed.
        last = got <= 0;
        for (sf_count_t i = 0; i < got; ++i) {
            const float l = raw[static_cast<std::size_t>(i * channels)];
            stereo[static_cast<std::size_t>(2 * i)] = l;
            stereo[static_cast<std::size_t>(2 * i + 1)] =
                channels > 1 ? raw[static_cast<std::size_t>(i * channels + 1)] : l;
        }
        if (src == nullptr) {
            append(stereo.data(), static_cast<long>(got));
            continue;
        }
        // The last call flushes the converter's tail.
        SRC_DATA data{};
        data.data_in = stereo.data();
        data.input_frames = static_cast<long>(std::max<sf_count_t>(got, 0));
        data.src_ratio = ratio;
        data.end_of_input = last ? 1 : 0;
        // One call may take only part of the input or fill the output buffer, so it repeats until
        // the input is used up. On the last pass there is no input, and it repeats until no more
        // frames come out; stopping sooner would cut off the end of the sound.
        do {
            data.data_out = converted.data();
            data.output_frames = static_cast<long>(outCapacity);
            if (const int e = src_process(src, &data); e != 0) {
                if (error) *error = std::string("cannot convert the sample rate: ") + src_strerror(e);
                ok = false;
                break;
            }
            append(converted.data(), data.output_frames_gen);
            // Counts are in frames but the pointer steps over floats, hence the factor 2.
            data.data_in += data.input_frames_used * 2;
            data.input_frames -= data.input_frames_used;
        } while (ok && (data.input_frames > 0 || (last && data.output_frames_gen > 0)));
        if (!ok) break;
    }
    if (src) src_delete(src);
    if (!ok) return false;
    // A decoder that fails part way does not fail the load: the frames before the error stay
    // playable and the text travels with them. Only a sound without a single frame is refused.
    if (sf_error(file) != SF_ERR_NO_ERROR) out.decodeError = sf_strerror(file);
    if (out.left.empty()) {
        if (error) *error = out.decodeError.empty() ? "holds no audio" : out.decodeError;
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<AudioDriver> defaultPreviewDriver() {
    const char* choice = std::getenv("NOTEWEAVE_AUDIO");
    if (!(choice && std::string(choice) == "null")) {
        auto device = std::make_shared<RtAudioDriver>(RtAudioDriver::Backend::Any, AudioFilePlayer::kSampleRate);
        AudioGraph probe;
        // Tries the device on an empty graph, since a device can be present and still fail to
        // start. It is stopped again before it is returned, leaving the real start to the player's
        // own graph.
        if (device->start(probe)) {
            device->stop();
            return device;
        }
    }
    return std::make_shared<NullDriver>(AudioFilePlayer::kSampleRate);
}

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::fromOpened(sf_private_tag* file, const SF_INFO& info,
                                                             std::shared_ptr<AudioDriver> driver, std::string* error) {
    Decoded d;
    const bool ok = decode(file, info, d, error);
    // Takes over `file` and closes it whether or not decoding worked, so callers must not touch it
    // afterwards.
    sf_close(file);
    if (!ok) return nullptr;
    return std::unique_ptr<AudioFilePlayer>(
        new AudioFilePlayer(std::move(d.left), std::move(d.right), std::move(d.decodeError), std::move(driver)));
}

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::fromFile(const std::string& path, std::shared_ptr<AudioDriver> driver,
                                                           std::string* error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        // A failed open leaves no handle to ask, and libsndfile then reports the reason through a
        // null one.
        if (error) *error = unreadableAudioReason(sf_error(nullptr));
        return nullptr;
    }
    return fromOpened(file, info, std::move(driver), error);
}

std::unique_ptr<AudioFilePlayer> AudioFilePlayer::fromData(const std::vector<std::uint8_t>& bytes,
                                                           std::shared_ptr<AudioDriver> driver, std::string* error) {
    MemoryFile memory{bytes.data(), static_cast<sf_count_t>(bytes.size())};
    // The table is filled by position, so the order must stay length, seek, read, write, tell.
    SF_VIRTUAL_IO io{memLength, memSeek, memRead, memWrite, memTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        if (error) *error = unreadableAudioReason(sf_error(nullptr));
        return nullptr;
    }
    return fromOpened(file, info, std::move(driver), error);
}

// frames_ takes its value from left_, not from the emptied parameter. This relies on left_ being
// declared before frames_, since members are initialised in declaration order.
AudioFilePlayer::AudioFilePlayer(std::vector<Sample824> left, std::vector<Sample824> right, std::string decodeError,
                                 std::shared_ptr<AudioDriver> driver)
    : left_(std::move(left)),
      right_(std::move(right)),
      frames_(left_.size()),
      decodeErrorText_(std::move(decodeError)),
      driver_(driver ? std::move(driver) : defaultPreviewDriver()),
      alive_(std::make_shared<bool>(true)) {}

// The timer and graph are stopped before the members go, because the callback reads the sample
// buffers through `this`. Blocks still queued find alive_ expired and return without touching the
// player.
AudioFilePlayer::~AudioFilePlayer() {
    if (endWatch_) endWatch_->cancel();
    graph_.stop();
    graph_.setOutputCallback(nullptr, nullptr);
}

bool AudioFilePlayer::prepareToPlay() {
    if (prepared_) return true;
    graph_.setOutputCallback(&AudioFilePlayer::render, this);
    // The device went away: as the engine does, go on on the null driver, so
    // the position still moves and the end still comes.
    std::weak_ptr<bool> alive = alive_;
    graph_.setDeviceLostHandler([this, alive] {
        if (!alive.lock()) return;
        driver_ = std::make_shared<NullDriver>(kSampleRate);
        graph_.setDriver(driver_);
    });
    graph_.setDriver(driver_);
    prepared_ = true;
    return true;
}

bool AudioFilePlayer::play() {
    if (playing_) return true;
    if (!prepareToPlay()) return false;
    // Rewinds only when no seek is pending: after the end, a seek to 10 s followed by play() must
    // start at 10 s, and the next render cycle sees to that. The graph is not running here, so
    // storing position_ and atEnd_ does not compete with render().
    if (atEnd_.load(std::memory_order_acquire) && seekTo_.load(std::memory_order_acquire) < 0) {
        position_.store(0, std::memory_order_release);
        atEnd_.store(false, std::memory_order_release);
    }
    // A failed start returns before playing_ is set and the timer is made, so play() can be tried
    // again.
    if (!graph_.start()) return false;
    playing_ = true;
    std::weak_ptr<bool> alive = alive_;
    endWatch_ = dispatch::scheduleTimer(dispatch::mainQueue(), kEndWatchInterval, true,
                                        [this, alive](dispatch::Timer&) {
                                            if (alive.lock()) watchForEnd();
                                        });
    return true;
}

void AudioFilePlayer::pause() {
    if (endWatch_) endWatch_->cancel();
    endWatch_.reset();
    graph_.stop();
    playing_ = false;
}

void AudioFilePlayer::stop() {
    // Pausing first matters: a render cycle still running could overwrite the zeroed position. A
    // pending seek is dropped too, or the next play() would jump to it.
    pause();
    seekTo_.store(-1, std::memory_order_release);
    position_.store(0, std::memory_order_release);
    atEnd_.store(false, std::memory_order_release);
}

double AudioFilePlayer::currentTime() const {
    // A seek that no cycle has taken yet counts as the current time, so the new position shows at
    // once even while paused. After setCurrentTime(1.5) the value is 66150 frames, or 1.5 s.
    const std::int64_t seek = seekTo_.load(std::memory_order_acquire);
    const std::uint64_t frames = seek >= 0 ? static_cast<std::uint64_t>(seek) : position_.load(std::memory_order_acquire);
    return static_cast<double>(frames) / kSampleRate;
}

void AudioFilePlayer::setCurrentTime(double seconds) {
    const double frames = std::clamp(seconds * kSampleRate, 0.0, static_cast<double>(frames_));
    // Only posts the target. position_ and atEnd_ stay as they were until the next cycle, which is
    // why play() and watchForEnd() also look at seekTo_.
    seekTo_.store(static_cast<std::int64_t>(std::llround(frames)), std::memory_order_release);
}

void AudioFilePlayer::setVolume(float volume) {
    volume_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_relaxed);
}

int AudioFilePlayer::render(void* context, const AudioTimeStamp&, std::uint32_t, std::uint32_t frames,
                            AudioBufferList& io) {
    auto* self = static_cast<AudioFilePlayer*>(context);
    // Takes the request and clears it in one step, so each seek is applied once and one posted
    // after this point waits for the next cycle.
    const std::int64_t seek = self->seekTo_.exchange(-1, std::memory_order_acq_rel);
    std::uint64_t pos = seek >= 0 ? static_cast<std::uint64_t>(seek) : self->position_.load(std::memory_order_relaxed);
    const std::uint64_t left = pos < self->frames_ ? self->frames_ - pos : 0;
    // With 1000 frames in all, pos 900 and 256 requested, 100 are copied, 156 are filled with
    // silence, and pos ends at 1000, which raises atEnd_. Later cycles copy nothing and stay
    // there.
    const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(frames, left));
    // Gain in 16.16 so that unity copies exactly.
    const auto gain = static_cast<std::int64_t>(std::lround(self->volume_.load(std::memory_order_relaxed) * 65536.0f));
    Sample824* outL = io.buffers[0];
    Sample824* outR = io.buffers[1];
    const Sample824* inL = self->left_.data() + pos;
    const Sample824* inR = self->right_.data() + pos;
    for (std::uint32_t i = 0; i < n; ++i) {
        outL[i] = static_cast<Sample824>((static_cast<std::int64_t>(inL[i]) * gain) >> 16);
        outR[i] = static_cast<Sample824>((static_cast<std::int64_t>(inR[i]) * gain) >> 16);
    }
    std::fill(outL + n, outL + frames, 0);
    std::fill(outR + n, outR + frames, 0);
    pos += n;
    self->position_.store(pos, std::memory_order_release);
    self->atEnd_.store(pos >= self->frames_, std::memory_order_release);
    return 0;
}

void AudioFilePlayer::watchForEnd() {
    // With a seek pending, atEnd_ describes the old position. The next cycle recomputes it from
    // the new one.
    if (!playing_ || !atEnd_.load(std::memory_order_acquire) || seekTo_.load(std::memory_order_acquire) >= 0) return;
    endReached();
}

// The graph is stopped first, and the handlers run from a block of their own,
// so that a handler may destroy this player.
void AudioFilePlayer::endReached() {
    // Leaves atEnd_ set, which is how a later play() knows to start over.
    pause();
    std::weak_ptr<bool> alive = alive_;
    dispatch::mainQueue()->async([this, alive] {
        if (!alive.lock()) return;
        // The handlers and the text are copied to locals because the first handler may destroy the
        // player, and its members with it. The second check then ends the block without calling
        // `finished`.
        auto finished = finished_;
        auto decodeError = decodeError_;
        const std::string text = decodeErrorText_;
        if (!text.empty() && decodeError) {
            decodeError(text);
            if (!alive.lock()) return;
        }
        if (finished) finished(text.empty());
    });
}

}  // namespace nw::platform::audio
