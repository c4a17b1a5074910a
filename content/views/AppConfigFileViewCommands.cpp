// The page's commands: New, Load, Save, Rename, Delete, the cloud icon, and
// the questions, messages and busy overlay around them.
#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>

#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Localization.h"
#include "content/views/AppConfigFileView.h"
#include "content/views/FileExport.h"
#include "content/views/FilePageCloud.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/ViewStates.h"
#include "model/store/FileManager.h"
#include "model/store/StoreUtility.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"

namespace nw::content::views {

using app::ModalDialogType;
using app::ModalDialogView;
using model::store::FileManager;

namespace {

// finishedLoadOrNew posts this name. An observer has to register with the same string, so changing
// it here alone would cut the balloon's dismissal off.
constexpr const char* kDismissConfigBalloon = "dismiss_config_balloon";
// Added to a bare project name where a cloud file name is needed: "Song" becomes "Song.nwv1". The
// FileManager calls below take the name without it.
constexpr const char* kProjectExtension = ".nwv1";
constexpr double kOverlayHideDelay = 0.5;

// One hook serves the whole process, not one page. The function-local static is built on first
// use, so it does not depend on the order in which other statics start up. It is empty until
// setShowDefaultView fills it, which is why finishedLoadOrNew tests it before the call.
std::function<void()>& showDefaultViewHook() {
    static std::function<void()> hook;
    return hook;
}

model::AppModel& settings() { return model::ModelManager::sharedManager().appModel(); }

QString text(const std::string& s) { return QString::fromStdString(s); }

// A confirmed action runs once the dialog has closed, on a later pass of the main queue.
void afterDialog(std::function<void()> action) { dispatch::mainQueue()->async(std::move(action)); }

}  // namespace

// Replaces the hook for all instances at once; an empty function switches the step off.
void AppConfigFileView::setShowDefaultView(std::function<void()> show) { showDefaultViewHook() = std::move(show); }

// New, Load, Save, Rename, Delete and the cloud icon ask this first, so a tap cannot stack a
// second dialog on an open one. The steps that follow a confirmed answer do not ask again: they
// run from afterDialog, once the first dialog has closed.
bool AppConfigFileView::isCommandBlocked() const { return ModalDialogView::isDialogShowing(); }

// Empty both when no project is open and when the open one carries no name. The Save question then
// starts without a preset.
std::optional<std::string> AppConfigFileView::activeProjectName() const {
    const auto& active = settings().activeFileInfo();
    return active ? model::fileNameOfInfo(*active) : std::nullopt;
}

// ---- Dialogs and the overlay ----

void AppConfigFileView::showError(const std::string& key) {
    // The dialog is made on the heap because it has to outlive this call while the user reads it.
    // It is deleted here only when it did not come up. The key is looked up in the localized
    // strings, so callers pass a key, not a sentence.
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeMessage, "Error", std::nullopt, "OK", false);
    dialog->setMessageLabelText(text(app::localizedString(key)));
    lastDialog_ = dialog;
    dialog->showWithCompletion([] {});
    if (!dialog->isShown()) delete dialog;
}

// Returns at once; the answer comes later. `then` must therefore own what it needs, by copy or
// QPointer, and must not refer to the caller's locals. It runs only on OK; a cancel simply drops
// it.
void AppConfigFileView::confirm(const std::string& title, const std::string& okTitle, const std::string& messageKey,
                                bool destructive, std::function<void()> then) {
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeConfirmation, text(title), QString("CANCEL"),
                                       text(okTitle), destructive);
    dialog->setMessageLabelText(text(app::localizedString(messageKey)));
    lastDialog_ = dialog;
    dialog->showWithConfirmationResult([then = std::move(then)](bool cancelled) {
        // This lambda is not mutable, so `then` is const inside it and is copied into the queue,
        // not moved.
        if (!cancelled) afterDialog(then);
    });
    if (!dialog->isShown()) delete dialog;
}

// Hands on whatever was typed, unchecked, with a missing name turned into an empty string. The
// receivers do the checking: saveFileWithInfo and renameFileWithInfo both call isValidFileName.
void AppConfigFileView::askName(const std::string& title, const std::string& okTitle,
                                const std::optional<std::string>& preset, std::function<void(std::string)> then) {
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeFileName, text(title), QString("CANCEL"),
                                       text(okTitle), false);
    dialog->setNameFieldText(preset ? std::optional<QString>(text(*preset)) : std::nullopt);
    lastDialog_ = dialog;
    dialog->showWithFileNameResult([then = std::move(then)](bool cancelled, std::optional<QString> name) {
        if (cancelled) return;
        const std::string entered = name ? name->toStdString() : std::string();
        // The text is copied into the queued action, since the dialog's own argument is gone by
        // the time the queue runs it.
        afterDialog([then, entered] { then(entered); });
    });
    if (!dialog->isShown()) delete dialog;
}

