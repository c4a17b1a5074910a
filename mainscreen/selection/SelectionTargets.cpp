/*
 * Maps a target code to flags switched on in an all-false SelectionTargets, so codes 2 and 5 and
 * an unknown 9 reach the default with none set.
 */
#include "mainscreen/selection/SelectionTargets.h"

namespace nw::mainscreen {

SelectionTargets selectionTargetsForCode(std::int32_t code) {
    SelectionTargets t;
    switch (code) {
    case kSelectionTargetSong:
        t.part = true;
        break;
    case kSelectionTargetPianoRollNotes:
        t.toStart = t.toEnd = t.note = true;
        break;
    case kSelectionTargetPianoRollControls:
    case kSelectionTargetSectionEdit:
        t.toStart = t.toEnd = true;
        break;
    default:
        break;
    }
    return t;
}

}  // namespace nw::mainscreen
