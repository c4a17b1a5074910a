// The selection pop-up's target codes and which of its conditional action
// buttons each code offers. The widget and its tests share this table.
// Any thread (plain values).
#pragma once

#include <cstdint>

namespace nw::mainscreen {

enum SelectionTargetCode : std::int32_t {
    kSelectionTargetSong = 0,
    kSelectionTargetPianoRollNotes = 1,      // notes or velocities
    kSelectionTargetPianoRollVoices = 2,     // the voice list
    kSelectionTargetPianoRollControls = 3,   // pitch bend or a control change
    kSelectionTargetSectionEdit = 4,
    kSelectionTargetOther = 5,
};

// Invert, all and none are always offered and so are not listed.
struct SelectionTargets {
    bool toStart = false;
    bool toEnd = false;
    bool part = false;
    bool note = false;
    bool operator==(const SelectionTargets&) const = default;
};

// Any code outside 0..5 offers none of the four.
SelectionTargets selectionTargetsForCode(std::int32_t code);

// The selection button's rules for a code: the mode pair is usable unless
// the selection applies to the section edit views, and the button itself
// unless nothing there can be selected with it.
inline bool selectionModeEnabledForCode(std::int32_t code) { return code != kSelectionTargetSectionEdit; }
inline bool selectionButtonEnabledForCode(std::int32_t code) {
    return code != kSelectionTargetPianoRollVoices && code != kSelectionTargetOther;
}

}  // namespace nw::mainscreen
