// Stand-ins for the content side the start-up, the life cycle and the main
// screen call before the real ones exist: the cloud manager (a machine with
// no cloud account: it lists nothing and copies nothing, and never reports)
// and the content manager's user databases and lists (no content database
// exists yet: no folders, nothing known).
// Each records its calls, in order, so the tests see what reached it. Main
// thread only, but for the calls the user-content jobs make from their queue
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

class CloudManager : public CallLog {
public:
    static CloudManager& sharedManager();
    void enterForeground() { record("enterForeground"); }
    void enterBackground() { record("enterBackground"); }
    void setIsOneShot(bool on) { record(on ? "setIsOneShot:YES" : "setIsOneShot:NO"); }
    void startMonitoring() { record("startMonitoring"); }
    void stopMonitoring() { record("stopMonitoring"); }
    // The delegate is not owned.
    void setDelegate(CloudManagerDelegate* delegate) {
        delegate_ = delegate;
        record(delegate ? "setDelegate" : "setDelegate:nil");
    }
    CloudManagerDelegate* delegate() const { return delegate_; }
    void setDelayTime(double seconds) {
        delayTime_ = seconds;
        record("setDelayTime:" + std::to_string(seconds));
    }
    double delayTime() const { return delayTime_; }
    // No account is signed in: nothing listed, dated or copied.
    bool canAccessCloud() const { return false; }
    std::vector<std::string> metafilePhrases() const { return {}; }
    std::vector<std::string> metafilePhraseSets() const { return {}; }
    // Any thread.
    std::optional<std::chrono::system_clock::time_point> contentChangeDate(const std::string&) const {
        return std::nullopt;
    }
    bool copyFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths) {
        record("copyFileToiCloudWithFilePaths:" + std::to_string(paths.size()));
        return false;
    }
    bool copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) {
        record("copyFileToLocalWithFilePaths:" + std::to_string(paths.size()));
        return false;
    }

private:
    CloudManagerDelegate* delegate_ = nullptr;
    double delayTime_ = 0.5;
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
