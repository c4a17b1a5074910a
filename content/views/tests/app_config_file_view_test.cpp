// The project file page through QTest on its real widgets over the real
// project store in a home of the test's own: the user list's order with one
// row per location and the open project bold; the covers of each tab; the
// selection after a deletion; the swipe; taps under a dialog; the error
// messages of the commands; the cloud icon's moves both ways; the cloud load
// and save; the conflict question; the monitoring while shown.
#include "FilePageFixture.h"

#include "app/controls/ControlImages.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::content::views::testing {
namespace {

using model::makeProjectFileInfo;

// Names compare without regard to case and with digits as numbers: 2 comes before 10, while plain
// character order would put "Song 10" ahead of "song 2". Where a name exists in both places, the
// device's row comes before the cloud's.
TEST_F(FilePageTest, UserRowsSortByNumberWithOneRowPerLocationAndTheOpenProjectBold) {
    saveProject("Song 10", docs);
    saveProject("song 2", docs);
    setCloudProjects({"Song 10.nwv1"});
    // Location 3 is the cloud and 2 the device. Both rows have the same name, so the bold mark has
    // to compare the location too.
    mm.appModel().setActiveFileInfo(makeProjectFileInfo("Song 10", 3));
    auto page = makePage();
    EXPECT_EQ(shownRows(*page), (std::vector<std::string>{"song 2", "Song 10", "Song 10@3*"}));

    // The device's Song 10 is the open one now.
    mm.appModel().setActiveFileInfo(makeProjectFileInfo("Song 10", 2));
    page->update();
    EXPECT_EQ(shownRows(*page), (std::vector<std::string>{"song 2", "Song 10*", "Song 10@3"}));

    // Without the cloud switch the cloud rows go and no row has an icon.
    mm.appModel().setICloudEnabled(false);
    page->update();
    EXPECT_EQ(shownRows(*page), (std::vector<std::string>{"song 2", "Song 10*"}));
    EXPECT_TRUE(page->cellForRow(0)->cloudIcon()->isHidden());
    // Two rows are left, at 0 and 1, so index 2 has no cell.
    EXPECT_FALSE(page->cellForRow(2));
}

// Runs the page through three combinations of tab and user files and compares every command's
// cover, enabled state and reaction to a press with one table.
TEST_F(FilePageTest, EachTabCoversTheCommandsItCannotUse) {
    saveProject("Preset A", installed);
    struct Case {
        bool preset;
        bool userRows;
        // The rename value also stands for Delete; the two are expected to be available together.
        bool load, save, rename;
    };
    const Case cases[] = {
        {true, true, true, false, false},    // presets exist, yet no Save, Rename or Delete
        {false, false, false, true, false},  // an empty user list: Save only
        {false, true, true, true, true},
    };
    for (const Case& c : cases) {
        // The cases share one folder, so each puts "Mine" in the state it needs: saved for the
        // first, removed for the second, saved again for the third.
        if (c.userRows) saveProject("Mine", docs);
        else std::filesystem::remove(docs / "Mine.nwv1");
        // A new page for each case reads the files afresh and has had no dialog yet, which the
        // lastDialog() check below relies on.
        auto page = makePage();
        QTest::mouseClick(c.preset ? page->presetTab() : page->userTab(), Qt::LeftButton);
        SCOPED_TRACE(::testing::Message() << "preset " << c.preset << " user rows " << c.userRows);
        EXPECT_EQ(page->presetTab()->isSelected(), c.preset);
        EXPECT_EQ(model::ViewStates::sharedInstance().appConfigFilePresetSelected(), c.preset);
        const bool enabled[] = {c.load, c.save, c.rename, c.rename};
        app::CustomButton* buttons[] = {page->loadButton(), page->saveButton(), page->renameButton(),
                                        page->deleteButton()};
        for (int i = 0; i < 4; ++i) {
            // The covers have consecutive tags in the order of the buttons array: Load, Save,
            // Rename, Delete. Changing one order without the other would pair a button with the
            // wrong cover.
            QWidget* cover = app::viewWithTag(page.get(), kLoadCoverTag + i);
            ASSERT_TRUE(cover);
            EXPECT_EQ(cover->isHidden(), enabled[i]) << kLoadCoverTag + i;
            EXPECT_EQ(buttons[i]->isEnabled(), enabled[i]) << kLoadCoverTag + i;
            // A press on a covered button reaches the cover, never the button.
            if (!enabled[i]) {
                // childAt() gives the topmost child at that point, so this proves that the cover
                // lies above the button and not merely that it is visible.
                EXPECT_EQ(page->childAt(buttons[i]->geometry().center()), cover);
                QTest::mouseClick(page.get(), Qt::LeftButton, {}, buttons[i]->geometry().center());
                EXPECT_FALSE(page->lastDialog());
            }
        }
        EXPECT_TRUE(page->newButton()->isEnabled());
        EXPECT_TRUE(page->exportButton()->isEnabled());
        if (c.preset) {
            const auto rows = shownRows(*page);  // the bundle's projects and the installed ones
            EXPECT_NE(std::find(rows.begin(), rows.end(), "Preset A"), rows.end());
        }
    }
}

// After a deletion the selection stays within the shorter list: with rows 0 to 2 and row 2
// deleted, it moves to 1. When the only row goes, the index is -1 and Delete is disabled.
TEST_F(FilePageTest, DeletingTheLastRowSelectsTheNewLastAndTheOnlyRowLeavesNone) {
    for (const char* name : {"A", "B", "C"}) saveProject(name, docs);
    auto page = makePage();
    tapRow(*page, 2);
    EXPECT_TRUE(page->cellForRow(2)->isSelected());
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileDeleteFromLocalSingle"));
    // The confirming button is the destructive (red) one.
    EXPECT_EQ(page->lastDialog()->okButton()->image(app::CustomButton::State::Normal),
              app::deviceImage("nw_btn_popup_plainred_off.png"));
    // Cancel comes first, so that the same question can be asked again and confirmed on the
    // unchanged list.
    answer(*page, false);  // cancelled: nothing goes
    EXPECT_TRUE(fileExists("C"));
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    answer(*page, true);
    EXPECT_FALSE(fileExists("C"));
    EXPECT_EQ(shownRows(*page), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(page->list().selectedUserFileIndex(), 1);
    EXPECT_TRUE(page->cellForRow(1)->isSelected());
    EXPECT_FALSE(page->cellForRow(0)->isSelected());

    // These files are removed behind the page's back, so updateLocalFiles() has to run before row
    // 0 is "Only".
    for (const char* name : {"A", "B"}) std::filesystem::remove(docs / (std::string(name) + ".nwv1"));
    saveProject("Only", docs);
    page->updateLocalFiles();
    tapRow(*page, 0);
    QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
    answer(*page, true);
    EXPECT_TRUE(shownRows(*page).empty());
    EXPECT_EQ(page->list().selectedUserFileIndex(), -1);
    EXPECT_FALSE(page->deleteButton()->isEnabled());
}

// Both drags go leftwards at one height and differ only in length: half the swipe distance, then
// ten pixels more than it. Only the longer one removes the file, and it does so without a dialog.
TEST_F(FilePageTest, ASwipeAcrossARowDeletesWithoutAQuestionAndAShortDragDoesNothing) {
    for (const char* name : {"A", "B"}) saveProject(name, docs);
    auto page = makePage();
    FileTableCell* cell = page->cellForRow(0);
    const int y = cell->height() / 2;
    // A drag shorter than a swipe neither deletes nor selects.
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(200, y));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(200 - FileTableCell::swipeDistance() / 2, y));
    EXPECT_TRUE(fileExists("A"));
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(300, y));
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(300 - FileTableCell::swipeDistance() - 10, y));
    EXPECT_FALSE(fileExists("A"));
    EXPECT_FALSE(app::ModalDialogView::isDialogShowing());
    EXPECT_EQ(shownRows(*page), (std::vector<std::string>{"B"}));
}

