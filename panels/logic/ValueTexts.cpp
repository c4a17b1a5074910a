/*
 * Formats numbers as short display texts, with fixed name tables for notes, chord-follow types and
 * quantize steps.
 */
#include "panels/logic/ValueTexts.h"

#include <cmath>

namespace nw::panels {

std::string panText(std::int64_t value) {
    if (value == 64) return "C";
    if (value < 64) return "L" + std::to_string(64 - value);
    return "R" + std::to_string(value - 64);
}

std::string signedText(std::int64_t value) {
    return value > 0 ? "+" + std::to_string(value) : std::to_string(value);
}

std::string noteNameText(std::int64_t note) {
    static const char* const names[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    if (note < 0 || note > 127) return "";
    // Integer division gives the octave: 60 / 12 - 2 = 3 with remainder 0, so "C3"; 127 gives 8
    // with remainder 7, so "G8".
    return std::string(names[note % 12]) + std::to_string(note / 12 - 2);
}

std::int64_t wholeMeasures(double beats, double beatsPerMeasure) {
    if (beatsPerMeasure <= 0) return 0;
    // Without the small subtraction, a quotient such as 4.0000000001 would count as five measures.
    return static_cast<std::int64_t>(std::ceil(beats / beatsPerMeasure - 1e-9));
}

std::string measuresText(double beats, double beatsPerMeasure) {
    // Tested here as well, since wholeMeasures would return 0 and the text would read "0 bars"
    // instead of staying empty.
    if (beatsPerMeasure <= 0) return "";
    const std::int64_t bars = wholeMeasures(beats, beatsPerMeasure);
    return std::to_string(bars) + (bars == 1 ? " bar" : " bars");
}

std::string chordFollowTypeText(std::int64_t type) {
    static const char* const names[kChordFollowTypeCount] = {"THRU",   "MELODY", "CHORD",  "BASS",
                                                             "MELODY2", "CHORD2", "PARALLEL"};
    // The range check must come before the array access; the count constant also sizes the table.
    if (type < 0 || type >= kChordFollowTypeCount) return "";
    return names[type];
}

std::string recQuantizeText(std::int64_t index) {
    static const char* const names[kRecQuantizeCount] = {"OFF", "1/4", "1/8", "1/12", "1/16", "1/24", "1/32"};
    if (index < 0 || index >= kRecQuantizeCount) return "";
    return names[index];
}

}  // namespace nw::panels
