/*
 * Computes new section orders as fresh maps, leaving the given map untouched. The maps run from
 * section to position, so finding the section at a position takes a search.
 */
#include "mainscreen/cells/SectionOrder.h"

#include "mainscreen/cells/CellTags.h"

namespace nw::mainscreen::cells {
namespace {

bool validMap(const std::vector<std::int64_t>& map) { return map.size() == static_cast<std::size_t>(kCellSectionCount); }
bool validSection(std::int64_t section) { return section >= 0 && section < kCellSectionCount; }

}  // namespace

std::optional<std::int64_t> sectionAtPosition(const std::vector<std::int64_t>& sectionPositions,
                                              std::int64_t position) {
    if (!validMap(sectionPositions)) return std::nullopt;
    // If two sections held the same position, the lower section number would win.
    for (std::size_t i = 0; i < sectionPositions.size(); ++i)
        if (sectionPositions[i] == position) return static_cast<std::int64_t>(i);
    return std::nullopt;
}

std::optional<std::vector<std::int64_t>> positionsAfterInsert(const std::vector<std::int64_t>& sectionPositions,
                                                              std::int64_t tapped, std::int64_t inserted) {
    if (!validMap(sectionPositions) || !validSection(tapped) || !validSection(inserted)) return std::nullopt;
    const std::int64_t at = sectionPositions[static_cast<std::size_t>(tapped)];
    std::vector<std::int64_t> positions = sectionPositions;
    // Comparisons read the old map, so each section moves at most once. From an identity map,
    // inserting 25 at section 2 puts 25 at position 2 and moves sections 2 to 24 to positions 3 to
    // 25. The positions stay unique and in range when the inserted section was last before.
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (static_cast<std::int64_t>(i) == inserted)
            positions[i] = at;
        else if (sectionPositions[i] >= at)
            positions[i] = sectionPositions[i] + 1;
    }
    return positions;
}

std::optional<SectionDeletion> positionsAfterDelete(const std::vector<std::int64_t>& sectionPositions,
                                                    std::int64_t deleted) {
    if (!validMap(sectionPositions) || !validSection(deleted)) return std::nullopt;
    const std::int64_t at = sectionPositions[static_cast<std::size_t>(deleted)];
    // Looked up in the old map, before the shift. The result is a section number, not a position,
    // and falls back to 0 if no section holds the next position.
    const std::int64_t next =
        at == kLastSectionPosition ? 0 : sectionAtPosition(sectionPositions, at + 1).value_or(0);
    SectionDeletion result{sectionPositions, next};
    for (std::size_t i = 0; i < result.positions.size(); ++i) {
        if (static_cast<std::int64_t>(i) == deleted)
            result.positions[i] = kLastSectionPosition;
        else if (sectionPositions[i] > at)
            result.positions[i] = sectionPositions[i] - 1;
    }
    return result;
}

std::int64_t phraseFollowingSection(std::int64_t crPhrase, std::int64_t from, std::int64_t to) {
    // The negative test is needed because -1 / 8 truncates to 0 and would pass as section 0.
    if (crPhrase < 0 || crPhrase / kCellPartCount != from) return crPhrase;
    // Phrases are numbered section by section, 8 parts each: phrase 19 is part 3 of section 2, and
    // moving to section 5 gives 3 + 40 = 43.
    return crPhrase % kCellPartCount + to * kCellPartCount;
}

}  // namespace nw::mainscreen::cells
