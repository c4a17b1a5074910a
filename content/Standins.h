// Stand-in for the content side the start-up, the life cycle and the main
// screen call before the real one exists: the content manager's user
// databases and lists (no content database exists yet: no folders, nothing
// known). It records its calls, in order, so the tests see what reached it.
// Main thread only, but for the calls the user-content jobs make from their queue
// (the databases' registration and saving, the cloud's dates), which record
// under a lock and read nothing else.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "content/CloudManagerDelegate.h"

namespace nw::content::standin {

struct CallLog {
    std::vector<std::string> calls;
    void record(std::string call) {
        std::lock_guard<std::mutex> lock(mutex_);
        calls.push_back(std::move(call));
    }

private:
    std::mutex mutex_;
};

class UserContentDatabases : public CallLog {
public:
    static UserContentDatabases& sharedManager();
    void saveUserPhraseManager() { record("saveUserPhraseManager"); }
    void saveUserSectionDatabase() { record("saveUserSectionDatabase"); }
    void saveRatingDatabase() { record("saveRatingDatabase"); }
    void removeAllUserPhraseInfo() { record("removeAllUserPhraseInfo"); }
    void removeAllUserSectionInfo() { record("removeAllUserSectionInfo"); }
    // No user folders yet: nothing is listed from them.
    std::filesystem::path phraseDataDirectoryPath() const { return {}; }
    std::filesystem::path sectionDataDirectoryPath() const { return {}; }
    void addUserPhraseInfoWithFilePath(const std::filesystem::path& path, bool saving) {
        record("addUserPhraseInfoWithFilePath:" + path.string() + (saving ? " saving" : ""));
    }
    void addUserSectionInfoWithFilePath(const std::filesystem::path& path, bool saving) {
        record("addUserSectionInfoWithFilePath:" + path.string() + (saving ? " saving" : ""));
    }
    std::optional<std::string> userPhraseIDForPhraseName(const std::string&) const { return std::nullopt; }
    bool hasUserSectionForSectionName(const std::string&) const { return false; }
    void removeUserPhraseInfoWithID(const std::string& id) { record("removeUserPhraseInfoWithID:" + id); }
    void removeUserSectionInfoWithName(const std::string& name) { record("removeUserSectionInfoWithName:" + name); }
    void synchronizeUserPhraseDatabaseForCloud() { record("synchronizeUserPhraseDatabaseForCloud"); }
    void synchronizeUserSectionDatabaseForCloud() { record("synchronizeUserSectionDatabaseForCloud"); }
    void uploadRatingDatabase() { record("uploadRatingDatabase"); }
    void mergeRatingDatabaseFromFile(const std::filesystem::path& file) {
        record("mergeRatingDatabaseFromFile:" + file.string());
    }
    void synchronizeUserPhraseDatabaseForLocal() { record("synchronizeUserPhraseDatabaseForLocal"); }
    void synchronizeUserSectionDatabaseForLocal() { record("synchronizeUserSectionDatabaseForLocal"); }
};

}  // namespace nw::content::standin
