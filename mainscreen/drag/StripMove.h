// One section or part move over its strip, from the hold's begin to its
// release: the dragged item, the position the preview shows, and what each
// phase asks of the views and the model. Main thread (the main view
// controller owns one per strip); it holds no views and writes no model:
// the controller mirrors `draggedIndex()` into the app-wide drag records.
#pragma once

#include "mainscreen/drag/DragRules.h"

#include <cstdint>
#include <optional>

namespace nw::mainscreen::drag {

class StripMove {
public:
    explicit StripMove(DragItem item) : item_(item) {}

    // The hold began on the cell with `tag` (200 + section, 100 + part).
    // False, and nothing changes, while a move is already under way or the
    // tag names no item of the list; then the views keep their layout.
    bool begin(std::int64_t tag, const plist::Array& positions);

    // The finger moved to the strip position `target`: the order to preview
    // when a move is under way, the finger is inside the strip and the
    // target differs from the shown one.
    std::optional<MovePreview> move(bool inside, std::int64_t target, const plist::Array& positions);

    // End or cancel: what to save (nothing outside, at the item's own
    // position, or with no move under way); the move is over afterwards.
    ReleaseOutcome release(bool inside, std::int64_t target, const plist::Array& positions);

    // The move is dropped (also on a switch of the main screen's views).
    void reset();

    bool active() const { return draggedIndex_ != -1; }
    std::int64_t draggedIndex() const { return draggedIndex_; }  // -1 for none
    std::int64_t shownPosition() const { return shownPosition_; }

private:
    DragItem item_;
    std::int64_t draggedIndex_ = -1;
    std::int64_t shownPosition_ = -1;
};

}  // namespace nw::mainscreen::drag
