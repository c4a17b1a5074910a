/*
 * Turns the mixdown recorder's reports into screen updates and filing. A start only refreshes the
 * chord info bar. A stop refreshes it too, then builds a MixdownSaver, which gets the modal
 * dialogs for its questions and the audio library adapter for storing the result. That saver is
 * kept in a member because the answers arrive after the report has returned. A cancel uses a
 * short-lived saver instead.
 */
#include "mainscreen/controller/ControllerMixdown.h"

#include <cmath>
#include <optional>

#include "app/controls/chordinfo/ChordInfoView.h"
#include "app/shell/Localization.h"
#include "audiolib/AudioLibraryFileManager.h"
#include "mainscreen/controller/ControllerParts.h"

namespace nw::mainscreen {

namespace {

QString text(const std::string& s) { return QString::fromStdString(s); }

app::ModalDialogView* makeDialog(app::ModalDialogType type, const std::string& title,
                                 const std::optional<std::string>& cancel, const std::string& ok) {
    return new app::ModalDialogView(type, text(title), cancel ? std::optional<QString>(text(*cancel)) : std::nullopt,
                                    text(ok), false);
}

}  // namespace

// Must run after the dialog's show call, because isShown() decides here: a dialog that is not up
// by then is deleted and lastDialog() returns null.
void ModalMixdownDialogs::keep(app::ModalDialogView* dialog) {
    last_ = dialog;
    if (!dialog->isShown()) {
        delete dialog;
        last_ = nullptr;
    }
}

void ModalMixdownDialogs::confirm(const std::string& title, const std::string& messageKey,
                                  const std::string& cancelLabel, const std::string& okLabel,
                                  std::function<void(bool ok)> answer) {
    auto* dialog = makeDialog(app::ModalDialogType::ModalDialogTypeConfirmation, title, cancelLabel, okLabel);
    dialog->setMessageLabelText(text(app::localizedString(messageKey)));
    // The dialog reports whether it was cancelled while the caller expects whether it was
    // accepted, so the flag is inverted.
    dialog->showWithConfirmationResult([answer = std::move(answer)](bool cancelled) { answer(!cancelled); });
    keep(dialog);
}

void ModalMixdownDialogs::askFileName(const std::string& proposal,
                                      std::function<void(std::optional<std::string> typed)> answer) {
    auto* dialog = makeDialog(app::ModalDialogType::ModalDialogTypeFileName, "Save", std::string("CANCEL"), "SAVE");
    dialog->setNameFieldText(text(proposal));
    // Cancelling gives nullopt, while accepting without a name gives an empty string, so the
    // caller can tell the two apart.
    dialog->showWithFileNameResult([answer = std::move(answer)](bool cancelled, std::optional<QString> name) {
        if (cancelled)
            answer(std::nullopt);
        else
            answer(name.value_or(QString()).toStdString());
    });
    keep(dialog);
}

void ModalMixdownDialogs::showMessage(const std::string& title, const std::string& messageKey,
                                      std::function<void()> closed) {
    auto* dialog = makeDialog(app::ModalDialogType::ModalDialogTypeMessage, title, std::nullopt, "OK");
    dialog->setMessageLabelText(text(app::localizedString(messageKey)));
    // `closed` may be empty, and calling an empty std::function would throw, hence the test.
    dialog->showWithCompletion([closed = std::move(closed)] {
        if (closed) closed();
    });
    keep(dialog);
}

void AudioLibraryMixdownFiling::addRecordedTrackOfPath(const std::string& path, const std::string& title,
                                                       double duration) {
    // An empty title is passed as nullopt rather than as an empty text. The duration is rounded to
    // the nearest whole number, halves away from zero: 61.5 becomes 62.
    audiolib::AudioLibraryFileManager::sharedManager().addRecordedTrackOfPath(
            path, title.empty() ? std::nullopt : std::optional<std::string>(title), std::llround(duration));
}

void AudioLibraryMixdownFiling::overwriteRecordedTrackOfPath(const std::string& path, const std::string& title,
                                                             double duration) {
    audiolib::AudioLibraryFileManager::sharedManager().overwriteRecordedTrackOfPath(
            path, title.empty() ? std::nullopt : std::optional<std::string>(title), std::llround(duration));
}

void ControllerMixdown::updateChordInfoBar() {
    if (auto* bar = parts_.widget<app::ChordInfoView>(kMainViewChordInfo, false)) bar->update();
}

void ControllerMixdown::audioMixdownRecorderDidStartRecording() { updateChordInfoBar(); }

void ControllerMixdown::audioMixdownRecorderDidStopRecording(std::int32_t reason, const std::string& fileName,
                                                             const std::filesystem::path& audioDirectory) {
    updateChordInfoBar();
    // A new recording's flow replaces an unanswered one's (whose answers are then dropped).
    saver_ = std::make_unique<MixdownSaver>(dialogs_, filing_, audioDirectory);
    // The member is set before the flow starts, so saver() already returns the new flow while this
    // call runs.
    saver_->didStopRecording(reason, fileName);
}

void ControllerMixdown::audioMixdownRecorderDidCancelRecording() {
    updateChordInfoBar();
    // A cancelled recording needs no directory, and this saver ends with the statement; saver_
    // keeps whatever flow it held.
    MixdownSaver(dialogs_, filing_, {}).didCancelRecording();
}

}  // namespace nw::mainscreen
