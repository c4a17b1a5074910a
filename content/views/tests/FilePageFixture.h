// What the file page's tests stand on: a home of their own with a Documents
// folder and an installed-projects folder, the store wired to a recording
// cloud with an account, the cloud switch on, a recording mirror for the
// page, the app's window (dialogs and the busy overlay lie over its root)
// and a manual clock. Main thread.
#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/controls/views/ViewTags.h"
#include "app/shell/AppWindow.h"
#include "app/shell/Localization.h"
#include "app/shell/testing/WidgetTestApp.h"
#include "content/views/AppConfigFileView.h"
#include "content/views/FilePageCloud.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/ViewStates.h"
#include "model/store/FileManager.h"
#include "model/store/StoreServices.h"
#include "model/store/tests/StoreFakes.h"
#include "model/tests/ModelFakes.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Paths.h"

namespace nw::content::views::testing {

// A cloud project's container address.
inline std::string cloudAddress(const std::string& name) {
    std::string out = "file:///cloud/Documents/";
    // Only spaces are escaped, which is enough for the names used here: "Tune One.nwv1" ends the
    // address as "Tune%20One.nwv1".
    for (char c : name) out += c == ' ' ? std::string("%20") : std::string(1, c);
    return out;
}
using RecordingStoreCloud = model::store::testing::FakeCloud;

// The page's mirror: the store cloud's list, the calls recorded, conflicts as set.
struct RecordingMirror : FilePageCloud {
    // The same fake the store uses, set in SetUp(). metafileProjects() dereferences it, so it must
    // be set before a page asks for its list.
    std::shared_ptr<RecordingStoreCloud> store;
    std::vector<std::string> calls;
    ConflictFiles conflicts;
    // The two answers are returned after the call is recorded, so a refused operation still
    // appears in calls.
    bool resolveAnswer = true;
    bool copyAnswer = true;
    std::vector<std::string> metafileProjects() const override { return store->metafileProjects(); }
    void startMonitoring() override { calls.push_back("startMonitoring"); }
    void stopMonitoring() override { calls.push_back("stopMonitoring"); }
    void synchronize() override { calls.push_back("synchronize"); }
    ConflictFiles conflictFileVersionWithFileName(const std::string& name) override {
        calls.push_back("conflicts " + name);
        // The whole map is returned whatever name was asked for; picking the entry that belongs to
        // the file is left to the page.
        return conflicts;
    }
    bool resolveConflictFileName(const std::string& name, const plist::Dictionary& entry) override {
        auto device = entry.find("kCloudConflictDeviceKey");
        // Records the chosen version by its device, or "?" when the entry has no such key or its
        // value is not a string.
        calls.push_back("resolve " + name + " " +
                        (device != entry.end() && device->second.asString() ? *device->second.asString() : "?"));
        return resolveAnswer;
    }
    bool copyLocalFilePathToiCloudFileName(const std::filesystem::path& local, const std::string& name) override {
        // Only the last part of the local path is recorded, so expectations do not depend on the
        // test's temporary folder. No file is copied.
        calls.push_back("copyToCloud " + local.filename().string() + " " + name);
        return copyAnswer;
    }
};

// Each test gets fresh fakes and a fresh folder, but the model manager, the view states and the
// store's hooks are shared by the whole process. SetUp() therefore sets the shared state the page
// reads, and TearDown() takes the fakes out again before they are destroyed.
class FilePageTest : public app::testing::WidgetTest {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart, and the counter does so
        // for the tests within one process.
        home = std::filesystem::temp_directory_path() /
               ("nw-filepage-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::remove_all(home);
        // Set before the store is asked for its Documents path on the next line.
        setenv("NOTEWEAVE_HOME", home.c_str(), 1);
        docs = *model::store::FileManager::documentsDirectoryPath();
        installed = home / "installed";
        std::filesystem::create_directories(docs);
        std::filesystem::create_directories(installed);
        std::filesystem::create_directories(foundation::temporaryDirectory());  // where ".icloud" lives
        // The path is captured by value, so the hook does not refer to the fixture's own member.
        model::store::FileManager::setInstalledProjectsDirectory(
                [dir = installed]() -> std::optional<std::filesystem::path> { return dir; });
        store->calls.clear();
        // Page and store now see one cloud: a list set by setCloudProjects() reaches both.
        mirror->store = store;
        model::store::FileManager::setCloud(store);
        FilePageCloud::setForTesting(mirror);
        mm.setContentCatalog(catalog);
        mm.newProject();
        mm.appModel().setICloudEnabled(true);
        mm.appModel().setActiveFileInfo(std::nullopt);
        mm.appModel().setIsEditing(false);
        model::ViewStates::sharedInstance().setAppConfigFilePresetSelected(false);
        window = std::make_unique<app::AppWindow>();
        window->makeKey();
    }
    // The cloud's projects, by file name.
    void setCloudProjects(const std::vector<std::string>& names) {
        // Replaces the list rather than adding to it. A page that is already showing needs
        // update() before its rows follow.
        store->projects.clear();
        for (const auto& n : names) store->projects.push_back(cloudAddress(n));
    }
    void TearDown() override {
        // Dialogs are children of the window's root, so they are closed while the window still
        // exists. Work left on the main queue is drained after the window has gone but while the
        // fakes and the folder are still in place.
        closeDialogs();
        app::FullScreenIndicatorView::sharedView().hide();
        window.reset();
        time.drain();
        FilePageCloud::setForTesting(nullptr);
        model::store::FileManager::setCloud(nullptr);
        model::store::FileManager::setInstalledProjectsDirectory({});
        mm.setContentCatalog(nullptr);
        model::setDeviceClass(model::DeviceClass::Tablet);
        std::filesystem::remove_all(home);
        WidgetTest::TearDown();
    }
    static int& counter() {
        // One count for all tests of the process; a member would start again at 0 with each new
        // fixture.
        static int n = 0;
        return n;
    }
    // A real project file, saved by the store.
    void saveProject(const std::string& name, const std::filesystem::path& folder) {
        std::int32_t error = -1;
        // The open project is remembered and put back, so making a file does not change which row
        // is bold.
        const auto active = mm.appModel().activeFileInfo();  // a save names the file the open project
        ASSERT_TRUE(model::store::FileManager::saveProjectFileWithName(name, model::kLocationDocuments, &error)) << name;
        mm.appModel().setActiveFileInfo(active);
        // The store saves into Documents, so a file meant for elsewhere is moved afterwards:
        // "Preset A" for the installed folder starts as a Documents file and leaves none behind
        // there.
        if (folder != docs) std::filesystem::rename(docs / (name + ".nwv1"), folder / (name + ".nwv1"));
    }
    std::unique_ptr<AppConfigFileView> makePage() {
        // The page has both a parent and a unique_ptr. The test's local pointer goes before
        // TearDown() resets the window, so the page is deleted once.
        auto page = std::make_unique<AppConfigFileView>(QPoint(0, 0), window->rootView());
        page->show();
        // Showing the page starts the monitoring, and those calls are dropped here so that a
        // test's expectations begin with its own actions.
        mirror->calls.clear();
        return page;
    }
    // The visible rows: name, "@3" for a cloud row, "*" when bold.
    static std::vector<std::string> shownRows(const AppConfigFileView& page) {
        std::vector<std::string> out;
        // The loop ends at the first index without a cell. The marks are added in a fixed order,
        // so an open cloud project reads "Song 10@3*".
        for (int row = 0; FileTableCell* cell = page.cellForRow(row); ++row) {
            std::string s = cell->nameLabel()->text().toStdString();
            if (!cell->cloudIcon()->isHidden() && cell->cloudIcon()->isSelected()) s += "@3";
            if (cell->nameLabel()->font().bold()) s += "*";
            out.push_back(s);
        }
        return out;
    }
    static std::string messageOf(app::ModalDialogView* dialog) {
        // A missing dialog and a missing label give different texts, so a failed comparison tells
        // which one it was.
        if (!dialog) return "(no dialog)";
        auto* label = qobject_cast<QLabel*>(app::viewWithTag(dialog, app::ModalDialogView::kMessageTag));
        return label ? label->text().toStdString() : "(no message)";
    }
    static std::string text(const std::string& key) {
        // Checks the key as well, so a misspelt key fails the test by itself.
        EXPECT_TRUE(app::hasLocalizedString(key)) << key;
        return app::localizedString(key);
    }
    // Answers the page's shown dialog and runs what it asked for.
    void answer(AppConfigFileView& page, bool ok, const std::optional<std::string>& name = std::nullopt) {
        app::ModalDialogView* dialog = page.lastDialog();
        ASSERT_TRUE(dialog && dialog->isShown());
        // Without a name the field keeps what the page put there, which is how tests accept the
        // suggested name.
        if (name) dialog->nameField()->setText(QString::fromStdString(*name));
        QTest::mouseClick(ok ? dialog->okButton() : dialog->cancelButton(), Qt::LeftButton);
        // Runs what the click queued, so a follow-up dialog or a changed file can be checked as
        // soon as this returns.
        time.drain();
    }
    void closeDialogs() {
        if (!window) return;
        for (QWidget* w : window->rootView()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (auto* d = dynamic_cast<app::ModalDialogView*>(w)) d->hide();
        time.drain();
    }
    static void tapRow(AppConfigFileView& page, int row) {
        FileTableCell* cell = page.cellForRow(row);
        ASSERT_TRUE(cell);
        QTest::mouseClick(cell, Qt::LeftButton, {}, QPoint(20, cell->height() / 2));
    }
    bool fileExists(const std::string& name) const { return std::filesystem::exists(docs / (name + ".nwv1")); }

    // Declared first and so destroyed last, after the window and the fakes.
    app::testing::ManualMainClock time;
    model::ModelManager& mm = model::ModelManager::sharedManager();
    std::shared_ptr<model::testing::FakeCatalog> catalog = std::make_shared<model::testing::FakeCatalog>();
    std::shared_ptr<RecordingStoreCloud> store = std::make_shared<RecordingStoreCloud>();
    std::shared_ptr<RecordingMirror> mirror = std::make_shared<RecordingMirror>();
    std::filesystem::path home, docs, installed;
    std::unique_ptr<app::AppWindow> window;
};

}  // namespace nw::content::views::testing
