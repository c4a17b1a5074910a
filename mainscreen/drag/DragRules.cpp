/*
 * Decides what a drag may do and returns the decision as plain values, leaving the model's list
 * unchanged. Preview and release both keep the target in range and build the order from the
 * positions passed in, but a preview is compared with the position last shown and a release with
 * the position in the list.
 */
#include "mainscreen/drag/DragRules.h"

#include "mainscreen/drag/DragOrder.h"

#include <algorithm>

namespace nw::mainscreen::drag {

bool handlesDrag(DragKind kind, std::int64_t selectedView, bool backgroundShown) {
    if (!backgroundShown) return false;
    switch (kind) {
    case DragKind::SectionMove: return selectedView == 0;
    case DragKind::TrackMove: return selectedView == 0 || selectedView == 6;
    case DragKind::SectionDrop: return selectedView == 6;
    }
    return false;
}

DragPhase dragPhaseOfGestureState(std::int64_t state) {
    if (state == 1) return DragPhase::Began;
    if (state == 3 || state == 4) return DragPhase::Released;
    return DragPhase::Moved;
}

std::int64_t positionCount(DragItem item) {
    return item == DragItem::Section ? kSectionPositionCount : kTrackPositionCount;
}

std::string moveUndoMessage(DragItem item) {
    return item == DragItem::Section ? "moving a section" : "moving a track";
}

std::optional<MovePreview> previewMove(DragItem item, const plist::Array& positions, std::int64_t index,
                                       std::int64_t target, std::int64_t shownPosition) {
    // Clamping comes before the comparison, so section targets 25 and 30 both count as 25 and
    // moving further past the end yields no new preview.
    const std::int64_t kept = std::clamp<std::int64_t>(target, 0, positionCount(item) - 1);
    if (kept == shownPosition) return std::nullopt;
    // The order is built from the given list and not from the previous preview, so successive
    // previews do not add up as long as the caller passes the unchanged model list.
    std::optional<std::vector<std::int64_t>> order = positionsWithItemMoved(positions, positionCount(item), index, kept);
    if (!order) return std::nullopt;
    return MovePreview{kept, std::move(*order)};
}

ReleaseOutcome releaseMove(DragItem item, const plist::Array& positions, std::int64_t index,
                           std::int64_t target, bool inside) {
    if (!inside) return {};
    const std::int64_t kept = std::clamp<std::int64_t>(target, 0, positionCount(item) - 1);
    const std::optional<std::int64_t> current = currentPosition(positions, index);
    // An item whose position cannot be read is handled like one dropped where it already was: the
    // default outcome has save false and an empty order.
    if (!current || *current == kept) return {};
    std::optional<std::vector<std::int64_t>> order = positionsWithItemMoved(positions, positionCount(item), index, kept);
    if (!order) return {};
    return ReleaseOutcome{true, std::move(*order), moveUndoMessage(item)};
}

SectionDropAction sectionDropAction(bool insideSongView, bool chainPlay) {
    if (!insideSongView) return SectionDropAction::FadeOut;
    return chainPlay ? SectionDropAction::ShowChainMenu : SectionDropAction::CreateSongBlocks;
}

}  // namespace nw::mainscreen::drag
