// The main screen's chord info panel, with two faces: outside mixdown mode it
// names the chord of the playing section at the playback position (root and
// suffix, and "on <bass>" beneath for an on-chord); in mixdown mode it is the
// mixdown bar: record/stop button, recording lamp, elapsed time and the sync
// switch that starts a mixdown together with playback. The main screen calls
// update() on position changes, on its 0.02 s timer and when the mixdown
// state or settings change. Main thread only.
#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace nw::sequencer {
class AudioMixdownRecorder;
class SequenceManager;
}  // namespace nw::sequencer
namespace nw::model {
class ModelManager;
}
namespace nw::platform {
class WallClock;
}

namespace nw::app {

class CustomButton;

class ChordInfoView : public QWidget {
public:
    // What the panel reads and drives; each null member is the process's own.
    struct Dependencies {
        sequencer::AudioMixdownRecorder* recorder = nullptr;
        sequencer::SequenceManager* sequencer = nullptr;
        model::ModelManager* models = nullptr;
        const platform::WallClock* wallClock = nullptr;  // the lamp's blink and the elapsed time
        // Whether the mixdown mode is on; null reads the shared UI state.
        std::function<bool()> mixdownMode;
    };

    explicit ChordInfoView(QWidget* parent = nullptr) : ChordInfoView(Dependencies{}, parent) {}
    ChordInfoView(Dependencies deps, QWidget* parent = nullptr);

    void update();
    void updateChordInfoAtMeasure(std::int64_t measure, std::int64_t beat);
    void updateRecordingTime();
    void updateSyncButton();
    void audioRecButtonDidTap();
    void syncButtonDidTap();

    // The parts, for the main screen and its tests.
    QWidget* chordInfoBackground() const { return chordInfoBackground_; }
    QLabel* chordInfoLabel() const { return chordInfoLabel_; }
    QLabel* audioRecBackground() const { return audioRecBackground_; }
    CustomButton* audioRecButton() const { return audioRecButton_; }
    QLabel* audioRecLEDView() const { return audioRecLEDView_; }
    bool audioRecLEDLit() const { return ledLit_; }
    QLabel* recTimeLabel() const { return recTimeLabel_; }
    CustomButton* syncButton() const { return syncButton_; }

private:
    void setUpChordInfoView();
    void setUpAudioRecView();
    bool mixdownMode() const;
    sequencer::AudioMixdownRecorder& recorder() const;
    sequencer::SequenceManager& sequencer() const;
    model::ModelManager& models() const;
    double wallNow() const;

    Dependencies deps_;
    QWidget* chordInfoBackground_ = nullptr;
    QLabel* chordInfoLabel_ = nullptr;
    QLabel* audioRecBackground_ = nullptr;
    CustomButton* audioRecButton_ = nullptr;
    QLabel* audioRecLEDView_ = nullptr;
    QImage audioRecLEDBlinkOff_, audioRecLEDBlinkOn_;
    bool ledLit_ = false;
    QLabel* recTimeLabel_ = nullptr;
    CustomButton* syncButton_ = nullptr;
};

}  // namespace nw::app
