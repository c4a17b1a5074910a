/*
 * Turns button taps into calls on the sequencer, the models and the listener. Play, toggle and
 * record share one start routine, which first enables the parts' waiting phrases. What record,
 * exit, undo, redo and seeking address depends on the edit target, asked afresh on each use, and
 * for some of them also on the transport type. Seeking arrives through the repeat helper, which
 * calls back for each step.
 */
#include "mainscreen/transport/TransportActions.h"

#include "model/AppModel.h"
#include "model/AppUtility.h"
#include "model/ModelManager.h"
#include "model/Project.h"
#include "model/TrackModel.h"
#include "model/UndoRedoManager.h"

#include <vector>

namespace nw::mainscreen {

// The callback captures this, which stays valid because the SeekRepeat member cannot be copied and
// so neither can this object. It is declared last, hence destroyed first, while the members its
// steps use still exist.
TransportActions::TransportActions(TransportSequencer& sequencer, model::ModelManager& models,
                                   TransportActionsListener& listener, std::function<std::int32_t()> editTarget)
    : sequencer_(sequencer),
      models_(models),
      listener_(listener),
      editTarget_(std::move(editTarget)),
      seek_([this](SeekingState direction) { seekStep(direction); }) {}

bool TransportActions::setSequencerUndoable(bool on) {
    if (on == sequencerUndoable_) return false;
    sequencerUndoable_ = on;
    return true;
}

bool TransportActions::isPlayingOrCountingIn() const { return sequencer_.isPlaying() || sequencer_.isPreCount(); }

void TransportActions::playTapped() {
    // A running count-in counts as playing, so a tap during it stops instead of starting again.
    if (isPlayingOrCountingIn()) {
        sequencer_.stop();
        return;
    }
    if (models_.appModel().mixdownSyncMode()) {
        // Armed and announced before the start below, so the listener hears of it while the
        // sequencer is still stopped.
        model::setMixdownStartArmed(true);
        listener_.playbackWillStartWithPlayButton();
    }
    startPlaybackWithPrecount(false);  // the play button never counts in
}

void TransportActions::togglePlayPause() {
    if (isPlayingOrCountingIn()) {
        sequencer_.stop();
        return;
    }
    // Unlike playTapped, this start neither arms the mixdown nor tells the listener.
    startPlaybackWithPrecount(false);
}

void TransportActions::startPlaybackWithPrecount(bool countIn) {
    const model::AppModel& app = models_.appModel();
    const auto section = static_cast<int>(app.activeSection());
    // Parts whose active phrase is not yet armed for playback join the start.
    std::vector<std::int32_t> phrases;
    // A negative active phrase means the part has none. If two parts have active phrases 4 and 9
    // and only the second is already playable, the list is {4}; an empty list skips the enabling
    // call.
    for (std::int32_t part = 0; part < model::kTrackCount; ++part) {
        const model::TrackModel* track = models_.trackModelAtIndex(part);
        if (track != nullptr && track->activePhrase() >= 0 && !track->isPlayable()) {
            phrases.push_back(static_cast<std::int32_t>(track->activePhrase()));
        }
    }
    if (!phrases.empty()) sequencer_.enablePatternPhrasePlaybackAtIndexArray(phrases, section, true);
    if (countIn) {
        // The count is narrowed to eight bits, so only 0 to 255 arrives unchanged.
        sequencer_.startWithPreCountMeasure(static_cast<std::uint8_t>(app.metroCount()));
    } else {
        sequencer_.start();
    }
}

std::optional<TransportActions::RecordTarget> TransportActions::recordTarget() const {
    switch (editTarget_()) {
    case model::kEditTargetMidiData:
        return RecordTarget{TransportSequence::Pattern, static_cast<std::int32_t>(models_.appModel().crPhrase())};
    case model::kEditTargetSongBlock:
        return RecordTarget{TransportSequence::Song, static_cast<std::int32_t>(model::selectedSongPhraseIndex())};
    default:
        return std::nullopt;
    }
}

void TransportActions::recordTapped() {
    if (type_ != kTransportRecording) return;
    const auto target = recordTarget();
    if (!target) return;  // the target holds no MIDI data
    if (sequencer_.isTrackRecordingOrStandby(target->sequence, target->index)) {
        // Recording stops; playback goes on.
        sequencer_.recStop(target->sequence, target->index);
        return;
    }
    // A phrase without a track records nothing, yet playback still counts in.
    sequencer_.recStart(target->sequence, target->index);
    startPlaybackWithPrecount(true);
}

void TransportActions::exitTapped() {
    // Only recording is ended here; playback is left as it is.
    if (type_ == kTransportRecording) {
        if (const auto target = recordTarget()) {
            if (sequencer_.isTrackRecordingOrStandby(target->sequence, target->index)) {
                sequencer_.recStop(target->sequence, target->index);
            }
        }
    }
    listener_.exitDidTap();
}

void TransportActions::topTapped() {
    sequencer_.top();
    listener_.playbackLocationDidChange();
}

void TransportActions::seekStep(SeekingState direction) {
    // Outside the main transport, a MIDI data target moves by the pattern recording calls. Any
    // direction but forward rewinds, which is enough because SeekRepeat does not step while idle.
    const bool patternRec = type_ != kTransportMain && editTarget_() == model::kEditTargetMidiData;
    const bool forward = direction == kSeekingForward;
    if (patternRec) {
        forward ? sequencer_.forwardOfPatternRec(1) : sequencer_.rewindOfPatternRec(1);
    } else {
        forward ? sequencer_.forward(1) : sequencer_.rewind(1);
    }
    listener_.playbackLocationDidChange();
}

// Chooses as recordTarget does, but without an index, since undo works on a whole sequence.
std::optional<TransportSequence> TransportActions::undoSequence() const {
    switch (editTarget_()) {
    case model::kEditTargetMidiData: return TransportSequence::Pattern;
    case model::kEditTargetSongBlock: return TransportSequence::Song;
    default: return std::nullopt;
    }
}

void TransportActions::undoTapped() {
    if (!sequencerUndoable_) {
        model::UndoRedoManager::sharedManager().undo();
    } else if (const auto seq = undoSequence()) {
        sequencer_.seqUndo(*seq);
    }
}

void TransportActions::redoTapped() {
    if (!sequencerUndoable_) {
        model::UndoRedoManager::sharedManager().redo();
    } else if (const auto seq = undoSequence()) {
        sequencer_.seqRedo(*seq);
    }
}

void TransportActions::recModeTapped(bool overdub) { models_.appModel().setRecMode(overdub ? 1 : 0); }

bool TransportActions::replaceSelected() const { return models_.appModel().recMode() == 0; }

std::string TransportActions::timeLabel() const {
    // The label follows the phrase transport flag, not the edit target.
    const MeasureAndBeat mb =
        sequencer_.currentMeasureAndBeat(phraseTransport_ ? TransportSequence::Pattern : TransportSequence::Song);
    return timeLabelText(mb.measure, mb.beat);
}

}  // namespace nw::mainscreen