// Shown first, drawn during one turn of the event loop before the work blocks it.
void AppConfigFileView::showBusyOverlay() {
    // repaint() draws at once, where update() would wait for an event loop that the coming work
    // holds up. The turn of processEvents leaves user input out, so a waiting tap cannot start
    // another command in the middle of this one; Qt keeps such input for a later turn.
    auto& overlay = app::FullScreenIndicatorView::sharedView();
    overlay.show();
    if (QWidget* o = overlay.overlay()) o->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Captures nothing of the page, so the overlay still goes away if the page is destroyed during the
// delay. Callers use it on success and on failure alike, after the blocking work has returned.
void AppConfigFileView::hideBusyOverlayLater() {
    dispatch::mainQueue()->after(kOverlayHideDelay, [] { app::FullScreenIndicatorView::sharedView().hide(); });
}

// The shared end of a successful New and of a successful load from the device. A cloud load does
// not pass through here, because loadFileWithInfo returns before its copy is done.
void AppConfigFileView::finishedLoadOrNew() {
    if (showDefaultViewHook()) showDefaultViewHook()();
    foundation::NotificationCenter::defaultCenter().post(kDismissConfigBalloon);
}

// ---- New ----

void AppConfigFileView::newButtonDidTap() {
    // With unsaved edits two dialogs follow each other: the warning, then the New dialog. The
    // second opens from afterDialog, when the first has closed. Without edits the New dialog opens
    // directly.
    if (isCommandBlocked()) return;
    if (!settings().isEditing()) {
        willCreateNewProject();
        return;
    }
    // The page may be destroyed while the dialog is up; the QPointer then reads null and the
    // answer is dropped. The other commands guard themselves the same way.
    QPointer<AppConfigFileView> self(this);
    confirm("New", "OK", "FileNewClearing", false, [self] {
        if (self) self->willCreateNewProject();
    });
}

void AppConfigFileView::willCreateNewProject() {
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeNewProject, "New", std::nullopt,
                                       QString("CREATE"), false);
    // The dialog opens on the choices stored by the last confirmed New, which the result handler
    // below writes back.
    dialog->setVoiceLinkButtonSelected(settings().newVoiceLink());
    dialog->setSectionLength(static_cast<std::int64_t>(settings().newSectionLength()));
    lastDialog_ = dialog;
    QPointer<AppConfigFileView> self(this);
    dialog->showWithNewProjectResult([self](std::int64_t beats, bool voiceLink) {
        // Just two lengths can be stored: 32 beats gives 32.0, and any other value, 24 for
        // example, gives 16.0. Both choices are stored before the creation is queued, as
        // createNewProject takes no arguments.
        settings().setNewSectionLength(beats == 32 ? 32.0 : 16.0);
        settings().setNewVoiceLink(voiceLink);
        afterDialog([self] {
            if (self) self->createNewProject();
        });
    });
    if (!dialog->isShown()) delete dialog;
}

// The overlay has to be up before FileManager starts, since the creation blocks this thread.
void AppConfigFileView::createNewProject() {
    showBusyOverlay();
    std::int32_t error = 0;
    if (FileManager::createNewProjectWithError(&error)) finishedLoadOrNew();
    else showError("FileNewError");
    hideBusyOverlayLater();
}

// ---- Load ----

void AppConfigFileView::loadButtonDidTap() {
    if (isCommandBlocked()) return;
    // The selected entry is copied now, so a change of selection while the question is open does
    // not change which file gets loaded.
    const auto info = list_.selectedInfo();
    if (!info) return;
    QPointer<AppConfigFileView> self(this);
    auto go = [self, info = *info] {
        if (self) self->checkConflictToLoadFileWithInfo(info);
    };
    // The same action serves both ways: behind the question when there are edits to lose,
    // immediately when there are none.
    if (settings().isEditing()) confirm("Load", "LOAD", "FileLoadClearing", false, go);
    else go();
}

