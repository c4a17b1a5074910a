/*
 * Works out, from the place on show, the bar's selection target code and whether undo and redo are
 * enabled. The song, section-edit and most other listed places take the model's undo counts, the
 * phrase panels switch both off, and the piano roll and recording places pick a history by edit
 * target. It only reads the counts it is given and changes nothing else.
 */
#include "mainscreen/BarFollowsPlace.h"

#include "mainscreen/MainViewIndex.h"
#include "mainscreen/SelectionTargets.h"
#include "model/AppUtility.h"

namespace nw::mainscreen {

BarUpdate barUpdateForShownPlace(std::int64_t place, const BarUndoSources& s) {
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
            // The selection target code is left unassigned in this branch, so it keeps BarUpdate's
            // initial value.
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
    // A place that matches no branch returns BarUpdate just as it was constructed.
    return u;
}

}  // namespace nw::mainscreen
