// The section cell's Insert and Delete on the display order: the new section
// position map (entry i is the display position of section i, 26 entries)
// and where the current section and phrase go. Any thread (plain values).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace nw::mainscreen::cells {

inline constexpr std::int64_t kLastSectionPosition = 25;

// The section shown at `position`; nothing for a map without 26 entries or
// no section there.
std::optional<std::int64_t> sectionAtPosition(const std::vector<std::int64_t>& sectionPositions,
                                              std::int64_t position);

// Insert before the tapped section `tapped`: section `inserted` takes the
// tapped one's position, every other section at that position or later
// moves one on. Nothing for a map without 26 entries or sections outside it.
std::optional<std::vector<std::int64_t>> positionsAfterInsert(const std::vector<std::int64_t>& sectionPositions,
                                                              std::int64_t tapped, std::int64_t inserted);

struct SectionDeletion {
    std::vector<std::int64_t> positions;  // the new map
    std::int64_t nextSection = 0;         // becomes the current section
};
// Delete section `deleted` at position P: it goes to the last position and
// every section after P moves one back; the section that was at P + 1 is the
// next one, section 0 when P was the last position. Nothing for a map
// without 26 entries or a section outside it.
std::optional<SectionDeletion> positionsAfterDelete(const std::vector<std::int64_t>& sectionPositions,
                                                    std::int64_t deleted);

// The current phrase after the current section moves from `from` to `to`:
// the same part in `to` when it lay in `from`, else unchanged.
std::int64_t phraseFollowingSection(std::int64_t crPhrase, std::int64_t from, std::int64_t to);

}  // namespace nw::mainscreen::cells