// Stands between the Load command and loadFileWithInfo. Files on the device go straight through; a
// cloud file is first checked for conflicting versions, and if the user has to choose, the load
// waits for that choice.
void AppConfigFileView::checkConflictToLoadFileWithInfo(const Info& info) {
    if (model::locationOfInfo(info) != model::kLocationCloud) {
        loadFileWithInfo(info);
        return;
    }
    const std::string fileName = model::fileNameOfInfo(info).value_or("") + kProjectExtension;
    const auto conflicts = FilePageCloud::current().conflictFileVersionWithFileName(fileName);
    // The question needs exactly one file with conflicts. With none there is nothing to choose,
    // and with several matches it is not put either; both cases load directly.
    if (conflicts.size() != 1) {
        loadFileWithInfo(info);
        return;
    }
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeConflictResolution, "Conflict", std::nullopt,
                                       QString("OK"), false);
    dialog->setMessageLabelText(text(app::localizedString("FileConflictResolution")));
    dialog->setConflictDataList(conflicts.begin()->second);
    lastDialog_ = dialog;
    QPointer<AppConfigFileView> self(this);
    // Resolved by the file's name: the lookup's key is the address's encoded last part.
    dialog->showWithConflictResolutionResult([self, fileName, info](std::optional<plist::Value> entry) {
        // Without a chosen version the load is given up, and the conflict stays as it is.
        if (!entry || !entry->asDictionary()) return;
        const plist::Dictionary chosen = *entry->asDictionary();
        afterDialog([self, fileName, info, chosen] {
            if (!self) return;
            // Resolving comes before loading, so that the load meets the file after the choice has
            // been applied. If it fails, the error replaces the load.
            if (!FilePageCloud::current().resolveConflictFileName(fileName, chosen)) {
                self->showError("FileConflictResolutionError");
                return;
            }
            self->loadFileWithInfo(info);
        });
    });
    if (!dialog->isShown()) delete dialog;
}

// For a file on the device the result says whether it was loaded. For a cloud file it is false
// even when the copy has started well, so a caller cannot read false as failure there.
bool AppConfigFileView::loadFileWithInfo(const Info& info) {
    showBusyOverlay();
    std::int32_t error = 0;
    if (model::locationOfInfo(info) == model::kLocationCloud) {
        // The copy reports later; the main screen then loads ".icloud" and hides the overlay.
        loadingCloudProject_ = true;
        // The flag is raised before the call, so a report arriving early would already find it
        // set. A failed start lowers it again.
        if (FileManager::prepareToLoadCloudProjectWithFileName(model::fileNameOfInfo(info), &error)) return false;
        loadingCloudProject_ = false;
        // No copy is under way, so no report will come to take the overlay down; it is hidden
        // here, without the usual delay.
        app::FullScreenIndicatorView::sharedView().hide();
        showError(error == model::store::kFileErrorCloudUnusable ? "iCloudUnusableWarning" : "FileLoadError");
        return false;
    }
    const bool loaded = FileManager::loadProjectFileWithInfo(info, &error);
    if (loaded) finishedLoadOrNew();
    else showError(error == model::store::kFileErrorNewerVersion ? "FileLoadErrorUnsupportedVersion" : "FileLoadError");
    hideBusyOverlayLater();
    return loaded;
}

// ---- Save ----

void AppConfigFileView::saveButtonDidTap() {
    // The preset list takes no changes: Save, Rename, Delete and the cloud icon all stop while it
    // is showing.
    if (isCommandBlocked() || list_.presetFilesVisible()) return;
    QPointer<AppConfigFileView> self(this);
    askName("Save", "SAVE", activeProjectName(), [self](std::string name) {
        if (!self) return;
        // A save goes to the device unless it plainly overwrites the open cloud project. That
        // takes four things: the open project is in the cloud, the cloud is usable, the typed name
        // is the open one, and the list still has that cloud row. With "Song" open from the cloud,
        // typing "Song" saves to the cloud, while "Song 2" goes to Documents.
        std::int64_t location = model::kLocationDocuments;
        const auto& active = settings().activeFileInfo();
        if (active && model::locationOfInfo(*active) == model::kLocationCloud && model::store::isCloudUsable() &&
            model::fileNameOfInfo(*active) == name) {
            const auto& rows = self->list_.userFiles();
            const bool inCloud = std::any_of(rows.begin(), rows.end(), [&](const Info& r) {
                return model::locationOfInfo(r) == model::kLocationCloud && model::fileNameOfInfo(r) == name;
            });
            location = inCloud ? model::kLocationCloud : model::kLocationDocuments;
        }
        const Info info = model::makeProjectFileInfo(name, location);
        // Saving under the open project's own name also lands here when its file exists, so the
        // overwrite question is asked then too.
        if (FileManager::projectFileNamedExistsInLocation(name, location)) {
            self->confirm("Save", "SAVE", "FileSaveOverwritting", false, [self, info] {
                if (self) self->saveFileWithInfo(info);
            });
        } else {
            self->saveFileWithInfo(info);
        }
    });
}

