// The transport and tool bar at the top of the main screen: play, record,
// top, rewind and fast forward, the position label, undo and redo, the
// selection, project- and app-settings balloons, the record modes, and the
// MIDI lamps. The flows are TransportActions' and the balloon buttons'
// TransportBalloons'; which controls show is transportVisibility's. Whatever
// needs other screens goes to the delegate.
//
// Main thread only. The lamps the MIDI port lights outlive the bar (see
// PortMidiLamps); the bar's lamp view only follows them.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/controls/menus/BalloonView.h"
#include "mainscreen/transport/TransportActions.h"
#include "mainscreen/transport/TransportBalloons.h"
#include "mainscreen/widgets/SelectionSettingsView.h"

class QLabel;

namespace nw::app {
class CustomButton;
class MidiIndicatorView;
}  // namespace nw::app
namespace nw::midi {
class NoteweaveMidiPort;
}
namespace nw::model {
class ModelManager;
class ViewStates;
}  // namespace nw::model

namespace nw::mainscreen {

class TransportToolView;

enum TransportToolTag : int {
    kTransportLampsTag = 1200,
    kTransportTopTag = 1201,
    kTransportRewindTag = 1202,
    kTransportFastForwardTag = 1203,
    kTransportSelectionTag = 1204,
    kTransportProjectTag = 1205,
    kTransportAppSettingsTag = 1206,
    kTransportToolTag = 1207,
    kTransportReplaceTag = 1208,
    kTransportOverdubTag = 1209,
    kTransportRecModeMaskTag = 1210,
    kTransportChordTag = 1211,
    kTransportExitTag = 1212,
    kTransportSelectionBalloonTag = 1213,
};

// What the bar tells the main screen; each call passes the bar first.
class TransportToolViewDelegate {
public:
    virtual ~TransportToolViewDelegate() = default;
    virtual void transportToolViewDidChangePlaybackLocation(TransportToolView&) = 0;
    virtual void transportToolViewDidStartPlaybackWithPlayButton(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewRecKeyboardButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewConfigBalloonDidAppear(TransportToolView&, bool projectSettings) = 0;
    virtual void configBalloonDidDissapearOnTransportToolView(TransportToolView&) = 0;
    virtual void transportToolViewSelectionToStartButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewSelectionToEndButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewSelectionPartButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewSelectionNoteButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewSelectionInvertButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewSelectionAllButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewSelectionNoneButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewChordButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
    virtual void transportToolViewExitButtonDidTap(TransportToolView&, app::CustomButton&) = 0;
};

// What the bar stands on; none of it is owned. The edit target is asked
// each time it matters (the app passes model::currentEditTarget).
struct TransportToolViewLinks {
    TransportSequencer& sequencer;
    model::ModelManager& models;
    model::ViewStates& viewStates;
    midi::NoteweaveMidiPort& midiPort;
    std::function<std::int32_t()> editTarget;
};

class TransportToolView : public QWidget,
                          private TransportActionsListener,
                          private TransportBalloonHost,
                          private SelectionSettingsViewDelegate,
                          private app::ConfigBalloonViewDelegate {
public:
    explicit TransportToolView(TransportToolViewLinks links, QWidget* parent = nullptr);
    ~TransportToolView() override;

    TransportToolViewDelegate* delegate() const { return delegate_; }
    void setDelegate(TransportToolViewDelegate* delegate) { delegate_ = delegate; }

    std::int32_t type() const { return actions_.type(); }
    void setType(std::int32_t type);
    bool phraseTransport() const { return actions_.phraseTransport(); }
    void setPhraseTransport(bool on) { actions_.setPhraseTransport(on); }
    bool sequencerUndoable() const { return actions_.sequencerUndoable(); }
    void setSequencerUndoable(bool on);
    std::int32_t seekingState() const { return actions_.seekRepeat().seekingState(); }
    std::int64_t seekingCount() const { return actions_.seekRepeat().seekingCount(); }

    void update();
    void updatePlayButtonState();
    void updateWithRecState(std::int32_t recState);
    void updateRecMode();
    void updateButtonVisibilities();
    void updateTimeLabel();
    // Nothing shows an empty text.
    void setTimeLabelValue(const std::optional<std::string>& text);
    void setUndoButtonEnabled(bool enabled);
    void setRedoButtonEnabled(bool enabled);
    void setProjectConfigButtonOn(bool on);
    void setAppConfigButtonOn(bool on);
    // Phones only; tablets have no chord button.
    void setChordButtonEnabled(bool enabled);
    void setChordButtonOn(bool on);
    // The selection target code of the pop-up; button 1204 follows its rule.
    void updateSelectionConfigButtonForView(std::int32_t code);
    void togglePlayPause() { actions_.togglePlayPause(); }
    void startPlaybackWithPrecount(bool countIn) { actions_.startPlaybackWithPrecount(countIn); }
    void showAppConfigView();
    // Leaves its parent and ends a running rewind or fast-forward repeat.
    void removeFromSuperview();

    app::ConfigBalloonView& configBalloon() const { return *configBalloon_; }
    SelectionSettingsView& selectionSettingsView() const { return *selectionView_; }
    QWidget* transportView() const { return transportView_; }
    QWidget* toolView() const { return toolView_; }
    QLabel* timeLabel() const { return timeLabel_; }
    app::MidiIndicatorView* lampsView() const { return lamps_; }
    app::CustomButton* recKeyboardButton() const { return recKeyboard_; }
    app::CustomButton* recButton() const { return rec_; }
    app::CustomButton* recReadyButton() const { return recReady_; }
    app::CustomButton* longPlayButton() const { return longPlay_; }
    app::CustomButton* shortPlayButton() const { return shortPlay_; }
    app::CustomButton* undoButton() const { return undo_; }
    app::CustomButton* redoButton() const { return redo_; }
    // The controls kept by tag (nullptr for one this device lacks).
    app::CustomButton* buttonWithTag(int tag) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct StemImages {
        QImage normal, selected, disabled;
    };
    void build();
    app::CustomButton* makeButton(QWidget* parent, int tag, const std::string& stem, bool withDisabled,
                                  const char* english, const char* japanese);
    void applyBalloonButtons();
    void undoRedoCountDidChange();
    static void setStem(app::CustomButton* button, const StemImages& images);

    // TransportActionsListener
    void playbackLocationDidChange() override;
    void playbackWillStartWithPlayButton() override;
    void exitDidTap() override;
    // TransportBalloonHost
    bool showSelectionBalloon() override;
    bool showConfigBalloon(bool projectSettings) override;
    void hideSelectionBalloon() override;
    void hideConfigBalloon() override;
    void configBalloonDidAppear(bool projectSettings) override;
    void configBalloonDidDisappear() override;
    // SelectionSettingsViewDelegate
    void selectionSettingsViewToStartButtonDidTap(SelectionSettingsView&, app::CustomButton&) override;
    void selectionSettingsViewToEndButtonDidTap(SelectionSettingsView&, app::CustomButton&) override;
    void selectionSettingsViewPartButtonDidTap(SelectionSettingsView&, app::CustomButton&) override;
    void selectionSettingsViewNoteButtonDidTap(SelectionSettingsView&, app::CustomButton&) override;
    void selectionSettingsViewInvertButtonDidTap(SelectionSettingsView&, app::CustomButton&) override;
    void selectionSettingsViewAllButtonDidTap(SelectionSettingsView&, app::CustomButton&) override;
    void selectionSettingsViewNoneButtonDidTap(SelectionSettingsView&, app::CustomButton&) override;
    void balloonViewWillDisappear(app::BalloonView& balloon) override;
    // ConfigBalloonViewDelegate
    void configBalloonViewWillDisappear(app::ConfigBalloonView&) override;

    TransportToolViewLinks links_;
    bool phone_;
    TransportActions actions_;
    TransportBalloons balloons_;
    TransportToolViewDelegate* delegate_ = nullptr;
    app::CustomButton* tappedPlay_ = nullptr;
    // The last record state given (updateWithRecState); the visibilities keep its standby button.
    std::int32_t recState_ = sequencer::kRecStateOff;

    StemImages keyboard_, recKeyboardPair_, phraseRec_, songRec_, modelUndo_, modelRedo_, seqUndo_, seqRedo_;

    QWidget* transportView_ = nullptr;
    QWidget* toolView_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    app::MidiIndicatorView* lamps_ = nullptr;
    app::CustomButton* recKeyboard_ = nullptr;
    app::CustomButton* rec_ = nullptr;
    app::CustomButton* recReady_ = nullptr;
    app::CustomButton* longPlay_ = nullptr;
    app::CustomButton* shortPlay_ = nullptr;
    app::CustomButton* undo_ = nullptr;
    app::CustomButton* redo_ = nullptr;
    QWidget* recModeMask_ = nullptr;
    // Owned; each lies on the window's root while it shows, so the root may
    // have freed it first.
    QPointer<app::ConfigBalloonView> configBalloon_;
    QPointer<SelectionSettingsView> selectionView_;
    int undoObserver_ = 0;
    int dismissObserver_ = 0;
};

}  // namespace nw::mainscreen
