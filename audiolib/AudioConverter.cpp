/*
 * Pulls the source's packets through a format converter into a partial file, which takes the
 * destination's name once it has been closed. The converter drives the reading: fill() is handed
 * the input callback, which reads the next packets into one reused buffer and advances the read
 * position, while the main loop advances the write position.
 */
#include "audiolib/AudioConverter.h"

#include <memory>
#include <system_error>
#include <vector>

namespace nw::audiolib {

using namespace platform::audio;

// Staying in the destination's directory keeps the final rename within one folder. "/music/a.wav"
// gives "/music/.a.wav.partial".
std::filesystem::path AudioConverter::partialPathFor(const std::filesystem::path& destination) {
    return destination.parent_path() / ("." + destination.filename().string() + ".partial");
}

AudioStatus AudioConverter::convertFrom(const std::filesystem::path& source, const std::filesystem::path& destination,
                                        AudioStreamFormat& format, AudioFileType fileType) {
    std::unique_ptr<AudioFile> in;
    if (const AudioStatus s = AudioFile::open(source, in); s != kAudioStatusOK) return s;
    const AudioStreamFormat sourceFormat = in->dataFormat();

    // Must come before create() and make(), which both take `format`.
    if (format.formatID == AudioFormatID::AppleLossless && sourceFormat.channelsPerFrame == 1 &&
        format.channelsPerFrame == 2)
        format.channelsPerFrame = 1;

    const std::filesystem::path partial = partialPathFor(destination);
    std::unique_ptr<AudioFile> out;
    if (const AudioStatus s = AudioFile::create(partial, fileType, format, out); s != kAudioStatusOK) return s;
    // The writer is released before its file is removed. The removal's own error is dropped, so
    // the caller gets the status that caused the failure.
    auto fail = [&](AudioStatus s) {
        out.reset();
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        return s;
    };

    const std::uint32_t packetsPerRead = static_cast<std::uint32_t>(kBufferBytes / in->packetSizeUpperBound());
    std::unique_ptr<AudioFormatConverter> converter;
    if (const AudioStatus s = AudioFormatConverter::make(sourceFormat, format, packetsPerRead, converter);
        s != kAudioStatusOK)
        return fail(s);

    std::vector<float> sourceBuffer(kBufferBytes / sizeof(float));
    std::int64_t packetPosition = 0;
    const AudioFormatConverter::InputProc input = [&](std::uint32_t& ioPackets, const float*& data) {
        // Caps the request at what sourceBuffer was sized for.
        ioPackets = std::min(ioPackets, packetsPerRead);
        const AudioStatus s = in->readPackets(packetPosition, ioPackets, sourceBuffer.data());
        if (s != kAudioStatusOK) return s;
        packetPosition += ioPackets;
        data = sourceBuffer.data();
        return kAudioStatusOK;
    };

    std::vector<float> outputBuffer(kBufferBytes / sizeof(float));
    const std::uint32_t packetsPerFill = static_cast<std::uint32_t>(kBufferBytes / converter->maximumOutputPacketSize());
    std::int64_t outputPosition = 0;
    for (;;) {
        // Reset on each pass, because fill() replaces it with the count it produced; zero ends the
        // loop.
        std::uint32_t packets = packetsPerFill;
        if (const AudioStatus s = converter->fill(input, outputBuffer.data(), packets); s != kAudioStatusOK)
            return fail(s);
        if (packets == 0) break;
        if (const AudioStatus s = out->writePackets(outputPosition, packets, outputBuffer.data()); s != kAudioStatusOK)
            return fail(s);
        outputPosition += packets;
    }
    // Closing comes before the rename, so an error reported while closing leaves the old
    // destination untouched.
    if (const AudioStatus s = out->close(); s != kAudioStatusOK) return fail(s);
    out.reset();
    in.reset();
    std::error_code ec;
    std::filesystem::rename(partial, destination, ec);
    if (ec) return fail(kAudioStatusWriteFailed);
    return kAudioStatusOK;
}

}  // namespace nw::audiolib
