/*
 * Turns the contents of one folder into a sorted list of items and keeps it current while the
 * query runs. start() scans on the main thread, then hands over to a watcher thread, which sleeps
 * in poll, rescans after inotify events or on a timer, and posts a list to the main queue only
 * when it differs from the last one published. Results and handlers belong to the main thread,
 * while lastPublished is shared under a mutex. A generation number ties a post to the start it
 * came from, so leftovers of an earlier run are dropped.
 */
#include "platform/cloud/MetadataQuery.h"

#include <poll.h>
#include <sys/inotify.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/CloudTime.h"
#include "platform/cloud/ItemMoves.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::cloud {

namespace {

using Clock = std::chrono::system_clock;

constexpr std::string_view kStubSuffix = ".cloudstub";
constexpr std::string_view kPartSuffix = ".part";
constexpr auto kCoalesce = std::chrono::milliseconds(200);
constexpr auto kPollInterval = std::chrono::seconds(2);

bool endsWith(const std::string& text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// ".<name><suffix>" -> "<name>", or empty.
std::string innerName(const std::string& file, std::string_view suffix) {
    // The name in between needs at least one character: .a.part gives a, while .part alone gives
    // nothing.
    if (file.size() <= 1 + suffix.size() || file.front() != '.' || !endsWith(file, suffix)) return {};
    return file.substr(1, file.size() - 1 - suffix.size());
}

// Parsing runs with exceptions off: unreadable text, broken JSON or a missing or non-numeric mtime
// gives no date, and the item is then listed undated.
std::optional<Clock::time_point> stubDate(const std::filesystem::path& stub) {
    auto text = readWholeFile(stub);
    if (!text) return std::nullopt;
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    auto it = parsed.find("mtime");
    if (it == parsed.end() || !it->is_number()) return std::nullopt;
    return timeOfSeconds(it->get<double>());
}

// Compares position by position, so both lists must be in the same order; the sort in
// scanDocumentsFolder provides it.
bool sameItems(const std::vector<CloudItem>& a, const std::vector<CloudItem>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CloudItem& x, const CloudItem& y) {
        return x.name == y.name && x.contentChangeDate == y.contentChangeDate && x.status == y.status &&
               x.isDownloading == y.isDownloading && x.address == y.address;
    });
}

}  // namespace

std::vector<CloudItem> scanDocumentsFolder(const std::filesystem::path& documentsFolder) {
    std::error_code ec;
    std::filesystem::path folder = std::filesystem::absolute(documentsFolder, ec).lexically_normal();
    std::map<std::string, Clock::time_point> files;
    std::map<std::string, std::filesystem::path> stubs;
    std::set<std::string> parts;
    std::filesystem::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.front() == '.') {
            if (auto stubbed = innerName(file, kStubSuffix); !stubbed.empty()) stubs[stubbed] = it->path();
            else if (auto partial = innerName(file, kPartSuffix); !partial.empty()) parts.insert(partial);
            continue;
        }
        struct stat st {};
        // stat follows links, so a link to a regular file is listed. Folders are skipped, and so
        // is a file that vanished since the listing.
        if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        auto since = std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
        files[file] = Clock::time_point(std::chrono::duration_cast<Clock::duration>(since));
    }
    std::vector<CloudItem> items;
    auto add = [&](const std::string& name) {
        CloudItem item;
        item.name = name;
        item.address = fileUrlForPath(folder / name);
        auto file = files.find(name);
        auto stub = stubs.find(name);
        if (file != files.end()) {
            item.contentChangeDate = file->second;
            item.status = stub == stubs.end() ? DownloadStatus::Current : DownloadStatus::Other;
        } else {
            item.contentChangeDate = stubDate(stub->second);
            item.status = DownloadStatus::NotDownloaded;
        }
        item.isDownloading = parts.count(name) != 0;
        items.push_back(std::move(item));
    };
    for (const auto& [name, date] : files) add(name);
    // Names that also have a local file were added above. A stub ..x.cloudstub would stand for .x,
    // which as a dot-name is no item. A .part with neither file nor stub adds nothing.
    for (const auto& [name, stub] : stubs)
        if (name.front() != '.' && !files.count(name)) add(name);
    std::sort(items.begin(), items.end(), [](const CloudItem& a, const CloudItem& b) { return a.name < b.name; });
    return items;
}

// The watcher thread holds a shared_ptr to this state and posted closures hold weak ones, so a
// closure that runs after the state is gone finds nothing and returns.
struct MetadataQuery::State : std::enable_shared_from_this<MetadataQuery::State> {
    std::filesystem::path folder;

