/*
 * Fetches remote items through one replaceable agent for the whole process; until one is set,
 * requests are refused with an error text. FolderSyncAgent treats a second folder as the remote
 * side and drives the marker files that the documents scan reads: a .cloudstub announces an item,
 * a .part shows it downloading, and the finished file takes the place of both. SpoolSyncAgent only
 * leaves a .request file, which collectSpooledRequests() turns into a download, so the two can run
 * in different processes.
 */
#include "platform/cloud/SyncAgent.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/cloud/CloudTime.h"
#include "platform/cloud/ItemMoves.h"

namespace nw::cloud {

namespace {

using Clock = std::chrono::system_clock;

class RefusingAgent : public SyncAgent {
public:
    std::string startDownloading(const std::filesystem::path&) override { return "no sync agent"; }
};

std::mutex agentMutex;
// Built on first use and never set to null, so callers need no check, but they must hold
// agentMutex.
std::shared_ptr<SyncAgent>& agentSlot() {
    static std::shared_ptr<SyncAgent> agent = std::make_shared<RefusingAgent>();
    return agent;
}

std::filesystem::path dotFile(const std::filesystem::path& folder, const std::string& name, const char* suffix) {
    return folder / ("." + name + suffix);
}

std::string errnoText(int error, const std::filesystem::path& path) {
    return path.string() + ": " + std::strerror(error);
}

}  // namespace

void setSyncAgent(std::shared_ptr<SyncAgent> agent) {
    std::lock_guard lock(agentMutex);
    agentSlot() = agent ? std::move(agent) : std::make_shared<RefusingAgent>();
}

// Hands out a further owner, so the lock is free during the download call and an agent replaced
// meanwhile lives until that call returns.
std::shared_ptr<SyncAgent> syncAgent() {
    std::lock_guard lock(agentMutex);
    return agentSlot();
}

std::string startDownloadingItem(const std::filesystem::path& itemPath) {
    return syncAgent()->startDownloading(itemPath);
}

FolderSyncAgent::FolderSyncAgent(std::filesystem::path remoteFolder, std::filesystem::path documentsFolder)
    : remote_(std::move(remoteFolder)), documents_(std::move(documentsFolder)) {}

bool FolderSyncAgent::serveStub(const std::string& name) {
    struct stat st {};
    auto source = remote_ / name;
    // The scan would not list a dot-name, and a slash would lead out of the flat folder.
    if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos) return false;
    if (::stat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::error_code ec;
    std::filesystem::create_directories(documents_, ec);
    double mtime = secondsOfTime(Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec))));
    nlohmann::json stub = {{"size", static_cast<std::uint64_t>(st.st_size)}, {"mtime", mtime}};
    return writeFileAtomically(dotFile(documents_, name, ".cloudstub"), stub.dump()).empty();
}

std::string FolderSyncAgent::startDownloading(const std::filesystem::path& itemPath) {
    std::string name = itemPath.filename().string();
    {
        std::lock_guard lock(mutex_);
        // Recorded before the checks, so requested() lists failed requests too.
        requested_.push_back(itemPath);
        if (fail_) return errnoText(EIO, itemPath);
    }
    std::error_code ec;
    if (!std::filesystem::exists(remote_ / name, ec)) return errnoText(ENOENT, remote_ / name);
    bool defer;
    {
        std::lock_guard lock(mutex_);
        defer = defer_;
        // A name waits once, however often it is asked for.
        if (defer && std::find(pending_.begin(), pending_.end(), name) == pending_.end()) pending_.push_back(name);
    }
    if (defer) {
        // Marks the item as downloading until the deferred download completes.
        return writeFileAtomically(dotFile(documents_, name, ".part"), std::string());
    }
    return download(name);
}

// The .part is filled and dated before the rename, so the item's own name never shows half a file.
// The rename replaces an older local copy.
std::string FolderSyncAgent::download(const std::string& name) {
    auto part = dotFile(documents_, name, ".part");
    auto bytes = readWholeFile(remote_ / name);
    if (!bytes) return errnoText(ENOENT, remote_ / name);
    if (auto error = writeFileAtomically(part, *bytes); !error.empty()) return error;
    struct stat st {};
    if (::stat((remote_ / name).c_str(), &st) == 0) {
        struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::utimensat(AT_FDCWD, part.c_str(), times, 0);
    }
    if (::rename(part.c_str(), (documents_ / name).c_str()) != 0) return errnoText(errno, documents_ / name);
    std::error_code ec;
    // Goes last: between the rename and this line a scan finds file and stub and reports Other.
    // The other way round, a remote-only item would be missing for a moment.
    std::filesystem::remove(dotFile(documents_, name, ".cloudstub"), ec);
    return {};
}

void FolderSyncAgent::setDeferDownloads(bool defer) {
    std::lock_guard lock(mutex_);
    defer_ = defer;
}

void FolderSyncAgent::completePendingDownloads() {
    std::vector<std::string> names;
    bool fail;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list lets the lock go during the downloads; names deferred meanwhile
        // wait for the next call.
        names.swap(pending_);
        fail = fail_;
    }
    for (const auto& name : names) {
        // Only the marker goes and a stub stays, so a remote-only item counts as not downloaded
        // again.
        if (fail) {
            std::error_code ec;
            std::filesystem::remove(dotFile(documents_, name, ".part"), ec);
            continue;
        }
        download(name);
    }
}

void FolderSyncAgent::setFailDownloads(bool fail) {
    std::lock_guard lock(mutex_);
    fail_ = fail;
}

std::vector<std::filesystem::path> FolderSyncAgent::requested() const {
    std::lock_guard lock(mutex_);
    return requested_;
}

void FolderSyncAgent::collectSpooledRequests() {
    static constexpr std::string_view kSuffix = ".request";
    // Names are gathered first because the loop below adds and removes files in the folder being
    // listed. For example, .a.txt.request gives a.txt.
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(documents_, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string file = it->path().filename().string();
        if (file.size() <= 1 + kSuffix.size() || file.front() != '.' ||
            file.compare(file.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        names.push_back(file.substr(1, file.size() - 1 - kSuffix.size()));
    }
    for (const auto& name : names) {
        // Removed before the download, so that a request written during it is kept for the next
        // round.
        std::filesystem::remove(dotFile(documents_, name, ".request"), ec);
        startDownloading(documents_ / name);
    }
}

// An empty result means that the request was left, not that the bytes have come. An item without a
// stub is refused with ENOENT.
std::string SpoolSyncAgent::startDownloading(const std::filesystem::path& itemPath) {
    auto folder = itemPath.parent_path();
    auto name = itemPath.filename().string();
    std::error_code ec;
    if (!std::filesystem::exists(dotFile(folder, name, ".cloudstub"), ec)) return errnoText(ENOENT, itemPath);
    return writeFileAtomically(dotFile(folder, name, ".request"), std::string());
}

}  // namespace nw::cloud
