// The audio library's actions on one track that need no widgets: the
// temporary download file in Library/Caches/, the name a downloaded track is
// filed under, the format check of "Copy Audio" and the clipboard it writes
// to. Main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nw::audiolib {

class AudioLibraryFileManager;

// The system clipboard as "Copy Audio" uses it. The screen gives a QClipboard
// implementation; tests record. Main thread.
class AudioLibraryClipboard {
public:
    virtual ~AudioLibraryClipboard() = default;
    // Puts one file's address on the clipboard as text/uri-list ("file:///…").
    virtual void setFileURI(const std::string& fileURI) = 0;
};

inline constexpr const char* kDownloadTemporaryFileName = ".downloading.tmp";
// Library/Caches/.downloading.tmp under `cachesFolder` (the default: the
// platform's caches folder); none when there is no caches folder.
std::optional<std::filesystem::path> downloadTemporaryFilePath(const std::filesystem::path& cachesFolder);
// Appends `data` to the file at `path`, creating it; a file that cannot be opened is skipped.
void appendDataToFileAtPath(std::string_view data, const std::optional<std::filesystem::path>& path);
// Removes the file when present.
void deleteFileIfPresent(const std::optional<std::filesystem::path>& path);

// The service's "format" as a file extension: kept only when it is 1 to 8
// ASCII letters or digits, else "bin" (the service's text could hold a path).
std::string safeDownloadExtension(const std::string& format);
// The library file name a downloaded track is moved to before conversion:
// the usable file name of `title` with the safe extension, "-N" before the
// extension when the name is taken (N from the file database).
std::string downloadFileName(const AudioLibraryFileManager& files, const std::string& title,
                             const std::string& format);

// "file:///…" of an absolute path, with the bytes outside the unreserved set
// and "/" percent-encoded.
std::string fileURIOfPath(const std::filesystem::path& path);

// "Copy Audio"'s check: the file exists, is not empty, opens as audio and is
// 44100 Hz (truncated) with 16 bits per sample.
bool isHandOffFormat(const std::filesystem::path& path);

}  // namespace nw::audiolib
