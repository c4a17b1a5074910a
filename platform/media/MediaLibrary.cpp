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
    std::lock_guard lock(mutex_);
    if (!snapshot_ || snapshot_->signature != folderSignature(folder_))
        snapshot_ = std::make_shared<MediaLibrarySnapshot>(scanner_.scan(folder_));
    return snapshot_;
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
