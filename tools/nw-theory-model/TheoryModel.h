// The analysis model derived from music theory: which chord types are
// classes, the mean pitch-class profiles of each class (through the engine's
// own profile converter), and the key-and-function transition tables.
#pragma once

#include <string>
#include <vector>

namespace theory {

struct ChordClass {
    int code;                    // chord-type code the engine reports
    std::vector<int> intervals;  // semitones above the root
};

const std::vector<ChordClass>& chordClasses();

// Mean-free unit-length profiles of a class with root 0: the low-register
// profile of a bass on `bassInterval` semitones above the root, and the
// middle-register profile of the chord tones.
std::vector<double> lowProfile(const ChordClass& chord, int bassInterval);
std::vector<double> middleProfile(const ChordClass& chord);

// The emission file text of a class (uBLAS vector text).
std::string mixtureText(const ChordClass& chord);

// Table of mode (0 major, 1 minor) and beat position: (12C)^2 values,
// source class, source root, destination class, destination root.
std::vector<double> transitionTable(int mode, int position);
std::string tableText(const std::vector<double>& table);

}  // namespace theory
