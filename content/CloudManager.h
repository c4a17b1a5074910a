// The cloud mirror: the one process-wide view of the user's files in the
// cloud documents container (platform/cloud). It keeps the container's
// address, watches the documents folder with a metadata query, lists the
// project, phrase and phrase-set files found there (by their addresses,
// sorted in descending literal order), asks for the download of files not
// yet on this machine, and tells its delegate when lists change or
// downloads finish. It also moves and copies files between local folders
// and the container, removes and renames cloud files, and finds and
// resolves conflicting versions of a file.
//
// Which thread may call what:
// - contentChangeDate: any thread (the table has its own lock).
// - Everything else: the main thread. File transfers, removal and rename do
//   their work on the default global queue; every report reaches the
//   delegate on the main queue. The conflict calls block the caller.
// The container address is fetched on a global queue and published
// atomically by the container.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "content/CloudManagerDelegate.h"
#include "model/store/StoreServices.h"
#include "platform/foundation/PropertyList.h"

namespace nw::cloud {
class CloudContainer;
class MetadataQuery;
}  // namespace nw::cloud

namespace nw::dispatch {
class Timer;
}

namespace nw::content {

// The two values of a conflict entry: the modification date of a version
// (a plist date) and the name of the device that saved it (text).
inline constexpr const char* kCloudConflictDateKey = "kCloudConflictDateKey";
inline constexpr const char* kCloudConflictDeviceKey = "kCloudConflictDeviceKey";

// The marker file the mirror puts into the container, and the rating
// database it watches for downloads.
inline constexpr const char* kCloudMarkerFileName = "Noteweave.dat";
inline constexpr const char* kCloudMarkerFileText = "Noteweave";
inline constexpr const char* kCloudRatingDatabaseFileName = "RatingDatabase.nwv4";

class CloudManager : public model::store::CloudStore {
public:
    using Date = std::chrono::system_clock::time_point;
    // The result of the last conflict lookup: at most one entry, keyed by the
    // last component of the file's (percent-encoded) cloud address.
    using ConflictFiles = std::map<std::string, plist::Array>;

    // Created on first use, never destroyed.
    static CloudManager& instance();
    CloudManager(const CloudManager&) = delete;
    CloudManager& operator=(const CloudManager&) = delete;

    // The container the mirror uses (nullptr: the default one, whose root is
    // the user-defaults setting "cloud root"). Main thread, before use.
    static void setContainerForTesting(std::shared_ptr<cloud::CloudContainer> container);

    // ---- Life cycle ----
    // Fetches the container address on the default global queue; returns at once.
    void enterForeground();
    // Forgets the container address.
    void enterBackground();
    // A cloud account is set up (the container's setting is not empty).
    bool canAccessCloud() const override;

    // ---- Addresses ("file://" URLs) ----
    std::optional<std::string> ubiquitousContainerURL() const;
    // The container's "Documents" folder (with a trailing "/").
    std::optional<std::string> ubiquitousDocumentsURL() const;
    // The cloud address of a file name (with extension); none without a container address.
    std::optional<std::string> ubiquitousURLWithFileName(const std::string& name) const;

    // ---- Monitoring ----
    void startMonitoring();
    void stopMonitoring();
    void setIsOneShot(bool oneShot) { isOneShot_ = oneShot; }
    bool isOneShot() const { return isOneShot_; }
    void setDelayTime(double seconds) { delayTime_ = seconds; }
    double delayTime() const { return delayTime_; }
    // One pass over the query's results: lists, dates, downloads and reports.
    void updateQuery();
    bool isMonitoring() const { return monitoring_; }
    // How many passes have run (for tests that wait for one).
    std::uint64_t passCount() const { return passCount_; }

