// What the main screen does for the reports of the transport bar (opening
// the recording panel, the settings balloon, the selection tools, the chord
// button, the exit from the piano roll or recording panel), of the editors
// (a song block tapped, the piano roll's front view, the recording panel's
// chord balloon and control-change button) and of the snapshot undo manager
// (voices sent again after an undo or redo), and the hosting of a part's
// instrument app. Main thread only; the instrument-app connection runs on
// the hosted-instrument manager's queue and comes back to the main queue
// before it touches the model or a view.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>

#include "app/controls/dialog/ModalDialogView.h"
#include "model/UndoRedoManager.h"

namespace nw::app {
class CustomButton;
}
namespace nw::model {
class TrackModel;
}
namespace nw::sequencer {
class SequenceManager;
}

namespace nw::mainscreen {

class ControllerParts;
class TransportToolView;

// The selection tools of the bar's selection pop-up.
enum class SelectionTool { ToStart, ToEnd, Part, Note, Invert, All, None };

// Event counts above this get the busy overlay while the editor opens or closes.
inline constexpr std::uint32_t kBusyEventCountLimit = 999;

class ControllerHandlers : public model::UndoRedoManagerDelegate {
public:
    explicit ControllerHandlers(ControllerParts& parts);
    ~ControllerHandlers() override;
    ControllerHandlers(const ControllerHandlers&) = delete;
    ControllerHandlers& operator=(const ControllerHandlers&) = delete;

    // Transport bar.
    void playbackDidStartWithPlayButton();
    void recKeyboardButtonDidTap(TransportToolView& bar);
    void configBalloonDidAppear(bool projectSettings);
    void configBalloonDidDisappear();
    void selectionToolDidTap(SelectionTool tool);
    void chordButtonDidTap(app::CustomButton& button);
    void exitButtonDidTap(TransportToolView& bar);

    // Editors.
    void songViewBlockDidSelectAtTrackIndex(std::int64_t part);
    void pianoRollViewDidChangeFrontViewWithType(std::int32_t type);
    void recViewChordBalloonWillDisappear();
    void recViewControlChangeButtonDidTap(app::CustomButton& controlChangeButton);

    // UndoRedoManagerDelegate
    void undoRedoManagerDidUndoRedoWithArray(model::UndoRedoManager& manager,
                                             const model::UndoSnapshot& applied) override;

    // Hosts the instrument app the part model names on the part's
    // tone-generator slot; nothing when no installed unit matches. A failure
    // shows "InstrumentAppLoadError" with the unit's name and clears the
    // part's three instrument-app fields to -1.
    void setInstrumentAppToTrackAtIndex(std::int64_t part, model::TrackModel& track);
    // The failure dialog last shown, while it is up (for tests).
    app::ModalDialogView* instrumentAppErrorDialog() const { return instrumentAppErrorDialog_.data(); }

    // The events of the parts' active phrases in the pattern sequence,
    // leaving out `exceptPhrase` (-1: none left out).
    static std::uint64_t activePhraseEventCount(sequencer::SequenceManager& hub, std::int64_t exceptPhrase);
    // The events of a song block's track in the song sequence (0 without one).
    static std::uint64_t songBlockEventCount(sequencer::SequenceManager& hub, std::int64_t block);
    // Leaving the piano roll or recording panel: the busy overlay for a large
    // recording, then the close itself through the main queue, so that the
    // overlay is drawn before the work starts.
    void scheduleEditorClose(bool pianoRoll);

private:
    ControllerParts& parts_;
    double previousSongLength_ = 0;
    QPointer<app::ModalDialogView> instrumentAppErrorDialog_;
    // Cleared when the handlers go: work queued on the main queue checks it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::mainscreen