// Opens the rename dialog and then clicks five commands and the row's cloud icon in turn. The last
// dialog must stay the same object, which shows that no click opened another one, and neither the
// cloud nor the file may be touched.
TEST_F(FilePageTest, TapsWhileADialogShowsDoNothing) {
    saveProject("A", docs);
    saveProject("Preset", installed);
    auto page = makePage();
    tapRow(*page, 0);
    QTest::mouseClick(page->renameButton(), Qt::LeftButton);
    QPointer<app::ModalDialogView> rename = page->lastDialog();
    ASSERT_TRUE(rename && rename->isShown());
    for (app::CustomButton* b : {page->newButton(), page->loadButton(), page->saveButton(), page->deleteButton(),
                                 page->renameButton(), page->cellForRow(0)->cloudIcon()}) {
        // click() goes straight to the button, so nothing lying over it can catch the tap; the
        // refusal has to come from the controls themselves.
        b->click();
        time.drain();
        EXPECT_EQ(page->lastDialog(), rename.data()) << b->accessibleName().toStdString();
    }
    EXPECT_TRUE(store->calls.empty());
    EXPECT_TRUE(fileExists("A"));
    answer(*page, false);
    EXPECT_FALSE(app::ModalDialogView::isDialogShowing());
    // With no dialog the same tap asks again.
    page->deleteButton()->click();
    EXPECT_NE(page->lastDialog(), nullptr);
}

