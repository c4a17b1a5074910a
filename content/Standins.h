// Stand-ins for the content side the start-up and the life cycle call before
// the real ones exist: the cloud manager (the real one adds its delegate and
// delay), the cloud-storage account link (likewise) and the content
// manager's user databases and lists (no content database exists yet). Each records its calls, in order, so the shell's
// tests see what reached it. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace nw::content::standin {

struct CallLog {
    std::vector<std::string> calls;
    void record(std::string call) { calls.push_back(std::move(call)); }
};

class CloudManager : public CallLog {
public:
    static CloudManager& sharedManager();
    void enterForeground() { record("enterForeground"); }
    void enterBackground() { record("enterBackground"); }
    void setIsOneShot(bool on) { record(on ? "setIsOneShot:YES" : "setIsOneShot:NO"); }
    void startMonitoring() { record("startMonitoring"); }
    void stopMonitoring() { record("stopMonitoring"); }
};

// The credentials are kept only to know that they were given; never logged.
class DropboxUploader : public CallLog {
public:
    static DropboxUploader& sharedUploader();
    void setUpWithAppKey(const std::string& key, const std::string& secret) {
        configured_ = !key.empty() && !secret.empty();
        record("setUpWithAppKey");
    }
    bool isConfigured() const { return configured_; }
    // Nobody signs in through the stand-in: no redirect is ours.
    bool handleOpenURL(const std::string&) {
        record("handleOpenURL");
        return false;
    }
    bool isLoggedIn() const { return false; }

private:
    bool configured_ = false;
};

class UserContentDatabases : public CallLog {
public:
    static UserContentDatabases& sharedManager();
    void saveUserPhraseManager() { record("saveUserPhraseManager"); }
    void saveUserSectionDatabase() { record("saveUserSectionDatabase"); }
    void saveRatingDatabase() { record("saveRatingDatabase"); }
    void removeAllUserPhraseInfo() { record("removeAllUserPhraseInfo"); }
    void removeAllUserSectionInfo() { record("removeAllUserSectionInfo"); }
    void synchronizeUserPhraseDatabaseForLocal() { record("synchronizeUserPhraseDatabaseForLocal"); }
    void synchronizeUserSectionDatabaseForLocal() { record("synchronizeUserSectionDatabaseForLocal"); }
};

}  // namespace nw::content::standin
