// The transport bar's flows, without the widget: play and stop, the
// count-in start with the parts' phrases enabled first, record and exit on
// the recording screen, top, the rewind and fast-forward repeat, undo and
// redo on the sequence or on the snapshot undo manager, and the position
// label. The bar's buttons call these; the listener hears what the bar's
// delegate is told. Main thread only (the seek repeat runs on the main
// queue).
#pragma once

#include "mainscreen/transport/SeekRepeat.h"
#include "mainscreen/transport/TransportLogic.h"
#include "mainscreen/transport/TransportSequencer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nw::model {
class ModelManager;
}

namespace nw::mainscreen {

class TransportActionsListener {
public:
    virtual ~TransportActionsListener() = default;
    // After top and after every rewind or fast-forward step.
    virtual void playbackLocationDidChange() = 0;
    // Play tapped while stopped with mixdown sync on, before playback starts.
    virtual void playbackWillStartWithPlayButton() = 0;
    // After the exit button's own work, in every case.
    virtual void exitDidTap() = 0;
};

class TransportActions {
public:
    // The edit target (model::EditTarget) is asked each time it matters;
    // the app passes model::currentEditTarget. Neither the sequencer, the
    // models nor the listener is owned.
    TransportActions(TransportSequencer& sequencer, model::ModelManager& models, TransportActionsListener& listener,
                     std::function<std::int32_t()> editTarget);

    std::int32_t type() const { return type_; }
    void setType(std::int32_t type) { type_ = type; }
    bool phraseTransport() const { return phraseTransport_; }
    void setPhraseTransport(bool on) { phraseTransport_ = on; }
    bool sequencerUndoable() const { return sequencerUndoable_; }
    // True when the value changed (the bar swaps the undo and redo images
    // only then).
    bool setSequencerUndoable(bool on);

    // Both play buttons show selected while this holds.
    bool isPlayingOrCountingIn() const;

    void playTapped();
    void togglePlayPause();
    void startPlaybackWithPrecount(bool countIn);
    void recordTapped();
    void exitTapped();
    void topTapped();

    void seekPressed(SeekingState direction) { seek_.press(direction); }
    void seekReleased() { seek_.release(); }
    void cancelSeek() { seek_.cancel(); }
    const SeekRepeat& seekRepeat() const { return seek_; }

    void undoTapped();
    void redoTapped();

    // Replace (recMode 0) or overdub (1); the buttons follow the app settings.
    void recModeTapped(bool overdub);
    bool replaceSelected() const;

    // The position of the sequence the label follows, "%03d:%02d" from 1.
    std::string timeLabel() const;

private:
    // The sequence and index recording addresses for the current target:
    // the current phrase on the pattern sequence or the selected song block.
    struct RecordTarget {
        TransportSequence sequence;
        std::int32_t index;
    };
    std::optional<RecordTarget> recordTarget() const;
    std::optional<TransportSequence> undoSequence() const;
    void seekStep(SeekingState direction);

    TransportSequencer& sequencer_;
    model::ModelManager& models_;
    TransportActionsListener& listener_;
    std::function<std::int32_t()> editTarget_;
    std::int32_t type_ = kTransportMain;
    bool phraseTransport_ = false;
    bool sequencerUndoable_ = false;
    SeekRepeat seek_;
};

}  // namespace nw::mainscreen