void AppConfigFileView::saveFileWithInfo(const Info& info) {
    // Asked again because the name and overwrite dialogs came between the tap and this call, and
    // the list may have been switched to presets since.
    if (list_.presetFilesVisible()) return;
    const std::int64_t location = model::locationOfInfo(info);
    const auto name = model::fileNameOfInfo(info);
    if (location == model::kLocationCloud && !model::store::isCloudUsable()) {
        showError("iCloudUnusableWarning");
        return;
    }
    if (!FileManager::isValidFileName(name)) {
        showError("FileSaveErrorInvalidName");
        return;
    }
    showBusyOverlay();
    std::int32_t error = 0;
    // A cloud save takes two steps. The project is first written to Documents under the fixed copy
    // name, then that file is copied to the cloud under its real name, "Song" as "Song.nwv1".
    // Hence the save below names Documents for both locations.
    const std::string savedAs = location == model::kLocationCloud ? model::kCloudCopyFileName : *name;
    bool ok = FileManager::saveProjectFileWithName(savedAs, model::kLocationDocuments, &error);
    if (ok && location == model::kLocationDocuments) {
        updateLocalFiles();
    } else if (ok) {
        // The main screen completes on the copy's report.
        const auto path = FileManager::projectFilePathWithName(std::string(model::kCloudCopyFileName),
                                                               model::kLocationDocuments);
        // A missing path or a refused copy turns ok false and ends in the same message as a failed
        // write.
        ok = path && FilePageCloud::current().copyLocalFilePathToiCloudFileName(*path, *name + kProjectExtension);
    }
    if (!ok) showError("FileSaveError");
    hideBusyOverlayLater();
}

// ---- Rename ----

void AppConfigFileView::renameButtonDidTap() {
    if (isCommandBlocked() || list_.presetFilesVisible()) return;
    const auto info = list_.selectedInfo();
    if (!info) return;
    QPointer<AppConfigFileView> self(this);
    // The file to rename is fixed at the tap and travels with the question; the field starts with
    // its present name.
    askName("Rename", "RENAME", model::fileNameOfInfo(*info), [self, info = *info](std::string name) {
        if (self) self->renameFileWithInfo(info, name);
    });
}

bool AppConfigFileView::renameFileWithInfo(const Info& info, const std::string& name) {
    if (list_.presetFilesVisible()) return false;
    if (!FileManager::isValidFileName(name)) {
        showError("FileRenameErrorInvalidName");
        return false;
    }
    const std::int64_t location = model::locationOfInfo(info);
    std::int32_t error = 0;
    // A rename keeps the location, so old and new info differ in the name alone. Only a device
    // file needs the local list read again.
    if (FileManager::renameProjectFileNamed(model::fileNameOfInfo(info), name, location, &error)) {
        fileWithInfoDidChangeWithInfo(info, model::makeProjectFileInfo(name, location));
        if (location == model::kLocationDocuments) updateLocalFiles();
        return true;
    }
    switch (error) {
        case model::store::kFileErrorSameName: showError("FileRenameErrorSameName"); break;
        case model::store::kFileErrorExists: showError("FileRenameErrorExisting"); break;
        // The same message as for the check at the top, for a name that FileManager itself turns
        // down.
        case model::store::kFileErrorInvalidName: showError("FileRenameErrorInvalidName"); break;
        case model::store::kFileErrorCloudUnusable: showError("iCloudUnusableWarning"); break;
        default: showError("FileRenameError"); break;
    }
    return false;
}

// ---- Delete ----

void AppConfigFileView::deleteButtonDidTap() {
    if (isCommandBlocked() || list_.presetFilesVisible()) return;
    const auto info = list_.selectedInfo();
    if (!info) return;
    const bool cloud = model::locationOfInfo(*info) == model::kLocationCloud;
    QPointer<AppConfigFileView> self(this);
    // The only question on this page marked destructive. The cloud and the device have separate
    // wordings.
    confirm("Delete", "DELETE", cloud ? "FileDeleteFromCloudSingle" : "FileDeleteFromLocalSingle", true,
            [self, info = *info] {
                if (self) self->deleteFileWithInfo(info);
            });
}

