// The general page of the app settings: the sound, background play, iCloud
// and MIDI clock toggles, the Dropbox sign-in button with the account's name
// under it, the recording tempo menu and the two-button choices of the phrase
// recording type, the knob and fader operation and the MIDI sync. Every
// control writes one AppModel property at once and does not redraw itself:
// the main screen calls the update operations when a property changes, so a
// change made anywhere shows the same way. Only the Dropbox button and its
// label, which show the account rather than the model, redraw themselves
// (through the uploader's user-name callback, set while the page lives).
// On a phone the page scrolls vertically. Main thread only.
#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>

#include "app/controls/menus/PulldownMenu.h"

class QLabel;

namespace nw::app {
class CustomButton;
class ScrollView;
}  // namespace nw::app

namespace nw::content::views {

class AppConfigSystemGeneralView : public QWidget, private app::PulldownMenuDelegate {
public:
    static constexpr int kSoundTag = 4650, kBackgroundPlayTag = 4651, kCloudTag = 4652;
    static constexpr int kDropboxTag = 4653, kDropboxUserNameTag = 4654, kRecTempoTag = 4655;
    static constexpr int kRecTypeNormalTag = 4656, kRecTypeOneLoopTag = 4657;
    static constexpr int kKnobRotaryTag = 4658, kKnobLinearTag = 4659;
    static constexpr int kFaderJumpTag = 4660, kFaderCatchTag = 4661;
    static constexpr int kClockOutTag = 4662, kMidiSyncAutoTag = 4663, kMidiSyncInternalTag = 4664;
    static constexpr std::int64_t kRecTempoItemCount = 6;

    AppConfigSystemGeneralView(const QRect& frame, QWidget* parent = nullptr);
    ~AppConfigSystemGeneralView() override;

    // All the update operations below, in the order sound, background play,
    // cloud, Dropbox, recording, operation, MIDI sync.
    void update();
    void updateSoundButton();           // 4650 = localMidi
    void updateBackgroundPlayButton();  // 4651 = isBackgroundPlay
    void updateCloudButton();           // 4652 = iCloudEnabled
    // 4653 = signed in; then asks the uploader for the account's name, which
    // the label shows when it arrives (empty when signed out or unknown).
    void updateDropboxButtonAndLabel();
    void updateRecordingSettings();  // the menu to recTempo, 4656/4657 to recIsOneLoop
    void updateOperationSettings();  // 4658/4659 to operationKnob, 4660/4661 to operationFader
    void updateMidiSyncSettings();   // 4662 = clockOut, 4663/4664 to midiSync

    // The tap actions (the buttons call them).
    void dropboxButtonDidTap();

    app::ScrollView& scrollView() const { return *scroll_; }
    app::NoteweavePulldownMenu& recTempoMenu() const { return *recTempo_; }
    app::CustomButton& dropboxButton() const { return *dropbox_; }
    QLabel& dropboxUserNameLabel() const { return *userName_; }
    // The control with one of the tags above, nullptr for another tag.
    QWidget* control(int tag) const;

private:
    std::int64_t numberOfItemsOnPulldownMenu(app::PulldownMenu& menu) override;
    app::PulldownItem itemAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    void didSelectItemAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    void pulldownMenuListWillAppear(app::PulldownMenu& menu) override;
    void pulldownMenuListWillDisappear(app::PulldownMenu& menu) override;

    app::CustomButton& button(int tag) const;
    void backgroundPlayButtonDidTap();

    app::ScrollView* scroll_ = nullptr;
    app::NoteweavePulldownMenu* recTempo_ = nullptr;
    app::CustomButton* dropbox_ = nullptr;
    QLabel* userName_ = nullptr;
};

}  // namespace nw::content::views
