/*
 * Turns a sound file into a stream of mono samples at kReaderRate, pushed to the caller's sink
 * chunk by chunk so that the whole file is never held in memory. The path is opened and vetted as
 * a plain descriptor first, then handed to libsndfile; each chunk is averaged across its channels
 * and, if the file's rate differs, passed through libsamplerate. A failure partway returns false
 * after the sink has already received samples, so a caller must drop what it gathered.
 */
#include "tools/nw-beats/AudioReader.h"

#include "platform/audio/AudioFile.h"

#include <samplerate.h>
#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nwtools {

namespace {

struct SndfileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
struct ResamplerDeleter {
    void operator()(SRC_STATE* s) const { src_delete(s); }
};

}  // namespace

bool streamMono(const std::string& path, const MonoSink& sink, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // As every tool's input: a folder or a device is refused with its reason.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // Opening a folder read-only succeeds, so errno holds no reason here and the folder's text
        // is asked for by its code.
        reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        ::close(fd);
        return false;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file;
    {
        const nw::platform::audio::DecoderNotesMuted muted;
        // SF_TRUE gives the descriptor to libsndfile, so sf_close closes it along with the file;
        // only the refusals above close it by hand.
        file.reset(sf_open_fd(fd, SFM_READ, &info, SF_TRUE));
    }
    if (!file) {
        reason = nw::platform::audio::unreadableAudioReason(sf_error(nullptr));
        return false;
    }
    std::unique_ptr<SRC_STATE, ResamplerDeleter> resampler;
    // Has to come before the rate is used as a divisor and the channel count as a buffer size.
    if (std::string refused = nw::platform::audio::refusedLayoutReason(info.channels, info.samplerate);
        !refused.empty()) {
        reason = std::move(refused);
        return false;
    }
    const double ratio = static_cast<double>(kReaderRate) / info.samplerate;
    if (info.samplerate != kReaderRate) {
        int error = 0;
        resampler.reset(src_new(SRC_SINC_MEDIUM_QUALITY, 1, &error));
        if (!resampler) {
            reason = src_strerror(error);
            return false;
        }
    }
    constexpr sf_count_t kChunk = 4096;
    const int channels = info.channels;
    std::vector<float> interleaved(static_cast<std::size_t>(kChunk * channels)), mono(kChunk);
    // Room for one chunk at the new rate plus some slack: from 48000 Hz the ratio is 0.91875, so
    // 3763 + 64 samples. Output that does not fit is fetched by another round of the inner loop.
    std::vector<float> resampled(static_cast<std::size_t>(kChunk * ratio) + 64);
    bool end = false;
    // The decoder's own notes stay muted for the whole read: muting per chunk
    // moved the process's standard error back and forth at every read.
    const nw::platform::audio::DecoderNotesMuted muted;
    while (!end) {
        const sf_count_t got = sf_readf_float(file.get(), interleaved.data(), kChunk);
        if (const int error = sf_error(file.get()); error != SF_ERR_NO_ERROR) {
            reason = sf_error_number(error);
            return false;
        }
        // Only an empty read ends the loop, not a short one: 5000 frames arrive as 4096, 904 and
        // 0. That last pass, with n = 0, is what flushes the resampler.
        end = got <= 0;
        const auto n = static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
        if (channels == 2) {
            // The common case in a loop of its own, which vectorises; the
            // same sums as the general loop below.
            const float* frames = interleaved.data();
            // The leading 0.0f mirrors the general loop's starting sum, so two negative zeros come
            // out as +0 in both.
            for (std::size_t i = 0; i < n; ++i) mono[i] = (0.0f + frames[2 * i] + frames[2 * i + 1]) / 2.0f;
        } else {
            for (std::size_t i = 0; i < n; ++i) {
                float sum = 0.0f;
                const float* frame = interleaved.data() + i * static_cast<std::size_t>(channels);
                for (int c = 0; c < channels; ++c) sum += frame[c];
                mono[i] = sum / static_cast<float>(channels);
            }
        }
        if (!resampler) {
            // The final empty read reaches the sink too, so it must accept a count of 0.
            sink(mono.data(), n);
            continue;
        }
        // At the end of the input the resampler is drained until it has
        // nothing left.
        SRC_DATA data{};
        data.data_in = mono.data();
        data.input_frames = static_cast<long>(n);
        data.src_ratio = ratio;
        data.end_of_input = end ? 1 : 0;
        // Runs until the chunk is used up, moving data_in past what was taken. After the end it
        // goes on while samples still come out, or the tail held in the filter would be lost.
        do {
            data.data_out = resampled.data();
            data.output_frames = static_cast<long>(resampled.size());
            if (const int error = src_process(resampler.get(), &data); error != 0) {
                reason = src_strerror(error);
                return false;
            }
            sink(resampled.data(), static_cast<std::size_t>(data.output_frames_gen));
            if (data.input_frames > 0 && data.input_frames_used == 0 && data.output_frames_gen == 0) {
                reason = "the resampler took no input";  // never expected; refuse rather than loop
                return false;
            }
            data.data_in += data.input_frames_used;
            data.input_frames -= data.input_frames_used;
        } while (data.input_frames > 0 || (end && data.output_frames_gen > 0));
    }
    return true;
}


}  // namespace nwtools
