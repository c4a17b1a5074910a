/*
 * Connects the cloud reports and the user-content jobs to the running application. Small adapters
 * implement the cloud interfaces by forwarding to the shared managers and to the widgets of the
 * main screen. The constructor builds the screen adapter first, hands it to the reports together
 * with the jobs, and gives a copy of those jobs to the registration handle. The cloud manager is
 * pointed at the reports only when becomeCloudManagerDelegate() is called, and the destructor
 * takes that pointer back. Widgets are looked up afresh for each request, since they can disappear
 * between two reports.
 */
#include "mainscreen/controller/ControllerCloud.h"

#include <QPointer>

#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Localization.h"
#include "content/CloudManager.h"
#include "content/Standins.h"
#include "content/views/AppConfigFileView.h"
#include "content/views/AppConfigView.h"
#include "content/views/ContentListView.h"
#include "mainscreen/cloud/CloudPlaces.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/store/StoreUtility.h"
#include "platform/foundation/Paths.h"

namespace nw::mainscreen {

namespace {

using content::views::AppConfigFileView;
using content::views::AppConfigView;
using content::views::standin::ContentListView;

// How long the mirror waits before it restarts a finished query, in seconds.
constexpr double kCloudQueryDelayTime = 0.5;

// Fetched at each use, so the adapters keep no pointer to the manager, and separate SharedMirror
// objects all speak to the same one.
content::CloudManager& cloudManager() { return content::CloudManager::instance(); }

// The shared mirror. contentChangeDate may come from the user-content queue.
class SharedMirror final : public CloudMirror {
public:
    void startMonitoring() override { cloudManager().startMonitoring(); }
    std::optional<CloudDate> contentChangeDate(const std::string& name) const override {
        return cloudManager().contentChangeDate(name);
    }
    std::vector<std::string> metafilePhrases() const override { return cloudManager().metafilePhrases(); }
    std::vector<std::string> metafilePhraseSets() const override { return cloudManager().metafilePhraseSets(); }
    bool copyFileToiCloudWithFilePaths(const std::vector<std::filesystem::path>& paths) override {
        return cloudManager().copyFileToiCloudWithFilePaths(paths);
    }
    bool copyFileToLocalWithFilePaths(const std::vector<std::filesystem::path>& paths) override {
        return cloudManager().copyFileToLocalWithFilePaths(paths);
    }
};

// The content manager's user databases (it serialises its calls).
class SharedDatabases final : public UserContentDatabases {
public:
    using Path = std::filesystem::path;
    // Static because the adapter has no state of its own: what one SharedDatabases object adds or
    // removes, another sees at once.
    static content::standin::UserContentDatabases& db() {
        return content::standin::UserContentDatabases::sharedManager();
    }
    Path phraseDataDirectoryPath() const override { return db().phraseDataDirectoryPath(); }
    Path sectionDataDirectoryPath() const override { return db().sectionDataDirectoryPath(); }
    void addUserPhraseInfoWithFilePath(const Path& path, bool saving) override {
        db().addUserPhraseInfoWithFilePath(path, saving);
    }
    void addUserSectionInfoWithFilePath(const Path& path, bool saving) override {
        db().addUserSectionInfoWithFilePath(path, saving);
    }
    std::optional<std::string> userPhraseIDForPhraseName(const std::string& name) const override {
        return db().userPhraseIDForPhraseName(name);
    }
    bool hasUserSectionForSectionName(const std::string& name) const override {
        return db().hasUserSectionForSectionName(name);
    }
    void removeUserPhraseInfoWithID(const std::string& id) override { db().removeUserPhraseInfoWithID(id); }
    void removeUserSectionInfoWithName(const std::string& name) override { db().removeUserSectionInfoWithName(name); }
    void synchronizeUserPhraseDatabaseForCloud() override { db().synchronizeUserPhraseDatabaseForCloud(); }
    void synchronizeUserSectionDatabaseForCloud() override { db().synchronizeUserSectionDatabaseForCloud(); }
    void saveUserPhraseManager() override { db().saveUserPhraseManager(); }
    void saveUserSectionDatabase() override { db().saveUserSectionDatabase(); }
    void uploadRatingDatabase() override { db().uploadRatingDatabase(); }
    void mergeRatingDatabaseFromFile(const Path& file) override { db().mergeRatingDatabaseFromFile(file); }
};

// A content list place's widget, looked up again for each report.
class ListOfPlace final : public ContentListPlace {
public:
    // A QPointer turns null when its widget is destroyed. That is why the methods here test it
    // first: a place pointer kept past the widget's life does nothing instead of reaching a dead
    // object.
    QPointer<ContentListView> view;
    void updateList() override {
        if (view) view->updateList();
    }
    std::string resolvingFileName() const override { return view ? view->resolvingFileName() : std::string(); }
    std::string copyingFileName() const override { return view ? view->copyingFileName() : std::string(); }
    // Without a widget the answer is -1, which cannot be mistaken for the first index, 0; the two
    // names above are then empty.
    std::int64_t copyingPhraseIndex() const override { return view ? view->copyingPhraseIndex() : -1; }
    void setCopiedContentWithFileName(const std::string& name) override {
        if (view) view->setCopiedContentWithFileName(name);
    }
    void renameContentAtIndex(std::int64_t index) override {
        if (view) view->renameContentAtIndex(index);
    }
};

class FilePageOfSettings final : public ProjectFilePage {
public:
    QPointer<AppConfigFileView> view;
    // A missing view counts as hidden, so a caller that checks this first needs no separate test
    // for null.
    bool isHidden() const override { return !view || view->isHidden(); }
    void updateLocalFiles() override {
        if (view) view->updateLocalFiles();
    }
    void updateCloudFilesWithFilePathURL(const std::vector<std::string>& addresses) override {
        if (view) view->updateCloudFilesWithFilePathURL(addresses);
    }
    bool loadingCloudProject() const override { return view && view->loadingCloudProject(); }
    void setLoadingCloudProject(bool loading) override {
        if (view) view->setLoadingCloudProject(loading);
    }
    // Returns false without a view, and the file info is then not even built. Otherwise name and
    // location are packed into one info object, and the result is the view's own.
    bool loadFileWithInfo(const std::string& fileName, std::int64_t location) override {
        return view && view->loadFileWithInfo(model::makeProjectFileInfo(fileName, location));
    }
};

}  // namespace

// The screen around the reports: its places, dialogs, overlay and settings.
class ControllerCloud::Screen final : public CloudScreen {
public:
    // Keeps a reference, so the parts must outlive this screen and whoever shares ownership of it.
    explicit Screen(ControllerParts& parts) : parts_(parts) {}

