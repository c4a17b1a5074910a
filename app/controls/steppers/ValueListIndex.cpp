/*
 * Walks the per-category counts in order and caches no totals, so changed counts take effect on
 * the next call.
 */
#include "app/controls/steppers/ValueListIndex.h"

#include <algorithm>

namespace nw::app {

std::int64_t ValueListIndex::absoluteIndex(std::optional<Path> path) const {
    if (!path) return 0;
    std::int64_t sum = 0;
    const auto before = std::min<std::int64_t>(path->first, static_cast<std::int64_t>(rowCounts.size()));
    for (std::int64_t s = 0; s < before; ++s) sum += rowCounts[static_cast<std::size_t>(s)];
    return sum + path->second;
}

std::optional<ValueListIndex::Path> ValueListIndex::pathForAbsoluteIndex(std::int64_t index) const {
    if (index < 0) return std::nullopt;
    std::int64_t rest = index;
    for (std::size_t s = 0; s < rowCounts.size(); ++s) {
        // With counts {3, 0, 5}, index 4 leaves 1 after category 0, passes the empty category 1
        // unchanged and gives (2, 1).
        if (rest < rowCounts[s]) return Path{static_cast<std::int64_t>(s), rest};
        rest -= rowCounts[s];
    }
    if (!rowCounts.empty() && rowCounts.front() > 0) return Path{0, 0};
    return std::nullopt;
}

}  // namespace nw::app
