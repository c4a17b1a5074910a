/*
 * Reads sound files whole into mono 8.24 samples and writes 16-bit WAVE and AIFF files, with
 * libsndfile doing the decoding and encoding and libsamplerate the rate change. A read goes
 * through floats: open, check the header, decode everything, average the channels, resample if
 * needed, then clamp and scale to 8.24. The failure paths that report a reason put the path in
 * front of it. The two reason functions only build text, while the muting object changes standard
 * error for the whole process until it is destroyed.
 */
#include "platform/audio/AudioFile.h"

#include <samplerate.h>
#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace nw::platform::audio {
namespace {

// libsndfile's "File does not exist or is not a regular file" (its code 7):
// what it also answers when a decoder gives up on a file it did open.
constexpr int kSndfileBadFile = 7;

void setError(std::string* error, const std::filesystem::path& path, const char* reason) {
    if (error) *error = path.string() + ": " + reason;
}

}  // namespace

DecoderNotesMuted::DecoderNotesMuted() {
    // Flushed before the switch, so text already buffered still reaches the real standard error.
    std::fflush(stderr);
    const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (quiet < 0) return;
    // The copy is close-on-exec, so a program started meanwhile does not inherit it. If copying
    // fails, saved_ stays negative and the destructor restores nothing.
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0 && ::dup2(quiet, STDERR_FILENO) < 0) {
        ::close(saved_);
        saved_ = -1;
    }
    ::close(quiet);
}

DecoderNotesMuted::~DecoderNotesMuted() {
    if (saved_ < 0) return;
    // Notes still buffered must go to /dev/null before the real descriptor is put back.
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

std::string unreadableAudioReason(int sndfileError) {
    // The callers opened the file themselves, so "does not exist" is never
    // the reason; libsndfile's other reasons say what is wrong with it.
    if (sndfileError == kSndfileBadFile || sndfileError == SF_ERR_NO_ERROR) return "not readable audio";
    std::string said = sf_error_number(sndfileError);
    // The final full stop would otherwise sit inside the closing parenthesis.
    if (!said.empty() && said.back() == '.') said.pop_back();
    return "not readable audio (" + said + ")";
}

std::string refusedLayoutReason(int channels, int sampleRate) {
    if (channels < 1 || sampleRate < 1) return "not readable audio (no audio channels or sample rate)";
    // The limit itself is accepted: 256 channels pass, 257 are refused.
    if (channels > kMaxReadChannels)
        return "not readable audio (the header claims " + std::to_string(channels) + " channels, more than " +
               std::to_string(kMaxReadChannels) + ")";
    return "";
}

bool readMonoFile824(const std::filesystem::path& path, double sampleRate, std::vector<Sample824>& out,
                     std::string* error) {
    out.clear();
    SF_INFO info{};
    // The app reads its click sounds here while other threads log: the
    // decoders' notes are not muted.
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    if (f == nullptr) {
        // With no handle to ask, the null argument fetches the reason for the failed open.
        setError(error, path, sf_strerror(nullptr));
        return false;
    }
    // Checked before the channel count sizes the buffer and divides the mix, and before the rate
    // divides the ratio.
    if (const std::string refused = refusedLayoutReason(info.channels, info.samplerate); !refused.empty()) {
        sf_close(f);
        setError(error, path, refused.c_str());
        return false;
    }
    // Bounds the allocation below: 2^26 frames, about 25 minutes at 44100 Hz, is the longest file
    // taken.
    if (info.frames <= 0 || info.frames > (1LL << 26)) {
        sf_close(f);
        setError(error, path, "no frames");
        return false;
    }
    std::vector<float> all(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t got = sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    if (got <= 0) {
        setError(error, path, "unreadable");
        return false;
    }
    // Sized by the frames decoded, not those declared, so a file that ends early adds no trailing
    // silence.
    std::vector<float> mono(static_cast<std::size_t>(got));
    for (sf_count_t i = 0; i < got; ++i) {
        float s = 0;
        for (int c = 0; c < info.channels; ++c) s += all[static_cast<std::size_t>(i * info.channels + c)];
        mono[static_cast<std::size_t>(i)] = s / static_cast<float>(info.channels);
    }
    // Rates within half a hertz count as equal. From 48000 to 44100 the ratio is 0.91875, so 48000
    // frames get room for 44100 plus 16 spare for rounding; the result is then cut to the frames
    // generated.
    if (std::fabs(info.samplerate - sampleRate) > 0.5) {
        const double ratio = sampleRate / info.samplerate;
        std::vector<float> res(static_cast<std::size_t>(static_cast<double>(mono.size()) * ratio) + 16);
        SRC_DATA d{};
        d.data_in = mono.data();
        d.input_frames = static_cast<long>(mono.size());
        d.data_out = res.data();
        d.output_frames = static_cast<long>(res.size());
        d.src_ratio = ratio;
        if (src_simple(&d, SRC_SINC_MEDIUM_QUALITY, 1) != 0) {
            setError(error, path, "cannot resample");
            return false;
        }
        res.resize(static_cast<std::size_t>(d.output_frames_gen));
        mono.swap(res);
    }
    out.resize(mono.size());
    for (std::size_t i = 0; i < mono.size(); ++i) {
        // Resampling can overshoot full scale, so values are clamped before the conversion to
        // fixed point.
        const double v = std::clamp(static_cast<double>(mono[i]), -1.0, 1.0);
        out[i] = static_cast<Sample824>(v * kFullScale824);
    }
    return !out.empty();
}

WavWriter::~WavWriter() { close(); }

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, std::string* error) {
    // Finishes a file still open from an earlier call, so its handle is not lost.
    close();
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        setError(error, path, sf_strerror(nullptr));
        return false;
    }
    file_ = f;
    return true;
}

bool WavWriter::write(const std::int16_t* interleaved, std::size_t frames) {
    if (file_ == nullptr) return false;
    // Counts are frames, not samples: 256 frames take 512 values from the buffer. A short write is
    // a failure.
    return sf_writef_short(static_cast<SNDFILE*>(file_), interleaved, static_cast<sf_count_t>(frames)) ==
           static_cast<sf_count_t>(frames);
}

bool WavWriter::close() {
    if (file_ == nullptr) return true;
    const int rc = sf_close(static_cast<SNDFILE*>(file_));
    // Cleared even when closing fails, so the destructor or a second call never closes the handle
    // twice.
    file_ = nullptr;
    return rc == 0;
}

bool writeMonoAiff(const std::filesystem::path& path, int sampleRate, const std::vector<float>& samples,
                   std::string* error) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) {
        setError(error, path, sf_strerror(nullptr));
        return false;
    }
    const sf_count_t n = static_cast<sf_count_t>(samples.size());
    const bool ok = sf_writef_float(f, samples.data(), n) == n;
    // Closed even after a short write, and its result counts because closing can fail too.
    const bool closed = sf_close(f) == 0;
    if (!ok || !closed) setError(error, path, "write failed");
    return ok && closed;
}

}  // namespace nw::platform::audio
