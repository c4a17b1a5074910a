/*
 * Reorders a list in which entry i is the display position of item i, and converts a finger
 * coordinate into such a position. The section and track functions are thin layers over one shared
 * routine for each job, differing in count and axis. A list read from the model is checked and
 * copied into plain integers first, so a refused move leaves the caller's list untouched.
 */
#include "mainscreen/drag/DragOrder.h"

#include <algorithm>
#include <cmath>

namespace nw::mainscreen::drag {

namespace {

// One entry without an integer value rejects the whole list, so no partly read order gets out.
// Range and duplicates are not checked here.
std::optional<std::vector<std::int64_t>> integers(const plist::Array& positions, std::int64_t count) {
    if (static_cast<std::int64_t>(positions.size()) != count) return std::nullopt;
    std::vector<std::int64_t> list;
    list.reserve(positions.size());
    for (const plist::Value& entry : positions) {
        const std::optional<std::int64_t> value = entry.integerValue();
        if (!value) return std::nullopt;
        list.push_back(*value);
    }
    return list;
}

std::int64_t keptInside(double position, std::int64_t count) {
    // NaN and infinity must be caught before the cast below, because converting an unrepresentable
    // double to an integer is undefined.
    if (!std::isfinite(position)) return 0;
    const double truncated = std::trunc(position);
    if (truncated < 0) return 0;
    // Compared as a double before the cast, so a huge quotient is capped rather than converted.
    if (truncated > static_cast<double>(count - 1)) return count - 1;
    return static_cast<std::int64_t>(truncated);
}

}  // namespace

std::optional<std::vector<std::int64_t>> positionsWithItemMoved(const plist::Array& positions,
                                                                std::int64_t count, std::int64_t index,
                                                                std::int64_t target) {
    std::optional<std::vector<std::int64_t>> current = integers(positions, count);
    // An index within 0..count-1 also proves that count is at least 1, which std::clamp needs for
    // its bounds to be in order.
    if (!current || index < 0 || index >= count) return std::nullopt;
    const std::int64_t b = std::clamp<std::int64_t>(target, 0, count - 1);
    const std::int64_t c = (*current)[static_cast<std::size_t>(index)];
    std::vector<std::int64_t> moved(current->size());
    for (std::size_t i = 0; i < current->size(); ++i) {
        const std::int64_t j = (*current)[i];
        // The moved item is tested first because its own position c lies in both ranges below. For
        // example, {2, 0, 1, 3} with index 0 and target 0 has b = 0 and c = 2: positions 0 and 1
        // become 1 and 2, 3 stays, and the result is {0, 1, 2, 3}.
        if (static_cast<std::int64_t>(i) == index)
            moved[i] = b;
        else if (b <= j && j <= c)
            moved[i] = j + 1;
        else if (c <= j && j <= b)
            moved[i] = j - 1;
        else
            moved[i] = j;
    }
    return moved;
}

std::optional<std::vector<std::int64_t>> sectionPositionsWithSectionAtIndex(const plist::Array& positions,
                                                                            std::int64_t index,
                                                                            std::int64_t movedToPosition) {
    return positionsWithItemMoved(positions, kSectionPositionCount, index, movedToPosition);
}

std::optional<std::vector<std::int64_t>> trackPositionsWithTrackAtIndex(const plist::Array& positions,
                                                                        std::int64_t index,
                                                                        std::int64_t movedToPosition) {
    return positionsWithItemMoved(positions, kTrackPositionCount, index, movedToPosition);
}

plist::Array positionArray(const std::vector<std::int64_t>& positions) {
    plist::Array list;
    list.reserve(positions.size());
    for (const std::int64_t p : positions) list.emplace_back(p);
    return list;
}

std::optional<std::int64_t> currentPosition(const plist::Array& positions, std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(positions.size())) return std::nullopt;
    return positions[static_cast<std::size_t>(index)].integerValue();
}

std::int64_t sectionTargetPosition(double fingerX, double stripFrameX, double contentOffsetX,
                                   double contentWidth) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // widths.
    if (!(contentWidth > 0)) return 0;
    // Adding the scroll offset turns the distance from the strip's edge into a content coordinate.
    // With content 2600 wide a cell is 100, so finger 350, frame 50 and offset 200 give 500 / 100
    // = 5.
    return keptInside((fingerX - stripFrameX + contentOffsetX) / (contentWidth / kSectionPositionCount),
                      kSectionPositionCount);
}

std::int64_t trackTargetPosition(double fingerY, double stripFrameY, double contentOffsetY,
                                 double contentHeight) {
    if (!(contentHeight > 0)) return 0;
    // The factor 0.125 is one eighth of the content and has to change together with
    // kTrackPositionCount.
    return keptInside((fingerY - stripFrameY + contentOffsetY) / (contentHeight * 0.125), kTrackPositionCount);
}

}  // namespace nw::mainscreen::drag
