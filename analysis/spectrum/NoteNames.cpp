/*
 * Finds a note's number by trying the names in a table, and its frequency on an equal-tempered
 * scale anchored at note 69.
 */
#include "analysis/spectrum/NoteNames.h"

#include <array>
#include <cmath>
#include <string_view>

namespace Hpcp {

int noteNumberFromName(const std::string& name) {
    static constexpr std::array<std::string_view, 12> pitches = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                                 "Gb", "G",  "Ab", "A",  "Bb", "B"};
    // Octaves start at -2, so "Eb4" gives 12 * 6 + 3 = 75.
    for (int octave = -2; octave <= 8; ++octave)
        for (int p = 0; p < 12; ++p)
            if (name == std::string(pitches[static_cast<std::size_t>(p)]) + std::to_string(octave))
                return 12 * (octave + 2) + p;
    return -1;
}

// Note 57 with a reference of 440 gives 440 * 2^-1 = 220.
float noteFrequency(int note, float referenceFrequency) {
    return referenceFrequency * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f);
}

}  // namespace Hpcp