// Each refusal must show its own message and leave both files as they were. An accepted rename
// then has to carry the open project and the selection along.
TEST_F(FilePageTest, RenameAndSaveShowTheMessageOfEachRefusal) {
    saveProject("A", docs);
    saveProject("B", docs);
    struct Case {
        const char* command;
        const char* name;
        const char* key;
    };
    const Case cases[] = {
        {"rename", "B", "FileRenameErrorExisting"},
        {"rename", "A", "FileRenameErrorSameName"},
        {"rename", "x/y", "FileRenameErrorInvalidName"},
        {"save", "a:b", "FileSaveErrorInvalidName"},
    };
    auto page = makePage();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.name);
        // Row 0 is "A" in every round, as no refused command changes the list. That makes "B" an
        // existing name and "A" the file's own name.
        tapRow(*page, 0);
        QTest::mouseClick(std::string(c.command) == "rename" ? page->renameButton() : page->saveButton(),
                          Qt::LeftButton);
        // The first answer gives the name and brings up the error; the one below closes that
        // error, since an open dialog would block the next round's taps.
        answer(*page, true, std::string(c.name));
        EXPECT_EQ(messageOf(page->lastDialog()), text(c.key));
        answer(*page, true);
        EXPECT_EQ(shownRows(*page), (std::vector<std::string>{"A", "B"}));
    }
    // A good name renames the file, and the open project follows it.
    mm.appModel().setActiveFileInfo(makeProjectFileInfo("A", 2));
    tapRow(*page, 0);
    QTest::mouseClick(page->renameButton(), Qt::LeftButton);
    EXPECT_EQ(page->lastDialog()->nameField()->text(), "A");
    answer(*page, true, std::string("C"));
    EXPECT_TRUE(fileExists("C"));
    // "C" sorts after "B", so the renamed file moves from row 0 to row 1. The star shows that the
    // open project's info took the new name.
    EXPECT_EQ(shownRows(*page), (std::vector<std::string>{"B", "C*"}));
    // The selection follows the file to its new row instead of staying at index 0.
    EXPECT_EQ(page->list().selectedUserFileIndex(), 1);
}

// Saves over a device file first and then over the open cloud project. The second goes through a
// working copy in the temporary folder, which is copied to the cloud under the project's own name.
TEST_F(FilePageTest, SavingAsksBeforeItOverwritesAndTheOpenCloudProjectGoesBackToTheCloud) {
    saveProject("A", docs);
    auto page = makePage();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    answer(*page, true, std::string("A"));
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileSaveOverwritting"));
    answer(*page, true);
    // Lets the busy overlay of the first save run out, so it cannot reach into the cloud part.
    time.advance(0.6);
    EXPECT_FALSE(app::FullScreenIndicatorView::sharedView().shown());

    // The open cloud project under its own name: saved as ".icloud", copied up.
    setCloudProjects({"Tune.nwv1"});
    mm.appModel().setActiveFileInfo(makeProjectFileInfo("Tune", 3));
    page->update();
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    // The field already holds the open project's name, so the answer below passes no name and
    // still saves as "Tune".
    EXPECT_EQ(page->lastDialog()->nameField()->text(), "Tune");
    answer(*page, true);
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileSaveOverwritting"));
    answer(*page, true);
    EXPECT_EQ(mirror->calls, (std::vector<std::string>{"copyToCloud .icloud.nwv1 Tune.nwv1"}));
    // The working copy is kept after the copy up, and Documents gets no "Tune" of its own.
    EXPECT_TRUE(std::filesystem::exists(foundation::temporaryDirectory() / ".icloud.nwv1"));
    EXPECT_FALSE(fileExists("Tune"));

    // A refused copy says so.
    mirror->copyAnswer = false;
    // The open project is still "Tune", so the same two dialogs come again, one for the name and
    // one for overwriting. The error is the third.
    QTest::mouseClick(page->saveButton(), Qt::LeftButton);
    answer(*page, true);
    answer(*page, true);
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileSaveError"));
}

