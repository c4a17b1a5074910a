// The inotify loop.
#include "platform/media/MediaLibraryWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::platform::media {

namespace fs = std::filesystem;

namespace {
// Keeps inotify watches on a folder tree and turns a burst of events into one posted notification.
// The constructor opens both descriptors and adds the first watches before it starts the thread;
// after that only run() touches watches_, so the map needs no lock. The destructor wakes the loop
// through the eventfd and joins it before closing the descriptors the loop polls.
constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr int kSettleMs = 200;
}  // namespace

MediaLibraryWatcher::MediaLibraryWatcher(fs::path folder, std::string notificationName, const void* object)
    : folder_(std::move(folder)), name_(std::move(notificationName)), object_(object) {
    inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify_ < 0 || wake_ < 0) return;
    watchTree(folder_);
    thread_ = std::thread([this] { run(); });
}

MediaLibraryWatcher::~MediaLibraryWatcher() {
    if (thread_.joinable()) {
        std::uint64_t one = 1;
        [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
        thread_.join();
    }
    if (inotify_ >= 0) ::close(inotify_);
    if (wake_ >= 0) ::close(wake_);
}

void MediaLibraryWatcher::watchTree(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    int wd = ::inotify_add_watch(inotify_, folder.c_str(), kMask);
    // A folder that is already watched gives its old descriptor again, so this just refreshes the
    // path.
    if (wd >= 0) watches_[wd] = folder;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_directory(ec)) continue;
        int sub = ::inotify_add_watch(inotify_, it->path().c_str(), kMask);
        if (sub >= 0) watches_[sub] = it->path();
    }
}

void MediaLibraryWatcher::run() {
    alignas(inotify_event) char buffer[8192];
    bool pending = false;
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // Every event restarts the 200 ms wait, so a timeout means the burst is over; with nothing
        // pending the wait is endless.
        int ready = ::poll(fds, 2, pending ? kSettleMs : -1);
        if (ready < 0) continue;
        // Stopping comes first: a notification still pending is dropped.
        if (fds[1].revents & POLLIN) return;
        if (ready == 0) {
            pending = false;
            // Copies, because the main queue may run the block after this watcher is gone.
            std::string name = name_;
            const void* object = object_;
            dispatch::mainQueue()->async(
                [name, object] { foundation::NotificationCenter::defaultCenter().post(name, object); });
            continue;
        }
        ssize_t n = ::read(inotify_, buffer, sizeof buffer);
        for (ssize_t off = 0; n > 0 && off < n;) {
            auto* ev = reinterpret_cast<const inotify_event*>(buffer + off);
            // An inotify watch covers one folder, not those below it, so a new or moved-in folder
            // needs its own; watchTree also picks up sub-folders it already holds.
            if ((ev->mask & IN_ISDIR) && (ev->mask & (IN_CREATE | IN_MOVED_TO)) && ev->len > 0) {
                auto it = watches_.find(ev->wd);
                if (it != watches_.end()) watchTree(it->second / ev->name);
            }
            if (ev->mask & IN_IGNORED) watches_.erase(ev->wd);
            pending = true;
            // Events vary in length: a fixed header, then ev->len bytes of name.
            off += ssize_t(sizeof(inotify_event) + ev->len);
        }
    }
}

}  // namespace nw::platform::media
