// Download requests for stubbed (remote-only) items go to a pluggable sync
// agent. The process default refuses ("no sync agent"). FolderSyncAgent is
// the test agent: a "remote" folder holds the real files.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nw::cloud {

class SyncAgent {  // any thread
public:
    virtual ~SyncAgent() = default;
    // Asks for the download of a stubbed item; empty: accepted.
    virtual std::string startDownloading(const std::filesystem::path& itemPath) = 0;
};

void setSyncAgent(std::shared_ptr<SyncAgent> agent);  // process-wide; default: one that refuses ("no sync agent")
std::shared_ptr<SyncAgent> syncAgent();
std::string startDownloadingItem(const std::filesystem::path& itemPath);  // through syncAgent()

// The test agent: "remote" folder REMOTE holds the real files. serveStub writes `.<name>.cloudstub`
// ({"size":N,"mtime":S}) into Documents; a download (at once or on completePendingDownloads) writes
// `.<name>.part`, copies REMOTE/name over it, renames onto name, removes the stub. It can fail on demand
// and inject conflict versions (addConflictVersion of FileVersions.h). A deferred request leaves an
// empty `.<name>.part` until it completes. Any thread.
class FolderSyncAgent : public SyncAgent {
public:
    FolderSyncAgent(std::filesystem::path remoteFolder, std::filesystem::path documentsFolder);
    std::string startDownloading(const std::filesystem::path& itemPath) override;
    bool serveStub(const std::string& name);
    void setDeferDownloads(bool defer);
    void completePendingDownloads();
    void setFailDownloads(bool fail);
    std::vector<std::filesystem::path> requested() const;

    // Requests spooled by a SpoolSyncAgent of another process (".<name>.request"
    // files in Documents) become requests of this agent; the spool files go.
    void collectSpooledRequests();

private:
    std::string download(const std::string& name);

    std::filesystem::path remote_;
    std::filesystem::path documents_;
    mutable std::mutex mutex_;
    bool defer_ = false;
    bool fail_ = false;
    std::vector<std::filesystem::path> requested_;
    std::vector<std::string> pending_;
};

// An agent for a process whose downloads another process serves (nw-cloud
// agent): a request for a stubbed item writes an empty ".<name>.request" into
// the item's folder. Any thread.
class SpoolSyncAgent : public SyncAgent {
public:
    std::string startDownloading(const std::filesystem::path& itemPath) override;
};

}  // namespace nw::cloud
