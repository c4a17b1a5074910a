// The two moments that reset the main screen as a whole, and the closing of
// the piano roll and the recording panel. At the end of the launch
// (showDefaultViewForLaunching(true)) the screen becomes the undo manager's
// delegate, rebuilds the stored MIDI port maps, chooses how the user content
// databases are rebuilt, opens on the project's default screen and, on the
// very first run, asks the cloud-sharing question once (the user default
// "current_version" remembers that the first run happened). After a project
// was created or loaded (false) the project-bound places are dropped and the
// UI state store starts over. Closing either editor leaves recording and
// brings the transport bar back to the main screen. Main thread only.
#pragma once

#include <QPointer>
#include <cstdint>

#include "app/controls/dialog/ModalDialogView.h"

namespace nw::foundation {
class UserDefaults;
}

namespace nw::mainscreen {

class ControllerParts;

// The user default that tells whether the first run has happened.
inline constexpr const char* kCurrentVersionKey = "current_version";

class ControllerDefaultView {
public:
    explicit ControllerDefaultView(ControllerParts& parts) : parts_(parts) {}

    // The screen's launching flag is the caller's (it ends after this).
    void showDefaultViewForLaunching(bool launching);
    void dismissPianoRollView();
    void dismissRecView();

    // The transport bar leaves the main screen for the piano roll (30) or the
    // recording panel (31): the place shows over the hidden main screen and
    // the bar goes in as its rearmost view.
    void moveTransportBarIntoPlace(std::int64_t place);

    // Where "current_version" is kept (null: the standard user defaults).
    void setUserDefaults(foundation::UserDefaults* defaults) { defaults_ = defaults; }
    // The launch found the cloud usable and started watching it.
    bool cloudMonitoringAtLaunch() const { return cloudMonitoringAtLaunch_; }
    // The first run's cloud-sharing question, while it is up (for tests).
    app::ModalDialogView* cloudQuestion() const { return cloudQuestion_.data(); }

private:
    void bringTransportBarHome();
    void resetTransportBarForMainScreen();
    void applyDefaultScreenAtLaunch();
    void rebuildUserContentAtLaunch();
    void askCloudSharingOnFirstRun();
    void leaveRecordingWithDrumRule(std::int64_t index, bool songMode, bool isSongResize);
    void finishEditorClose();

    ControllerParts& parts_;
    foundation::UserDefaults* defaults_ = nullptr;
    bool cloudMonitoringAtLaunch_ = false;
    QPointer<app::ModalDialogView> cloudQuestion_;
};

// The content manager's drum-kit test: bank 127/0 and 63/32 are drum kits.
bool isDrumVoiceWithMSB(std::int64_t msb, std::int64_t lsb);

}  // namespace nw::mainscreen
