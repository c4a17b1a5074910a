/*
 * Converts between cell indexes and view tags by adding or subtracting a base per kind. The valid
 * ranges, 100 to 107, 200 to 225 and 300 to 507, do not overlap, so a tag belongs to at most one
 * kind.
 */
#include "mainscreen/cells/CellTags.h"

namespace nw::mainscreen::cells {
namespace {

std::optional<std::int64_t> indexOfTag(std::int64_t tag, std::int64_t base, std::int64_t count) {
    const std::int64_t index = tag - base;
    // The count is exclusive: section tag 225 gives 25, 226 gives nothing.
    if (index < 0 || index >= count) return std::nullopt;
    return index;
}

}  // namespace

// The index is not checked here; part 8 would give 108, which partOfTrackButtonTag rejects.
std::int64_t trackButtonTag(std::int64_t part) { return kTrackButtonTagBase + part; }
std::int64_t phraseButtonTag(std::int64_t phrase) { return kPhraseButtonTagBase + phrase; }
std::int64_t sectionButtonTag(std::int64_t section) { return kSectionButtonTagBase + section; }

std::optional<std::int64_t> partOfTrackButtonTag(std::int64_t tag) {
    return indexOfTag(tag, kTrackButtonTagBase, kCellPartCount);
}
std::optional<std::int64_t> phraseOfPhraseButtonTag(std::int64_t tag) {
    return indexOfTag(tag, kPhraseButtonTagBase, kCellPhraseCount);
}
std::optional<std::int64_t> sectionOfSectionButtonTag(std::int64_t tag) {
    return indexOfTag(tag, kSectionButtonTagBase, kCellSectionCount);
}

}  // namespace nw::mainscreen::cells
