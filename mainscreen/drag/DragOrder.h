// The display order after a section or part cell is moved, and the strip
// position under the finger. Any thread (plain values); the main view
// controller calls them on the main thread during a drag.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace nw::mainscreen::drag {

inline constexpr std::int64_t kSectionPositionCount = 26;
inline constexpr std::int64_t kTrackPositionCount = 8;

// The order after the item at `index` moves to position `target`: the items
// between its old position and the target shift one place toward the old
// position, so a permutation stays a permutation. nullopt when `positions`
// is not `count` integer numbers or `index` is out of range; a target
// outside 0..count-1 is kept inside first.
std::optional<std::vector<std::int64_t>> positionsWithItemMoved(const plist::Array& positions,
                                                                std::int64_t count, std::int64_t index,
                                                                std::int64_t target);

// The 26 section positions and 8 part positions after a move.
std::optional<std::vector<std::int64_t>> sectionPositionsWithSectionAtIndex(const plist::Array& positions,
                                                                            std::int64_t index,
                                                                            std::int64_t movedToPosition);
std::optional<std::vector<std::int64_t>> trackPositionsWithTrackAtIndex(const plist::Array& positions,
                                                                        std::int64_t index,
                                                                        std::int64_t movedToPosition);

// A position list as the model stores it.
plist::Array positionArray(const std::vector<std::int64_t>& positions);

// The current position of the item at `index`, or nullopt when the list
// does not hold it as an integer number.
std::optional<std::int64_t> currentPosition(const plist::Array& positions, std::int64_t index);

// The strip position under the finger, kept within 0..count-1 (a strip
// that bounces past either end of its content would give one outside).
// The section strip scrolls across: the finger's x, the strip frame's x,
// the content offset's x and the content width; the part strip scrolls
// down: the same along y with the content height.
std::int64_t sectionTargetPosition(double fingerX, double stripFrameX, double contentOffsetX,
                                   double contentWidth);
std::int64_t trackTargetPosition(double fingerY, double stripFrameY, double contentOffsetY,
                                 double contentHeight);

}  // namespace nw::mainscreen::drag
