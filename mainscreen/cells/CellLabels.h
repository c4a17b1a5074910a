// The texts the part, phrase and section cells show: section letters by
// display position, part numbers by display row, the measure labels and the
// first texts a new cell carries. Any thread (plain values).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nw::mainscreen::cells {

// "%c" of 65 + position: "A" for the first display position.
std::string sectionLetterForPosition(std::int64_t position);
// The letter of section `section` from the common model's section position
// map (entry i is the display position of section i); nothing unless the
// map has exactly 26 entries and the section is one of them.
std::optional<std::string> sectionLetterFromPositions(const std::vector<std::int64_t>& sectionPositions,
                                                      std::int64_t section);
// A new section cell's letter, from its tag: "%c" of tag - 135.
std::string initialSectionLetter(std::int64_t tag);

// "%d" of the part's display row + 1 from the part position map; nothing
// unless the map has exactly 8 entries and the part is one of them.
std::optional<std::string> trackNumberFromPositions(const std::vector<std::int64_t>& trackPositions,
                                                    std::int64_t part);
// A new part cell's number, from its tag: "%d" of tag - 99.
std::string initialTrackNumber(std::int64_t tag);
// A new phrase cell's name, from its tag: "Phrase %d" of tag - 299.
std::string initialPhraseName(std::int64_t tag);

// Measures of a length in beats at the project's measure length in beats,
// rounded up; 0 for a measure length that is not above 0.
std::int64_t measureCount(double lengthBeats, double measureLengthBeats);
// The phrase cell's measure label: "%02d" of its measures.
std::string phraseMeasureLabel(double phraseLengthBeats, double measureLengthBeats);
// The section cell's measure label: "%02d" of its measures while no measure
// plays (current below 1), else "%02d / %02d" of the current measure and them.
std::string sectionMeasureLabel(std::int64_t currentMeasure, std::int64_t measures);

// The part cell's channel label for a 0-based channel: "CH %d" of channel + 1.
std::string transmitChannelText(std::int64_t channel);
// The part settings dialog's title: "Part %d" of the part's display row + 1.
std::string trackSettingsTitle(std::int64_t displayRow);

}  // namespace nw::mainscreen::cells
