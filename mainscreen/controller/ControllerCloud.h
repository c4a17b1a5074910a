// The main screen as the cloud mirror's delegate: the cloud reports and the
// user-content jobs (mainscreen/cloud/) wired to the shared mirror, the
// content manager's user databases, the screen's content lists and project
// file page, its message dialogs, the busy overlay and the app settings.
// The launch makes the screen the mirror's delegate; going away it stops
// being one. Main thread only, but for the registration handle, which any
// thread may use and which outlives the screen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/shell/RootViewController.h"
#include "mainscreen/cloud/CloudReports.h"
#include "mainscreen/cloud/UserContentJobs.h"

namespace nw::mainscreen {

class ControllerParts;

class ControllerCloud {
public:
    explicit ControllerCloud(ControllerParts& parts);
    ~ControllerCloud();
    ControllerCloud(const ControllerCloud&) = delete;
    ControllerCloud& operator=(const ControllerCloud&) = delete;

    // At launch: the screen becomes the mirror's delegate, and the mirror
    // waits 0.5 s before it restarts a finished query.
    void becomeCloudManagerDelegate();
    // Set by the launch when the cloud is usable: the first listing merges
    // the cloud into the user databases.
    void setCloudMonitoringAtLaunch(bool on) { reports_.setCloudMonitoringAtLaunch(on); }

    // Queues the upload of the local user content and returns at once.
    void uploadAllUserContentToCloud() { reports_.jobs().uploadAllUserContentToCloud(); }
    void refreshTemporaryDirectory() { reports_.jobs().refreshTemporaryDirectory(); }
    void addDownloadedContentToDatabaseWithFileNames(const std::vector<std::string>& names) {
        reports_.jobs().addDownloadedContentToDatabaseWithFileNames(names);
    }
    // The shown content lists reload.
    void updatePhraseAndSection();
    // The settings' file page or a content list is on screen.
    bool isNeededToMonitorCloud();
    // The registration of the local user content; any thread may call it,
    // also once the screen is gone.
    std::shared_ptr<app::UserContentRegistration> userContentRegistration() const { return registration_; }

    CloudReports& reports() { return reports_; }

private:
    class Screen;

    std::shared_ptr<Screen> screen_;
    CloudReports reports_;
    std::shared_ptr<app::UserContentRegistration> registration_;
};

}  // namespace nw::mainscreen
