// The main screen's side of the mixdown recorder: the chord info bar follows
// the recording, and a finished one goes through MixdownSaver with the
// shell's modal dialogs (their localised texts) and the audio library's file
// manager. The dialogs answer later, on the main thread; the flow waits for
// them without blocking. Main thread only (the recorder tells its start and
// cancel on the main queue; its stop comes from main-thread work).
#pragma once

#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "app/controls/dialog/ModalDialogView.h"
#include "mainscreen/mixdown/MixdownSaver.h"

namespace nw::mainscreen {

class ControllerParts;

// MixdownDialogs as ModalDialogView: type 1 confirmations, the type 3
// file-name dialog, type 0 messages, each over the key window's root. A
// dialog that cannot show (no key window) never answers.
class ModalMixdownDialogs final : public MixdownDialogs {
public:
    void confirm(const std::string& title, const std::string& messageKey, const std::string& cancelLabel,
                 const std::string& okLabel, std::function<void(bool ok)> answer) override;
    void askFileName(const std::string& proposal,
                     std::function<void(std::optional<std::string> typed)> answer) override;
    void showMessage(const std::string& title, const std::string& messageKey, std::function<void()> closed) override;
    // The dialog last opened, while it is up.
    app::ModalDialogView* lastDialog() const { return last_.data(); }

private:
    // Shows it, or deletes it when it could not show.
    void keep(app::ModalDialogView* dialog);
    QPointer<app::ModalDialogView> last_;
};

// The audio library's file manager (the audio library's stand-in for now).
class AudioLibraryMixdownFiling final : public MixdownFiling {
public:
    void addRecordedTrackOfPath(const std::string& path, const std::string& title, double duration) override;
    void overwriteRecordedTrackOfPath(const std::string& path, const std::string& title, double duration) override;
};

class ControllerMixdown {
public:
    explicit ControllerMixdown(ControllerParts& parts) : parts_(parts) {}

    void audioMixdownRecorderDidStartRecording();
    // `audioDirectory`: the recorder's, where the recording lies.
    void audioMixdownRecorderDidStopRecording(std::int32_t reason, const std::string& fileName,
                                              const std::filesystem::path& audioDirectory);
    void audioMixdownRecorderDidCancelRecording();

    ModalMixdownDialogs& dialogs() { return dialogs_; }
    // The flow of the last finished recording, while one ran.
    MixdownSaver* saver() const { return saver_.get(); }

private:
    void updateChordInfoBar();

    ControllerParts& parts_;
    ModalMixdownDialogs dialogs_;
    AudioLibraryMixdownFiling filing_;
    std::unique_ptr<MixdownSaver> saver_;
};

}  // namespace nw::mainscreen
