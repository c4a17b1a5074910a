/*
 * Builds short display strings from positions, tags, beat lengths and channels. The two map-based
 * functions look up a display position through entryOf and pass its empty result on, while the
 * initial texts come from the tag by arithmetic alone and so need no map. No state is shared, so
 * calls can come in any order.
 */
#include "mainscreen/cells/CellLabels.h"

#include <cmath>
#include <cstdio>

namespace nw::mainscreen::cells {
namespace {

inline constexpr std::size_t kSectionMapSize = 26;
inline constexpr std::size_t kTrackMapSize = 8;

// The format must consume exactly one long long. The longest use, "Phrase " plus a number of up to
// 20 characters, fits the 48 bytes.
std::string formatted(const char* format, long long a) {
    char text[48];
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::optional<std::int64_t> entryOf(const std::vector<std::int64_t>& map, std::size_t size, std::int64_t index) {
    // A map of the wrong size, such as an empty one, is refused whole, even if the index would fit
    // it.
    if (map.size() != size || index < 0 || static_cast<std::size_t>(index) >= size) return std::nullopt;
    return map[static_cast<std::size_t>(index)];
}

}  // namespace

std::string sectionLetterForPosition(std::int64_t position) {
    return std::string(1, static_cast<char>(65 + position));
}

std::optional<std::string> sectionLetterFromPositions(const std::vector<std::int64_t>& sectionPositions,
                                                      std::int64_t section) {
    const auto position = entryOf(sectionPositions, kSectionMapSize, section);
    if (!position) return std::nullopt;
    return sectionLetterForPosition(*position);
}

// Tag 200 gives 65, the letter A, and tag 225 gives Z.
std::string initialSectionLetter(std::int64_t tag) { return std::string(1, static_cast<char>(tag - 135)); }

std::optional<std::string> trackNumberFromPositions(const std::vector<std::int64_t>& trackPositions,
                                                    std::int64_t part) {
    const auto row = entryOf(trackPositions, kTrackMapSize, part);
    if (!row) return std::nullopt;
    return formatted("%lld", static_cast<long long>(*row + 1));
}

std::string initialTrackNumber(std::int64_t tag) { return formatted("%lld", static_cast<long long>(tag - 99)); }

// Tag 300 gives "Phrase 1" and tag 507 gives "Phrase 208".
std::string initialPhraseName(std::int64_t tag) {
    return formatted("Phrase %lld", static_cast<long long>(tag - 299));
}

std::int64_t measureCount(double lengthBeats, double measureLengthBeats) {
    // The negated test also catches a NaN measure length, and a NaN or infinite length could not
    // be converted to an integer.
    if (!(measureLengthBeats > 0) || !std::isfinite(lengthBeats)) return 0;
    // 17 beats at 4 per measure are 4.25, so 5 measures.
    return static_cast<std::int64_t>(std::ceil(lengthBeats / measureLengthBeats));
}

std::string phraseMeasureLabel(double phraseLengthBeats, double measureLengthBeats) {
    return formatted("%02lld", static_cast<long long>(measureCount(phraseLengthBeats, measureLengthBeats)));
}

std::string sectionMeasureLabel(std::int64_t currentMeasure, std::int64_t measures) {
    if (currentMeasure < 1) return formatted("%02lld", static_cast<long long>(measures));
    char text[48];
    std::snprintf(text, sizeof text, "%02lld / %02lld", static_cast<long long>(currentMeasure),
                  static_cast<long long>(measures));
    return text;
}

std::string transmitChannelText(std::int64_t channel) {
    return formatted("CH %lld", static_cast<long long>(channel + 1));
}

std::string trackSettingsTitle(std::int64_t displayRow) {
    return formatted("Part %lld", static_cast<long long>(displayRow + 1));
}

}  // namespace nw::mainscreen::cells
