// The song reader of the chord analysis: opens a music-library song through
// the file layer (AudioFile.h) and streams it as 44100 Hz mono 32-bit float
// in buffers of 4096 frames (channels averaged, the rate converted with
// libsamplerate), with a reading / completed / failed status and the song's
// duration. One thread at a time (the analysis queue's decoder thread).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/audio/AudioFile.h"

namespace nw::platform::audio {

// The analysis type of a song the reader cannot open or decode (such as AAC
// in an MPEG-4 container): the analysis queue reports it as an error.
inline constexpr int kAnalysisTypeUndecodable = 3;

class AudioAssetReader {
public:
    static constexpr std::uint32_t kFramesPerBuffer = 4096;
    static constexpr double kSampleRate = 44100.0;

    enum class Status { Reading, Completed, Failed };

    // kAudioStatusOK with a reader, or the file layer's status (no reader).
    static AudioStatus open(const std::filesystem::path& path, std::unique_ptr<AudioAssetReader>& out);
    // 0 for a file the reader streams, else kAnalysisTypeUndecodable.
    static int analysisTypeOfFile(const std::filesystem::path& path);

    ~AudioAssetReader();
    AudioAssetReader(const AudioAssetReader&) = delete;
    AudioAssetReader& operator=(const AudioAssetReader&) = delete;

    // Seconds, from the file's declared frame count and rate.
    double duration() const { return duration_; }
    Status status() const { return status_; }
    // The next buffer: kFramesPerBuffer frames, fewer only for the last one.
    // False with `out` empty at the end (status Completed) or on a read or
    // conversion failure or a file that ends before its declared frame
    // count (status Failed, for good).
    bool copyNextBuffer(std::vector<float>& out);

private:
    AudioAssetReader() = default;
    std::unique_ptr<AudioFile> file_;
    std::unique_ptr<AudioFormatConverter> converter_;
    std::vector<float> input_;
    std::int64_t position_ = 0;
    std::int64_t declaredFrames_ = 0;  // what the file says it holds
    std::uint32_t channels_ = 0;
    double duration_ = 0;
    Status status_ = Status::Reading;
};

}  // namespace nw::platform::audio
