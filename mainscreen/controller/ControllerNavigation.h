// The named notifications by which screens that hold no reference to the
// main screen move it about: the piano roll opened ("show_piano_roll") and
// closed ("dismiss_piano_roll"), the recording panel closed ("dismiss_rec"),
// the audio library presented ("show_audio_library"), the chord-assist screen
// shown and dismissed, the save screens jumped to, the mixdown state shown on
// the chord info bar, part selection followed ("track_will_select",
// "track_did_select") and the phone's section-chord keyboard frame. Observed
// on the default notification centre from creation until the screen goes;
// each handler ignores names not its own. Main thread (the posting thread).
#pragma once

#include <cstdint>
#include <vector>

#include "mainscreen/bars/SubMenuView.h"
#include "mainscreen/partcolumn/TrackButton.h"

namespace nw::foundation {
struct Notification;
}

namespace nw::mainscreen {

class ControllerParts;

inline constexpr const char* kShowPianoRollNotification = "show_piano_roll";
inline constexpr const char* kDismissPianoRollNotification = "dismiss_piano_roll";
inline constexpr const char* kDismissRecNotification = "dismiss_rec";
inline constexpr const char* kShowAudioLibraryNotification = "show_audio_library";
// kShowAudioChordAssistNotification: the sub-menu bar's (mainscreen/bars/SubMenuView.h).
inline constexpr const char* kDismissAudioChordAssistNotification = "dismiss_audio_chord_assist";
inline constexpr const char* kShowPhraseSaveViewNotification = "show_phrase_save_view";
inline constexpr const char* kShowSectionSaveViewNotification = "show_section_save_view";
inline constexpr const char* kMixdownStateChangedNotification = "mixdown_state_changed";
// kTrackWillSelectNotification, kTrackDidSelectNotification: the part cell's (mainscreen/partcolumn/TrackButton.h).
inline constexpr const char* kShowSectionChordKeyboardNotification = "show_sectionChord_keyboard";

class ControllerNavigation {
public:
    explicit ControllerNavigation(ControllerParts& parts);
    ~ControllerNavigation();
    ControllerNavigation(const ControllerNavigation&) = delete;
    ControllerNavigation& operator=(const ControllerNavigation&) = delete;

    void pianoRollNotificationDidReceive(const foundation::Notification& notice);
    void recViewNotificationDidReceive(const foundation::Notification& notice);
    void audioLibraryNotificationDidReceive(const foundation::Notification& notice);
    void audioChordAssistNotificationDidReceive(const foundation::Notification& notice);
    void saveViewNotificationDidReceive(const foundation::Notification& notice);
    void mixdownStateChangedNotificationDidReceive(const foundation::Notification& notice);
    void trackSelectionNotificationDidReceive(const foundation::Notification& notice);
    void sectionChordKeyboardNotificationDidReceive(const foundation::Notification& notice);

private:
    void registerObservers();
    void showPianoRoll();

    ControllerParts& parts_;
    std::vector<int> tokens_;
};

}  // namespace nw::mainscreen