    // ---- Lists and dates (after a pass) ----
    std::vector<std::string> metafileProjects() const override { return metafileProjects_; }
    std::vector<std::string> metafilePhrases() const { return metafilePhrases_; }
    std::vector<std::string> metafilePhraseSets() const { return metafilePhraseSets_; }
    std::vector<std::string> downloadingFiles() const { return downloadingFiles_; }
    const std::optional<std::vector<std::string>>& lastMetafileProjects() const { return lastMetafileProjects_; }
    const std::optional<std::vector<std::string>>& lastMetafilePhrases() const { return lastMetafilePhrases_; }
    const std::optional<std::vector<std::string>>& lastMetafilePhraseSets() const { return lastMetafilePhraseSets_; }
    std::optional<Date> ratingsUpdateDate() const { return ratingsUpdateDate_; }
    std::optional<Date> lastRatingsUpdateDate() const { return lastRatingsUpdateDate_; }
    // Any thread: the date the last pass recorded for exactly this name.
    std::optional<Date> contentChangeDate(const std::string& name) const;
    bool isUserProject(const std::string& address) const;
    bool isUserPhrase(const std::string& address) const;
    bool isPhraseSet(const std::string& address) const;
    bool isRatingDatabase(const std::string& address) const;
    // Puts the marker file into the container and watches the rating database's next download.
    void synchronize();
    void setDelegate(CloudManagerDelegate* delegate) { delegate_ = delegate; }
    CloudManagerDelegate* delegate() const { return delegate_; }

    // ---- File operations (each reports once, on the main queue) ----
    void moveFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths) override;
    void moveFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) override;
    bool copyFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths);
    bool copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) override;
    bool copyLocalFilePathToiCloudFileName(const std::filesystem::path& local, const std::string& name);
    bool copyiCloudFileName(const std::string& name, const std::filesystem::path& localPath) override;
    void removeFileName(const std::string& name) override;
    void renameFileName(const std::string& from, const std::string& to) override;

    // ---- Conflicts (synchronous) ----
    const ConflictFiles& conflictFileVersionWithFileName(const std::string& name);
    bool resolveConflictFileName(const std::string& name, const plist::Dictionary& entry);
    // The unarchived rating databases of the conflicting versions, or none.
    std::optional<std::vector<plist::Value>> conflictRatingDatabases();
    bool resolveConflictRatingDatabases();
    const ConflictFiles& conflictFiles() const { return conflictFiles_; }
    // How many file operations (moves, copies, removals, renames) were asked for.
    std::uint64_t fileOperationCount() const { return fileOperationCount_.load(); }

    // Back to a new instance's state: query stopped, delegate none, lists empty.
    void resetForTesting();

private:
    CloudManager();
    ~CloudManager() override = default;

    std::shared_ptr<cloud::CloudContainer> container() const;
    std::optional<std::filesystem::path> documentsPath() const;
    std::optional<std::filesystem::path> cloudPathOfName(const std::string& name) const;
    void beginQuery(bool fetchWhenMissing);
    void queryDidFinishGathering();
    void queryDidUpdate();
    void restartQueryAfterDelay();
    void copyList(CloudProcessKind kind, const std::vector<std::filesystem::path>& paths,
                  std::optional<CloudError> (*copyOne)(const std::filesystem::path& path,
                                                       const std::filesystem::path& cloudPath));
    // Queues a finished-processing report to the main queue.
    void report(CloudProcessKind kind, CloudReportObject object, std::optional<CloudError> error);

    mutable std::mutex changeDateMutex_;
    std::map<std::string, Date> changeDateDictionary_;
    bool isOneShot_ = false;
    bool monitoring_ = false;
    std::uint64_t generation_ = 0;
    std::uint64_t passCount_ = 0;
    std::atomic<std::uint64_t> fileOperationCount_{0};
    std::unique_ptr<cloud::MetadataQuery> query_;
    std::shared_ptr<dispatch::Timer> restartTimer_;
    ConflictFiles conflictFiles_;
    std::vector<std::string> downloadingFiles_;
    std::optional<std::vector<std::string>> lastMetafileProjects_;
    std::optional<std::vector<std::string>> lastMetafilePhrases_;
    std::optional<std::vector<std::string>> lastMetafilePhraseSets_;
    std::optional<Date> lastRatingsUpdateDate_;
    std::vector<std::string> metafileProjects_;
    std::vector<std::string> metafilePhrases_;
    std::vector<std::string> metafilePhraseSets_;
    std::optional<Date> ratingsUpdateDate_;
    CloudManagerDelegate* delegate_ = nullptr;
    double delayTime_ = 0.5;
};

}  // namespace nw::content