    // Null either when the place has no slot or when its widget is not found. The returned object
    // belongs to this screen and is reused: the next call for the same place sets its view again,
    // so use it at once and do not delete it.
    ContentListPlace* shownContentList(std::int64_t place) override {
        ListOfPlace* list = listOfPlace(place);
        if (!list) return nullptr;
        list->view = parts_.widget<ContentListView>(place, true);
        return list->view ? list : nullptr;
    }
    // Null means the settings view was not found. A returned page may still be hidden inside the
    // settings, so isHidden() has to be asked separately.
    ProjectFilePage* shownProjectFilePage() override {
        auto* settings = parts_.widget<AppConfigView>(kMainViewAppConfig, true);
        page_.view = settings ? &settings->fileView() : nullptr;
        return settings ? &page_ : nullptr;
    }
    bool isCloudUsable() const override { return model::store::isCloudUsable(); }
    // The flag lives in the controller; no copy is kept here that could drift from it.
    bool canUploadContent() const override { return parts_.controller.canUploadContent(); }
    void setCanUploadContent(bool can) override { parts_.controller.setCanUploadContent(can); }
    // A key with no localized string is dropped silently, so a new error key shows nothing until
    // its text is added. The dialog receives the key itself, not the translated text.
    void showErrorMessage(const std::string& key) override {
        if (app::hasLocalizedString(key)) parts_.dialogs.showMessage("Error", key, "OK");
    }
    void showBusyOverlay() override { app::FullScreenIndicatorView::sharedView().show(); }
    bool isBusyOverlayShown() const override { return app::FullScreenIndicatorView::sharedView().shown(); }
    void setBusyProgress(double fraction) override {
        app::FullScreenIndicatorView::sharedView().setProgress(static_cast<float>(fraction));
    }
    void hideBusyOverlay() override { app::FullScreenIndicatorView::sharedView().hide(); }
    void setActiveFileInfo(const std::string& fileName, std::int64_t location) override {
        model::ModelManager::sharedManager().appModel().setActiveFileInfo(model::makeProjectFileInfo(fileName, location));
    }
    void setIsEditing(bool editing) override { model::ModelManager::sharedManager().appModel().setIsEditing(editing); }

private:
    // Maps a place to its fixed slot. Another list place needs both a case here and a larger
    // lists_ array; until then it gives null and no widget is looked up.
    ListOfPlace* listOfPlace(std::int64_t place) {
        switch (place) {
        case kMainViewPhraseSelect: return &lists_[0];
        case kMainViewPhraseSave: return &lists_[1];
        case kMainViewSectionSelect: return &lists_[2];
        case kMainViewSectionSave: return &lists_[3];
        default: return nullptr;
        }
    }

