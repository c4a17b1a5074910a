#include "platform/audio/AssetReader.h"

#include <algorithm>

namespace nw::platform::audio {

AudioStatus AudioAssetReader::open(const std::filesystem::path& path, std::unique_ptr<AudioAssetReader>& out) {
    out.reset();
    std::unique_ptr<AudioAssetReader> reader(new AudioAssetReader());
    AudioStatus status = AudioFile::open(path, reader->file_);
    if (status != kAudioStatusOK) return status;
    const AudioStreamFormat& from = reader->file_->dataFormat();
    if (from.channelsPerFrame == 0 || from.sampleRate <= 0) return kAudioStatusUnsupportedDataFormat;
    reader->channels_ = from.channelsPerFrame;
    reader->declaredFrames_ = reader->file_->packetCount();
    reader->duration_ = static_cast<double>(reader->declaredFrames_) / from.sampleRate;

    // The converter's source side: interleaved floats of the file's channels.
    AudioStreamFormat decoded;
    decoded.sampleRate = from.sampleRate;
    decoded.formatID = AudioFormatID::LinearPCM;
    decoded.isFloat = true;
    decoded.channelsPerFrame = from.channelsPerFrame;
    decoded.bitsPerChannel = 32;
    fillOutStreamFormat(decoded);
    AudioStreamFormat mono = decoded;
    mono.sampleRate = kSampleRate;
    mono.channelsPerFrame = 1;
    fillOutStreamFormat(mono);
    status = AudioFormatConverter::make(decoded, mono, kFramesPerBuffer, reader->converter_);
    if (status != kAudioStatusOK) return status;
    reader->input_.resize(std::size_t(kFramesPerBuffer) * reader->channels_);
    out = std::move(reader);
    return kAudioStatusOK;
}

int AudioAssetReader::analysisTypeOfFile(const std::filesystem::path& path) {
    std::unique_ptr<AudioAssetReader> reader;
    return open(path, reader) == kAudioStatusOK ? 0 : kAnalysisTypeUndecodable;
}

AudioAssetReader::~AudioAssetReader() = default;

bool AudioAssetReader::copyNextBuffer(std::vector<float>& out) {
    out.clear();
    if (status_ != Status::Reading) return false;
    auto input = [this](std::uint32_t& ioPackets, const float*& data) -> AudioStatus {
        std::uint32_t want = std::min(ioPackets, kFramesPerBuffer);
        AudioStatus s = file_->readPackets(position_, want, input_.data());
        if (s != kAudioStatusOK) return s;
        position_ += want;
        ioPackets = want;
        data = input_.data();
        return kAudioStatusOK;
    };
    out.resize(kFramesPerBuffer);
    std::uint32_t filled = 0;
    while (filled < kFramesPerBuffer) {
        std::uint32_t packets = kFramesPerBuffer - filled;
        const AudioStatus s = converter_->fill(input, out.data() + filled, packets);
        if (s != kAudioStatusOK) {
            out.clear();
            status_ = Status::Failed;
            return false;
        }
        if (packets == 0) break;
        filled += packets;
    }
    out.resize(filled);
    if (filled == 0) {
        // A file that declares its frame count and ends short of it was cut
        // off mid-stream: that is a failure, not a finished song. (An MP3's
        // count is an estimate from its size, so it is not held to it; a
        // PCM WAV or AIFF counts only the frames the file still holds, so a
        // cut one reads as a shorter song.)
        const bool exactCount = file_->dataFormat().formatID != AudioFormatID::MpegLayer3;
        status_ = exactCount && position_ < declaredFrames_ ? Status::Failed : Status::Completed;
        return false;
    }
    return true;
}

}  // namespace nw::platform::audio
