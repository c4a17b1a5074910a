// The view tags of the part, phrase and section cells: 100 + part, 300 +
// phrase, 200 + section. Every cell finds its part, phrase or section from
// its tag. Any thread (plain values).
#pragma once

#include <cstdint>
#include <optional>

namespace nw::mainscreen::cells {

inline constexpr int kCellPartCount = 8;
inline constexpr int kCellSectionCount = 26;
inline constexpr int kCellPhraseCount = kCellPartCount * kCellSectionCount;

inline constexpr std::int64_t kTrackButtonTagBase = 100;
inline constexpr std::int64_t kSectionButtonTagBase = 200;
inline constexpr std::int64_t kPhraseButtonTagBase = 300;

std::int64_t trackButtonTag(std::int64_t part);
std::int64_t phraseButtonTag(std::int64_t phrase);
std::int64_t sectionButtonTag(std::int64_t section);

// The part, phrase or section of a tag; nothing for a tag outside the
// cells of that kind.
std::optional<std::int64_t> partOfTrackButtonTag(std::int64_t tag);
std::optional<std::int64_t> phraseOfPhraseButtonTag(std::int64_t tag);
std::optional<std::int64_t> sectionOfSectionButtonTag(std::int64_t tag);

}  // namespace nw::mainscreen::cells
