/*
 * Compares the user's phrase and phrase-set files with the cloud, enters them in the databases and
 * prunes the temporary folder. A name is checked first, its extension gives the kind, and the kind
 * picks the database. The registering jobs add entries unsaved and save both databases once after
 * their loop. The two queued jobs then post a closing block to the main queue, where the copy
 * request, list reload and overlay hiding happen. Queued blocks hold their own copies of the job
 * object, so they do not depend on the one that started them.
 */
#include "mainscreen/cloud/UserContentJobs.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "mainscreen/cloud/CloudFileNames.h"
#include "mainscreen/cloud/CloudPlaces.h"

namespace nw::mainscreen {

namespace {

namespace fs = std::filesystem;

// None when the date cannot be read, such as for a file that went after the listing. File times
// have their own clock, so to_sys converts them before they are compared with a cloud date.
std::optional<CloudDate> modificationDate(const fs::path& path) {
    std::error_code error;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (error) return std::nullopt;
    return std::chrono::time_point_cast<CloudDate::duration>(std::chrono::file_clock::to_sys(time));
}

// Never saves, so a caller must save both databases after its loop. Whatever is not a phrase goes
// to the section database, hence callers test the kind first.
void registerFile(UserContentDatabases& databases, UserFileKind kind, const fs::path& path) {
    if (kind == UserFileKind::Phrase)
        databases.addUserPhraseInfoWithFilePath(path, false);
    else
        databases.addUserSectionInfoWithFilePath(path, false);
}

// The databases are keyed by names without extension: "Riff.nwv2" is looked up as "Riff".
bool isKnown(const UserContentDatabases& databases, UserFileKind kind, const std::string& name) {
    const std::string stem = nameWithoutExtension(name);
    return kind == UserFileKind::Phrase ? databases.userPhraseIDForPhraseName(stem).has_value()
                                        : databases.hasUserSectionForSectionName(stem);
}

bool isUserContent(UserFileKind kind) { return kind == UserFileKind::Phrase || kind == UserFileKind::PhraseSet; }

// A folder entry and the folder it was listed in.
struct ListedEntry {
    fs::path folder;
    std::string name;
};

// The phrase folder's entries, then the section folder's.
std::vector<ListedEntry> joinedListing(const UserContentDatabases& databases) {
    std::vector<ListedEntry> entries;
    for (const fs::path& folder : {databases.phraseDataDirectoryPath(), databases.sectionDataDirectoryPath()})
        for (std::string& name : folderListing(folder)) entries.push_back({folder, std::move(name)});
    return entries;
}

// Addresses without a usable file name are dropped and duplicates collapse.
std::set<std::string> namesOfAddresses(const std::vector<std::string>& addresses) {
    std::set<std::string> names;
    for (const std::string& address : addresses)
        if (auto name = cloudFileName(address)) names.insert(*name);
    return names;
}

}  // namespace

std::vector<std::string> folderListing(const fs::path& folder) {
    std::vector<std::string> names;
    if (folder.empty()) return names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // The loop also ends when a step fails, so the error is checked again here: a partly read
    // folder counts as empty.
    if (error) return {};
    std::sort(names.begin(), names.end());
    return names;
}

UserContentJobs::UserContentJobs(UserContentServices services, std::shared_ptr<dispatch::Queue> cloudQueue,
                                 std::weak_ptr<CloudScreen> screen, std::shared_ptr<dispatch::Queue> mainQueue)
    : services_(std::move(services)),
      cloudQueue_(std::move(cloudQueue)),
      screen_(std::move(screen)),
      mainQueue_(std::move(mainQueue)) {}

void UserContentJobs::sendProgress(double fraction) const {
    mainQueue_->async([screen = screen_, fraction] {
        if (auto shown = screen.lock()) shown->setBusyProgress(fraction);
    });
}

void UserContentJobs::uploadAllUserContentToCloud() const {
    cloudQueue_->async([jobs = *this] {
        UserContentDatabases& databases = *jobs.services_.databases;
        const std::vector<ListedEntry> entries = joinedListing(databases);
        std::vector<fs::path> uploads;
        // Counting from 1 lets the last entry reach 1.0: four entries give 0.25, 0.5, 0.75 and 1.
        // Skipped entries send no progress but still count in the total, and an empty listing
        // never reaches the division.
        for (std::size_t position = 1; position <= entries.size(); ++position) {
            const ListedEntry& entry = entries[position - 1];
            const auto name = joinableFileName(entry.name);
            const UserFileKind kind = name ? userFileKind(*name) : UserFileKind::Other;
            if (!isUserContent(kind)) continue;
            // Each file where it was listed.
            const fs::path path = entry.folder / *name;
            const std::optional<CloudDate> cloudDate = jobs.services_.mirror->contentChangeDate(*name);
            const std::optional<CloudDate> localDate = modificationDate(path);
            // Only a strictly newer local file replaces a cloud copy: local 10:05 against cloud
            // 10:00 uploads, 10:00 against 10:00 does not. An unreadable local date also leaves
            // the cloud copy alone, while a file without a cloud date is uploaded whatever its
            // local date.
            const bool localIsNewer = localDate && cloudDate && *localDate > *cloudDate;
            if (cloudDate && !localIsNewer) {
                // An entry that already exists is kept as it is; the upload branch registers known
                // files too, because their content may have changed.
                if (!isKnown(databases, kind, *name)) registerFile(databases, kind, path);
            } else {
                uploads.push_back(path);
                registerFile(databases, kind, path);
            }
            jobs.sendProgress(static_cast<double>(position) / static_cast<double>(entries.size()));
        }
        databases.saveUserPhraseManager();
        databases.saveUserSectionDatabase();
        jobs.mainQueue_->async([jobs, uploads] {
            // Scheduled before the early return below, so the overlay goes away whether or not
            // there was anything to upload.
            jobs.mainQueue_->after(kUserContentOverlayHideDelay, [screen = jobs.screen_] {
                if (auto shown = screen.lock()) shown->hideBusyOverlay();
            });
            // An empty list returns before the mirror is asked, so having nothing to upload shows
            // no error even without an account.
            if (uploads.empty() || jobs.services_.mirror->copyFileToiCloudWithFilePaths(uploads)) return;
            if (auto shown = jobs.screen_.lock()) shown->showErrorMessage("UserPhraseUploadError");
        });
    });
}

void UserContentJobs::addDownloadedContentToDatabaseWithFileNames(const std::vector<std::string>& names) const {
    auto screen = screen_.lock();
    if (!screen) return;
    screen->showBusyOverlay();
    screen->setBusyProgress(0);
    // The folder is chosen now, on the main thread: the cloud's temporary
    // copies while the cloud is usable, else the user folders.
    const bool cloudUsable = screen->isCloudUsable();
    cloudQueue_->async([jobs = *this, names, cloudUsable] {
        UserContentDatabases& databases = *jobs.services_.databases;
        for (std::size_t position = 1; position <= names.size(); ++position) {
            const auto name = joinableFileName(names[position - 1]);
            const UserFileKind kind = name ? userFileKind(*name) : UserFileKind::Other;
            if (isUserContent(kind)) {
                const fs::path folder = cloudUsable                   ? jobs.services_.temporaryDirectory
                                        : kind == UserFileKind::Phrase ? databases.phraseDataDirectoryPath()
                                                                       : databases.sectionDataDirectoryPath();
                registerFile(databases, kind, folder / *name);
            }
            // Outside the kind test, so refused names advance the bar as well: with three names it
            // shows 1/3, 2/3 and 1.
            jobs.sendProgress(static_cast<double>(position) / static_cast<double>(names.size()));
        }
        databases.saveUserPhraseManager();
        databases.saveUserSectionDatabase();
        jobs.mainQueue_->async([jobs] {
            jobs.mainQueue_->after(kUserContentOverlayHideDelay, [screen = jobs.screen_] {
                if (auto shown = screen.lock()) shown->hideBusyOverlay();
            });
            // Runs after both saves and without the overlay's delay, so the lists reload while the
            // overlay is still up.
            if (auto shown = jobs.screen_.lock()) updatePhraseAndSection(*shown);
        });
    });
}

void UserContentJobs::refreshTemporaryDirectory() const {
    const std::set<std::string> phrases = namesOfAddresses(services_.mirror->metafilePhrases());
    const std::set<std::string> phraseSets = namesOfAddresses(services_.mirror->metafilePhraseSets());
    const fs::path& folder = services_.temporaryDirectory;
    for (const std::string& entry : folderListing(folder)) {
        const auto name = joinableFileName(entry);
        if (!name) continue;
        const UserFileKind kind = userFileKind(*name);
        // Each kind is checked against its own cloud list. Projects and other files count as
        // listed, so they are never deleted here.
        const bool listed = kind == UserFileKind::Phrase      ? phrases.count(*name) > 0
                            : kind == UserFileKind::PhraseSet ? phraseSets.count(*name) > 0
                                                              : true;
        // A file that cannot be deleted stays, and the loop goes on with the next one.
        std::error_code ignored;
        if (!listed) fs::remove(folder / entry, ignored);
    }
}

// Registers known files again too and compares no dates, so every entry is read afresh from its
// file.
void UserContentJobs::addLocalUserContentInfo() const {
    UserContentDatabases& databases = *services_.databases;
    const std::vector<ListedEntry> entries = joinedListing(databases);
    for (std::size_t position = 1; position <= entries.size(); ++position) {
        const ListedEntry& entry = entries[position - 1];
        const auto name = joinableFileName(entry.name);
        const UserFileKind kind = name ? userFileKind(*name) : UserFileKind::Other;
        if (!isUserContent(kind)) continue;
        // Each file where it was listed.
        registerFile(databases, kind, entry.folder / *name);
        // The overlay's state is read on the main thread, where it lives.
        mainQueue_->async([screen = screen_, fraction = static_cast<double>(position) / entries.size()] {
            if (auto shown = screen.lock(); shown && shown->isBusyOverlayShown()) shown->setBusyProgress(fraction);
        });
    }
    databases.saveUserPhraseManager();
    databases.saveUserSectionDatabase();
}

}  // namespace nw::mainscreen
