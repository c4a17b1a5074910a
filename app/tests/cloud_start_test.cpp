// The real start-up in a home whose "cloud root" setting names a folder with
// a project in its Documents: the started app's project file page lists it
// as a cloud row, and loading it there fills the hub's pattern sequence with
// its phrases; the app itself starts in that home and stops on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>

#include <QLabel>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/StoreWiring.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/shell/AppWindow.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppDelegate.h"
#include "app/shell/AppServices.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/AppConfigFileView.h"
#include "content/views/AppConfigView.h"
#include "mainscreen/controller/ControllerParts.h"
#include "mainscreen/controller/MainViewController.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/ViewStates.h"
#include "model/store/FileManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/TestHome.h"
#include "sequencer/hub/SequenceManager.h"

namespace {

namespace fs = std::filesystem;
using nw::content::views::AppConfigFileView;
using nw::content::views::AppConfigView;

// A home whose settings name a cloud root holding "Cloud Song.nwv1" (the demo project).
fs::path prepareCloudHome(const nw::testing::TestHome& home) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("NOTEWEAVE_AUDIO", "null", 1);
    const fs::path root = home.root() / "cloud";
    fs::create_directories(root / "Documents");
    // The listing shows the file without its extension, so "Cloud Song.nwv1" here is the "Cloud
    // Song" looked for later. copy_file throws if the target already exists, so each call needs a
    // fresh home.
    fs::copy_file(NW_DEMO_PROJECT_FILE, root / "Documents" / "Cloud Song.nwv1");
    std::string error;
    EXPECT_TRUE(nw::foundation::ensureHomeLayout(&error)) << error;
    auto& defaults = nw::foundation::UserDefaults::standardUserDefaults();
    defaults.setString("cloud root", root.string());
    // Saving matters for the test that starts the app as a separate process: it shares no memory
    // with this one and can learn the cloud root only from the stored settings.
    EXPECT_TRUE(defaults.synchronize());
    return root;
}

// Counts the slots from 0 to 255 that hold a phrase; phrases in slots 0 and 7 alone give 2. The
// sequence manager is shared by the whole process, so the count is meaningful only against a known
// starting state.
int patternPhraseCount() {
    int n = 0;
    for (int slot = 0; slot < 256; ++slot)
        if (nw::sequencer::SequenceManager::sharedManager().patternPhraseAtIndex(slot)) ++n;
    return n;
}

