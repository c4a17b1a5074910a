// The project file page in the settings over the real controller, cloud
// mirror and hub: loading a cloud project copies it to the working copy
// ".icloud", and the mirror's copy report makes the controller load that
// copy through the page, name the cloud project the open one and hide the
// busy overlay; a copy that cannot start for want of a container address
// reports a failure that ends the load the same way, with nothing loaded.
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "ControllerOnHub.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "content/CloudManager.h"
#include "content/views/AppConfigFileView.h"
#include "content/views/AppConfigView.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/store/FileManager.h"
#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/CloudContainer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"

namespace nw::mainscreen {
namespace {

using content::views::AppConfigFileView;
using content::views::AppConfigView;
using testing::ControllerOnHub;
namespace fs = std::filesystem;

// Plays a cloud load from mouse clicks on the settings' file page, with a folder under the
// temporary directory standing as the cloud container. wireCloud must run before the page is
// shown: it joins container, mirror, controller and file store. A test then saves a project, moves
// its file into the container's Documents folder, hands the page that file's URL, clicks the row
// and the load button, and runs the main queue until the page's loading flag falls. Mirror, store
// cloud and overlay are shared by the whole process, so TearDown undoes the wiring.
class MainViewControllerFilePage : public app::testing::WidgetTest {
protected:
    static void SetUpTestSuite() {
        WidgetTest::SetUpTestSuite();
        model::setDeviceClass(model::DeviceClass::Tablet);
    }
    void TearDown() override {
        // The store lets go of the mirror before the mirror is reset, so it has no cloud to call
        // while that happens.
        model::store::FileManager::setCloud(nullptr);
        content::CloudManager::instance().resetForTesting();
        content::CloudManager::setContainerForTesting(nullptr);
        // The overlay is one shared view; a test that stopped halfway through a load would
        // otherwise leave it shown for the next.
        app::FullScreenIndicatorView::sharedView().hide();
        WidgetTest::TearDown();
    }
    static content::CloudManager& mirror() { return content::CloudManager::instance(); }

    // The mirror over a container in the test's temporary folder, the
    // store's cloud, the controller its delegate.
    fs::path wireCloud(ControllerOnHub& f) {
        const fs::path root = foundation::temporaryDirectory() / "cloud-root";
        fs::create_directories(root / "Documents");
        // The lambda holds its own copy of the path text, so the container can still ask for it
        // after `root` has gone out of scope.
        container = std::make_shared<cloud::CloudContainer>([r = root.string()] { return r; });
        container->setContainerAddressForTesting(cloud::fileUrlForPath(root) + "/");
        content::CloudManager::setContainerForTesting(container);
        mirror().resetForTesting();
        f.parts().cloud.becomeCloudManagerDelegate();
        // An aliasing pointer with an empty owner: it points at the mirror but counts no
        // references, so dropping it does not delete the shared instance.
        model::store::FileManager::setCloud(
                std::shared_ptr<model::store::CloudStore>(std::shared_ptr<void>(), &mirror()));
        model::ModelManager::sharedManager().appModel().setICloudEnabled(true);
        return root / "Documents";
    }
    // Opens the settings and clicks through to the user tab of the file page, whose list is the
    // one rowNamed searches.
    static AppConfigFileView& shownFilePage(ControllerOnHub& f) {
        f.controller->setViewAtIndex(kMainViewAppConfig, true);
        auto* settings = f.widget<AppConfigView>(kMainViewAppConfig, true);
        EXPECT_TRUE(settings);
        QTest::mouseClick(settings->tabButton(AppConfigView::kFileTabTag), Qt::LeftButton);
        QTest::mouseClick(settings->fileView().userTab(), Qt::LeftButton);
        return settings->fileView();
    }
    // Matches name and location together, since a local and a cloud project may share a name.
    // Gives -1 when no row fits, which load turns into a test failure.
    static int rowNamed(const AppConfigFileView& page, const std::string& name, std::int64_t location) {
        const auto& rows = page.list().userFiles();
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (model::fileNameOfInfo(rows[i]) == name && model::locationOfInfo(rows[i]) == location) return int(i);
        return -1;
    }
    // A click on the cell selects the row, then the button loads it. A failed ASSERT here returns
    // from this helper alone; the calling test runs on.
    static void load(AppConfigFileView& page, int row) {
        ASSERT_GE(row, 0);
        FileTableCell* cell = page.cellForRow(row);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, cell->height() / 2));
        QTest::mouseClick(page.loadButton(), Qt::LeftButton);
    }
    using FileTableCell = content::views::FileTableCell;
    // Kept by the fixture as well as by the mirror, so that a test can change the container's
    // address after the wiring.
    std::shared_ptr<cloud::CloudContainer> container;
};