    // Main thread only.
    std::function<void()> didFinishGathering;
    std::function<void()> didUpdate;
    bool started = false;
    bool usesInotify = true;
    int openedInotifyFd = -1;  // between openWatch() and startWatcher()
    int openedWatchId = -1;
    bool updatesEnabled = true;
    bool updatePending = false;  // a change arrived while updates were off
    // Raised by start() and by stop(): over a start, a stop and a second start it goes 1, 2, 3, so
    // a closure stamped 1 no longer matches.
    std::uint64_t generation = 0;
    std::vector<CloudItem> results;

    // The watcher thread and the main thread: what was last published, so the
    // watcher posts only real changes.
    std::mutex lastMutex;
    std::vector<CloudItem> lastPublished;

    std::thread watcher;
    int wakeRead = -1;
    int wakeWrite = -1;

    // Main thread. Installs a scan and posts the update notice.
    void installAndNotify(std::vector<CloudItem> items) {
        results = std::move(items);
        {
            // Recording the list as published keeps the watcher from posting the same change again
            // at its next check.
            std::lock_guard lock(lastMutex);
            lastPublished = results;
        }
        postNotice(false);
    }

    // Main thread. The notice runs on the main queue if this start still lasts then.
    void postNotice(bool gathering) {
        std::weak_ptr<State> weak = weak_from_this();
        std::uint64_t startedAs = generation;
        dispatch::mainQueue()->async([weak, startedAs, gathering] {
            auto self = weak.lock();
            if (!self || !self->started || self->generation != startedAs) return;
            // The copy keeps the function alive if the handler replaces itself while running. It
            // is looked up only now, so a handler set after start() returned is still found.
            auto handler = gathering ? self->didFinishGathering : self->didUpdate;
            if (handler) handler();
        });
    }

    // Main thread, from a watcher's post.
    void receive(std::uint64_t startedAs, std::vector<CloudItem> items) {
        if (!started || generation != startedAs) return;
        // The scan is dropped, yet the watcher already counts it as published and will not post it
        // again. The flag is what makes enableUpdates() scan afresh.
        if (!updatesEnabled) {
            updatePending = true;
            return;
        }
        results = std::move(items);
        if (didUpdate) {
            auto handler = didUpdate;
            handler();
        }
    }

    static constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                           IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

    // Watcher thread. `inotifyFd` and `watchId` were set up by start() before
    // its scan, so no change after that scan goes unseen.
    void watch(std::uint64_t startedAs, int inotifyFd, int watchId) {
        using Steady = std::chrono::steady_clock;
        // The watch is absent when the folder did not exist at start or was later deleted or
        // moved; the timed poll tries again.
        auto addWatch = [&] {
            if (inotifyFd >= 0 && watchId < 0) watchId = ::inotify_add_watch(inotifyFd, folder.c_str(), kWatchMask);
        };
        bool dirty = false;
        Steady::time_point coalesceUntil{};
        Steady::time_point nextPoll = Steady::now() + kPollInterval;
        auto check = [&] {
            auto items = scanDocumentsFolder(folder);
            {
                std::lock_guard lock(lastMutex);
                if (sameItems(items, lastPublished)) return;
                lastPublished = items;
            }
            std::weak_ptr<State> weak = weak_from_this();
            dispatch::mainQueue()->async([weak, startedAs, items = std::move(items)]() mutable {
                if (auto self = weak.lock()) self->receive(startedAs, std::move(items));
            });
        };
        for (;;) {
            auto now = Steady::now();
            auto until = dirty ? std::min(coalesceUntil, nextPoll) : nextPoll;
            // The cast cuts fractions off, so 1 ms is added: with 0.4 ms left, a timeout of 0
            // would make the loop spin until the deadline.
            int timeoutMs = static_cast<int>(
                std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1));
            pollfd fds[2] = {{wakeRead, POLLIN, 0}, {inotifyFd, POLLIN, 0}};
            int count = (inotifyFd >= 0 && watchId >= 0) ? 2 : 1;
            int ready = ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
            if (ready < 0 && errno != EINTR) break;
            if (fds[0].revents) break;
            if (count == 2 && (fds[1].revents & POLLIN)) {
                alignas(inotify_event) char buffer[4096];
                bool gone = false;
                // The descriptor does not block, so reading goes on until the queue is empty. An
                // event is followed by event->len bytes of name, hence the varying step.
                for (;;) {
                    ssize_t n = ::read(inotifyFd, buffer, sizeof buffer);
                    if (n <= 0) break;
                    for (ssize_t off = 0; off < n;) {
                        auto* event = reinterpret_cast<inotify_event*>(buffer + off);
                        if (event->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) gone = true;
                        off += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                    }
                }
                if (gone && watchId >= 0) {
                    ::inotify_rm_watch(inotifyFd, watchId);
                    watchId = -1;
                }
                // The first event fixes the deadline and later ones do not move it, so steady
                // writing cannot hold off the scan. Events at 0 and 150 ms share the scan at 200
                // ms; one at 250 ms opens a window until 450 ms.
                if (!dirty) {
                    dirty = true;
                    coalesceUntil = Steady::now() + kCoalesce;
                }
            }
            now = Steady::now();
            if (dirty && now >= coalesceUntil) {
                dirty = false;
                check();
            }
            // Runs even while the watch works, and so finds changes that raise no event here, such
            // as another machine's writes on a network file system.
            if (now >= nextPoll) {
                nextPoll = now + kPollInterval;
                addWatch();
                check();
            }
        }
        if (inotifyFd >= 0) ::close(inotifyFd);
    }

    // Main thread, before the first scan.
    void openWatch() {
        openedInotifyFd = usesInotify ? ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC) : -1;
        openedWatchId = openedInotifyFd >= 0 ? ::inotify_add_watch(openedInotifyFd, folder.c_str(), kWatchMask) : -1;
    }

    // Main thread, after it. The thread owns the inotify descriptor from here.
    void startWatcher() {
        int fds[2];
        // Without the pipe the thread could not be told to stop, so none is started; the first
        // scan's results stay readable.
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            if (openedInotifyFd >= 0) ::close(openedInotifyFd);
            openedInotifyFd = -1;
            return;
        }
        wakeRead = fds[0];
        wakeWrite = fds[1];
        watcher = std::thread([self = shared_from_this(), startedAs = generation, fd = openedInotifyFd,
                               id = openedWatchId] { self->watch(startedAs, fd, id); });
        openedInotifyFd = -1;
    }

    // Blocks until the thread ends, including a scan under way. The pipe is closed only after the
    // join, since the thread polls it until then.
    void stopWatcher() {
        if (!watcher.joinable()) return;
        char byte = 1;
        while (::write(wakeWrite, &byte, 1) < 0 && errno == EINTR) {
        }
        watcher.join();
        ::close(wakeRead);
        ::close(wakeWrite);
        wakeRead = wakeWrite = -1;
    }
};

