// The controller as the cloud mirror's delegate, in the app's window over
// the real hub: it becomes the delegate when its launch ends and stops being
// one when it goes; the reports reach the real message dialog, the shown
// content lists and the app settings; the user-content jobs run on its queue.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>

#include "ControllerOnHub.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/Localization.h"
#include "content/CloudManager.h"
#include "content/Standins.h"
#include "content/views/ContentListView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::mainscreen {
namespace {

using content::CloudProcessKind;
using testing::ControllerOnHub;

class MainViewControllerCloud : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
};

content::CloudManager& cloud() { return content::CloudManager::instance(); }

// A delegate that only marks the place of the screen's one.
class OtherDelegate final : public content::CloudManagerDelegate {
    void cloudManagerDidFinishProcessingObjError(content::CloudManager*, CloudProcessKind,
                                                 const content::CloudReportObject&,
                                                 const std::optional<content::CloudError>&) override {}
    void cloudManagerDidUpdateProjectFileList(content::CloudManager*, const std::vector<std::string>&) override {}
    void cloudManagerDidRemovePhraseFileList(content::CloudManager*, const std::vector<std::string>&) override {}
    void cloudManagerDidRemovePhraseSetFileList(content::CloudManager*, const std::vector<std::string>&) override {}
    void cloudManagerDidFinishDownloadingPhrase(content::CloudManager*, const std::vector<std::string>&) override {}
    void cloudManagerDidFinishDownloadingPhraseSet(content::CloudManager*, const std::vector<std::string>&) override {}
    void cloudManagerDidFinishDownloadingRatingDatabaseOfURL(content::CloudManager*, const std::string&) override {}
};

TEST_F(MainViewControllerCloud, TheLaunchMakesTheScreenTheMirrorsDelegateUntilItGoes) {
    cloud().resetForTesting();
    cloud().setDelayTime(7.0);
    {
        ControllerOnHub f;
        EXPECT_EQ(cloud().delegate(), &f.parts().cloud.reports());
        EXPECT_EQ(cloud().delayTime(), 0.5);
        // Loading a project later shows the default view again without a new wiring.
        OtherDelegate other;
        cloud().setDelegate(&other);
        cloud().setDelayTime(7.0);
        f.controller->showDefaultViewForLaunching(false);
        EXPECT_EQ(cloud().delegate(), &other);
        EXPECT_EQ(cloud().delayTime(), 7.0);
        cloud().setDelegate(&f.parts().cloud.reports());
    }
    EXPECT_EQ(cloud().delegate(), nullptr);
    cloud().resetForTesting();
}

QString messageText(QWidget* dialog) {
    auto* label = qobject_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kMessageTag));
    return label ? label->text() : QString("(no label)");
}

TEST_F(MainViewControllerCloud, ReportsReachTheDialogTheListsAndTheSettings) {
    ControllerOnHub f;
    content::CloudManagerDelegate& delegate = *cloud().delegate();

    // A failed upload of a project: its message in the message dialog.
    delegate.cloudManagerDidFinishProcessingObjError(nullptr, CloudProcessKind::MoveToCloud, std::string("Song.nwv1"),
                                                     content::CloudError{1, "no space"});
    QPointer<app::ModalDialogView> dialog = f.parts().dialogs.lastDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(app::hasLocalizedString("FileUploadError"));
    EXPECT_EQ(messageText(dialog), QString::fromStdString(app::localizedString("FileUploadError")));
    delete dialog.data();

    // A project saved to the cloud becomes the active file there, no longer edited.
    model::AppModel& settings = model::ModelManager::sharedManager().appModel();
    settings.setIsEditing(true);
    delegate.cloudManagerDidFinishProcessingObjError(nullptr, CloudProcessKind::CopyToCloud, std::string("Song.nwv1"),
                                                     std::nullopt);
    ASSERT_TRUE(settings.activeFileInfo());
    EXPECT_EQ(model::fileNameOfInfo(*settings.activeFileInfo()), "Song");
    EXPECT_EQ(model::locationOfInfo(*settings.activeFileInfo()), 3);
    EXPECT_FALSE(settings.isEditing());
    EXPECT_FALSE(f.parts().dialogs.lastDialog());

    // A phrase copied to the cloud reloads the shown phrase list only.
    f.controller->setViewAtIndex(kMainViewPhraseSelect, true);
    f.controller->createViewAtIndex(kMainViewSectionSelect);
    f.controller->setViewAtIndex(kMainViewSectionSelect, false);
    delegate.cloudManagerDidFinishProcessingObjError(nullptr, CloudProcessKind::CopyToCloud, std::string("Riff.nwv2"),
                                                     std::nullopt);
    using content::views::standin::ContentListView;
    auto* phrases = f.widget<ContentListView>(kMainViewPhraseSelect);
    auto* sections = f.widget<ContentListView>(kMainViewSectionSelect);
    ASSERT_TRUE(phrases && sections);
    EXPECT_EQ(phrases->calls().back(), "updateList");
    const auto sectionCalls = sections->calls();
    EXPECT_EQ(std::count(sectionCalls.begin(), sectionCalls.end(), "updateList"), 0);
}

TEST_F(MainViewControllerCloud, TheFirstListingUploadsOnTheScreensQueueAndAsksTheMirror) {
    ControllerOnHub f;
    auto& databases = content::standin::UserContentDatabases::sharedManager();
    databases.calls.clear();
    const auto operationsBefore = cloud().fileOperationCount();
    f.controller->setCanUploadContent(true);
    f.parts().cloud.setCloudMonitoringAtLaunch(true);
    cloud().delegate()->cloudManagerDidFinishProcessingObjError(nullptr, CloudProcessKind::FirstGatheringDone, {},
                                                                std::nullopt);
    f.parts().cloudQueue->sync([] {});
    dispatch::drainMainQueue();
    EXPECT_FALSE(f.controller->canUploadContent());
    // No user folder exists yet, so nothing is listed or sent; both databases
    // are saved (from the queue, in no fixed order with the main thread's calls).
    std::vector<std::string> calls = databases.calls;
    std::sort(calls.begin(), calls.end());
    EXPECT_EQ(calls, (std::vector<std::string>{"saveUserPhraseManager", "saveUserSectionDatabase",
                                               "synchronizeUserPhraseDatabaseForCloud",
                                               "synchronizeUserSectionDatabaseForCloud", "uploadRatingDatabase"}));
    EXPECT_EQ(cloud().fileOperationCount(), operationsBefore);
    EXPECT_FALSE(cloud().isMonitoring());
}

}  // namespace
}  // namespace nw::mainscreen
