// The library's scan cache and its watcher's lifetime.
#include "platform/media/MediaLibrary.h"

#include "platform/media/MediaLibraryWatcher.h"
#include "platform/media/MusicFolder.h"

namespace nw::platform::media {

MediaLibrary& MediaLibrary::defaultMediaLibrary() {
    static MediaLibrary* library = new MediaLibrary(musicFolder());  // never destroyed
    return *library;
}

MediaLibrary::MediaLibrary(std::filesystem::path folder) : folder_(std::move(folder)) {}

MediaLibrary::~MediaLibrary() { endGeneratingLibraryChangeNotifications(); }

double MediaLibrary::lastModifiedDate() const { return lastModifiedDateOfFolder(folder_); }

std::shared_ptr<const MediaLibrarySnapshot> MediaLibrary::snapshot() {
    std::unique_lock scanning(scanMutex_, std::defer_lock);
    std::shared_ptr<const MediaLibrarySnapshot> current;
    {
        std::lock_guard lock(mutex_);
        current = snapshot_;
    }
    // While another thread scans, a caller that has a scan takes it rather
    // than wait (the main thread stays free during a rebuild's scan).
    if (current && !scanning.try_lock()) return current;
    if (!scanning.owns_lock()) scanning.lock();
    {
        std::lock_guard lock(mutex_);
        current = snapshot_;
    }
    if (!current || current->signature != folderSignature(folder_)) {
        current = std::make_shared<MediaLibrarySnapshot>(scanner_.scan(folder_));
        std::lock_guard lock(mutex_);
        snapshot_ = current;
    }
    return current;
}

void MediaLibrary::beginGeneratingLibraryChangeNotifications() {
    std::lock_guard lock(mutex_);
    if (!watcher_) watcher_ = std::make_unique<MediaLibraryWatcher>(folder_, kMediaLibraryDidChangeNotification, this);
}

void MediaLibrary::endGeneratingLibraryChangeNotifications() {
    std::unique_ptr<MediaLibraryWatcher> w;
    {
        std::lock_guard lock(mutex_);
        w = std::move(watcher_);
    }
}

}  // namespace nw::platform::media
