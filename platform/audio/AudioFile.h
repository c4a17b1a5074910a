// Audio files through libsndfile: reading a sound whole as mono 8.24 at a
// given rate (resampled with libsamplerate when the file's rate differs),
// writing the graph's 8.24 stereo as a 16-bit WAVE file, and what every
// reader of sound files shares: the one-line reasons for a refused file and
// the muting of the decoders' own notes. Below those, the file layer that
// converters stand on (AudioFileIO.cpp, AudioFormatConverter.cpp): files
// opened or created with a type and a stream format, their audio-data byte
// count, packet reads and writes, a format converter, and status codes.
// Any thread, except DecoderNotesMuted (below); nothing here is for the
// render thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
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

// ---- The file layer ----
//
// Formats read: WAV, AIFF, CAF (linear PCM or Apple Lossless), FLAC, Ogg
// (Vorbis or Opus) and MP3 (libsndfile 1.2's own MPEG decoder). AAC in an
// MPEG-4 container cannot be decoded here: opening one answers
// kAudioStatusUnsupportedFileType, and a converter given one as its source
// fails with that status before anything is written, so the source stays as
// it was.
//
// libsndfile decodes inside the file object, so a read packet is one decoded
// frame, delivered as interleaved 32-bit floats (-1 to 1) of the file's
// channel count, whatever the file stores; dataFormat() still tells what the
// file stores. An MP3 reads with its encoder's delay and padding (whole
// decoded frames; no gapless trimming). Magic cookies stay inside libsndfile and are not exposed.

// 0 is success; every other value names the failing step.
using AudioStatus = std::int32_t;
inline constexpr AudioStatus kAudioStatusOK = 0;
inline constexpr AudioStatus kAudioStatusOpenFailed = 1;            // missing or unreadable file
inline constexpr AudioStatus kAudioStatusUnsupportedFileType = 2;   // not a file this layer decodes
inline constexpr AudioStatus kAudioStatusUnsupportedDataFormat = 3; // no such type and format to create
inline constexpr AudioStatus kAudioStatusPropertyUnavailable = 4;   // e.g. a compressed file's byte count
inline constexpr AudioStatus kAudioStatusReadFailed = 5;
inline constexpr AudioStatus kAudioStatusWriteFailed = 6;
inline constexpr AudioStatus kAudioStatusCreateFailed = 7;
inline constexpr AudioStatus kAudioStatusNoConverter = 8;           // no conversion between the two formats
inline constexpr AudioStatus kAudioStatusBadArgument = 9;

enum class AudioFileType { Wave, Aiff, Caf, Flac, Ogg, Mp3 };
enum class AudioFormatID { LinearPCM, AppleLossless, Flac, Vorbis, Opus, MpegLayer3, Other };

// A stream description: what one file stores or what a converter makes.
// Linear PCM is packed and interleaved, one frame per packet.
struct AudioStreamFormat {
    double sampleRate = 0;
    AudioFormatID formatID = AudioFormatID::LinearPCM;
    bool isFloat = false;      // linear PCM only
    bool isBigEndian = false;  // linear PCM only
    std::uint32_t bytesPerPacket = 0;   // 0: variable (compressed)
    std::uint32_t framesPerPacket = 0;  // 0: variable (compressed)
    std::uint32_t bytesPerFrame = 0;
    std::uint32_t channelsPerFrame = 0;
    std::uint32_t bitsPerChannel = 0;

    bool isVariable() const { return bytesPerPacket == 0 || framesPerPacket == 0; }
    bool operator==(const AudioStreamFormat&) const = default;
};

// Completes the derived fields (bytes per frame and packet, frames per
// packet) from the format id, channels and bits; compressed formats become
// variable.
void fillOutStreamFormat(AudioStreamFormat& format);
// Signed 16-bit little-endian linear PCM, complete.
AudioStreamFormat linearPcm16Format(double sampleRate, std::uint32_t channels);

// One opened or created audio file. One thread at a time.
class AudioFile {
public:
    ~AudioFile();
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;