// Follows the icon through a refused upload, a download that has to make room, a plain download, a
// plain upload and a missing account. Rows are addressed by index, so the list checked first fixes
// what each later tap means.
TEST_F(FilePageTest, TheCloudIconMovesBothWaysAndStepsAsideForTheDevicesName) {
    saveProject("A", docs);
    saveProject("X", docs);
    setCloudProjects({"A.nwv1", "X.nwv1", "Y.nwv1"});
    auto page = makePage();
    ASSERT_EQ(shownRows(*page), (std::vector<std::string>{"A", "A@3", "X", "X@3", "Y@3"}));

    // Device to cloud over an existing cloud name: refused, nothing moves.
    page->cellForRow(0)->cloudIcon()->click();
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileUploadErrorExisting"));
    answer(*page, true);
    EXPECT_TRUE(store->calls.empty());

    // Cloud to device over "X": the device's X becomes "X 2" first, the open project with it.
    mm.appModel().setActiveFileInfo(makeProjectFileInfo("X", 2));
    // Row 3 is "X@3". The fake only records the transfer, so after the device's file is renamed
    // there is no "X" in Documents.
    page->cellForRow(3)->cloudIcon()->click();
    EXPECT_TRUE(fileExists("X 2"));
    EXPECT_FALSE(fileExists("X"));
    EXPECT_EQ(store->calls, (std::vector<std::string>{"toLocal X.nwv1"}));
    // The open project was the device's X, so its info must name the renamed file, or a later save
    // would go to the wrong one.
    EXPECT_EQ(model::fileNameOfInfo(*mm.appModel().activeFileInfo()), "X 2");
    FileTableCell* moving = page->cellForRow(3);
    EXPECT_TRUE(moving->cloudIcon()->isHidden());
    EXPECT_FALSE(moving->spinner()->isHidden());
    EXPECT_TRUE(moving->spinner()->isAnimating());
    // The spinner runs on the test's manual clock, so its frame can only change through the
    // advance below.
    const int frame = moving->spinner()->frame();
    time.advance(0.2);
    EXPECT_NE(moving->spinner()->frame(), frame);

    // A cloud-only project goes down, a device-only one up.
    page->cellForRow(4)->cloudIcon()->click();
    EXPECT_EQ(store->calls.back(), "toLocal Y.nwv1");
    page->updateLocalFiles();  // the reload after the report stops the spinner
    EXPECT_FALSE(page->cellForRow(3)->spinner()->isAnimating());
    // Reduces the list to two rows: with A gone from the disk and only X in the cloud, row 1 is "X
    // 2", a name the cloud does not have. Its upload is therefore accepted.
    std::filesystem::remove(docs / "A.nwv1");
    setCloudProjects({"X.nwv1"});
    page->update();
    ASSERT_EQ(shownRows(*page), (std::vector<std::string>{"X@3", "X 2*"}));
    page->cellForRow(1)->cloudIcon()->click();
    EXPECT_EQ(store->calls.back(), "toCloud X 2.nwv1");

    // Without the cloud the icon only warns.
    store->account = false;
    page->cellForRow(1)->cloudIcon()->click();
    EXPECT_EQ(messageOf(page->lastDialog()), text("iCloudUnusableWarning"));
}

// A cloud load first asks the mirror for conflicts and, having none, copies the project to
// ".icloud.nwv1". The fake accepts the copy but never reports its end, so the loading state and
// the overlay stay until the test clears them.
TEST_F(FilePageTest, ACloudLoadCopiesToTheWorkingCopyAndAFailedCopyClearsItsState) {
    setCloudProjects({"Tune.nwv1"});
    auto page = makePage();
    tapRow(*page, 0);
    QTest::mouseClick(page->loadButton(), Qt::LeftButton);
    EXPECT_EQ(store->calls, (std::vector<std::string>{"copy Tune.nwv1 .icloud.nwv1"}));
    EXPECT_EQ(mirror->calls.back(), "conflicts Tune.nwv1");
    EXPECT_TRUE(page->loadingCloudProject());
    // A local load's overlay is gone well within this second, so one that is still up is not
    // closed by time alone.
    time.advance(1.0);
    EXPECT_TRUE(app::FullScreenIndicatorView::sharedView().shown());  // until the copy reports
    app::FullScreenIndicatorView::sharedView().hide();

    // Stands in for the report that never comes, so that the second load starts from an idle page.
    page->setLoadingCloudProject(false);
    store->copyAnswer = false;
    QTest::mouseClick(page->loadButton(), Qt::LeftButton);
    EXPECT_FALSE(page->loadingCloudProject());
    EXPECT_FALSE(app::FullScreenIndicatorView::sharedView().shown());
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileLoadError"));
}

