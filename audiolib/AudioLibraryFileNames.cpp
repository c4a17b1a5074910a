// The file manager's file names and its conversion into the library format.
#include <strings.h>

#include "audiolib/AudioConverter.h"
#include "audiolib/AudioLibraryFileManager.h"

namespace nw::audiolib {
namespace fs = std::filesystem;

// Replaces characters that are awkward in file names with underscores, one for each character, so
// the result is never longer than the input. "a/b:c" becomes "a_b_c"; an empty text stays empty.
std::string AudioLibraryFileManager::usableFileNameFromString(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Only a leading dot is replaced, since it would make the file hidden on Unix systems:
        // ".take.wav" becomes "_take.wav".
        if (i == 0 && c == '.') {
            out += '_';
        } else if (c == '\\' || c == '/' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
                   c == '|') {
            out += '_';
        } else if (c == '\xC2' && i + 1 < text.size() && text[i + 1] == '\xA5') {  // U+00A5 in UTF-8
            out += '_';
            // The sign takes two bytes; skipping the second keeps half a UTF-8 sequence out of the
            // name.
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

// The first index whose name is free in `folder` ("name" for 1, "stem-i.ext" after).
int nextIndexOfFileNameIn(const fs::path& folder, const std::string& name,
                          const std::optional<std::string>& excludable) {
    const fs::path p(name);
    const std::string stem = p.stem().string(), extension = p.extension().string();
    // With "song.wav" and "song-2.wav" present the answer is 3, for "song-3.wav". A candidate
    // equal to `excludable` counts as free although it exists, so a file can keep its own name.
    for (int i = 1;; ++i) {
        const std::string candidate = i == 1 ? name : stem + "-" + std::to_string(i) + extension;
        std::error_code ec;
        if ((excludable && candidate == *excludable) || !fs::exists(folder / candidate, ec)) return i;
    }
}

}  // namespace

int AudioLibraryFileManager::nextIndexOfFileName(const std::string& name,
                                                 const std::optional<std::string>& excludable) const {
    return nextIndexOfFileNameIn(directory_, name, excludable);
}

bool AudioLibraryFileManager::convertFileAtPath(const std::string& path, std::string& outPath) {
    if (path.empty() || path[0] != '/') return false;
    const fs::path source(path);
    // Compared without regard to case, so "A.WAV" is passed through unchanged as well.
    if (::strcasecmp(source.extension().string().c_str(), ".wav") == 0) {
        outPath = path;
        return true;
    }
    const std::string targetName = source.stem().string() + ".wav";
    const int index = nextIndexOfFileNameIn(source.parent_path(), targetName, std::nullopt);
    const fs::path target =
        source.parent_path() / (index > 1 ? source.stem().string() + "-" + std::to_string(index) + ".wav" : targetName);
    platform::audio::AudioStreamFormat format = platform::audio::linearPcm16Format(44100, 2);
    AudioConverter converter;
    if (converter.convertFrom(source, target, format, platform::audio::AudioFileType::Wave) !=
        platform::audio::kAudioStatusOK)
        return false;
    // The source goes only after a successful conversion. A failed removal is ignored, as the new
    // file is already complete.
    std::error_code ec;
    fs::remove(source, ec);
    outPath = target.string();
    return true;
}

}  // namespace nw::audiolib
