// The music library of one folder: its current scan, rescanned when the
// folder's last-modified date moves, and the change notice. Any thread.
//
// beginGeneratingLibraryChangeNotifications() watches the folder with inotify
// and posts kMediaLibraryDidChangeNotification (the library as its object) on the main queue
// once a burst of changes has settled.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "platform/media/MediaItem.h"
#include "platform/media/MediaScanner.h"

namespace nw::platform::media {

inline constexpr const char* kMediaLibraryDidChangeNotification = "MPMediaLibraryDidChangeNotification";

class MediaLibraryWatcher;

class MediaLibrary {
public:
    // The library of the music folder setting (MusicFolder.h), as it was on first use.
    static MediaLibrary& defaultMediaLibrary();

    explicit MediaLibrary(std::filesystem::path folder);
    ~MediaLibrary();
    MediaLibrary(const MediaLibrary&) = delete;
    MediaLibrary& operator=(const MediaLibrary&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // The largest modification time in the folder, read now (seconds since 2001).
    double lastModifiedDate() const;
    // The current scan; the folder is read again when anything in it changed
    // since the last one (folderSignature). While another thread is scanning,
    // the previous scan is answered instead of waiting.
    std::shared_ptr<const MediaLibrarySnapshot> snapshot();

    void beginGeneratingLibraryChangeNotifications();
    void endGeneratingLibraryChangeNotifications();

private:
    std::filesystem::path folder_;
    std::mutex scanMutex_;  // held while scanning; guards scanner_
    std::mutex mutex_;      // guards snapshot_ and watcher_
    MediaScanner scanner_;
    std::shared_ptr<const MediaLibrarySnapshot> snapshot_;
    std::unique_ptr<MediaLibraryWatcher> watcher_;
};

}  // namespace nw::platform::media
