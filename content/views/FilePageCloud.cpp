/*
 * Gives the project file page its cloud access through an interface, with one implementation that
 * forwards each call to the process-wide CloudManager. A replacement set by a test takes
 * precedence over it.
 */
#include "content/views/FilePageCloud.h"

#include "content/CloudManager.h"

namespace nw::content::views {

namespace {

// The process-wide cloud mirror.
class SharedMirror final : public FilePageCloud {
public:
    static CloudManager& mirror() { return CloudManager::instance(); }
    std::vector<std::string> metafileProjects() const override { return mirror().metafileProjects(); }
    void startMonitoring() override { mirror().startMonitoring(); }
    void stopMonitoring() override { mirror().stopMonitoring(); }
    void synchronize() override { mirror().synchronize(); }
    ConflictFiles conflictFileVersionWithFileName(const std::string& name) override {
        return mirror().conflictFileVersionWithFileName(name);
    }
    bool resolveConflictFileName(const std::string& name, const plist::Dictionary& entry) override {
        return mirror().resolveConflictFileName(name, entry);
    }
    bool copyLocalFilePathToiCloudFileName(const std::filesystem::path& local, const std::string& name) override {
        return mirror().copyLocalFilePathToiCloudFileName(local, name);
    }
};

// The replacement's single storage place, created on first use and null until a test sets it.
std::shared_ptr<FilePageCloud>& testCloud() {
    static std::shared_ptr<FilePageCloud> cloud;
    return cloud;
}

}  // namespace

// Looked up afresh on each call, so a replacement takes effect at once. Don't keep the reference:
// setForTesting can release the object behind it.
FilePageCloud& FilePageCloud::current() {
    if (testCloud()) return *testCloud();
    static SharedMirror mirror;
    return mirror;
}

void FilePageCloud::setForTesting(std::shared_ptr<FilePageCloud> cloud) { testCloud() = std::move(cloud); }

}  // namespace nw::content::views