MetadataQuery::MetadataQuery(std::filesystem::path documentsFolder) : state_(std::make_shared<State>()) {
    state_->folder = std::move(documentsFolder);
}

MetadataQuery::~MetadataQuery() { stop(); }

void MetadataQuery::setDidFinishGathering(std::function<void()> handler) {
    state_->didFinishGathering = std::move(handler);
}

void MetadataQuery::setDidUpdate(std::function<void()> handler) { state_->didUpdate = std::move(handler); }

// The order matters: the watch opens before the scan, and lastPublished is filled before the
// thread compares against it. The first notice is posted, not called from here.
void MetadataQuery::start() {
    if (state_->started) return;
    state_->started = true;
    ++state_->generation;
    state_->updatePending = false;
    state_->openWatch();
    state_->results = scanDocumentsFolder(state_->folder);
    {
        std::lock_guard lock(state_->lastMutex);
        state_->lastPublished = state_->results;
    }
    state_->postNotice(true);
    state_->startWatcher();
}

void MetadataQuery::stop() {
    if (!state_->started) return;
    state_->started = false;
    // With the number raised, scans and notices already waiting on the main queue are ignored,
    // even if start() follows at once.
    ++state_->generation;
    state_->stopWatcher();
}

bool MetadataQuery::isStarted() const { return state_->started; }

void MetadataQuery::disableUpdates() { state_->updatesEnabled = false; }

void MetadataQuery::enableUpdates() {
    if (state_->updatesEnabled) return;
    state_->updatesEnabled = true;
    // However many changes came in while updates were off, they cost one scan and one notice;
    // without a change nothing is posted.
    if (state_->updatePending && state_->started) {
        state_->updatePending = false;
        state_->installAndNotify(scanDocumentsFolder(state_->folder));
    }
}

std::size_t MetadataQuery::resultCount() const { return state_->results.size(); }

CloudItem MetadataQuery::resultAtIndex(std::size_t index) const {
    // An index past the end gives a default item with an empty name and status Current.
    if (index >= state_->results.size()) return {};
    return state_->results[index];
}

void MetadataQuery::setUsesInotifyForTesting(bool uses) { state_->usesInotify = uses; }

// Unlike the watcher, this does not compare lists, so with updates on it posts a notice even when
// nothing changed.
void MetadataQuery::rescanNowForTesting() {
    auto items = scanDocumentsFolder(state_->folder);
    if (!state_->updatesEnabled) {
        state_->updatePending = true;
        return;
    }
    state_->installAndNotify(std::move(items));
}

}  // namespace nw::cloud