bool AppConfigFileView::deleteFileWithInfo(const Info& info) {
    if (list_.presetFilesVisible()) return false;
    std::int32_t error = 0;
    if (FileManager::deleteProjectFileWithInfo(info, &error)) {
        // Passing no new info says that the file is gone, so the lists and the open project can
        // let go of it.
        fileWithInfoDidChangeWithInfo(info, std::nullopt);
        list_.userFileWillBeRemoved(info);
        if (model::locationOfInfo(info) == model::kLocationDocuments) updateLocalFiles();
        return true;
    }
    // A file that no longer exists counts as deleted: the caller gets true, and no message
    // appears.
    if (error == model::store::kFileErrorNotFound) return true;
    showError(error == model::store::kFileErrorCloudUnusable ? "iCloudUnusableWarning" : "FileDeleteError");
    return false;
}

// ---- The cloud icon ----

void AppConfigFileView::cloudIconDidTap(app::CustomButton& icon) {
    if (isCommandBlocked() || list_.presetFilesVisible()) return;
    if (!model::store::isCloudUsable()) {
        showError("iCloudUnusableWarning");
        return;
    }
    // The icon does not know its row, so the row is worked out from its position: the centre is
    // mapped into the table's content and divided by the row height. With rows 44 high, a centre
    // at y 110 gives row 2. The range check covers a position beyond the last row.
    const QPoint centre = icon.mapTo(tableContent_, icon.rect().center());
    const int row = centre.y() / rowHeight();
    if (row < 0 || row >= int(list_.userFiles().size())) return;
    // A copy, because the calls below change the list it came from.
    const Info info = list_.userFiles()[std::size_t(row)];
    const auto name = model::fileNameOfInfo(info);
    if (!name) return;
    // A selected icon marks a project in the cloud, so tapping it brings the project to the
    // device; an unselected one sends it up.
    const std::int64_t target = icon.isSelected() ? model::kLocationDocuments : model::kLocationCloud;
    // A taken name is treated differently by direction. Uploading is refused. Downloading renames
    // the device's project first, which frees the name for the move.
    if (FileManager::projectFileNamedExistsInLocation(name, target)) {
        if (target == model::kLocationCloud) {
            showError("FileUploadErrorExisting");
            return;
        }
        // The device's project of that name steps aside to the next free numbered name.
        const auto numbered = FileManager::sequentiallyNumberedLocalProjectFileNameWithOriginalName(name);
        std::int32_t error = 0;
        if (!numbered || !FileManager::renameProjectFileNamed(name, numbered, model::kLocationDocuments, &error)) {
            showError("FileUploadErrorExisting");
            return;
        }
        // Reported before the move. Afterwards the downloaded project has this same name and
        // location, and the two could no longer be told apart by their infos.
        fileWithInfoDidChangeWithInfo(model::makeProjectFileInfo(*name, model::kLocationDocuments),
                                      model::makeProjectFileInfo(*numbered, model::kLocationDocuments));
    }
    std::int32_t error = 0;
    if (!FileManager::moveProjectFileWithInfo(info, target, &error)) {
        // The lists, the open project and the row stay as they were.
        showError(error == model::store::kFileErrorCloudUnusable ? "iCloudUnusableWarning" : "FileUploadErrorExisting");
        return;
    }
    fileWithInfoDidChangeWithInfo(info, model::makeProjectFileInfo(*name, target));
    // There may be no cell for the row, and then nothing is drawn. The spinner started here is not
    // stopped in this method.
    if (FileTableCell* cell = cellForRow(row)) {
        cell->cloudIcon()->hide();
        cell->spinner()->show();
        cell->spinner()->startAnimating();
    }
}

// Keeps the lists and the open project in step after a rename, move or delete. The list may
// rewrite `active`, a local copy, when the changed file is the open one; the settings are written
// only if it really differs, so other files' changes do not touch them.
void AppConfigFileView::fileWithInfoDidChangeWithInfo(const std::optional<Info>& old, const std::optional<Info>& now) {
    std::optional<Info> active = settings().activeFileInfo();
    const std::optional<Info> before = active;
    list_.fileWithInfoDidChangeWithInfo(old, now, active);
    if (active != before) settings().setActiveFileInfo(active);
}

// ---- Export, Mix down, Audio Library ----

// FileExport ignores these while a dialog shows.
void AppConfigFileView::exportButtonDidTap() { fileExport_->exportButtonDidTap(); }

void AppConfigFileView::mixdownButtonDidTap() {
    // The button's look follows what the exporter returns, not the tap itself.
    mixdownButton_->setSelected(fileExport_->mixdownButtonDidTap());
}

void AppConfigFileView::audioLibraryButtonDidTap() { fileExport_->audioLibraryButtonDidTap(); }

}  // namespace nw::content::views
