// Screenshots of the project file page in the app's window, each of the
// root's size, on a tablet and a phone: the user tab with device and cloud
// rows, the preset tab, a cloud row moving with its spinner, and the cloud
// conflict question over the page.
#include "FilePageFixture.h"

#include <QImage>

namespace nw::content::views::testing {
namespace {

// Adds one helper to the file page's fixture; window, clock, folders and cloud mirror come from
// the base.
class FilePageScreenshots : public FilePageTest {
protected:
    void shoot(const std::string& name) {
        // Work waiting on the main queue is run before the grab, so the picture shows its result.
        time.drain();
        const QImage image = window->rootView()->grab().toImage();
        EXPECT_EQ(image.size(), app::AppWindow::rootSizeForDeviceClass()) << name;
        const auto path = app::testing::screenshotPath(name);
        ASSERT_TRUE(image.save(QString::fromStdString(path.string()))) << path;
    }
};

TEST_F(FilePageScreenshots, EachTabACloudRowAndTheConflictQuestionOnBothDevices) {
    for (const auto& [device, suffix] : {std::pair{model::DeviceClass::Tablet, "tablet"},
                                         std::pair{model::DeviceClass::Phone, "phone"}}) {
        // The device class comes before the window, whose root size depends on it; for the same
        // reason each device gets a new window.
        model::setDeviceClass(device);
        // The shared ViewStates keeps the chosen tab, and the round before ended on the preset
        // tab, so the user tab is chosen again here.
        model::ViewStates::sharedInstance().setAppConfigFilePresetSelected(false);
        window = std::make_unique<app::AppWindow>();
        window->makeKey();
        QPalette black = window->rootView()->palette();
        black.setColor(QPalette::Window, QColor(0x20, 0x22, 0x28));
        window->rootView()->setPalette(black);
        window->rootView()->setAutoFillBackground(true);
        for (const char* name : {"Song 10", "song 2", "Ballad", "Groove 3"}) saveProject(name, docs);
        saveProject("Factory Pop", installed);
        // "Song 10" is also saved on the device, while "Cloud Song" is in the cloud only.
        setCloudProjects({"Song 10.nwv1", "Cloud Song.nwv1"});
        mm.appModel().setActiveFileInfo(model::makeProjectFileInfo("Song 10", 3));
        const int top = model::isPhone() ? 60 : 200;
        auto page = std::make_unique<AppConfigFileView>(QPoint(0, 0), window->rootView());
        page->move((window->rootView()->width() - page->width()) / 2, top);
        page->show();
        tapRow(*page, 1);
        SCOPED_TRACE(suffix);
        // The order ignores case and reads digits as numbers, so "song 2" comes before "Song 10".
        // The project that is both on the device and in the cloud has a row for each.
        ASSERT_EQ(shownRows(*page), (std::vector<std::string>{"Ballad", "Cloud Song@3", "Groove 3", "song 2",
                                                              "Song 10", "Song 10@3*"}));
        shoot(std::string("filepage-local-") + suffix + ".png");

        // A cloud row on its way to the device, its spinner turning.
        page->cellForRow(1)->cloudIcon()->click();
        // Row 1, counted from 0, is "Cloud Song". The manual clock moves only by this quarter of a
        // second, which leaves the spinner part way round.
        time.advance(0.25);
        ASSERT_TRUE(page->cellForRow(1)->spinner()->isAnimating());
        shoot(std::string("filepage-cloudrow-") + suffix + ".png");

        // The conflict question over the page.
        mirror->conflicts = {{"Cloud Song.nwv1",
                              plist::Array{plist::Value(plist::Dictionary{
                                                   {"kCloudConflictDeviceKey", std::string("Studio desktop")},
                                                   {"kCloudConflictDateKey", plist::Value(plist::Date{7.9e8})}}),
                                           plist::Value(plist::Dictionary{
                                                   {"kCloudConflictDeviceKey", std::string("Laptop")},
                                                   {"kCloudConflictDateKey", plist::Value(plist::Date{8.0e8})}})}}};
        // The conflict was only put into the mirror, so the page has to read its files again
        // before the tap selects the row and Load asks the question.
        page->updateLocalFiles();
        tapRow(*page, 1);
        QTest::mouseClick(page->loadButton(), Qt::LeftButton);
        ASSERT_TRUE(page->lastDialog() &&
                    page->lastDialog()->type() == app::ModalDialogType::ModalDialogTypeConflictResolution);
        shoot(std::string("filepage-conflict-") + suffix + ".png");
        closeDialogs();

        QTest::mouseClick(page->presetTab(), Qt::LeftButton);
        shoot(std::string("filepage-preset-") + suffix + ".png");
        // The page goes first, then the conflicts and the saved projects, so the second device
        // starts from the same rows as the first.
        page.reset();
        mirror->conflicts.clear();
        for (const auto& e : std::filesystem::directory_iterator(docs)) std::filesystem::remove_all(e.path());
    }
}

}  // namespace
}  // namespace nw::content::views::testing
