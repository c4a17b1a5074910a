// The song view's model side: the valid song blocks laid out on the part
// rows, and the edits that make new blocks, each as one snapshot undo step.
// No widgets. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "timeline/TimelineBlocks.h"

namespace nw::model {
class ModelManager;
class UndoRedoManager;
}  // namespace nw::model

namespace nw::timeline {

inline constexpr std::int64_t kSongBlockCount = 256;
inline constexpr std::int64_t kSongRowCount = 8;

// Entry j: the display row of part j (the common model's trackPositions, or
// the temporary order drawn while a part is dragged).
using RowOrder = std::vector<std::int64_t>;

class SongBlockEditor {
public:
    SongBlockEditor(model::ModelManager& models, model::UndoRedoManager& undo) : models_(models), undo_(undo) {}

    // The display row of each part from the model.
    RowOrder modelRowOrder() const;
    // Every valid block, by index, on the row `order` gives its part (the
    // model's order when none); blocks of a part outside 0-7 are left out.
    BlockList validBlocks(const std::optional<RowOrder>& order = std::nullopt) const;
    // The first `count` blocks not in use, lowest first; empty when fewer are free.
    std::vector<std::int64_t> freeBlocks(std::size_t count) const;

    // An empty block of one measure on `part` at `position` (beats, taken as
    // it stands), with the undo step saved first; none when all blocks are
    // in use or the part is outside 0-7.
    std::optional<std::int64_t> createEmptyBlock(double position, std::int64_t part);
    // One block per part that holds a phrase in `section`, at `position`, as
    // long as the section, all in one undo step; nothing when the section
    // holds no phrase or too few blocks are free.
    std::vector<std::int64_t> createBlocksFromSection(std::int64_t section, double position);

private:
    model::ModelManager& models_;
    model::UndoRedoManager& undo_;
};

}  // namespace nw::timeline
