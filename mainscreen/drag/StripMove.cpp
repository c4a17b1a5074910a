/*
 * Keeps the state of one drag between begin and release, with the dragged index doubling as the
 * under-way flag, and leaves the order itself to previewMove and releaseMove.
 */
#include "mainscreen/drag/StripMove.h"

#include "mainscreen/drag/DragOrder.h"

namespace nw::mainscreen::drag {

bool StripMove::begin(std::int64_t tag, const plist::Array& positions) {
    if (active()) return false;
    const std::int64_t index = item_ == DragItem::Section ? sectionIndexOfTag(tag) : trackIndexOfTag(tag);
    if (index < 0 || index >= positionCount(item_)) return false;
    draggedIndex_ = index;
    // The fallback -1 equals no clamped target, so an unreadable position is never mistaken for
    // one already shown.
    shownPosition_ = currentPosition(positions, index).value_or(-1);
    return true;
}

std::optional<MovePreview> StripMove::move(bool inside, std::int64_t target, const plist::Array& positions) {
    // Leaving the strip keeps the shown position, so coming back at the same place gives no new
    // preview.
    if (!active() || !inside) return std::nullopt;
    std::optional<MovePreview> preview = previewMove(item_, positions, draggedIndex_, target, shownPosition_);
    if (preview) shownPosition_ = preview->shownPosition;
    return preview;
}

ReleaseOutcome StripMove::release(bool inside, std::int64_t target, const plist::Array& positions) {
    if (!active()) return {};
    // The index is copied out first because reset() overwrites it with -1.
    const std::int64_t index = draggedIndex_;
    reset();
    return releaseMove(item_, positions, index, target, inside);
}

void StripMove::reset() {
    draggedIndex_ = -1;
    shownPosition_ = -1;
}

}  // namespace nw::mainscreen::drag
