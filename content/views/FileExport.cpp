/*
 * Runs the export of a song or pattern as a chain of short main-queue steps: range dialog, name
 * dialog, then either a send to the instrument or a write to Documents with an optional upload.
 * Dialog answers, uploader replies and sender results come back through later(), which drops the
 * step if the object has gone. The choice made in the first dialog travels by value from step to
 * step, so no export state is kept in the object. The mixdown and audio library commands are
 * separate: they set flags or post notifications for others to act on.
 */
#include "content/views/FileExport.h"

#include <fstream>
#include <system_error>

#include "app/controls/dialog/FileNameRule.h"
#include "app/controls/dialog/ModalDialogView.h"
#include "app/controls/views/FullScreenIndicatorView.h"
#include "app/shell/Localization.h"
#include "content/DropboxUploader.h"
#include "content/ExportChoices.h"
#include "instrument/sender/OXAFileSender.h"
#include "platform/foundation/AtomicFile.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/ProjectFileInfo.h"
#include "model/ViewStates.h"
#include "model/store/FileManager.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::content::views {

namespace {

using app::ModalDialogType;
using app::ModalDialogView;

// The long-work convention: the overlay goes 0.5 s after the work ended.
constexpr double kOverlayHideDelay = 0.5;

sequencer::SequenceManager& hub() { return sequencer::SequenceManager::sharedManager(); }

// Empty both when no project is open and when its file info yields no name; the name dialog then
// gets no suggestion.
std::optional<QString> openProjectName() {
    const auto& info = model::ModelManager::sharedManager().appModel().activeFileInfo();
    if (!info) return std::nullopt;
    const auto name = model::fileNameOfInfo(*info);
    if (!name) return std::nullopt;
    return QString::fromStdString(*name);
}

// Replaced whole: a write that fails after the user agreed to overwrite
// leaves the previous export as it was. False when any step failed.
bool writeBytes(const std::filesystem::path& path, const std::string& bytes) {
    return foundation::writeFileAtomically(path, bytes.data(), bytes.size());
}

// Maps the sender's result to a message key: 0 is success, -1 a communication failure, and any
// other value, such as 3 or -2, a transmission failure.
const char* transmissionKey(std::int32_t result) {
    if (result == 0) return "CantorSendingCompletion";
    if (result == -1) return "CantorSendingFailedCommunication";
    return "CantorSendingFailedTransmission";
}

}  // namespace

// The enum's number serves as the index into the name list, so the enum values and that list must
// stay in step; an index without a name gives an empty string.
QString exportTargetName(ExportTarget target) {
    return QString::fromStdString(exportTargetNameAt(static_cast<std::int64_t>(target)).value_or(""));
}

// alive_ is a shared cell holding this object's address. Blocks carry weak copies of it and never
// a bare this.
FileExport::FileExport(QWidget* page) : page_(page), alive_(std::make_shared<FileExport*>(this)) {}

// Clearing the cell covers a block that has locked it at this moment: the cell then outlives the
// object, but reads as null.
FileExport::~FileExport() { *alive_ = nullptr; }

// Joins the first and last letter without a separator, so a range from A to C reads "AC".
QString FileExport::sectionRangeText(const std::vector<std::int32_t>& chain, const plist::Array& positions) {
    const auto [first, last] = sectionRangeLetters(chain, positions);
    return QString(QChar(first)) + QChar(last);
}

// The way back into the object for work that finishes later or on another thread. The object is
// looked up when the block runs, not when it is queued, so a page closed in between simply loses
// the step.
void FileExport::later(const Weak& weak, std::function<void(FileExport&)> block) {
    dispatch::mainQueue()->async([weak, block = std::move(block)] {
        if (auto alive = weak.lock(); alive && *alive) block(**alive);
    });
}

// Static, so it needs no live object. The key is looked up in the localized strings, while the
// title is shown as given.
void FileExport::showMessage(const QString& title, const std::string& key) {
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeMessage, title, std::nullopt, QString("OK"), false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString(key)));
    dialog->showWithCompletion([] {});
    // One that could not show (no key window) is still ours.
    if (!dialog->isShown()) delete dialog;
}

