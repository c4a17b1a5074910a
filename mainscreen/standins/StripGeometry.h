// The stand-in strips' shared numbers: their view tags and cell counts, and
// the colours cells are drawn in. Main thread only.
#pragma once

#include <QColor>
#include <cstdint>

namespace nw::mainscreen::standin {

inline constexpr int kTrackViewTag = 1000;
inline constexpr int kSectionViewTag = 1001;
inline constexpr int kPhraseViewTag = 1002;
inline constexpr std::int64_t kStandinSectionCount = 26;
inline constexpr std::int64_t kStandinPartCount = 8;
inline constexpr std::int64_t kStandinPhraseCount = kStandinSectionCount * kStandinPartCount;

// The colour of part colour index 0-8; grey for another.
QColor partColour(std::int64_t colour);

}  // namespace nw::mainscreen::standin
