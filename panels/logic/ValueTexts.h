// The texts the panels show for values: pan positions, signed offsets, note
// names, chord-follow types, play modes and recording quantize steps. Any
// thread (pure).
#pragma once

#include <cstdint>
#include <string>

namespace nw::panels {

// 0..127 with 64 the centre: "L64".."L1", "C", "R1".."R63".
std::string panText(std::int64_t value);
// "+2", "0", "-12".
std::string signedText(std::int64_t value);
// MIDI note number as name and octave, middle C (60) "C3"; "" outside 0..127.
std::string noteNameText(std::int64_t note);
// Whole measures of a length in beats, a part measure counting as one; 0
// when a measure has no length.
std::int64_t wholeMeasures(double beats, double beatsPerMeasure);
// A length in beats as whole measures of `beatsPerMeasure` ("4 bars",
// "1 bar"); fractions of a measure rounded up.
std::string measuresText(double beats, double beatsPerMeasure);
// The phrase chord-follow type 0..6; "" past the table.
std::string chordFollowTypeText(std::int64_t type);
// The recording quantize index; "" past the table.
std::string recQuantizeText(std::int64_t index);
inline constexpr std::int64_t kRecQuantizeCount = 7;
inline constexpr std::int64_t kChordFollowTypeCount = 7;

}  // namespace nw::panels
