/*
 * Decides which selection target the bar shows and whether undo and redo are enabled for a place.
 * currentBarUndoSources() copies the counts from the shared undo manager and the sequencer into a
 * plain struct, and barUpdateForShownPlace() decides from that struct and the place alone, so the
 * rules can be run without either source.
 */
#include "mainscreen/places/BarFollowsPlace.h"

#include "mainscreen/places/MainViewIndex.h"
#include "mainscreen/selection/SelectionTargets.h"
#include "mainscreen/transport/TransportSequencer.h"
#include "model/AppUtility.h"
#include "model/UndoRedoManager.h"

namespace nw::mainscreen {

BarUpdate barUpdateForShownPlace(std::int64_t place, const BarUndoSources& s) {
    // A place that no branch names gets this as it was constructed, and so does the selection
    // target for the piano roll and recording.
    BarUpdate u;
    auto fromModel = [&] {
        u.undoEnabled = s.modelUndoCount > 0;
        u.redoEnabled = s.modelRedoCount > 0;
    };
    if (place == kMainViewSong) {
        u.selectionTargetCode = kSelectionTargetSong;
        fromModel();
    } else if (place == kMainViewSectionEditChord || place == kMainViewSectionEditOther) {
        u.selectionTargetCode = kSelectionTargetSectionEdit;
        fromModel();
    } else if (place >= kMainViewPhrase && place <= kMainViewEffectVarChoRev) {
        u.selectionTargetCode = kSelectionTargetOther;
        // Both ranges are tested by number with their ends included, so the order of the place
        // constants matters: one added between the ends takes on that range's rule.
        if (place >= kMainViewPhraseEditRemix && place <= kMainViewPhraseSave) {
            // The phrase panels edit a copy that their own buttons commit.
            u.undoEnabled = false;
            u.redoEnabled = false;
        } else {
            fromModel();
        }
    } else if (place == kMainViewPianoRoll || place == kMainViewRec) {
        // Undo here walks the history of the sequence being recorded into.
        if (s.editTarget == model::kEditTargetMidiData) {
            u.undoEnabled = s.patternUndoCount != 0;
            u.redoEnabled = s.patternRedoCount != 0;
        } else if (s.editTarget == model::kEditTargetSongBlock) {
            u.undoEnabled = s.songUndoCount != 0;
            u.redoEnabled = s.songRedoCount != 0;
        } else {
            u.undoEnabled = false;
            u.redoEnabled = false;
        }
    }
    return u;
}

// The counts are a snapshot, so the caller has to gather them again after an edit.
BarUndoSources currentBarUndoSources(const TransportSequencer& sequencer, std::int32_t editTarget) {
    const model::UndoRedoManager& undo = model::UndoRedoManager::sharedManager();
    BarUndoSources s;
    s.modelUndoCount = undo.undoCount();
    s.modelRedoCount = undo.redoCount();
    s.editTarget = editTarget;
    s.patternUndoCount = sequencer.availableUndoCount(TransportSequence::Pattern);
    s.patternRedoCount = sequencer.availableRedoCount(TransportSequence::Pattern);
    s.songUndoCount = sequencer.availableUndoCount(TransportSequence::Song);
    s.songRedoCount = sequencer.availableRedoCount(TransportSequence::Song);
    return s;
}

}  // namespace nw::mainscreen
