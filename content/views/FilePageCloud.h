// What the project file page asks of the cloud mirror: the cloud project
// list, monitoring while the page shows, conflict lookup and resolution, and
// the copy of a saved project into the cloud. The app's answers come from the
// process-wide mirror; tests set their own. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::content::views {

class FilePageCloud {
public:
    // Conflict entries by file name: dictionaries with
    // "kCloudConflictDateKey" and "kCloudConflictDeviceKey".
    using ConflictFiles = std::map<std::string, plist::Array>;

    virtual ~FilePageCloud() = default;
    virtual std::vector<std::string> metafileProjects() const = 0;
    virtual void startMonitoring() = 0;
    virtual void stopMonitoring() = 0;
    virtual void synchronize() = 0;
    virtual ConflictFiles conflictFileVersionWithFileName(const std::string& name) = 0;
    virtual bool resolveConflictFileName(const std::string& name, const plist::Dictionary& entry) = 0;
    virtual bool copyLocalFilePathToiCloudFileName(const std::filesystem::path& local, const std::string& name) = 0;

    // The page's mirror: the process-wide one unless a test set another
    // (nullptr restores it).
    static FilePageCloud& current();
    static void setForTesting(std::shared_ptr<FilePageCloud> cloud);
};

}  // namespace nw::content::views
