// Audio files through libsndfile: reading a sound whole as mono 8.24 at a
// given rate (resampled with libsamplerate when the file's rate differs), and
// writing the graph's 8.24 stereo as a 16-bit WAVE file.
// Any thread; nothing here is for the render thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/audio/AudioGraph.h"

namespace nw::platform::audio {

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
