// Watches a folder tree with inotify on a thread of its own and posts a named
// notification on the main queue when something in it changed: once per burst,
// after 200 ms without further events. Folders made later are watched too.
// Create and destroy on any thread; the destructor stops the thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

namespace nw::platform::media {

class MediaLibraryWatcher {
public:
    // The notification carries `object` as its sender.
    MediaLibraryWatcher(std::filesystem::path folder, std::string notificationName, const void* object = nullptr);
    ~MediaLibraryWatcher();
    MediaLibraryWatcher(const MediaLibraryWatcher&) = delete;
    MediaLibraryWatcher& operator=(const MediaLibraryWatcher&) = delete;

    bool isWatching() const { return inotify_ >= 0; }

private:
    void run();                      // the watcher thread
    void watchTree(const std::filesystem::path& folder);  // the watcher thread, and the constructor

    std::filesystem::path folder_;
    std::string name_;
    const void* object_ = nullptr;
    int inotify_ = -1;
    int wake_ = -1;                  // eventfd that stops the thread
    std::map<int, std::filesystem::path> watches_;
    std::thread thread_;
};

}  // namespace nw::platform::media
