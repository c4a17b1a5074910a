// The file layer's files: opening, creating, the audio-data byte count and
// packet reads and writes through libsndfile; raw reads of a WAV's or AIFF's
// stored audio data straight from the file.
#include <sndfile.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "platform/audio/AudioFile.h"

namespace nw::platform::audio {
namespace {

// Assembles the value byte by byte, so the result is the same on a host of either byte order and
// `p` needs no alignment. The widening to 32 bits comes before the shift, because a byte would
// otherwise promote to signed int and `<< 24` could reach its sign bit. The bytes 10 27 00 00
// (hex) give 10000.
std::uint32_t le32(const unsigned char* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[3]) | std::uint32_t(p[2]) << 8 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[0]) << 24;
}

// Succeeds only when all `size` bytes arrive: a short read at the end of the file counts as
// failure just as an error does, so callers never parse a half-filled buffer. pread takes its own
// offset and leaves the descriptor's position alone.
bool readAt(int fd, std::uint64_t offset, void* out, std::size_t size) {
    return ::pread(fd, out, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

// Where a WAV's "data" chunk or an AIFF's "SSND" sound data lies. The size
// is the chunk's own, cut to what the file holds.
bool findDataChunk(int fd, std::uint64_t fileSize, std::uint64_t& offset, std::uint64_t& bytes) {
    unsigned char head[12];
    if (!readAt(fd, 0, head, 12)) return false;
    // Bytes 4 to 7 hold the container's own length, which is not compared or used; the walk below
    // is bounded by the real file size instead.
    const bool wav = std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
    const bool aiff = std::memcmp(head, "FORM", 4) == 0 &&
                      (std::memcmp(head + 8, "AIFF", 4) == 0 || std::memcmp(head + 8, "AIFC", 4) == 0);
    if (!wav && !aiff) return false;
    std::uint64_t at = 12;
    unsigned char chunk[8];
    // The bound guarantees a whole chunk header inside the file, and with it that `body` is at
    // most `fileSize`, so the unsigned `fileSize - body` below cannot wrap.
    while (at + 8 <= fileSize && readAt(fd, at, chunk, 8)) {
        const std::uint64_t size = wav ? le32(chunk + 4) : be32(chunk + 4);
        const std::uint64_t body = at + 8;
        if (wav && std::memcmp(chunk, "data", 4) == 0) {
            offset = body;
            // The size in the header may exceed what is there, for instance in a recording that
            // was cut off. With a claimed size of 1000 and 600 bytes left after the header,
            // `bytes` becomes 600.
            bytes = std::min(size, fileSize - body);
            return true;
        }
        if (aiff && std::memcmp(chunk, "SSND", 4) == 0) {
            unsigned char ssnd[8];
            // An SSND body starts with two 32-bit fields, an offset and a block size, ahead of the
            // samples. A chunk under 8 bytes cannot hold them, and refusing it here also keeps
            // `size - 8` from wrapping below.
            if (size < 8 || !readAt(fd, body, ssnd, 8)) return false;
            offset = body + 8 + be32(ssnd);
            // The inner min caps the offset at what the chunk has left, so the subtraction stops
            // at 0. With size 108 and an offset field of 4, the sound data starts at body + 12 and
            // is 108 - 8 - 4 = 96 bytes long, then cut to the end of the file.
            bytes = offset > fileSize ? 0 : std::min(size - 8 - std::min<std::uint64_t>(be32(ssnd), size - 8),
                                                     fileSize - offset);
            return true;
        }
        // Chunks are padded to an even length and the pad byte is not counted in `size`. A chunk
        // at 12 with size 5 has its body at 20, and the next header is at 20 + 5 + 1 = 26. Without
        // the pad, every later header would be read one byte off.
        at = body + size + (size & 1);
    }
    return false;
}

AudioStreamFormat formatOf(const SF_INFO& info) {
    AudioStreamFormat f;
    f.sampleRate = info.samplerate;
    f.channelsPerFrame = static_cast<std::uint32_t>(info.channels);
    f.isBigEndian = (info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF;
    // The cases that set no formatID keep the struct's default. Vorbis, Opus, MP3 and the default
    // case set no bit depth either, since they have no fixed sample width to report.
    switch (info.format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_S8: case SF_FORMAT_PCM_U8: f.bitsPerChannel = 8; break;
        case SF_FORMAT_PCM_16: f.bitsPerChannel = 16; break;
        case SF_FORMAT_PCM_24: f.bitsPerChannel = 24; break;
        case SF_FORMAT_PCM_32: f.bitsPerChannel = 32; break;
        case SF_FORMAT_FLOAT: f.bitsPerChannel = 32; f.isFloat = true; break;
        case SF_FORMAT_DOUBLE: f.bitsPerChannel = 64; f.isFloat = true; break;
        case SF_FORMAT_ALAC_16: f.formatID = AudioFormatID::AppleLossless; f.bitsPerChannel = 16; break;
        case SF_FORMAT_ALAC_20: f.formatID = AudioFormatID::AppleLossless; f.bitsPerChannel = 20; break;
        case SF_FORMAT_ALAC_24: f.formatID = AudioFormatID::AppleLossless; f.bitsPerChannel = 24; break;
        case SF_FORMAT_ALAC_32: f.formatID = AudioFormatID::AppleLossless; f.bitsPerChannel = 32; break;
        case SF_FORMAT_VORBIS: f.formatID = AudioFormatID::Vorbis; break;
        case SF_FORMAT_OPUS: f.formatID = AudioFormatID::Opus; break;
        case SF_FORMAT_MPEG_LAYER_III: f.formatID = AudioFormatID::MpegLayer3; break;
        default: f.formatID = AudioFormatID::Other; break;
    }
    // FLAC files carry a PCM subformat, so the switch has filled in only their bit depth. The
    // container decides the ID here, and it must do so before fillOutStreamFormat(), which picks
    // the packet layout by formatID.
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_FLAC) f.formatID = AudioFormatID::Flac;
    fillOutStreamFormat(f);
    return f;
}

// libsndfile's format word for creating `type` storing `f`, or 0.
int sndfileFormat(AudioFileType type, const AudioStreamFormat& f) {
    // Yields 0 for a depth with no match, such as 20-bit integer or 16-bit float, and that 0
    // becomes the function's refusal. WAV stores 8-bit samples unsigned, hence the separate case
    // for it.
    auto pcmSub = [&]() -> int {
        if (f.isFloat) return f.bitsPerChannel == 32 ? SF_FORMAT_FLOAT : f.bitsPerChannel == 64 ? SF_FORMAT_DOUBLE : 0;
        switch (f.bitsPerChannel) {
            case 8: return type == AudioFileType::Wave ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8;
            case 16: return SF_FORMAT_PCM_16;
            case 24: return SF_FORMAT_PCM_24;
            case 32: return SF_FORMAT_PCM_32;
            default: return 0;
        }
    };
    int major = 0, sub = 0;
    switch (type) {
        case AudioFileType::Wave: major = SF_FORMAT_WAV; if (f.formatID == AudioFormatID::LinearPCM) sub = pcmSub(); break;
        case AudioFileType::Aiff: major = SF_FORMAT_AIFF; if (f.formatID == AudioFormatID::LinearPCM) sub = pcmSub(); break;
        case AudioFileType::Caf:
            major = SF_FORMAT_CAF;
            if (f.formatID == AudioFormatID::LinearPCM) sub = pcmSub();
            // A depth other than 20, 24 or 32 falls back to 16-bit ALAC instead of being refused;
            // the FLAC case below does likewise for depths other than 8 and 24.
            if (f.formatID == AudioFormatID::AppleLossless)
                sub = f.bitsPerChannel == 20 ? SF_FORMAT_ALAC_20 : f.bitsPerChannel == 24 ? SF_FORMAT_ALAC_24
                    : f.bitsPerChannel == 32 ? SF_FORMAT_ALAC_32 : SF_FORMAT_ALAC_16;
            break;
        case AudioFileType::Flac:
            major = SF_FORMAT_FLAC;
            if (f.formatID == AudioFormatID::Flac)
                sub = f.bitsPerChannel == 8 ? SF_FORMAT_PCM_S8 : f.bitsPerChannel == 24 ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16;
            break;
        case AudioFileType::Ogg:
            major = SF_FORMAT_OGG;
            if (f.formatID == AudioFormatID::Vorbis) sub = SF_FORMAT_VORBIS;
            if (f.formatID == AudioFormatID::Opus) sub = SF_FORMAT_OPUS;
            break;
        case AudioFileType::Mp3:
            major = SF_FORMAT_MPEG;
            if (f.formatID == AudioFormatID::MpegLayer3) sub = SF_FORMAT_MPEG_LAYER_III;
            break;
    }
    // `sub` stays 0 when the container cannot hold the requested formatID, for example Vorbis in a
    // WAV. Returning the bare container word would hide that, so the whole result is 0 and
    // create() refuses it.
    return sub == 0 ? 0 : major | sub;
}

}  // namespace

void fillOutStreamFormat(AudioStreamFormat& f) {
    if (f.formatID == AudioFormatID::LinearPCM) {
        // Rounds the sample width up to whole bytes: 24-bit stereo gives 2 * ((24 + 7) / 8) = 6
        // bytes a frame, and 20-bit samples take 3 bytes each. In linear PCM a packet is one
        // frame.
        f.bytesPerFrame = f.channelsPerFrame * ((f.bitsPerChannel + 7) / 8);
        f.bytesPerPacket = f.bytesPerFrame;
        f.framesPerPacket = 1;
    } else {
        // Zeros mean that no fixed size applies. The float and endian flags describe raw samples
        // only, so they are cleared for compressed data, while bitsPerChannel is kept.
        f.bytesPerFrame = 0;
        f.bytesPerPacket = 0;
        f.framesPerPacket = 0;
        f.isFloat = false;
        f.isBigEndian = false;
    }
}

AudioStreamFormat linearPcm16Format(double sampleRate, std::uint32_t channels) {
    AudioStreamFormat f;
    f.sampleRate = sampleRate;
    f.channelsPerFrame = channels;
    f.bitsPerChannel = 16;
    fillOutStreamFormat(f);
    return f;
}

// Discards the status of close(). A writer that must know whether the last data reached the file
// has to call close() itself first.
AudioFile::~AudioFile() { close(); }

// Keeps two handles on the same file: libsndfile's for decoded packets and a raw descriptor for
// stored bytes, so neither kind of read moves the other's position. `out` is empty after any
// failure.
AudioStatus AudioFile::open(const std::filesystem::path& path, std::unique_ptr<AudioFile>& out) {
    out.reset();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return kAudioStatusOpenFailed;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    // A file libsndfile can read is still refused when its channel count or sample rate is one
    // refusedLayoutReason() rejects. Nothing owns the two handles yet, so both are closed by hand
    // here.
    if (f == nullptr || !refusedLayoutReason(info.channels, info.samplerate).empty()) {
        if (f) sf_close(f);
        ::close(fd);
        return kAudioStatusUnsupportedFileType;
    }
    std::unique_ptr<AudioFile> file(new AudioFile);
    // From here the object owns both handles, and its destructor closes them.
    file->file_ = f;
    file->rawFd_ = fd;
    file->format_ = formatOf(info);
    file->frames_ = info.frames < 0 ? 0 : info.frames;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Only linear PCM gets a raw data range. For other formats hasDataChunk_ is not set here, and
    // both audioDataByteCount() and readAudioBytes() depend on that flag.
    if (size > 0 && file->format_.formatID == AudioFormatID::LinearPCM)
        file->hasDataChunk_ = findDataChunk(fd, static_cast<std::uint64_t>(size), file->dataOffset_, file->dataBytes_);
    out = std::move(file);
    return kAudioStatusOK;
}

AudioStatus AudioFile::create(const std::filesystem::path& path, AudioFileType type, const AudioStreamFormat& format,
                              std::unique_ptr<AudioFile>& out) {
    out.reset();
    if (format.channelsPerFrame < 1 || format.channelsPerFrame > kMaxReadChannels || format.sampleRate < 1)
        return kAudioStatusUnsupportedDataFormat;
    SF_INFO info{};
    info.samplerate = static_cast<int>(format.sampleRate);
    info.channels = static_cast<int>(format.channelsPerFrame);
    info.format = sndfileFormat(type, format);
    // All format checks come before the removal below, so an unsupported request leaves an
    // existing file at `path` untouched.
    if (info.format == 0 || !sf_format_check(&info)) return kAudioStatusUnsupportedDataFormat;
    std::error_code ec;
    // The error_code overload does not throw, and its result is not looked at: a missing file is
    // the normal case, and a path that cannot be written makes sf_open fail next.
    std::filesystem::remove(path, ec);
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (f == nullptr) return kAudioStatusCreateFailed;
    // Float samples beyond full scale are then held at the limit when stored as integers; without
    // this, libsndfile lets them wrap round into loud clicks.
    sf_command(f, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    std::unique_ptr<AudioFile> file(new AudioFile);
    file->file_ = f;
    file->writing_ = true;
    file->format_ = format;
    fillOutStreamFormat(file->format_);
    out = std::move(file);
    return kAudioStatusOK;
}

AudioStatus AudioFile::audioDataByteCount(std::uint64_t& bytes) const {
    bytes = 0;
    if (writing_ || !hasDataChunk_) return kAudioStatusPropertyUnavailable;
    bytes = dataBytes_;
    return kAudioStatusOK;
}

// Reads decoded float frames, counting one frame as one packet whatever the format. `out` must
// have room for the requested packets times the channel count. `ioPackets` is zeroed before the
// checks, so it reads 0 on each failure.
AudioStatus AudioFile::readPackets(std::int64_t startPacket, std::uint32_t& ioPackets, float* out) {
    const std::uint32_t wanted = ioPackets;
    ioPackets = 0;
    if (file_ == nullptr || writing_ || startPacket < 0) return kAudioStatusBadArgument;
    auto* f = static_cast<SNDFILE*>(file_);
    // position_ mirrors libsndfile's read position, so consecutive reads skip the seek. It changes
    // only after a seek succeeds; a failed one leaves it as it was.
    if (startPacket != position_) {
        if (sf_seek(f, startPacket, SEEK_SET) < 0) return kAudioStatusReadFailed;
        position_ = startPacket;
    }
    const sf_count_t got = sf_readf_float(f, out, wanted);
    // No frames and no error is the end of the file, reported as OK with 0 packets. Frames
    // obtained before an error are still handed over.
    if (got < 0 || (got == 0 && sf_error(f) != SF_ERR_NO_ERROR)) return kAudioStatusReadFailed;
    position_ += got;
    ioPackets = static_cast<std::uint32_t>(got);
    return kAudioStatusOK;
}

AudioStatus AudioFile::readAudioBytes(std::uint64_t offset, std::uint32_t& ioBytes, void* out) const {
    const std::uint32_t wanted = ioBytes;
    ioBytes = 0;
    if (!hasDataChunk_ || rawFd_ < 0) return kAudioStatusPropertyUnavailable;
    // `offset` counts from the start of the audio data, not of the file. At or past the end the
    // answer is OK with 0 bytes, and the check keeps the subtraction below from wrapping. With
    // dataBytes_ 1000, offset 900 and 256 wanted, 100 bytes are read.
    if (offset >= dataBytes_) return kAudioStatusOK;
    const std::uint64_t n = std::min<std::uint64_t>(wanted, dataBytes_ - offset);
    const ssize_t got = ::pread(rawFd_, out, n, static_cast<off_t>(dataOffset_ + offset));
    if (got < 0) return kAudioStatusReadFailed;
    ioBytes = static_cast<std::uint32_t>(got);
    return kAudioStatusOK;
}

AudioStatus AudioFile::writePackets(std::int64_t startPacket, std::uint32_t packets, const float* in) {
    // Writing is append-only: startPacket must equal the number of packets written so far. After
    // 512 packets the next call has to pass 512.
    if (file_ == nullptr || !writing_ || startPacket != position_) return kAudioStatusBadArgument;
    if (packets == 0) return kAudioStatusOK;
    const sf_count_t put = sf_writef_float(static_cast<SNDFILE*>(file_), in, packets);
    if (put != static_cast<sf_count_t>(packets)) return kAudioStatusWriteFailed;
    position_ += put;
    frames_ = position_;
    return kAudioStatusOK;
}

AudioStatus AudioFile::close() {
    AudioStatus status = kAudioStatusOK;
    if (file_ != nullptr) {
        // Closing a written file finishes its header and buffered data, so a failure there is a
        // write failure; for a file being read it does not matter. The handles are then reset,
        // which makes a second close() do nothing and return OK.
        if (sf_close(static_cast<SNDFILE*>(file_)) != 0) status = writing_ ? kAudioStatusWriteFailed : kAudioStatusOK;
        file_ = nullptr;
    }
    if (rawFd_ >= 0) {
        ::close(rawFd_);
        rawFd_ = -1;
    }
    return status;
}

}  // namespace nw::platform::audio
