#include "content/views/FilePageCloud.h"

#include "model/store/FileManager.h"

namespace nw::content::views {

namespace {

// Temporary stand-in for the process-wide cloud mirror until it is linked
// here: the project list is the store's cloud list, and the rest answers as
// a mirror that neither monitors nor finds conflicts.
class StandinMirror final : public FilePageCloud {
public:
    std::vector<std::string> metafileProjects() const override {
        return model::store::FileManager::cloud().metafileProjects();
    }
    void startMonitoring() override {}
    void stopMonitoring() override {}
    void synchronize() override {}
    ConflictFiles conflictFileVersionWithFileName(const std::string&) override { return {}; }
    bool resolveConflictFileName(const std::string&, const plist::Dictionary&) override { return false; }
    bool copyLocalFilePathToiCloudFileName(const std::filesystem::path&, const std::string&) override {
        return false;
    }
};

std::shared_ptr<FilePageCloud>& testCloud() {
    static std::shared_ptr<FilePageCloud> cloud;
    return cloud;
}

}  // namespace

FilePageCloud& FilePageCloud::current() {
    if (testCloud()) return *testCloud();
    static StandinMirror mirror;
    return mirror;
}

void FilePageCloud::setForTesting(std::shared_ptr<FilePageCloud> cloud) { testCloud() = std::move(cloud); }

}  // namespace nw::content::views
