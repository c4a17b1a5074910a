// The main screen's side of the cloud mirror's reports: finished file
// operations become refreshed content lists, database entries, the active
// project file, or the error message of their kind; the first listing after
// monitoring started merges the cloud into the user databases and uploads
// local content when asked to; changed cloud lists refresh the project file
// page, remove gone files from the databases and fetch finished downloads
// into local content. Main thread only (the mirror reports on the main queue).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "content/CloudManagerDelegate.h"
#include "mainscreen/cloud/CloudFileNames.h"
#include "mainscreen/cloud/CloudServices.h"
#include "mainscreen/cloud/UserContentJobs.h"

namespace nw::mainscreen {

// The message key of a failed operation, by the kind of file it was about;
// none for a kind without one (the first listing).
std::optional<std::string> cloudErrorMessageKey(content::CloudProcessKind kind, bool forProject);

class CloudReports : public content::CloudManagerDelegate {
public:
    CloudReports(std::shared_ptr<CloudScreen> screen, UserContentJobs jobs);

    // Set by the launch when the cloud is usable: the first listing is still
    // to be merged into the user databases.
    void setCloudMonitoringAtLaunch(bool on) { cloudMonitoringAtLaunch_ = on; }
    bool cloudMonitoringAtLaunch() const { return cloudMonitoringAtLaunch_; }
    // A project moved between the device and the cloud; the next project
    // list refreshes the local files first.
    bool needsUpdatingLocalFiles() const { return needsUpdatingLocalFiles_; }

    const UserContentJobs& jobs() const { return jobs_; }

    // CloudManagerDelegate
    void cloudManagerDidFinishProcessingObjError(content::CloudManager* manager, content::CloudProcessKind kind,
                                                 const content::CloudReportObject& object,
                                                 const std::optional<content::CloudError>& error) override;
    void cloudManagerDidUpdateProjectFileList(content::CloudManager* manager,
                                              const std::vector<std::string>& projectAddresses) override;
    void cloudManagerDidRemovePhraseFileList(content::CloudManager* manager,
                                             const std::vector<std::string>& addresses) override;
    void cloudManagerDidRemovePhraseSetFileList(content::CloudManager* manager,
                                                const std::vector<std::string>& addresses) override;
    void cloudManagerDidFinishDownloadingPhrase(content::CloudManager* manager,
                                                const std::vector<std::string>& addresses) override;
    void cloudManagerDidFinishDownloadingPhraseSet(content::CloudManager* manager,
                                                   const std::vector<std::string>& addresses) override;
    void cloudManagerDidFinishDownloadingRatingDatabaseOfURL(content::CloudManager* manager,
                                                             const std::string& address) override;

private:
    void firstListingDone();
    void showErrorOfKind(content::CloudProcessKind kind, bool forProject);
    void userContentCopiedToLocal(const std::string& name, UserFileKind kind);
    void projectCopiedToLocal(const std::string& name, bool failed);
    void copyDownloadsToLocal(const std::vector<std::string>& addresses);

    std::shared_ptr<CloudScreen> screen_;
    UserContentJobs jobs_;
    bool cloudMonitoringAtLaunch_ = false;
    bool needsUpdatingLocalFiles_ = false;
};

}  // namespace nw::mainscreen
