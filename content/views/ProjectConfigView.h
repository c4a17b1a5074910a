// The project settings panel of the transport bar's settings balloon: tempo
// with a tap-tempo button, section chain play, master volume, note shift,
// master tune with its frequency, song length in measures, the song's snap
// grid, the project time signature and the view a project opens on. Each
// control writes the live CommonModel at once; the panel is redrawn only by
// its update operations, which the main screen's model observers call, and by
// update, which the main screen calls each time it shows the panel. The rules
// live in content/ProjectSettingsLogic. On a phone the panel picture scrolls
// inside a 230-point view. Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/controls/menus/PulldownMenu.h"
#include "content/TapTempoCalc.h"

class QLabel;

namespace nw::app {
class CustomButton;
class ModalDialogView;
class NoteweavePulldownMenu;
class ParameterIncDecView;
class ScrollView;
}  // namespace nw::app

namespace nw::content::views {

class ProjectConfigView : public QWidget,
                          public TapTempoDelegate,
                          public TapTempoNotifiable,
                          private app::PulldownMenuDelegate {
public:
    enum Tag {
        kTempoTag = 4500,
        kChainPlayTag = 4501,
        kMasterVolumeTag = 4502,
        kNoteShiftTag = 4503,
        kTuneTag = 4504,
        kTuneFrequencyTag = 4505,
        kSongLengthTag = 4506,
        kSongQuantizeTag = 4507,
        kTimeSignatureTag = 4508,
        kDefaultPhraseTag = 4509,
        kDefaultSongTag = 4510,
    };

    explicit ProjectConfigView(QWidget* parent = nullptr);
    ~ProjectConfigView() override;

    // Everything below in order, then a new tap sequence.
    void update();
    void updateTempo();
    void updateSectionChainPlayButton();
    void updateMasterVolume();
    void updateNoteShift();
    void updateTune();
    void updateSongLength();
    void updateSongQuantize();
    // Then the song length, which counts measures of the signature.
    void updateTimeSignature();
    void updateDefaultScreen();

    // Applies project time signature `index` (sections and song length follow).
    void setTimeSignatureIndex(std::int64_t index);
    // The menu's choice of item 0 (3/4) or 1 (4/4): at once, after asking, or not at all.
    void timeSignatureDidSelect(std::int64_t item);

    // What stops both sequences before a confirmed change of signature; the
    // sequencer hub's stop unless a test puts another.
    void setSequencerStop(std::function<void()> stop) { stopSequencer_ = std::move(stop); }

    // TapTempoDelegate: the project's tempo.
    std::int32_t currentTempo() override;
    // TapTempoNotifiable: stores the tapped tempo (40 to 240) unless MIDI clock comes in.
    void notifyTempo(std::uint16_t tempo) override;

    TapTempoCalc& tapTempoManager() { return *tapTempoManager_; }
    app::ParameterIncDecView& stepper(Tag tag) const;
    app::NoteweavePulldownMenu& songQuantizeMenu() const { return *songQuantize_; }
    app::NoteweavePulldownMenu& timeSignatureMenu() const { return *timeSignature_; }
    app::CustomButton& tapButton() const { return *tap_; }
    app::CustomButton& chainPlayButton() const { return *chainPlay_; }
    app::CustomButton& defaultPhraseButton() const { return *defaultPhrase_; }
    app::CustomButton& defaultSongButton() const { return *defaultSong_; }
    QLabel& tuneFrequencyLabel() const { return *tuneFrequency_; }
    QLabel& titleLabel() const { return *title_; }
    // The phone's scroll view; none on a tablet.
    app::ScrollView* scrollView() const { return scroll_; }
    // The confirmation of a signature change while it is up.
    app::ModalDialogView* timeSignatureConfirmation() const { return confirmation_; }

private:
    std::int64_t numberOfItemsOnPulldownMenu(app::PulldownMenu& menu) override;
    app::PulldownItem itemAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    void didSelectItemAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    QImage valueImageAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    std::optional<QString> voiceOverTextAtIndex(app::PulldownMenu& menu, std::int64_t index) override;
    void pulldownMenuListWillAppear(app::PulldownMenu& menu) override;
    void pulldownMenuListWillDisappear(app::PulldownMenu& menu) override;

    void build();
    app::ParameterIncDecView* addStepper(Tag tag, QRectF frame, std::int64_t minimum, std::int64_t maximum,
                                         std::int64_t defaultValue, const char* english, const char* japanese);

    std::unique_ptr<TapTempoCalc> tapTempoManager_;
    QWidget* picture_ = nullptr;
    app::ScrollView* scroll_ = nullptr;
    QLabel* title_ = nullptr;
    app::CustomButton* tap_ = nullptr;
    app::CustomButton* chainPlay_ = nullptr;
    app::CustomButton* defaultPhrase_ = nullptr;
    app::CustomButton* defaultSong_ = nullptr;
    app::ParameterIncDecView* tempo_ = nullptr;
    app::ParameterIncDecView* masterVolume_ = nullptr;
    app::ParameterIncDecView* noteShift_ = nullptr;
    app::ParameterIncDecView* tune_ = nullptr;
    app::ParameterIncDecView* songLength_ = nullptr;
    QLabel* tuneFrequency_ = nullptr;
    app::NoteweavePulldownMenu* songQuantize_ = nullptr;
    app::NoteweavePulldownMenu* timeSignature_ = nullptr;
    QPointer<app::ModalDialogView> confirmation_;
    std::function<void()> stopSequencer_;
};

}  // namespace nw::content::views