    ControllerParts& parts_;
    ListOfPlace lists_[4];
    FilePageOfSettings page_;
};

namespace {

// The registration handle: the jobs hold the shared services and only a weak
// reference to the screen, so a job queued elsewhere may outlive it.
class Registration final : public app::UserContentRegistration {
public:
    // Takes its own copy of the jobs, so a holder of this handle does not depend on the
    // ControllerCloud that made it.
    explicit Registration(UserContentJobs jobs) : jobs_(std::move(jobs)) {}
    void addLocalUserContentInfo() override { jobs_.addLocalUserContentInfo(); }

private:
    UserContentJobs jobs_;
};

// The adapters are new on each call but reach the same managers. The temporary directory is read
// here once, so the jobs keep the path that was current when they were built.
UserContentServices sharedServices() {
    return UserContentServices{std::make_shared<SharedMirror>(), std::make_shared<SharedDatabases>(),
                               foundation::temporaryDirectory()};
}

}  // namespace

// Each member is made from the one before, so the class must declare screen_, reports_ and
// registration_ in this order. The reports and their jobs receive the same screen object, and the
// jobs run on the queue from the parts.
ControllerCloud::ControllerCloud(ControllerParts& parts)
    : screen_(std::make_shared<Screen>(parts)),
      reports_(screen_, UserContentJobs(sharedServices(), parts.cloudQueue, screen_)),
      registration_(std::make_shared<Registration>(reports_.jobs())) {}

ControllerCloud::~ControllerCloud() {
    // The manager holds a plain pointer to reports_, which would dangle after this object is gone.
    // The comparison matters when another ControllerCloud has taken over in the meantime: its
    // delegate must stay.
    if (cloudManager().delegate() == &reports_) cloudManager().setDelegate(nullptr);
}

// The namespace is spelled out because the member of the same name hides the free function inside
// this class; an unqualified call would not compile.
void ControllerCloud::updatePhraseAndSection() { mainscreen::updatePhraseAndSection(*screen_); }

bool ControllerCloud::isNeededToMonitorCloud() { return mainscreen::isNeededToMonitorCloud(*screen_); }

// Replaces any previous delegate, so the last controller to call this receives the reports. The
// delay is set on the shared manager as well and stays there after this controller is destroyed.
void ControllerCloud::becomeCloudManagerDelegate() {
    cloudManager().setDelegate(&reports_);
    cloudManager().setDelayTime(kCloudQueryDelayTime);
}

}  // namespace nw::mainscreen
