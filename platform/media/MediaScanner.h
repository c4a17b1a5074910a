// Reads a music folder: every non-hidden audio file (by extension) through
// TagLib for its artist, album, title, track number, genre and duration, and
// every .m3u playlist in file order. The last-modified date is the largest
// modification time of the folder, its sub-folders and files. Any thread;
// one scanner per thread (it keeps the tags it has read, by path, size and
// modification time, so a rescan reads only what changed).
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "platform/media/MediaItem.h"

namespace nw::platform::media {

// Seconds since 2001-01-01 UTC; 0 when the folder is missing.
double lastModifiedDateOfFolder(const std::filesystem::path& folder);

// A fingerprint of the visible tree (every path, size and modification time
// in nanoseconds): it changes with any file added, removed, renamed or
// rewritten, even within one tick of the file-system clock.
std::uint64_t folderSignature(const std::filesystem::path& folder);

bool isAudioFileName(const std::filesystem::path& name);

// One file's tags and duration; false when TagLib cannot read it as audio.
bool readMediaItem(const std::filesystem::path& file, const std::string& relativePath, MediaItem& item);

// The lines of an .m3u that name files (comments and blank lines left out),
// resolved against the playlist's folder, in file order.
std::vector<std::filesystem::path> readM3uEntries(const std::filesystem::path& playlist);

class MediaScanner {
public:
    MediaLibrarySnapshot scan(const std::filesystem::path& folder);

private:
    struct Cached {
        std::filesystem::file_time_type mtime;
        std::uintmax_t size = 0;
        bool readable = false;
        MediaItem item;
    };
    std::map<std::string, Cached> cache_;
};

}  // namespace nw::platform::media
