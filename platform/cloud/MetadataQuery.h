// The metadata query over the documents folder: a scan of its items, then
// live updates from inotify (events coalesced over 200 ms) with a 2 s polling
// fallback. Dot-names are never items: a stub ".<name>.cloudstub" stands for
// the remote-only item <name> (not downloaded, dated by the stub's "mtime"),
// and ".<name>.part" marks <name> as downloading.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nw::cloud {

enum class DownloadStatus { Current, NotDownloaded, Other };

struct CloudItem {
    std::string name;                                                       // as on disk (the caller NFC-converts)
    std::optional<std::chrono::system_clock::time_point> contentChangeDate;  // mtime; of the stub's JSON for a stub
    std::string address;                                                    // fileUrlForPath(Documents/name)
    DownloadStatus status = DownloadStatus::Current;                        // stub: NotDownloaded
    bool isDownloading = false;                                             // ".<name>.part" exists
    // Current: a local file and no stub; NotDownloaded: only a stub;
    // Other: a local file and a stub (a newer remote version waits).
};

// Any thread. One scan of `documentsFolder`, sorted by name; empty when the
// folder is missing.
std::vector<CloudItem> scanDocumentsFolder(const std::filesystem::path& documentsFolder);

class MetadataQuery {  // created, started, stopped and read on the main thread; notices posted to mainQueue()
public:
    explicit MetadataQuery(std::filesystem::path documentsFolder);
    ~MetadataQuery();  // stops
    MetadataQuery(const MetadataQuery&) = delete;
    MetadataQuery& operator=(const MetadataQuery&) = delete;

    void setDidFinishGathering(std::function<void()> handler);  // once per start, after the first scan
    void setDidUpdate(std::function<void()> handler);  // each later change (inotify coalesced 200 ms, 2 s polling fallback)
    void start();
    void stop();
    bool isStarted() const;
    void disableUpdates();
    void enableUpdates();             // while disabled no update notice is posted
    std::size_t resultCount() const;  // the last scan's items, sorted by name
    CloudItem resultAtIndex(std::size_t index) const;
    void rescanNowForTesting();  // a synchronous scan + notice post
    // Main thread, before start(): false leaves the 2 s polling alone, as on a
    // file system without inotify.
    void setUsesInotifyForTesting(bool uses);

    struct State;

private:
    std::shared_ptr<State> state_;
};

}  // namespace nw::cloud
