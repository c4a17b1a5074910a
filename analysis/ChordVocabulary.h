// The engine's chord vocabulary: mode, root and chord-type names, whose order
// fixes the numbers the engine reports, and the lowest note of the
// pitch-class analysis. Constant tables, safe to read from any thread.
#pragma once

#include <array>
#include <string_view>

namespace harva {

inline constexpr std::array<std::string_view, 2> modeNames = {"MAJ", "MIN"};

inline constexpr std::array<std::string_view, 12> rootNames = {"C",  "C#", "D",  "D#", "E",  "F",
                                                               "F#", "G",  "G#", "A",  "A#", "B"};

// Index = chord-type code. Codes 0-34 are the app's shared chord types in the
// same order; 35-58 have no shared counterpart.
inline constexpr std::array<std::string_view, 59> chordTypeNames = {
    "MAJ",    "MAJ6",    "MAJ7",    "MAJ7S11", "MAJ_9",  "MAJ7_9",    "MAJ6_9",  "AUG",     "MIN",
    "MIN6",   "MIN7",    "MIN7F5",  "MIN_9",   "MIN7_9", "MIN7_11",   "MM7",     "MM7_9",   "DIM",
    "DIM7",   "7",       "7SUS4",   "7F5",     "7_9",    "7_S11",     "7_13",    "7_F9",    "7_F13",
    "7_S9",   "M7AUG",   "7AUG",    "1_8",     "1_5",    "SUS4",      "1_2_5",   "CC",      "MAJ7F5",
    "MAJF5",  "MM7F5",   "INHA2",   "INHA4",   "INHA5",  "INHA6",     "INHA7",   "1_F3",    "1_3",
    "1_4",    "1_F5",    "1_F6",    "1_6",     "1_F7",   "1_7",       "1_2_5_IAS", "1_F3_F7", "1_F3_7",
    "1_3_F7", "1_3_7",   "1_F5_F7", "1_5_F7",  "1_5_7"};

// The chord-type codes the engine's own chord logic names.
enum ChordTypeCode : int { kMaj = 0, kMaj7 = 2, kMin = 8, kMin7 = 10, kDominant7 = 19 };

// The lowest note handed to the pitch-class profile objects.
inline constexpr std::string_view lowestNoteName = "C0";

}  // namespace harva
