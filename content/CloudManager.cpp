// The mirror's state: the single instance, the container address, the file
// kinds, the monitoring and the pass over the query's results.
#include "content/CloudManager.h"

#include <algorithm>
#include <functional>

#include "content/CloudManagerInternal.h"
#include "model/store/FileNames.h"
#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/CloudContainer.h"
#include "platform/cloud/ItemMoves.h"
#include "platform/cloud/MetadataQuery.h"
#include "platform/cloud/SyncAgent.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/TextEncoding.h"
#include "platform/foundation/UserDefaults.h"

namespace nw::content {

namespace {

// Guards containerSlot. Both live outside the instance, so a test can set a container before the
// manager is first created.
std::mutex& containerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<cloud::CloudContainer>& containerSlot() {
    static std::shared_ptr<cloud::CloudContainer> slot;
    return slot;
}

// The container gets a function and not a fixed root, so each call of it reads the setting as it
// is then; a missing setting reads as empty text.
std::shared_ptr<cloud::CloudContainer> defaultContainer() {
    return std::make_shared<cloud::CloudContainer>([] {
        return foundation::UserDefaults::standardUserDefaults().stringForKey(cloud::kCloudRootKey).value_or("");
    });
}

// Diagnostic hooks: they print nothing.
void dumpWithMetadataItem(const cloud::CloudItem&) {}

// An address's last path component, percent-decoded and precomposed.
std::string fileNameOfAddress(const std::string& address) {
    // Decoding comes first because an accented letter may be escaped byte by byte and can only be
    // composed once the bytes are back. Text that cannot be composed is used as decoded.
    const std::string decoded = model::store::percentDecoded(address);
    std::string name = foundation::precomposedText(decoded).value_or(decoded);
    while (!name.empty() && name.back() == '/') name.pop_back();
    // With trailing slashes gone, an address ending in "Documents/Song.nwv1/" still gives
    // "Song.nwv1" and not an empty name.
    const auto slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The extension after the last "." and the stem before it.
std::pair<std::string, std::string> stemAndExtension(const std::string& name) {
    // Only the last dot counts: "a.b.nwv2" splits into "a.b" and "nwv2", and ".editing.nwv1" into
    // ".editing" and "nwv1". A name without a dot has an empty extension.
    const auto dot = name.rfind('.');
    if (dot == std::string::npos) return {name, ""};
    return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

namespace detail {

void dumpWithFileVersion(const cloud::FileVersion&) {}

void dumpAllFileVersionsAtURL(const std::filesystem::path& item) {
    if (auto current = cloud::currentVersion(item)) dumpWithFileVersion(*current);
    for (const auto& version : cloud::unresolvedConflictVersions(item)) dumpWithFileVersion(version);
}

}  // namespace detail

// The lock lets several threads make the first call. Because the object is never deleted, the
// blocks queued in this file can capture a bare this.
CloudManager& CloudManager::instance() {
    static std::mutex classLock;
    static CloudManager* shared = nullptr;
    std::lock_guard<std::mutex> lock(classLock);
    if (!shared) shared = new CloudManager();
    return *shared;
}

CloudManager::CloudManager() = default;

void CloudManager::setContainerForTesting(std::shared_ptr<cloud::CloudContainer> container) {
    std::lock_guard<std::mutex> lock(containerMutex());
    containerSlot() = std::move(container);
}

// Makes the default container on first use, and again after a test has set nullptr. The caller
// gets its own reference, so the lock is not held while the container works and a swap does not
// destroy it in mid-call.
std::shared_ptr<cloud::CloudContainer> CloudManager::container() const {
    std::lock_guard<std::mutex> lock(containerMutex());
    if (!containerSlot()) containerSlot() = defaultContainer();
    return containerSlot();
}

// ---- Life cycle ----

void CloudManager::enterForeground() { container()->fetchContainerAddress(); }

// Only the address goes: monitoring is not stopped here, and a query already made keeps the folder
// it was given.
void CloudManager::enterBackground() { container()->clearContainerAddress(); }

// An account does not mean that the address is known yet; startMonitoring checks only the account
// and leaves a missing address to beginQuery.
bool CloudManager::canAccessCloud() const { return container()->hasAccount(); }

// ---- Addresses ----

std::optional<std::string> CloudManager::ubiquitousContainerURL() const { return container()->containerAddress(); }

// The cloud paths and addresses of files are all built on this one, so they are nullopt until the
// container address has been fetched.
std::optional<std::filesystem::path> CloudManager::documentsPath() const {
    auto address = ubiquitousContainerURL();
    if (!address) return std::nullopt;
    auto root = cloud::pathForFileUrl(*address);
    if (!root) return std::nullopt;
    return *root / "Documents";
}

std::optional<std::filesystem::path> CloudManager::cloudPathOfName(const std::string& name) const {
    auto documents = documentsPath();
    if (!documents) return std::nullopt;
    return *documents / name;
}

std::optional<std::string> CloudManager::ubiquitousDocumentsURL() const {
    auto documents = documentsPath();
    if (!documents) return std::nullopt;
    return cloud::fileUrlForPath(*documents) + "/";
}

// Only builds the address; the file need not exist. synchronize uses it to name a file that a
// later pass should recognise.
std::optional<std::string> CloudManager::ubiquitousURLWithFileName(const std::string& name) const {
    auto path = cloudPathOfName(name);
    if (!path) return std::nullopt;
    return cloud::fileUrlForPath(*path);
}

// ---- File kinds ----

bool CloudManager::isUserProject(const std::string& address) const {
    auto [stem, extension] = stemAndExtension(fileNameOfAddress(address));
    // ".editing.nwv1" has the right extension but is kept out of the project list. The comparison
    // is case-sensitive, so "Song.NWV1" is no project either.
    return extension == "nwv1" && stem != ".editing";
}

bool CloudManager::isUserPhrase(const std::string& address) const {
    return stemAndExtension(fileNameOfAddress(address)).second == "nwv2";
}

bool CloudManager::isPhraseSet(const std::string& address) const {
    return stemAndExtension(fileNameOfAddress(address)).second == "nwv3";
}

bool CloudManager::isRatingDatabase(const std::string& address) const {
    return fileNameOfAddress(address) == kCloudRatingDatabaseFileName;
}

// ---- Monitoring ----

void CloudManager::startMonitoring() {
    // Without an account nothing changes, so the call can simply be repeated later; a second call
    // while monitoring does nothing.
    if (monitoring_ || !canAccessCloud()) return;
    monitoring_ = true;
    ++generation_;
    beginQuery(true);
}

// Creates and starts the query over the documents folder. Before the
// container address is known it is fetched first, and the query starts on
// the main queue once it is (unless the monitoring stopped meanwhile).
void CloudManager::beginQuery(bool fetchWhenMissing) {
    auto documents = documentsPath();
    if (!documents) {
        // The retry passes false, so a fetch that brings no address ends here instead of asking
        // again without end.
        if (!fetchWhenMissing) return;
        const std::uint64_t generation = generation_;
        container()->fetchContainerAddress([generation] {
            // The monitoring state has no lock and belongs to the main thread, so the fetch's
            // callback only hops over to it.
            dispatch::mainQueue()->async([generation] {
                CloudManager& manager = CloudManager::instance();
                // The generation tells sessions apart: after start (1), stop (2) and start (3), a
                // fetch begun in session 1 finds monitoring_ true but must not start a query for
                // session 3.
                if (manager.monitoring_ && manager.generation_ == generation && !manager.query_)
                    manager.beginQuery(false);
            });
        });
        return;
    }
    query_ = std::make_unique<cloud::MetadataQuery>(*documents);
    cloud::MetadataQuery* query = query_.get();
    const std::uint64_t generation = generation_;
    // A notice counts only for the query and session it was made for. The pointer alone would not
    // do, since a later query may be allocated at the same address.
    auto current = [this, query, generation] { return query_.get() == query && generation_ == generation; };
    // Both handlers are set before start, so no notice can arrive without one.
    query_->setDidFinishGathering([this, current] {
        if (current()) queryDidFinishGathering();
    });
    query_->setDidUpdate([this, current] {
        if (current()) queryDidUpdate();
    });
    query_->start();
}

void CloudManager::stopMonitoring() {
    if (!monitoring_) return;
    monitoring_ = false;
    // From here on, fetch callbacks, timer blocks and query notices of the ended session no longer
    // match and do nothing.
    ++generation_;
    if (restartTimer_) restartTimer_->cancel();
    restartTimer_.reset();
    if (query_) {
        query_->stop();
        // The query may be the one whose notice is running now: it goes once
        // that has returned.
        std::shared_ptr<cloud::MetadataQuery> stopped(std::move(query_));
        // The empty block just holds a reference until the main queue reaches it. query_ is
        // already null, so later notices of this query fail the check in beginQuery.
        dispatch::mainQueue()->async([stopped] {});
    }
}

// One gathering is one round: stop, read the results, then either wait and start the same query
// again, or end after a one-shot run.
void CloudManager::queryDidFinishGathering() {
    query_->stop();
    updateQuery();
    if (!isOneShot_) {
        restartQueryAfterDelay();
        return;
    }
    // updateQuery has to come before this because it needs query_. Its delegate block is also
    // queued first, so list changes arrive ahead of FirstGatheringDone. One-shot mode is cleared,
    // so the next monitoring repeats unless it is set again.
    stopMonitoring();
    isOneShot_ = false;
    report(CloudProcessKind::FirstGatheringDone, std::monostate{}, std::nullopt);
}

void CloudManager::restartQueryAfterDelay() {
    if (restartTimer_) restartTimer_->cancel();
    const std::uint64_t generation = generation_;
    // delayTime_ is read each time the timer is set, so a new delay applies from the next round
    // on.
    restartTimer_ = dispatch::scheduleTimer(dispatch::mainQueue(), delayTime_, false, [this, generation](dispatch::Timer&) {
        if (generation_ != generation || !query_) return;
        restartTimer_.reset();
        query_->start();
    });
}

void CloudManager::queryDidUpdate() { updateQuery(); }

// One pass rebuilds the lists and dates from the query, asks for downloads, compares the outcome
// with the previous pass and queues a single block with the differences. It does nothing without a
// query.
void CloudManager::updateQuery() {
    if (!query_) return;
    // The loop below reads results by index, so they must hold still until enableUpdates at the
    // end.
    query_->disableUpdates();
    metafileProjects_.clear();
    metafilePhrases_.clear();
    metafilePhraseSets_.clear();
    {
        std::lock_guard<std::mutex> lock(changeDateMutex_);
        changeDateDictionary_.clear();
    }
    std::vector<std::string> downloadedPhrases;
    std::vector<std::string> downloadedPhraseSets;
    std::optional<std::string> ratingDatabaseAddress;

    for (std::size_t index = 0; index < query_->resultCount(); ++index) {
        const cloud::CloudItem item = query_->resultAtIndex(index);
        dumpWithMetadataItem(item);
        // An item skipped here enters no list, so a phrase that was listed in the last pass then
        // counts as removed.
        if (item.name.empty() || !item.contentChangeDate) continue;
        // Dates are keyed by the composed file name with its extension, not by address, so
        // contentChangeDate must be asked with that same spelling.
        const std::string name = foundation::precomposedText(item.name).value_or(item.name);
        {
            std::lock_guard<std::mutex> lock(changeDateMutex_);
            changeDateDictionary_[name] = *item.contentChangeDate;
        }
        const std::string& address = item.address;
        bool isRating = false;
        if (isUserProject(address)) {
            metafileProjects_.push_back(address);
        } else if (isUserPhrase(address)) {
            metafilePhrases_.push_back(address);
        } else if (isPhraseSet(address)) {
            metafilePhraseSets_.push_back(address);
        } else if (isRatingDatabase(address)) {
            ratingDatabaseAddress = address;
            isRating = true;
        }

        // erase and push_back invalidate this iterator; each path below changes the vector at most
        // once and does not use it afterwards.
        auto waiting = std::find(downloadingFiles_.begin(), downloadingFiles_.end(), address);
        if (item.status == cloud::DownloadStatus::Current) {
            // Only files that were being waited for count as finished downloads; one that is
            // already current when first seen is not reported as such. A finished project is just
            // taken off the list, since projects are reported through list changes.
            if (waiting != downloadingFiles_.end()) {
                downloadingFiles_.erase(waiting);
                if (isUserPhrase(address))
                    downloadedPhrases.push_back(address);
                else if (isPhraseSet(address))
                    downloadedPhraseSets.push_back(address);
                else if (isRating)
                    ratingsUpdateDate_ = item.contentChangeDate;
            }
            continue;
        }
        auto path = cloud::pathForFileUrl(address);
        if (item.status == cloud::DownloadStatus::NotDownloaded && path) cloud::startDownloadingItem(*path);
        if (item.isDownloading) {
            if (waiting == downloadingFiles_.end()) downloadingFiles_.push_back(address);
        } else if (waiting == downloadingFiles_.end() && path) {
            // An empty result puts the file on the waiting list. After any other result it stays
            // off, so the next pass asks again.
            if (cloud::startDownloadingItem(*path).empty()) downloadingFiles_.push_back(address);
        }
    }

    // A fixed order is needed because the passes are compared element by element; otherwise the
    // same files in another query order would look like a change.
    auto descending = [](std::vector<std::string>& list) { std::sort(list.begin(), list.end(), std::greater<>()); };
    descending(metafileProjects_);
    descending(metafilePhrases_);
    descending(metafilePhraseSets_);

    // The first pass has nothing to compare with, so it reports the projects even when there are
    // none, but it never reports removals.
    const bool projectsChanged = !lastMetafileProjects_ || *lastMetafileProjects_ != metafileProjects_;
    auto removedFrom = [](const std::optional<std::vector<std::string>>& last, const std::vector<std::string>& now) {
        std::vector<std::string> removed;
        if (!last || *last == now) return removed;
        // With last {C, B, A} and now {D, C, A} only B is returned; the new D is reported once its
        // download finishes.
        for (const auto& address : *last)
            if (std::find(now.begin(), now.end(), address) == now.end()) removed.push_back(address);
        return removed;
    };
    std::vector<std::string> removedPhrases = removedFrom(lastMetafilePhrases_, metafilePhrases_);
    std::vector<std::string> removedPhraseSets = removedFrom(lastMetafilePhraseSets_, metafilePhraseSets_);
    // The file must be in this pass, an awaited download must have set its date, and that date
    // must differ from the one the previous pass kept.
    const bool ratingsChanged =
        ratingDatabaseAddress && ratingsUpdateDate_ && (!lastRatingsUpdateDate_ || *lastRatingsUpdateDate_ != *ratingsUpdateDate_);

    if (!downloadedPhrases.empty() || !downloadedPhraseSets.empty() || projectsChanged || !removedPhrases.empty() ||
        !removedPhraseSets.empty() || ratingsChanged) {
        std::optional<std::string> ratingAddress = ratingsChanged ? ratingDatabaseAddress : std::nullopt;
        dispatch::mainQueue()->async([this, downloadedPhrases = std::move(downloadedPhrases),
                                      downloadedPhraseSets = std::move(downloadedPhraseSets), projectsChanged,
                                      removedPhrases = std::move(removedPhrases),
                                      removedPhraseSets = std::move(removedPhraseSets), ratingAddress] {
            // The delegate is looked up when the block runs, so one set or cleared after the pass
            // is respected.
            CloudManagerDelegate* d = delegate_;
            if (!d) return;
            if (!downloadedPhrases.empty()) d->cloudManagerDidFinishDownloadingPhrase(this, downloadedPhrases);
            if (!downloadedPhraseSets.empty()) d->cloudManagerDidFinishDownloadingPhraseSet(this, downloadedPhraseSets);
            // The other lists were captured by the pass, but this one is read now and so may
            // already come from a later pass.
            if (projectsChanged) d->cloudManagerDidUpdateProjectFileList(this, metafileProjects_);
            if (!removedPhrases.empty()) d->cloudManagerDidRemovePhraseFileList(this, removedPhrases);
            if (!removedPhraseSets.empty()) d->cloudManagerDidRemovePhraseSetFileList(this, removedPhraseSets);
            if (ratingAddress) d->cloudManagerDidFinishDownloadingRatingDatabaseOfURL(this, *ratingAddress);
        });
    }

    // Kept even when no delegate was there to hear of the changes, so those are not reported again
    // later.
    lastMetafileProjects_ = metafileProjects_;
    lastMetafilePhrases_ = metafilePhrases_;
    lastMetafilePhraseSets_ = metafilePhraseSets_;
    lastRatingsUpdateDate_ = ratingsUpdateDate_;
    ++passCount_;
    query_->enableUpdates();
}

// ---- Dates and the marker file ----

std::optional<CloudManager::Date> CloudManager::contentChangeDate(const std::string& name) const {
    std::lock_guard<std::mutex> lock(changeDateMutex_);
    auto it = changeDateDictionary_.find(name);
    if (it == changeDateDictionary_.end()) return std::nullopt;
    return it->second;
}

void CloudManager::synchronize() {
    const std::filesystem::path marker = foundation::temporaryDirectory() / kCloudMarkerFileName;
    std::error_code ec;
    // The marker text is written only when the temporary file is missing; the copy to the
    // container is asked for every time.
    if (!std::filesystem::exists(marker, ec)) cloud::writeFileAtomically(marker, kCloudMarkerFileText);
    copyLocalFilePathToiCloudFileName(marker, kCloudMarkerFileName);
    if (auto rating = ubiquitousURLWithFileName(kCloudRatingDatabaseFileName)) {
        // Being on the waiting list makes the next pass treat a current rating database as just
        // downloaded and take its date, which is then reported if it is new. An address already
        // waiting is not added twice.
        if (std::find(downloadingFiles_.begin(), downloadingFiles_.end(), *rating) == downloadingFiles_.end())
            downloadingFiles_.push_back(*rating);
    }
}

// Queued even when called on the main thread, so the delegate never hears back before the calling
// method has returned.
void CloudManager::report(CloudProcessKind kind, CloudReportObject object, std::optional<CloudError> error) {
    dispatch::mainQueue()->async([this, kind, object = std::move(object), error = std::move(error)] {
        if (CloudManagerDelegate* d = delegate_) d->cloudManagerDidFinishProcessingObjError(this, kind, object, error);
    });
}

void CloudManager::resetForTesting() {
    // Stopping comes first, as it cancels the timer and moves generation_ on. generation_ itself
    // is not set back, so callbacks from before the reset cannot match a later session.
    stopMonitoring();
    {
        std::lock_guard<std::mutex> lock(changeDateMutex_);
        changeDateDictionary_.clear();
    }
    isOneShot_ = false;
    conflictFiles_.clear();
    downloadingFiles_.clear();
    lastMetafileProjects_.reset();
    lastMetafilePhrases_.reset();
    lastMetafilePhraseSets_.reset();
    lastRatingsUpdateDate_.reset();
    metafileProjects_.clear();
    metafilePhrases_.clear();
    metafilePhraseSets_.clear();
    ratingsUpdateDate_.reset();
    // Also silences delegate blocks still in the main queue, unless a new delegate is set before
    // they run.
    delegate_ = nullptr;
    delayTime_ = 0.5;
    passCount_ = 0;
    fileOperationCount_ = 0;
}

}  // namespace nw::content