void FileExport::exportButtonDidTap() {
    if (ModalDialogView::isDialogShowing()) return;
    // Playback stops before the section chain is read and before any MIDI data is built from the
    // sequencer.
    hub().stop();
    const auto [first, last] =
        sectionRangeLetters(hub().chainSections(), model::ModelManager::sharedManager().commonModel().sectionPositions());
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeExport, "Export", QString("CANCEL"),
                                       QString("EXPORT"), false);
    dialog->setSectionExportFirstSectionID(first, last);
    // The callback holds just a weak reference, since the page can go while the dialog is up. A
    // cancel or an unknown target ends the export here without a message.
    dialog->showWithExportResult([weak = Weak(alive_)](bool cancelled, bool song, bool toCantor, std::int64_t target) {
        if (cancelled || !isExportTarget(target)) return;
        Choice choice;
        choice.song = song;
        choice.target = target;
        // Both the dialog's switch and the target decide this; the flag then selects the titles,
        // the name rule and the route of the later steps.
        choice.transmit = isTransmission(toCantor, target);
        // After the dialog has closed.
        later(weak, [choice](FileExport& self) { self.exportDidChoose(choice); });
    });
    if (!dialog->isShown()) delete dialog;
}

// The MIDI data is built before the name is asked, so the export holds the music as it was when
// the target was chosen. If no data comes back, the name dialog still appears and the next step
// reports the failure.
void FileExport::exportDidChoose(Choice choice) {
    const auto device = static_cast<std::int32_t>(choice.target);
    choice.data = choice.song ? hub().songSmfDataWithDevice(device) : hub().patternSmfDataWithDevice(device);
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeFileName,
                                       choice.transmit ? "Transmission" : "Save", QString("CANCEL"),
                                       QString(choice.transmit ? "TRANSMIT" : "SAVE"), false);
    dialog->setNameFieldText(openProjectName());
    // Tells the dialog which name rule to apply; nameDidChoose checks again with the same flag, so
    // the two must agree.
    dialog->setInputtingNameForCantor(choice.transmit);
    dialog->showWithFileNameResult([weak = Weak(alive_), choice](bool cancelled, std::optional<QString> name) {
        if (cancelled) return;
        // An accepted dialog without a name passes on an empty string, which nameDidChoose has to
        // deal with.
        later(weak, [choice, name = name.value_or(QString())](FileExport& self) { self.nameDidChoose(choice, name); });
    });
    if (!dialog->isShown()) delete dialog;
}

// Last gate before anything leaves the program: a name that fails a check ends the export with a
// message, and the user has to start again from the Export button.
void FileExport::nameDidChoose(const Choice& choice, const QString& name) {
    // Must come first: the transmit call below dereferences the data without another test. The
    // save route takes the optional as it is and reports missing data itself.
    if (choice.transmit && (!choice.data || name.isEmpty())) {
        showMessage("Error", "CantorSendingFailedCommunication");
        return;
    }
    // The dialog's own rule, and the store's: one path component that stays
    // in its folder.
    const std::string text = name.toStdString();
    if (!app::FileNameRule::check(name, choice.transmit).acceptable || !model::store::FileManager::isValidFileName(text)) {
        showMessage("Error", "FileSaveErrorInvalidName");
        return;
    }
    if (choice.transmit) transmit(*choice.data, exportFileName(text));
    else save(choice.data, exportFileName(text));
}

// Shows the busy overlay and starts the send one step later. Data and name are captured by value
// because the caller's references end before the block runs.
void FileExport::transmit(const std::vector<std::uint8_t>& data, const std::string& fileName) {
    app::FullScreenIndicatorView::sharedView().show();
    // One turn of the run loop, so that the overlay is drawn before the send.
    later(alive_, [data, fileName](FileExport& self) {
        instrument::OXAFileSender::instance().sendSmfData(data, fileName, [weak = Weak(self.alive_)](std::int32_t result) {
            // Any thread: on to the main queue before a view is touched.
            later(weak, [result](FileExport& me) { me.transmissionDidEnd(result); });
        });
    });
}

void FileExport::transmissionDidEnd(std::int32_t result) {
    // The hide captures nothing of this object, so it still runs if the page closes within the
    // half second. The message does not wait for it.
    dispatch::mainQueue()->after(kOverlayHideDelay, [] { app::FullScreenIndicatorView::sharedView().hide(); });
    showMessage("Transmit", transmissionKey(result));
}

