/*
 * Turns the cloud manager's reports into database changes, list reloads, project loading and error
 * messages. A finished process is sorted first by its kind and then by the extension of the
 * reported name. Finished downloads only ask the mirror for local copies; the content enters the
 * databases when a CopyToLocal report is handled. Two flags carry work between reports: one for
 * the synchronizing at launch, one for local project files that have to be listed again after a
 * move.
 */
#include "mainscreen/cloud/CloudReports.h"

#include "mainscreen/cloud/CloudFileNames.h"
#include "mainscreen/cloud/CloudPlaces.h"
#include "mainscreen/places/MainViewIndex.h"

namespace nw::mainscreen {

using content::CloudProcessKind;

namespace {

// The temporary copy of a cloud project, in the documents folder.
constexpr const char* kCloudProjectCopyName = ".icloud";

}  // namespace

// The project flag matters only for the two copy kinds; the other messages are shared.
// FirstGatheringDone has no message and leaves the switch for the empty result.
std::optional<std::string> cloudErrorMessageKey(CloudProcessKind kind, bool forProject) {
    switch (kind) {
    case CloudProcessKind::MoveToCloud: return "FileUploadError";
    case CloudProcessKind::MoveToLocal: return "FileMoveError";
    case CloudProcessKind::CopyToCloud: return forProject ? "FileSaveErrorInCloud" : "UserPhraseCopyError";
    case CloudProcessKind::CopyToLocal: return forProject ? "FileLoadError" : "UserPhraseCopyError";
    case CloudProcessKind::Remove: return "FileDeleteError";
    case CloudProcessKind::Rename: return "FileRenameError";
    case CloudProcessKind::FirstGatheringDone: break;
    }
    return std::nullopt;
}

CloudReports::CloudReports(std::shared_ptr<CloudScreen> screen, UserContentJobs jobs)
    : screen_(std::move(screen)), jobs_(std::move(jobs)) {}

void CloudReports::showErrorOfKind(CloudProcessKind kind, bool forProject) {
    if (auto key = cloudErrorMessageKey(kind, forProject)) screen_->showErrorMessage(*key);
}

void CloudReports::firstListingDone() {
    UserContentDatabases& databases = *jobs_.services().databases;
    // The flag is cleared once the databases are synchronized, so a later first listing goes
    // straight to the upload check.
    if (cloudMonitoringAtLaunch_) {
        databases.synchronizeUserPhraseDatabaseForCloud();
        databases.synchronizeUserSectionDatabaseForCloud();
        jobs_.refreshTemporaryDirectory();
        cloudMonitoringAtLaunch_ = false;
    }
    // The upload comes after the synchronizing above, and its flag is cleared so that the next
    // listing does not upload everything again.
    if (screen_->canUploadContent()) {
        jobs_.uploadAllUserContentToCloud();
        databases.uploadRatingDatabase();
        screen_->setCanUploadContent(false);
    }
    // Monitoring starts only while some place on screen shows cloud content and the cloud can be
    // used.
    if (isNeededToMonitorCloud(*screen_) && screen_->isCloudUsable()) jobs_.services().mirror->startMonitoring();
}

void CloudReports::cloudManagerDidFinishProcessingObjError(content::CloudManager*, CloudProcessKind kind,
                                                           const content::CloudReportObject& object,
                                                           const std::optional<content::CloudError>& error) {
    // This report is about the listing as a whole and is handled before the object is looked at;
    // its error is not used.
    if (kind == CloudProcessKind::FirstGatheringDone) {
        firstListingDone();
        return;
    }
    std::optional<std::string> name;
    // Points into the caller's object, so it is good only during this call. It stays null for a
    // single name, which is how the copy branch below tells one file from a list.
    const std::vector<std::string>* names = nullptr;
    // A list is sorted by its first name, while the whole list goes on in names. An empty list
    // leaves name unset, since front() needs at least one element.
    if (const auto* text = std::get_if<std::string>(&object)) {
        name = *text;
    } else if (const auto* list = std::get_if<std::vector<std::string>>(&object); list && !list->empty()) {
        name = list->front();
        names = list;
    }
    if (!name) {
        showErrorOfKind(kind, false);
        return;
    }
    const UserFileKind fileKind = userFileKind(*name);
    if (fileKind == UserFileKind::Phrase || fileKind == UserFileKind::PhraseSet) {
        // A list goes to the databases as a whole. A single file is matched with the content list
        // that waits for it. Either way the shown lists reload afterwards.
        if (kind == CloudProcessKind::CopyToLocal && !error) {
            if (names)
                jobs_.addDownloadedContentToDatabaseWithFileNames(*names);
            else
                userContentCopiedToLocal(*name, fileKind);
            updatePhraseAndSection(*screen_);
        } else if (kind == CloudProcessKind::CopyToCloud && !error) {
            updatePhraseAndSection(*screen_);
        } else if (error) {
            showErrorOfKind(kind, false);
        }
        return;
    }
    if (fileKind == UserFileKind::Project) {
        // Set even when the move failed, and the error is still shown below. The listing itself
        // waits for the next project list report.
        if (kind == CloudProcessKind::MoveToCloud || kind == CloudProcessKind::MoveToLocal) {
            needsUpdatingLocalFiles_ = true;
        } else if (kind == CloudProcessKind::CopyToLocal) {
            // Called for failures too, because the busy overlay and the loading mark have to go in
            // both cases.
            projectCopiedToLocal(*name, error.has_value());
        } else if (kind == CloudProcessKind::CopyToCloud && !error) {
            // A project saved to the cloud becomes the active file under its name without
            // extension, and its changes count as saved.
            screen_->setActiveFileInfo(nameWithoutExtension(*name), kProjectLocationCloud);
            screen_->setIsEditing(false);
            return;
        }
        if (error) showErrorOfKind(kind, true);
        return;
    }
    if (error) showErrorOfKind(kind, false);
}

void CloudReports::userContentCopiedToLocal(const std::string& reported, UserFileKind kind) {
    // The name is joined to the temporary folder: one that would leave it
    // (or name the folder itself) is not taken.
    const auto name = joinableFileName(reported);
    if (!name) return;
    const bool phrase = kind == UserFileKind::Phrase;
    // The extension decides which pair of lists can be waiting: phrase lists for a phrase, section
    // lists for a phrase set.
    ContentListPlace* select = screen_->shownContentList(phrase ? kMainViewPhraseSelect : kMainViewSectionSelect);
    ContentListPlace* save = screen_->shownContentList(phrase ? kMainViewPhraseSave : kMainViewSectionSave);
    // At most one branch runs, and the select list comes before the save list. A file being
    // resolved is first added to the database from the temporary folder and then handed to the
    // list; one being copied is only handed over. A name nobody waits for changes nothing.
    if (select && select->resolvingFileName() == *name) {
        UserContentDatabases& databases = *jobs_.services().databases;
        const auto path = jobs_.services().temporaryDirectory / *name;
        if (phrase)
            databases.addUserPhraseInfoWithFilePath(path, true);
        else
            databases.addUserSectionInfoWithFilePath(path, true);
        select->setCopiedContentWithFileName(*name);
    } else if (select && select->copyingFileName() == *name) {
        select->setCopiedContentWithFileName(*name);
    } else if (save && save->copyingFileName() == *name) {
        // The save list waits for the copy in order to rename, so it continues with the index it
        // kept.
        save->renameContentAtIndex(save->copyingPhraseIndex());
    }
}

void CloudReports::projectCopiedToLocal(const std::string& name, bool failed) {
    ProjectFilePage* page = screen_->shownProjectFilePage();
    // Without a page that is loading a cloud project the report is not for this screen, and the
    // overlay is left alone.
    if (!page || !page->loadingCloudProject()) return;
    // The project is read from the temporary copy, but the active file gets the reported name and
    // the cloud as its place. A failed copy is not loaded at all, and a failed load leaves the
    // active file as it was.
    if (!failed && page->loadFileWithInfo(kCloudProjectCopyName, kProjectLocationDocuments))
        screen_->setActiveFileInfo(nameWithoutExtension(name), kProjectLocationCloud);
    screen_->hideBusyOverlay();
    page->setLoadingCloudProject(false);
}

void CloudReports::cloudManagerDidUpdateProjectFileList(content::CloudManager*,
                                                        const std::vector<std::string>& projectAddresses) {
    ProjectFilePage* page = screen_->shownProjectFilePage();
    // Returning here leaves the flag set, so the local files are listed again at the first report
    // that finds the page shown.
    if (!page) return;
    if (needsUpdatingLocalFiles_) {
        page->updateLocalFiles();
        needsUpdatingLocalFiles_ = false;
    }
    page->updateCloudFilesWithFilePathURL(projectAddresses);
}

void CloudReports::cloudManagerDidRemovePhraseFileList(content::CloudManager*,
                                                       const std::vector<std::string>& addresses) {
    UserContentDatabases& databases = *jobs_.services().databases;
    for (const std::string& address : addresses) {
        const auto name = cloudFileName(address);
        if (!name) continue;
        // The database is searched by name without extension, so an address ending in "/Riff.nwv2"
        // looks for "Riff". A name it does not know is passed over.
        if (auto id = databases.userPhraseIDForPhraseName(nameWithoutExtension(*name)))
            databases.removeUserPhraseInfoWithID(*id);
    }
    // Reloaded once after all removals, and only the phrase lists, as no section has changed.
    updateContentLists(*screen_, {kMainViewPhraseSelect, kMainViewPhraseSave});
}

void CloudReports::cloudManagerDidRemovePhraseSetFileList(content::CloudManager*,
                                                          const std::vector<std::string>& addresses) {
    UserContentDatabases& databases = *jobs_.services().databases;
    // Sections are removed by name directly, without the ID lookup that phrases need.
    for (const std::string& address : addresses)
        if (const auto name = cloudFileName(address))
            databases.removeUserSectionInfoWithName(nameWithoutExtension(*name));
    updateContentLists(*screen_, {kMainViewSectionSelect, kMainViewSectionSave});
}

void CloudReports::copyDownloadsToLocal(const std::vector<std::string>& addresses) {
    std::vector<std::filesystem::path> destinations;
    // Each copy keeps the file name from its address, now in the temporary folder, where the
    // CopyToLocal branch looks for it. Addresses without a usable name are dropped, and if none is
    // left the mirror is not asked.
    for (const std::string& address : addresses)
        if (const auto name = cloudFileName(address)) destinations.push_back(jobs_.services().temporaryDirectory / *name);
    if (!destinations.empty()) jobs_.services().mirror->copyFileToLocalWithFilePaths(destinations);
}

void CloudReports::cloudManagerDidFinishDownloadingPhrase(content::CloudManager*,
                                                          const std::vector<std::string>& addresses) {
    copyDownloadsToLocal(addresses);
}

void CloudReports::cloudManagerDidFinishDownloadingPhraseSet(content::CloudManager*,
                                                             const std::vector<std::string>& addresses) {
    copyDownloadsToLocal(addresses);
}

void CloudReports::cloudManagerDidFinishDownloadingRatingDatabaseOfURL(content::CloudManager*,
                                                                       const std::string& address) {
    // An address that is not a local file skips the merge, but the lists reload all the same.
    if (const auto file = localPathOfAddress(address)) jobs_.services().databases->mergeRatingDatabaseFromFile(*file);
    updatePhraseAndSection(*screen_);
}

}  // namespace nw::mainscreen
