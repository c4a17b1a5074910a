// What the cloud reports and the user-content jobs ask of their neighbours,
// each behind a small interface: the cloud mirror, the content manager's
// user databases, and the screen (its content lists, its project file page,
// the dialogs, the busy overlay and the app settings). The controller wires
// the real ones; tests wire fakes. Which thread may call what is said on
// each interface.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nw::mainscreen {

// A content-change or modification date.
using CloudDate = std::chrono::system_clock::time_point;

// The cloud mirror. contentChangeDate from any thread (the upload job asks
// it from the user-content queue); everything else on the main thread.
class CloudMirror {
public:
    virtual ~CloudMirror() = default;
    virtual void startMonitoring() = 0;
    // The cloud date of a file name (with extension) from the last pass, or none.
    virtual std::optional<CloudDate> contentChangeDate(const std::string& fileName) const = 0;
    // The addresses of the cloud phrase and phrase-set files the last pass found.
    virtual std::vector<std::string> metafilePhrases() const = 0;
    virtual std::vector<std::string> metafilePhraseSets() const = 0;
    // False when no cloud account is signed in; the copy runs in the
    // background and is reported as CopyToCloud.
    virtual bool copyFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths) = 0;
    // Copies the cloud files of the destinations' names there, reported as CopyToLocal.
    virtual bool copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& destinations) = 0;
};

// The content manager's user phrase and user section databases. Any thread:
// the content manager serialises its calls.
class UserContentDatabases {
public:
    virtual ~UserContentDatabases() = default;
    // The local folders of the user phrase and phrase-set files.
    virtual std::filesystem::path phraseDataDirectoryPath() const = 0;
    virtual std::filesystem::path sectionDataDirectoryPath() const = 0;
    // Enter or update a file, read from the file itself; saved at once when `saving`.
    virtual void addUserPhraseInfoWithFilePath(const std::filesystem::path& path, bool saving) = 0;
    virtual void addUserSectionInfoWithFilePath(const std::filesystem::path& path, bool saving) = 0;
    // Names without extension.
    virtual std::optional<std::string> userPhraseIDForPhraseName(const std::string& name) const = 0;
    virtual bool hasUserSectionForSectionName(const std::string& name) const = 0;
    virtual void removeUserPhraseInfoWithID(const std::string& id) = 0;
    virtual void removeUserSectionInfoWithName(const std::string& name) = 0;
    // Rebuild from the cloud lists (missing files are copied to the temporary folder).
    virtual void synchronizeUserPhraseDatabaseForCloud() = 0;
    virtual void synchronizeUserSectionDatabaseForCloud() = 0;
    virtual void saveUserPhraseManager() = 0;
    virtual void saveUserSectionDatabase() = 0;
    virtual void uploadRatingDatabase() = 0;
    // Reads the rating database archived in `file` and merges it into the
    // live ratings (the newer modification time wins).
    virtual void mergeRatingDatabaseFromFile(const std::filesystem::path& file) = 0;
};

// A phrase or section list (select or save). Main thread.
class ContentListPlace {
public:
    virtual ~ContentListPlace() = default;
    virtual void updateList() = 0;
    // The file whose cloud conflict is being resolved, the one being copied
    // from the cloud for loading, and the row being copied (save list).
    virtual std::string resolvingFileName() const = 0;
    virtual std::string copyingFileName() const = 0;
    virtual std::int64_t copyingPhraseIndex() const = 0;
    virtual void setCopiedContentWithFileName(const std::string& fileName) = 0;
    virtual void renameContentAtIndex(std::int64_t index) = 0;
};

// The app settings' project file page. Main thread.
class ProjectFilePage {
public:
    virtual ~ProjectFilePage() = default;
    virtual bool isHidden() const = 0;
    virtual void updateLocalFiles() = 0;
    virtual void updateCloudFilesWithFilePathURL(const std::vector<std::string>& projectAddresses) = 0;
    virtual bool loadingCloudProject() const = 0;
    virtual void setLoadingCloudProject(bool loading) = 0;
    // Loads a project file ("fileName" without extension, "location"); true when it loaded.
    virtual bool loadFileWithInfo(const std::string& fileName, std::int64_t location) = 0;
};

// The screen around the bookkeeping. Main thread only.
class CloudScreen {
public:
    virtual ~CloudScreen() = default;
    // The list of place 14, 19, 22 or 25 while that place is shown, else nullptr.
    virtual ContentListPlace* shownContentList(std::int64_t place) = 0;
    // The file page of the app settings (place 34) while that place is shown, else nullptr.
    virtual ProjectFilePage* shownProjectFilePage() = 0;
    // The settings' cloud switch is on and the mirror reaches an account.
    virtual bool isCloudUsable() const = 0;
    virtual bool canUploadContent() const = 0;
    virtual void setCanUploadContent(bool can) = 0;
    // The message dialog ("Error", the key's localised text, "OK"); nothing
    // when the key has no text.
    virtual void showErrorMessage(const std::string& textKey) = 0;
    virtual void showBusyOverlay() = 0;
    virtual bool isBusyOverlayShown() const = 0;
    virtual void setBusyProgress(double fraction) = 0;
    virtual void hideBusyOverlay() = 0;
    // The app settings' active project file and its unsaved-edits flag.
    virtual void setActiveFileInfo(const std::string& fileName, std::int64_t location) = 0;
    virtual void setIsEditing(bool editing) = 0;
};

// Project file locations: the documents folder and the cloud.
inline constexpr std::int64_t kProjectLocationDocuments = 2;
inline constexpr std::int64_t kProjectLocationCloud = 3;

}  // namespace nw::mainscreen
