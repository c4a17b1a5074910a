/*
 * Helpers for one track's download and copy. Bytes are appended chunk by chunk to a temporary
 * file, the track's library name is built from its cleaned title and a checked extension, and a
 * file can be tested for its format and its path turned into a URI. They share no state in memory,
 * so the order of calls on the temporary file is the caller's business.
 */
#include "audiolib/AudioLibraryTrackActions.h"

#include <cstdio>
#include <system_error>

#include "audiolib/AudioLibraryFileManager.h"
#include "platform/audio/AudioFile.h"

namespace nw::audiolib {

namespace fs = std::filesystem;

std::optional<fs::path> downloadTemporaryFilePath(const fs::path& cachesFolder) {
    if (cachesFolder.empty()) return std::nullopt;
    return cachesFolder / kDownloadTemporaryFileName;
}

void appendDataToFileAtPath(std::string_view data, const std::optional<fs::path>& path) {
    if (!path || data.empty()) return;
    // Append mode keeps what the file already holds, so the leftovers of an earlier download stay
    // in front unless deleteFileIfPresent() ran first.
    std::FILE* f = std::fopen(path->c_str(), "ab");
    if (!f) return;
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
}

void deleteFileIfPresent(const std::optional<fs::path>& path) {
    if (!path) return;
    std::error_code ec;
    fs::remove(*path, ec);
}

std::string safeDownloadExtension(const std::string& format) {
    if (format.empty() || format.size() > 8) return "bin";
    for (const char c : format) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok) return "bin";
    }
    return format;
}

std::string downloadFileName(const AudioLibraryFileManager& files, const std::string& title, const std::string& format) {
    const std::string base = AudioLibraryFileManager::usableFileNameFromString(title);
    const std::string ext = safeDownloadExtension(format);
    const std::string name = base + "." + ext;
    // An index above 1 means the name is taken: "Song.mp3" with index 2 becomes "Song-2.mp3".
    const int index = files.nextIndexOfFileName(name, std::nullopt);
    if (index > 1) return base + "-" + std::to_string(index) + "." + ext;
    return name;
}

std::string fileURIOfPath(const fs::path& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out = "file://";
    // Bytes are read unsigned, since a negative char would index outside kHex. A space becomes
    // %20.
    for (const unsigned char c : path.string()) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '/';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool isHandOffFormat(const fs::path& path) {
    std::error_code ec;
    // On an error file_size() returns the largest value, not 0, so ec is tested after it.
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) == 0 || ec) return false;
    std::unique_ptr<platform::audio::AudioFile> file;
    if (platform::audio::AudioFile::open(path, file) != platform::audio::kAudioStatusOK || !file) return false;
    const platform::audio::AudioStreamFormat format = file->dataFormat();
    file.reset();
    return static_cast<std::int64_t>(format.sampleRate) == 44100 && format.bitsPerChannel == 16;
}

}  // namespace nw::audiolib
