// Converts one audio file into a new file of a given stream format and file
// type, packet by packet, with one 32 KiB buffer each way whatever the
// file's length. Synchronous on the caller's thread; no state of its own.
#pragma once

#include <cstddef>
#include <filesystem>

#include "platform/audio/AudioFile.h"

namespace nw::audiolib {

class AudioConverter {
public:
    static constexpr std::size_t kBufferBytes = 32768;

    // 0 when `destination` holds the whole converted source; otherwise the
    // status of the first step that failed (a source this layer cannot
    // decode, such as AAC in MPEG-4, gives kAudioStatusUnsupportedFileType).
    // Channel rule: for an Apple Lossless destination asking two channels of
    // a mono source, `format` is set to one channel. The file is written
    // under a hidden name beside the destination and moved over it (a file
    // already there is replaced) only when complete, so a failed or killed
    // conversion never leaves a partial file under the destination's name;
    // a failed one removes its partial file too.
    platform::audio::AudioStatus convertFrom(const std::filesystem::path& source,
                                             const std::filesystem::path& destination,
                                             platform::audio::AudioStreamFormat& format,
                                             platform::audio::AudioFileType fileType);

    // The hidden name a conversion into `destination` writes first.
    static std::filesystem::path partialPathFor(const std::filesystem::path& destination);
};

}  // namespace nw::audiolib