// Gathers what decides whether to ask about overwriting: the local file, the sign-in state and the
// uploader's answer. The write itself waits until that answer has arrived.
void FileExport::save(const std::optional<std::vector<std::uint8_t>>& data, const std::string& fileName) {
    const auto documents = model::store::FileManager::documentsDirectoryPath();
    if (!data || !documents) {
        showMessage("Error", "ExportError");
        return;
    }
    const std::filesystem::path path = *documents / fileName;
    const std::string bytes(data->begin(), data->end());
    DropboxUploader& uploader = DropboxUploader::sharedUploader();
    const bool signedIn = uploader.isLoggedIn();
    std::error_code ec;
    // The error_code form does not throw; a lookup that fails counts as no local file.
    const bool localExists = std::filesystem::exists(path, ec);
    // The question is asked even when signed out, so the callback is the one path onward;
    // saveAfterCheck ignores the cloud's answer in that case.
    uploader.fileExistsWithName(fileName, [weak = Weak(alive_), bytes, path, signedIn, localExists](bool inCloud) {
        // The uploader's thread: the confirmation is shown on the main one.
        later(weak, [bytes, path, signedIn, localExists, inCloud](FileExport& self) {
            self.saveAfterCheck(bytes, path, signedIn, localExists, inCloud);
        });
    });
}

void FileExport::saveAfterCheck(const std::string& data, const std::filesystem::path& path, bool signedIn,
                                bool localExists, bool inCloud) {
    // A cloud copy counts only while signed in. Signed out with inCloud true and no local file,
    // the write starts at once; signed in with the same answer, or with a local file in either
    // state, the user is asked first.
    if (!(signedIn && inCloud) && !localExists) {
        exportDataToFileAtPathWithCompletion(data, path, [](bool) {});
        return;
    }
    auto* dialog = new ModalDialogView(ModalDialogType::ModalDialogTypeConfirmation, "Save", QString("CANCEL"),
                                       QString("SAVE"), false);
    dialog->setMessageLabelText(QString::fromStdString(app::localizedString("FileSaveOverwritting")));
    dialog->showWithConfirmationResult([weak = Weak(alive_), data, path](bool cancelled) {
        if (cancelled) return;
        // After consent the same write-and-upload call runs as in the case without a conflict. The
        // empty completion is enough because that call shows its own messages.
        later(weak, [data, path](FileExport& self) { self.exportDataToFileAtPathWithCompletion(data, path, [](bool) {}); });
    });
    if (!dialog->isShown()) delete dialog;
}

// The local write comes first because the upload reads the file from that path. A failed upload
// therefore leaves the new local export in place.
void FileExport::exportDataToFileAtPathWithCompletion(const std::optional<std::string>& data,
                                                      const std::filesystem::path& path,
                                                      std::function<void(bool)> completion) {
    if (!data || !writeBytes(path, *data)) {
        showMessage("Error", "ExportError");
        return;
    }
    DropboxUploader& uploader = DropboxUploader::sharedUploader();
    if (!uploader.isLoggedIn()) return;
    uploader.uploadFileAtPathWithOverwritableMoving(
        path, true, false, [weak = Weak(alive_), completion = std::move(completion)](bool ok) {
            // If the object has gone by the time the upload ends, neither the message nor the
            // completion runs.
            later(weak, [completion, ok](FileExport&) {
                showMessage("Export", ok ? "DropboxExportCompletion" : "DropboxExportError");
                if (completion) completion(ok);
            });
        });
}

// Toggles the mode and returns the state the button should show. Behind an open dialog that is the
// unchanged mode, so the button stays correct.
bool FileExport::mixdownButtonDidTap() {
    model::ViewStates& states = model::ViewStates::sharedInstance();
    if (ModalDialogView::isDialogShowing()) return states.mixdownMode();
    const bool on = !states.mixdownMode();
    states.setMixdownMode(on);
    // Sync mode and the armed start are cleared on switching off as well as on, and before the
    // notification goes out, so observers find no leftovers of an earlier mixdown.
    model::ModelManager::sharedManager().appModel().setMixdownSyncMode(false);
    model::setMixdownStartArmed(false);
    foundation::NotificationCenter& center = foundation::NotificationCenter::defaultCenter();
    center.post("mixdown_state_changed");
    if (on) center.post("dismiss_config_balloon");
    return on;
}

void FileExport::audioLibraryButtonDidTap() {
    if (ModalDialogView::isDialogShowing()) return;
    foundation::NotificationCenter::defaultCenter().post("show_audio_library");
}

}  // namespace nw::content::views
