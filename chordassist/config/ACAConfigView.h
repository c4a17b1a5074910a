// ACAConfigView: the scrolling content of the chord-assist screen's settings
// balloon: the song's playback volume, its tempo type (half, original,
// double), the beat shift of its bar lines and the project tempo with a tap
// button. The rules are ChordAssistSettings', and for the project tempo the
// project settings panel's (content::ProjectSettingsLogic); the view reads
// the song's record from its delegate each time. Main thread only.
#pragma once

#include <QWidget>
#include <cstdint>
#include <memory>

#include "chordassist/config/ChordAssistSettings.h"
#include "content/TapTempoCalc.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/MediaItem.h"

class QLabel;

namespace nw::app {
class CustomButton;
class CustomSlider;
class ParameterIncDecView;
class ScrollView;
}  // namespace nw::app

namespace nw::chordassist {

class ACAConfigView;

class ACAConfigViewDelegate {
public:
    virtual ~ACAConfigViewDelegate() = default;
    // The song's record as the screen holds it (changed in place).
    virtual plist::Dictionary* analyzedDataForACAConfigView(ACAConfigView& view) = 0;
    virtual std::optional<platform::media::MediaItem> targetMediaItemForACAConfigView(ACAConfigView& view) = 0;
    // The record now uses another stored tempo type and was written.
    virtual void acaConfigViewAudioTempoUpdated(ACAConfigView& view) = 0;
    // The user asks for this beat shift; the screen applies and stores it.
    virtual void acaConfigViewBeatShiftedToValue(ACAConfigView& view, std::int64_t beatShift) = 0;
    // The song was queued for analysis at the tempo type picked.
    virtual void acaConfigViewStartedChordAnalyzing(ACAConfigView& view) = 0;
};

class ACAConfigView : public QWidget, public content::TapTempoDelegate, public content::TapTempoNotifiable {
public:
    enum Tag {
        kVolumeSliderTag = 2900,
        kAudioTempoLabelTag = 2901,
        kHalfTempoButtonTag = 2902,
        kOriginalTempoButtonTag = 2903,
        kDoubleTempoButtonTag = 2904,
        kBeatShiftMinusTag = 2905,
        kBeatShiftPlusTag = 2906,
        kProjectTempoTag = 2907,
    };

    // `settings` nullptr: one over the shared store and analyzer.
    explicit ACAConfigView(const QRect& frame, QWidget* parent = nullptr,
                           std::unique_ptr<ChordAssistSettings> settings = nullptr);
    ~ACAConfigView() override;

    ACAConfigViewDelegate* delegate() const { return delegate_; }
    // Not owned.
    void setDelegate(ACAConfigViewDelegate* delegate) { delegate_ = delegate; }

    // The slider, the tempo label and buttons, the project tempo; a new tap sequence.
    void update();
    void updateAudioVolumeSlider();
    void updateProjectTempo();
    void updateAudioTempoLabel();
    void updateAudioTempoButtonsWithSelectedButtonTag(std::int64_t tag);

    void volumeSliderDidChange(app::CustomSlider& slider);
    void audioTempoButtonTapped(app::CustomButton& button);
    void beatShiftButtonTapped(QWidget& sender);
    void resetButtonTapped(app::CustomButton& button);
    void projectTempoChanged(app::ParameterIncDecView& stepper);
    void tapButtonTapped(app::CustomButton& button);

    // TapTempoDelegate: the project tempo.
    std::int32_t currentTempo() override;
    // TapTempoNotifiable: the project tempo, clamped, unless MIDI clock comes in.
    void notifyTempo(std::uint16_t tempo) override;

    content::TapTempoCalc& tapTempoManager() { return *tapTempoManager_; }
    app::CustomSlider& volumeSlider() const { return *volume_; }
    QLabel& audioTempoLabel() const { return *audioTempo_; }
    app::CustomButton& tempoButton(Tag tag) const;
    app::CustomButton& beatShiftMinusButton() const { return *minus_; }
    app::CustomButton& beatShiftPlusButton() const { return *plus_; }
    app::CustomButton& resetButton() const { return *reset_; }
    app::CustomButton& tapButton() const { return *tap_; }
    app::ParameterIncDecView& projectTempoStepper() const { return *projectTempo_; }
    ChordAssistSettings& settings() { return *settings_; }
    app::ScrollView* scrollView() const { return scroll_; }

private:
    void build();

    std::unique_ptr<ChordAssistSettings> settings_;
    std::unique_ptr<content::TapTempoCalc> tapTempoManager_;
    ACAConfigViewDelegate* delegate_ = nullptr;
    app::ScrollView* scroll_ = nullptr;
    app::CustomSlider* volume_ = nullptr;
    QLabel* audioTempo_ = nullptr;
    app::CustomButton* half_ = nullptr;
    app::CustomButton* original_ = nullptr;
    app::CustomButton* double_ = nullptr;
    app::CustomButton* minus_ = nullptr;
    app::CustomButton* plus_ = nullptr;
    app::CustomButton* reset_ = nullptr;
    app::CustomButton* tap_ = nullptr;
    app::ParameterIncDecView* projectTempo_ = nullptr;
};

}  // namespace nw::chordassist
