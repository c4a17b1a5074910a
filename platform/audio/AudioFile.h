// Audio files through libsndfile: reading a sound whole as mono 8.24 at a
// given rate (resampled with libsamplerate when the file's rate differs),
// writing the graph's 8.24 stereo as a 16-bit WAVE file, and what every
// reader of sound files shares: the one-line reasons for a refused file and
// the muting of the decoders' own notes.
// Any thread, except DecoderNotesMuted (below); nothing here is for the
// render thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioGraph.h"

namespace nw::platform::audio {

// The most channels a reader takes. libsndfile opens headers claiming up to
// 1024, and a header whose channel field was damaged to 1000 over data
// written for one channel "reads" as a few frames of noise.
inline constexpr int kMaxReadChannels = 256;

// Mutes standard error (file descriptor 2) while it lives. libsndfile's MPEG
// decoder prints several lines of notes there when a file only looks like
// an MPEG stream, ahead of the reader's own one-line reason. The descriptor
// is the process's: only for a tool's main thread while no other thread
// writes there, around libsndfile's open and read calls only.
class DecoderNotesMuted {
public:
    DecoderNotesMuted();
    ~DecoderNotesMuted();
    DecoderNotesMuted(const DecoderNotesMuted&) = delete;
    DecoderNotesMuted& operator=(const DecoderNotesMuted&) = delete;

private:
    int saved_ = -1;
};

// Why a regular, readable file that libsndfile would not open is refused,
// from sf_error(nullptr): "not readable audio", with libsndfile's reason
// when that reason is about the content.
std::string unreadableAudioReason(int sndfileError);
// Why a file libsndfile opened is refused, or "" when a reader takes its
// channel count and rate.
std::string refusedLayoutReason(int channels, int sampleRate);

// Reads every frame of `path`, mixes its channels to mono and converts them
// to 8.24 at `sampleRate`. False (with the reason) when the file cannot be
// opened or read, or holds no frames.
bool readMonoFile824(const std::filesystem::path& path, double sampleRate, std::vector<Sample824>& out,
                     std::string* error = nullptr);

// 8.24 to a 16-bit sample: full scale (+2^24) becomes 32767, never wraps.
inline std::int16_t sample824To16(Sample824 s) {
    const std::int32_t v = s >> 9;
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// A 16-bit stereo WAVE file at 44100 Hz, created (replacing any file) by
// open() and finished by close(). One thread at a time.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    bool open(const std::filesystem::path& path, int sampleRate, std::string* error = nullptr);
    // Interleaved 16-bit frames.
    bool write(const std::int16_t* interleaved, std::size_t frames);
    bool close();
    bool isOpen() const { return file_ != nullptr; }

private:
    void* file_ = nullptr;  // SNDFILE*
};

// Writes a mono 16-bit AIFF file of float samples (-1 to 1). For the build's
// sound generators.
bool writeMonoAiff(const std::filesystem::path& path, int sampleRate, const std::vector<float>& samples,
                   std::string* error = nullptr);

}  // namespace nw::platform::audio