TEST_F(MainViewControllerFilePage, ACloudLoadGoesThroughTheWorkingCopyAndEndsAsTheOpenCloudProject) {
    ControllerOnHub f;
    const fs::path docs = wireCloud(f);
    model::ModelManager& mm = model::ModelManager::sharedManager();
    // A project with its own tempo, put in the cloud.
    mm.commonModel().setTempo(187);
    // Saved locally, then moved rather than copied, so that no local "Tune" remains and the load
    // has to come from the container.
    ASSERT_TRUE(model::store::FileManager::saveProjectFileWithName(std::string("Tune"), model::kLocationDocuments,
                                                                   nullptr));
    fs::rename(*model::store::FileManager::documentsDirectoryPath() / "Tune.nwv1", docs / "Tune.nwv1");
    // The new project and the cleared file info wipe what the save left behind; the check that the
    // tempo is no longer 187 makes the 187 at the end proof of a load.
    mm.newProject();
    mm.appModel().setActiveFileInfo(std::nullopt);
    ASSERT_NE(mm.commonModel().tempo(), 187);

    AppConfigFileView& page = shownFilePage(f);
    page.updateCloudFilesWithFilePathURL({cloud::fileUrlForPath(docs / "Tune.nwv1")});
    load(page, rowNamed(page, "Tune", model::kLocationCloud));
    // Checked before the main queue runs again: the click has just started the copy, and its
    // report is still to come.
    EXPECT_TRUE(page.loadingCloudProject());
    EXPECT_TRUE(app::FullScreenIndicatorView::sharedView().shown());
    // The wait ends as soon as the flag falls; five seconds is the limit after which the test
    // fails.
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !page.loadingCloudProject(); }, 5.0));

    EXPECT_TRUE(fs::exists(foundation::temporaryDirectory() / ".icloud.nwv1"));
    ASSERT_TRUE(mm.appModel().activeFileInfo());
    EXPECT_EQ(model::fileNameOfInfo(*mm.appModel().activeFileInfo()), "Tune");
    EXPECT_EQ(model::locationOfInfo(*mm.appModel().activeFileInfo()), model::kLocationCloud);
    EXPECT_EQ(mm.commonModel().tempo(), 187);
    EXPECT_FALSE(app::FullScreenIndicatorView::sharedView().shown());
}

TEST_F(MainViewControllerFilePage, ACloudLoadWithoutAContainerAddressEndsWithNothingLoaded) {
    ControllerOnHub f;
    const fs::path docs = wireCloud(f);
    model::ModelManager& mm = model::ModelManager::sharedManager();
    ASSERT_TRUE(model::store::FileManager::saveProjectFileWithName(std::string("Tune"), model::kLocationDocuments,
                                                                   nullptr));
    fs::rename(*model::store::FileManager::documentsDirectoryPath() / "Tune.nwv1", docs / "Tune.nwv1");
    // Another project is the open one beforehand, so finding "Other" still there at the end shows
    // that the failed load did not rename it.
    mm.appModel().setActiveFileInfo(model::makeProjectFileInfo("Other", 2));

    AppConfigFileView& page = shownFilePage(f);
    page.updateCloudFilesWithFilePathURL({cloud::fileUrlForPath(docs / "Tune.nwv1")});
    // Taken away after the page has listed the file: the row can still be found and clicked, and
    // the failure falls in the copy.
    container->setContainerAddressForTesting(std::nullopt);
    load(page, rowNamed(page, "Tune", model::kLocationCloud));
    ASSERT_TRUE(dispatch::runMainQueueUntil([&] { return !page.loadingCloudProject(); }, 5.0));
    EXPECT_EQ(model::fileNameOfInfo(*mm.appModel().activeFileInfo()), "Other");
    EXPECT_FALSE(app::FullScreenIndicatorView::sharedView().shown());
}

}  // namespace
}  // namespace nw::mainscreen
