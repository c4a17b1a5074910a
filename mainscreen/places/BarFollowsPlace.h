// How the transport bar follows the place just shown: the selection target
// code it offers and whether undo and redo are enabled. A plain function of
// the place and the undo counts (any thread), and the counts as they stand
// now (main thread).
#pragma once

#include <cstdint>
#include <optional>

namespace nw::mainscreen {

struct BarUndoSources {
    std::int64_t modelUndoCount = 0;  // the snapshot undo manager's
    std::int64_t modelRedoCount = 0;
    std::int32_t editTarget = 0;  // model::EditTarget
    // The sequences' own edit histories (availableUndoCount / availableRedoCount).
    std::int64_t patternUndoCount = 0;
    std::int64_t patternRedoCount = 0;
    std::int64_t songUndoCount = 0;
    std::int64_t songRedoCount = 0;
};

// Each field left empty leaves that part of the bar as it is.
struct BarUpdate {
    std::optional<std::int32_t> selectionTargetCode;
    std::optional<bool> undoEnabled;
    std::optional<bool> redoEnabled;
    bool changesNothing() const { return !selectionTargetCode && !undoEnabled && !redoEnabled; }
};

BarUpdate barUpdateForShownPlace(std::int64_t place, const BarUndoSources& sources);

class TransportSequencer;
// Main thread: the shared snapshot undo manager's counts and both
// sequences' edit histories, for the given edit target.
BarUndoSources currentBarUndoSources(const TransportSequencer& sequencer, std::int32_t editTarget);

}  // namespace nw::mainscreen
