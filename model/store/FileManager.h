// FileManager: the project file store. Static functions only: where project
// files live (1 the bundle with the installed-content projects folder, 2
// Documents, 3 the cloud container), which names are allowed, the listing of
// a place, loading a file into the live project and saving it, deleting,
// renaming and moving files between Documents and the cloud, and the two
// hooks around every replacement of the live project. Failures answer false
// and write a ProjectFileError through the optional out-parameter (0 on
// success). Main thread only.
#pragma once

#include "model/ProjectFileInfo.h"
#include "model/store/StoreServices.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nw::model::store {

enum ProjectFileError : std::int32_t {
    kFileErrorNone = 0,
    kFileErrorFailed = 1,
    kFileErrorInvalidName = 2,
    kFileErrorExists = 3,
    kFileErrorNotFound = 4,
    kFileErrorSameName = 6,
    kFileErrorContentMissing = 7,
    kFileErrorNewerVersion = 8,
    kFileErrorCloudUnusable = 9,
};

using OptInfo = std::optional<plist::Dictionary>;
using OptName = std::optional<std::string>;

class FileManager {
public:
    FileManager() = delete;

    // Wiring, at start-up (the app) or in tests. The installed-content
    // projects folder comes from a function (the content catalogue's), which
    // answers nullopt while the folder is missing. Without a cloud the store
    // answers as a machine without a cloud account; without a sequencer the
    // hooks only change the model.
    static void setInstalledProjectsDirectory(std::function<std::optional<std::filesystem::path>()> folder);
    static void setCloud(std::shared_ptr<CloudStore> cloud);
    static void setSequencer(std::shared_ptr<StoreSequencer> sequencer);
    // Called by the will-load hook when the settings ask for new wave data:
    // the content catalogue forgets the voice packs it marked unusable.
    static void setVoicePackReset(std::function<void()> reset);
    static CloudStore& cloud();
    static StoreSequencer* sequencer();
    // Makes the ModelManager's start-up stages use this store's hooks.
    static void installModelHooks();

    static std::filesystem::path bundleDirectoryPath();
    static std::optional<std::filesystem::path> documentsDirectoryPath();
    static std::optional<std::filesystem::path> directoryPathWithLocation(std::int64_t location);
    // nullopt for no name, a name holding "/" or NUL, or a location without a path.
    static std::optional<std::filesystem::path> projectFilePathWithName(const OptName& name, std::int64_t location);
    static std::optional<std::filesystem::path> filePathWithFileInfo(const OptInfo& info);
    static bool isEmptyFileName(const OptName& name) { return !name || name->empty(); }
    static bool isValidFileName(const OptName& name);
    static bool projectFileNamedExistsInLocation(const OptName& name, std::int64_t location);
    static std::optional<std::vector<plist::Dictionary>> projectFilesInLocation(std::int64_t location);
    // The cloud projects' names, those that pass the name rule.
    static std::vector<std::string> cloudProjectNames();

    static bool prepareToLoadCloudProjectWithFileName(const OptName& name, std::int32_t* error);
    static bool loadProjectFileWithInfo(const OptInfo& info, std::int32_t* error);
    static bool saveProjectFileWithName(const OptName& name, std::int64_t location, std::int32_t* error);
    static bool overwriteActiveProject();
    static bool loadAppModelProject();
    static bool saveAppModelProject();
    static bool createNewProjectWithError(std::int32_t* error);
    static bool deleteProjectFileWithInfo(const OptInfo& info, std::int32_t* error);
    static bool renameProjectFileNamed(const OptName& from, const OptName& to, std::int64_t location,
                                       std::int32_t* error);
    static bool moveProjectFileWithInfo(const OptInfo& info, std::int64_t location, std::int32_t* error);
    static bool copyAllCloudProjectsToLocal();
    static OptName sequentiallyNumberedLocalProjectFileNameWithOriginalName(const OptName& name);

    static void projectWillLoad();
    static void projectDidLoad();

    // The store error an availability code becomes (0 for 0).
    static std::int32_t errorForAvailability(std::int32_t availability);
};

}  // namespace nw::model::store
