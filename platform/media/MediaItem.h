// The music library's values: a song (media item), a playlist, a collection
// of songs grouped by one property, and one scan of the whole folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nw::platform::media {

// The media types of an item; the scanner's songs are all music.
inline constexpr int kMediaTypeMusic = 1, kMediaTypePodcast = 2;

struct MediaItem {
    std::uint64_t persistentID = 0;
    std::string relativePath;          // inside the music folder, '/' separated
    std::filesystem::path assetPath;   // absolute
    std::string title;                 // the tag, else the file name without extension
    std::string artist;
    std::string albumTitle;
    std::string genre;
    int albumTrackNumber = 0;          // 0 when the tag has none
    std::int64_t playbackDurationMs = 0;
    std::uint64_t artistPersistentID = 0;
    std::uint64_t albumPersistentID = 0;
    std::uint64_t genrePersistentID = 0;
    int mediaType = kMediaTypeMusic;
    bool isCloudItem = false;          // listed but not on this machine
    bool operator==(const MediaItem&) const = default;
};

struct MediaPlaylist {
    std::uint64_t persistentID = 0;
    std::string name;                  // the file name without ".m3u"
    std::string relativePath;
    std::vector<MediaItem> items;      // in file order; entries not in the library are left out
};

struct MediaItemCollection {
    std::vector<MediaItem> items;
    // The first item (a default one for an empty collection).
    MediaItem representativeItem() const { return items.empty() ? MediaItem{} : items.front(); }
};

struct MediaLibrarySnapshot {
    std::vector<MediaItem> songs;          // by relative path
    std::vector<MediaPlaylist> playlists;  // by relative path
    double lastModifiedDate = 0;           // seconds since 2001-01-01 UTC
    std::uint64_t signature = 0;           // folderSignature() of the scanned tree
};

}  // namespace nw::platform::media