    // Opens `path` for reading; the file type is found from its content.
    static AudioStatus open(const std::filesystem::path& path, std::unique_ptr<AudioFile>& out);
    // Creates `path` (erasing a file already there) of `type` storing
    // `format`; kAudioStatusUnsupportedDataFormat when the pair is not
    // writable (linear PCM in WAV, AIFF and CAF; Apple Lossless in CAF;
    // FLAC; Vorbis and Opus in Ogg; MP3).
    static AudioStatus create(const std::filesystem::path& path, AudioFileType type, const AudioStreamFormat& format,
                              std::unique_ptr<AudioFile>& out);

    const AudioStreamFormat& dataFormat() const { return format_; }
    // The stored audio data's byte count: a WAV's data-chunk size, an AIFF's
    // sound-data size. kAudioStatusPropertyUnavailable for other files.
    AudioStatus audioDataByteCount(std::uint64_t& bytes) const;
    // Decoded frames in the file (a read-side estimate for some decoders).
    std::int64_t packetCount() const { return frames_; }
    // Bytes of one packet as reads deliver it (interleaved floats).
    std::uint32_t packetSizeUpperBound() const { return 4u * format_.channelsPerFrame; }

    // Reading: up to `ioPackets` packets from `startPacket` into `out`
    // (ioPackets × channels floats); `ioPackets` becomes the number read, 0
    // at the end.
    AudioStatus readPackets(std::int64_t startPacket, std::uint32_t& ioPackets, float* out);
    // Reading, WAV and AIFF only: `ioBytes` bytes of the stored audio data
    // from byte `offset` of it, straight from the file (no decoding, no
    // libsndfile); `ioBytes` becomes the number read.
    AudioStatus readAudioBytes(std::uint64_t offset, std::uint32_t& ioBytes, void* out) const;
    // Writing: `packets` packets of interleaved floats of the created
    // format's channel count, at `startPacket`, which must be where the last
    // write ended (files are written front to back).
    AudioStatus writePackets(std::int64_t startPacket, std::uint32_t packets, const float* in);
    // Finishes the file (headers written). Also done by the destructor.
    AudioStatus close();

private:
    AudioFile() = default;
    void* file_ = nullptr;  // SNDFILE*
    int rawFd_ = -1;        // for readAudioBytes
    bool writing_ = false;
    AudioStreamFormat format_;
    std::int64_t frames_ = 0;
    std::int64_t position_ = 0;
    std::uint64_t dataOffset_ = 0, dataBytes_ = 0;
    bool hasDataChunk_ = false;
};

// Converts decoded packets of one format into another: the channel count
// (mono is copied to every channel, more channels are mixed down to mono,
// otherwise channels are kept or dropped from the end, new ones silent) and
// the sample rate (libsamplerate). Input is pulled through a callback.
// One thread at a time.
class AudioFormatConverter {
public:
    // Asked for up to `ioPackets` packets; answers them in `data` (valid
    // until the next call) with `ioPackets` set to the number given, 0 at
    // the end of the input. A non-zero status ends the fill with it.
    using InputProc = std::function<AudioStatus(std::uint32_t& ioPackets, const float*& data)>;

    ~AudioFormatConverter();
    AudioFormatConverter(const AudioFormatConverter&) = delete;
    AudioFormatConverter& operator=(const AudioFormatConverter&) = delete;

    // kAudioStatusNoConverter when either side has no channels or rate, or
    // the rate ratio is beyond libsamplerate's. `maxInputPackets`: the most
    // packets the input callback is asked for at once.
    static AudioStatus make(const AudioStreamFormat& from, const AudioStreamFormat& to,
                            std::uint32_t maxInputPackets, std::unique_ptr<AudioFormatConverter>& out);

    // Bytes of one output packet as fill() delivers it (interleaved floats).
    std::uint32_t maximumOutputPacketSize() const { return 4u * toChannels_; }
    // Fills `out` with up to `ioPackets` packets; `ioPackets` becomes the
    // number made, 0 once the input has ended and everything is out.
    AudioStatus fill(const InputProc& input, float* out, std::uint32_t& ioPackets);

private:
    AudioFormatConverter() = default;
    std::uint32_t fromChannels_ = 0, toChannels_ = 0, maxInput_ = 0;
    double ratio_ = 1;
    void* src_ = nullptr;  // SRC_STATE*, when the rates differ
    std::vector<float> mapped_;
    std::size_t mappedFrames_ = 0, mappedUsed_ = 0;
    bool inputEnded_ = false, drained_ = false;
};

}  // namespace nw::platform::audio
