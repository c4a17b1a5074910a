/*
 * Turns export target numbers into names and a chain of sections into the letters of its range.
 * Input out of range gives an empty value or dashes, not an error.
 */
#include "content/ExportChoices.h"

#include <array>

namespace nw::content {

namespace {

// The position is the target number, so the order must stay: "Cantor9" has to sit at
// kExportTargetCantor, 2. A missing name would leave a null pointer at the end.
constexpr std::array<const char*, kExportTargetCount> kTargetNames = {
    "SMF", "VANTRA KF", "Cantor9", "Q94 KS / Q74 KS", "QDLF6/QDLF8", "TR37/TR73", "VANTRA KS", "QDL6/QDL8",
};

// The letter of one chain end, or '-' when it has none.
char letterOf(std::int32_t section, const plist::Array& positions) {
    if (section < 0 || static_cast<std::size_t>(section) >= positions.size()) return '-';
    const std::optional<std::int64_t> position = positions[static_cast<std::size_t>(section)].integerValue();
    if (!position || *position < 0 || *position > 25) return '-';
    // With positions {3, 0}, section 0 gives 'D' and section 1 gives 'A'.
    return static_cast<char>('A' + *position);
}

}  // namespace

bool isExportTarget(std::int64_t target) { return target >= 0 && target < kExportTargetCount; }

std::optional<std::string> exportTargetNameAt(std::int64_t target) {
    if (!isExportTarget(target)) return std::nullopt;
    return kTargetNames[static_cast<std::size_t>(target)];
}

std::pair<char, char> sectionRangeLetters(const std::vector<std::int32_t>& chain, const plist::Array& positions) {
    if (chain.empty()) return {'-', '-'};
    const char first = letterOf(chain.front(), positions);
    const char last = letterOf(chain.back(), positions);
    if (first == '-' || last == '-') return {'-', '-'};
    return {first, last};
}

}  // namespace nw::content
