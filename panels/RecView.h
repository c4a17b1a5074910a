// The recording panel: laid over the whole screen while a phrase or a song
// block is recorded. It holds its own part panel and phrase chord view, the
// modulation and pitch-bend ribbon, the recording quantize, the keyboard
// size, the voice and phrase length of what is recorded, and a close button
// that posts "dismiss_rec". Sizes itself to the screen. Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/controls/menus/BalloonView.h"
#include "panels/controls/PanelBase.h"

namespace nw::panels {

class PartEditView;
class PhraseEditChordView;
class RecView;
class RecRibbon;
class PanelStepper;

class RecViewDelegate {
public:
    virtual ~RecViewDelegate() = default;
    virtual void recViewChordBalloonWillDisappear(RecView&, app::BalloonView&) = 0;
    virtual void recViewControlChangeButtonDidTap(RecView&, app::CustomButton&) = 0;
};

class RecView : public PanelBase {
public:
    explicit RecView(QWidget* parent = nullptr);
    ~RecView() override;

    void setDelegate(RecViewDelegate* delegate) { delegate_ = delegate; }
    void update();
    void setShownOnPianoRoll(bool shown) { shownOnPianoRoll_ = shown; }
    bool shownOnPianoRoll() const { return shownOnPianoRoll_; }
    void updateWithRecState(std::int32_t state);
    PartEditView& partEditView() { return *partEdit_; }
    PhraseEditChordView& chordView() { return *chordView_; }
    void showChordBalloonWithChordButton(app::CustomButton* button);
    void updateModulationWithValue(std::uint8_t value);
    void updatePitchBendWithLsbMsb(std::uint8_t lsb, std::uint8_t msb);
    std::uint8_t modulationValue() const;
    void updateQuantize();
    void updateKeyboard();
    void updateVoice();
    void updatePhraseLength();
    void resetGestures();

    // Read back for tests.
    std::int32_t recState() const { return recState_; }
    std::int32_t pitchBendValue() const;  // 0..16383, 8192 centre
    RecRibbon& ribbon() { return *ribbon_; }
    app::CustomButton& closeButton() { return *close_; }
    app::CustomButton& controlChangeButton() { return *controlChange_; }
    PanelStepper& quantizeStepper() { return *quantize_; }
    app::CustomButton& keyboardButton() { return *keyboard_; }
    QString voiceText() const;
    QString phraseLengthText() const;
    app::BalloonView* chordBalloon() const { return balloon_; }
    // Where the ribbon's messages go (the sequencer hub's main-thread output
    // unless replaced).
    using MidiOut = std::function<void(const std::uint8_t* bytes, std::uint16_t length)>;
    void setMidiOut(MidiOut out) { midiOut_ = std::move(out); }

private:
    RecViewDelegate* delegate_ = nullptr;
    bool shownOnPianoRoll_ = false;
    std::int32_t recState_ = 0;
    PartEditView* partEdit_;
    PhraseEditChordView* chordView_;
    RecRibbon* ribbon_;
    app::CustomButton* close_;
    app::CustomButton* controlChange_;
    PanelStepper* quantize_;
    app::CustomButton* keyboard_;
    QLabel* voice_;
    QLabel* length_;
    QPointer<app::BalloonView> balloon_;
    struct BalloonListener;
    std::unique_ptr<BalloonListener> balloonListener_;
    MidiOut midiOut_;

    std::int64_t addressedChannel() const;
    void ribbonDidMove(int lane);
};

}  // namespace nw::panels
