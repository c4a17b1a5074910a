// Which screen handles which drag, the phase of a hold gesture, and what a
// move preview and a release do with the display order. Plain values; the
// main view controller calls these on the main thread and does the drawing,
// the animations and the model and undo writes they decide.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nw::mainscreen::drag {

// The three drag notifications: "section_move" (the phrase view's strip),
// "track_move" (the part strip) and "section_drag_and_drop" (a section onto
// the song view).
enum class DragKind { SectionMove, TrackMove, SectionDrop };

// Whether the shown screen (`selectedView`: 0 the phrase view, 6 the song
// view) handles a drag of that kind; none is handled while the background
// place is hidden.
bool handlesDrag(DragKind kind, std::int64_t selectedView, bool backgroundShown);

// The hold gesture's state: 1 began, 3 ended, 4 cancelled; any other is a move.
enum class DragPhase { Began, Moved, Released };
DragPhase dragPhaseOfGestureState(std::int64_t state);

// The dragged item from the cell's tag: sections 200 + index, parts 100 + index.
inline std::int64_t sectionIndexOfTag(std::int64_t tag) { return tag - 200; }
inline std::int64_t trackIndexOfTag(std::int64_t tag) { return tag - 100; }

// Sections or parts, with their count and undo message.
enum class DragItem { Section, Track };
std::int64_t positionCount(DragItem item);
std::string moveUndoMessage(DragItem item);  // "moving a section", "moving a track"

// A move over the strip to `target` while the preview shows `shownPosition`:
// nullopt when the (kept inside) target is the one shown or the order is not
// valid; otherwise the position to show from now on and the order to lay
// the strip and the grid out with (the model is not changed).
struct MovePreview {
    std::int64_t shownPosition;
    std::vector<std::int64_t> order;
};
std::optional<MovePreview> previewMove(DragItem item, const plist::Array& positions, std::int64_t index,
                                       std::int64_t target, std::int64_t shownPosition);

// A release (end or cancel): saving the order (one undo step with `undoMessage`,
// then the model's list set to `order`) only inside the strip at a position
// other than the item's one in the model; otherwise the views are laid out
// with the model's order again and nothing is saved.
struct ReleaseOutcome {
    bool save = false;
    std::vector<std::int64_t> order;  // when saving
    std::string undoMessage;          // when saving
};
ReleaseOutcome releaseMove(DragItem item, const plist::Array& positions, std::int64_t index,
                           std::int64_t target, bool inside);

// A section let go over the song view (end or cancel): inside with chain
// play on, the song view's chain drop menu at the finger (no block yet);
// inside without it, song blocks from the section at the finger's x;
// outside, the picture fades out over 0.3 s and the drag ends after it.
enum class SectionDropAction { ShowChainMenu, CreateSongBlocks, FadeOut };
SectionDropAction sectionDropAction(bool insideSongView, bool chainPlay);

}  // namespace nw::mainscreen::drag
