// The value list's absolute indexes: rows of all categories counted in
// category order from 0, and back to (category, row). A row that does not
// exist (an empty list, a negative index) maps to none. Any thread (pure).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace nw::app {

struct ValueListIndex {
    using Path = std::pair<std::int64_t, std::int64_t>;  // category, row
    std::vector<std::int64_t> rowCounts;                  // per category

    std::int64_t absoluteIndex(std::optional<Path> path) const;
    // Past the last row: row 0 of category 0, when that row exists.
    std::optional<Path> pathForAbsoluteIndex(std::int64_t index) const;
};

}  // namespace nw::app