// Loads a broken file and then a good one. A failed load must not dismiss the balloon; a good one
// dismisses it once, calls the default view hook once and makes the file the open project.
TEST_F(FilePageTest, ALocalLoadAsksWhileEditingAndABrokenFileSaysSo) {
    saveProject("Good", docs);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // page lists the folder. "Broken" sorts before "Good", which makes it row 0.
    std::ofstream(docs / "Broken.nwv1") << "not a project";
    auto page = makePage();
    int dismissed = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            "dismiss_config_balloon", [&](const foundation::Notification&) { ++dismissed; });
    int defaultViews = 0;
    AppConfigFileView::setShowDefaultView([&] { ++defaultViews; });
    tapRow(*page, 0);  // Broken
    QTest::mouseClick(page->loadButton(), Qt::LeftButton);
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileLoadError"));
    answer(*page, true);
    EXPECT_EQ(dismissed, 0);

    // SetUp() turned editing off, so the first load asked nothing. With it on, the page asks
    // before it replaces the project.
    mm.appModel().setIsEditing(true);
    tapRow(*page, 1);
    QTest::mouseClick(page->loadButton(), Qt::LeftButton);
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileLoadClearing"));
    answer(*page, true);
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(defaultViews, 1);
    EXPECT_EQ(model::fileNameOfInfo(*mm.appModel().activeFileInfo()), "Good");
    EXPECT_TRUE(app::FullScreenIndicatorView::sharedView().shown());
    // Together with the next advance this brackets the overlay's end: still up after 0.45 seconds,
    // gone after 0.55.
    time.advance(0.45);
    EXPECT_TRUE(app::FullScreenIndicatorView::sharedView().shown());
    time.advance(0.1);
    EXPECT_FALSE(app::FullScreenIndicatorView::sharedView().shown());
    // The hook is static and its lambda refers to a local counter, so it must be emptied before
    // the test returns. The observer below is removed for the same reason.
    AppConfigFileView::setShowDefaultView({});
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

// With two versions in conflict the page asks before it copies. The chosen version is resolved
// first, and only an accepted resolution leads to the copy.
TEST_F(FilePageTest, AConflictAsksForTheVersionAndARefusedResolutionLoadsNothing) {
    setCloudProjects({"Tune One.nwv1"});
    // The older version, "studio", is listed first. Getting "laptop" from the untouched dialog
    // therefore shows that the page sorted by date, 1.1e9 before 1.0e9, and did not keep the
    // array's order.
    plist::Array entries{plist::Value(plist::Dictionary{{"kCloudConflictDeviceKey", std::string("studio")},
                                                        {"kCloudConflictDateKey", plist::Value(plist::Date{1.0e9})}}),
                         plist::Value(plist::Dictionary{{"kCloudConflictDeviceKey", std::string("laptop")},
                                                        {"kCloudConflictDateKey", plist::Value(plist::Date{1.1e9})}})};
    // The mirror keys its answer by the address's encoded last part; the
    // resolution goes by the file's own name.
    mirror->conflicts = {{"Tune%20One.nwv1", entries}};
    auto page = makePage();
    tapRow(*page, 0);
    QTest::mouseClick(page->loadButton(), Qt::LeftButton);
    ASSERT_TRUE(page->lastDialog());
    EXPECT_EQ(page->lastDialog()->type(), app::ModalDialogType::ModalDialogTypeConflictResolution);
    // Nothing may be copied while the question is still open.
    EXPECT_TRUE(store->calls.empty());
    // Row 0 comes selected: the newest first.
    answer(*page, true);
    EXPECT_EQ(mirror->calls.back(), "resolve Tune One.nwv1 laptop");
    EXPECT_EQ(store->calls, (std::vector<std::string>{"copy Tune One.nwv1 .icloud.nwv1"}));
    app::FullScreenIndicatorView::sharedView().hide();

    mirror->resolveAnswer = false;
    page->setLoadingCloudProject(false);
    QTest::mouseClick(page->loadButton(), Qt::LeftButton);
    answer(*page, true);
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileConflictResolutionError"));
    // Still the one copy from the accepted round; the refused one added none.
    EXPECT_EQ(store->calls.size(), 1u);
}