TEST(CloudStart, TheStartedAppListsTheCloudProjectOnTheFilePageAndLoadsItsPhrases) {
    nw::testing::TestHome home;
    prepareCloudHome(home);
    // The home comes first because Qt reads QT_QPA_PLATFORM when its application object is made;
    // setting it later would have no effect.
    nw::app::testing::widgetTestApp();
    nw::app::wireProjectStore();
    nw::app::AppServices services = nw::app::realAppServices();
    nw::mainscreen::MainViewController* controller = nullptr;
    auto factory = nw::mainscreen::mainViewControllerFactory(services.userDefaults);
    // Wraps the real factory to keep a pointer to the controller it makes. The cast gives null for
    // another type, which the assertion after the launch catches. The hook has to be in place
    // before the delegate is built from these services.
    services.rootViewController = [&](QWidget* parent) {
        nw::app::RootViewController* made = factory(parent);
        controller = dynamic_cast<nw::mainscreen::MainViewController*>(made);
        return made;
    };
    nw::app::AppDelegate delegate(services);
    delegate.didFinishLaunching();
    ASSERT_TRUE(nw::dispatch::runMainQueueUntil([&] { return delegate.initializationFinished(); }, 60));
    ASSERT_TRUE(controller);

    nw::model::ModelManager& mm = nw::model::ModelManager::sharedManager();
    mm.appModel().setICloudEnabled(true);
    // An empty project gives a baseline of zero phrases, so a count above zero at the end has to
    // come from the cloud load.
    ASSERT_TRUE(nw::model::store::FileManager::createNewProjectWithError(nullptr));
    nw::dispatch::drainMainQueue();
    ASSERT_EQ(patternPhraseCount(), 0);

    controller->setViewAtIndex(nw::mainscreen::kMainViewAppConfig, true);
    auto* settings = controller->parts().widget<AppConfigView>(nw::mainscreen::kMainViewAppConfig, true);
    ASSERT_TRUE(settings);
    QTest::mouseClick(settings->tabButton(AppConfigView::kFileTabTag), Qt::LeftButton);
    AppConfigFileView& page = settings->fileView();
    QTest::mouseClick(page.userTab(), Qt::LeftButton);
    int row = -1;
    const bool listed = nw::dispatch::runMainQueueUntil(
            [&] {
                // The rows are fetched again on each poll because the cloud row may arrive late.
                // Name and location must both match, or a local project called "Cloud Song" would
                // pass. Until a match, row stays -1, and the assertion below keeps that value from
                // being used as an index.
                const auto& rows = page.list().userFiles();
                for (std::size_t i = 0; i < rows.size(); ++i)
                    if (nw::model::fileNameOfInfo(rows[i]) == "Cloud Song" &&
                        nw::model::locationOfInfo(rows[i]) == nw::model::kLocationCloud)
                        row = int(i);
                return row >= 0;
            },
            10);
    ASSERT_TRUE(listed) << "the cloud row never came";
    ASSERT_TRUE(page.cellForRow(row));
    EXPECT_FALSE(page.cellForRow(row)->cloudIcon()->isHidden());
    EXPECT_TRUE(page.cellForRow(row)->cloudIcon()->isSelected());

    // The first start's questions (sharing content through the cloud) are answered first.
    for (int i = 0; i < 5 && nw::app::ModalDialogView::isDialogShowing(); ++i) {
        for (QWidget* w : nw::app::AppWindow::keyWindow()->rootView()->findChildren<QWidget*>())
            if (auto* d = dynamic_cast<nw::app::ModalDialogView*>(w); d && d->isShown()) {
                // One dialog is answered per pass, by cancel where there is such a button and
                // otherwise by OK. The search then starts afresh, since the click can change the
                // widgets that were just listed.
                QTest::mouseClick(d->cancelButton() ? d->cancelButton() : d->okButton(), Qt::LeftButton);
                break;
            }
        nw::dispatch::drainMainQueue();
    }
    ASSERT_FALSE(nw::app::ModalDialogView::isDialogShowing());
    // The position is relative to the cell: a cell 44 high is clicked at (20, 22).
    QTest::mouseClick(page.cellForRow(row), Qt::LeftButton, {}, QPoint(20, page.cellForRow(row)->height() / 2));
    QTest::mouseClick(page.loadButton(), Qt::LeftButton);
    // Checked before the main queue runs again, while the load is still pending.
    EXPECT_TRUE(page.loadingCloudProject());
    ASSERT_TRUE(nw::dispatch::runMainQueueUntil([&] { return !page.loadingCloudProject(); }, 10));
    // The result is not checked here; if no phrase arrives in 5 seconds, the last expectation
    // fails.
    nw::dispatch::runMainQueueUntil([] { return patternPhraseCount() > 0; }, 5);
    ASSERT_TRUE(mm.appModel().activeFileInfo());
    EXPECT_EQ(nw::model::fileNameOfInfo(*mm.appModel().activeFileInfo()), "Cloud Song");
    EXPECT_EQ(nw::model::locationOfInfo(*mm.appModel().activeFileInfo()), nw::model::kLocationCloud);
    EXPECT_GT(patternPhraseCount(), 0);
}

TEST(CloudStart, TheAppStartsInACloudHomeAndStopsOnSigterm) {
    nw::testing::TestHome home;
    prepareCloudHome(home);
    nw::testing::ChildProcess app({NW_NOTEWEAVE_BIN}, std::chrono::seconds(60));
    ASSERT_TRUE(app.waitForLine("noteweave: started", std::chrono::seconds(30))) << app.standardError();
    // Sent only after the started line, because SIGTERM's default action would kill a process that
    // has no handler yet, and the exit code of 0 would not be reached.
    ASSERT_TRUE(app.signal(SIGTERM));
    EXPECT_EQ(app.wait(std::chrono::seconds(10)), 0) << app.standardError();
}

}  // namespace