// Being usable takes both the switch and an account. Hiding the page stops the monitoring in each
// case, while showing it starts and synchronizes only when both are there.
TEST_F(FilePageTest, AShownPageMonitorsTheCloudOnlyWhileItIsUsable) {
    auto page = makePage();
    page->setHidden(true);
    EXPECT_EQ(mirror->calls, (std::vector<std::string>{"stopMonitoring"}));
    page->setHidden(false);
    // The list was not cleared after hiding, so the first stop is still in front.
    EXPECT_EQ(mirror->calls, (std::vector<std::string>{"stopMonitoring", "startMonitoring", "synchronize"}));
    mirror->calls.clear();
    mm.appModel().setICloudEnabled(false);
    page->hide();
    page->show();
    EXPECT_EQ(mirror->calls, (std::vector<std::string>{"stopMonitoring"}));
    mm.appModel().setICloudEnabled(true);
    store->account = false;
    page->setHidden(true);
    page->setHidden(false);
    // One stop comes from the hide with the switch off and one from the hide without an account.
    // Neither showing added a start.
    EXPECT_EQ(mirror->calls, (std::vector<std::string>{"stopMonitoring", "stopMonitoring"}));
}

// Confirming the question leads straight to a second dialog, the one for the new project.
// Accepting that unchanged keeps the section length of 16 set here and ends the editing state.
TEST_F(FilePageTest, ANewProjectAsksWhileEditingThenTakesTheDialogsChoices) {
    auto page = makePage();
    mm.appModel().setIsEditing(true);
    mm.appModel().setNewSectionLength(16);
    QTest::mouseClick(page->newButton(), Qt::LeftButton);
    EXPECT_EQ(messageOf(page->lastDialog()), text("FileNewClearing"));
    answer(*page, true);
    ASSERT_TRUE(page->lastDialog());
    EXPECT_EQ(page->lastDialog()->type(), app::ModalDialogType::ModalDialogTypeNewProject);
    answer(*page, true);
    EXPECT_EQ(mm.appModel().newSectionLength(), 16.0);
    EXPECT_FALSE(mm.appModel().isEditing());
}

}  // namespace
}  // namespace nw::content::views::testing

namespace nw::content::views::testing {
namespace {

TEST_F(FilePageTest, TheMixDownAndAudioLibraryButtonsReachTheExportCommands) {
    auto page = makePage();
    // The view states are shared between tests, so the mode is set explicitly before the first
    // click is expected to turn it on.
    model::ViewStates::sharedInstance().setMixdownMode(false);
    QTest::mouseClick(page->mixdownButton(), Qt::LeftButton);
    EXPECT_TRUE(model::ViewStates::sharedInstance().mixdownMode());
    EXPECT_TRUE(page->mixdownButton()->isSelected());
    QTest::mouseClick(page->mixdownButton(), Qt::LeftButton);
    EXPECT_FALSE(page->mixdownButton()->isSelected());

    int shown = 0;
    auto token = foundation::NotificationCenter::defaultCenter().addObserver(
            "show_audio_library", [&](const foundation::Notification&) { ++shown; });
    QTest::mouseClick(page->audioLibraryButton(), Qt::LeftButton);
    EXPECT_EQ(shown, 1);

    // Under a dialog neither changes anything.
    saveProject("A", docs);
    // The page was made before "A" was saved, so it has to read the folder again before row 0 can
    // be tapped.
    page->updateLocalFiles();
    tapRow(*page, 0);
    QTest::mouseClick(page->renameButton(), Qt::LeftButton);
    ASSERT_TRUE(app::ModalDialogView::isDialogShowing());
    QTest::mouseClick(page->mixdownButton(), Qt::LeftButton);
    QTest::mouseClick(page->audioLibraryButton(), Qt::LeftButton);
    // The mode was off before the dialog opened, so a click that got through would have turned it
    // on.
    EXPECT_FALSE(model::ViewStates::sharedInstance().mixdownMode());
    EXPECT_FALSE(page->mixdownButton()->isSelected());
    EXPECT_EQ(shown, 1);
    // The observer refers to the local counter and must not outlive it. The rename dialog is still
    // open here and is closed by TearDown().
    foundation::NotificationCenter::defaultCenter().removeObserver(token);
}

}  // namespace
}  // namespace nw::content::views::testing
