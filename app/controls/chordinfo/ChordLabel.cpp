/*
 * Turns a playback position into a chord's label text in three steps that the caller chains:
 * position to slot, slot back to the valid chord in force there, chord to text from two fixed
 * tables. Nothing here keeps state. A position out of range is clamped, while a failed search or
 * lookup gives nullopt, nullptr or an empty text.
 */
#include "app/controls/chordinfo/ChordLabel.h"

#include <algorithm>
#include <array>

namespace nw::app::chordinfo {

namespace {

// Indexed by semitones above C, for roots and basses alike.
constexpr std::array<const char*, 12> kRootNames = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

// Type 0, the major triad "M", is shown as the root alone.
constexpr std::array<const char*, 35> kTypeSuffixes = {
    "",        "6",     "M7",    "M7(#11)", "add9",  "M9",      "69",     "aug",     "m",      "m6",    "m7",    "m7(b5)",
    "madd9",   "m7(9)", "m7(11)", "mM7",    "mM7(9)", "dim",    "dim7",   "7",       "7sus4",  "7(b5)", "7(9)",  "7(#11)",
    "7(13)",   "7(b9)", "7(b13)", "7(#9)",  "M7aug", "7aug",    "8",      "5",       "sus4",   "sus2",  "cc"};

// Tells a missing key from a stored 0, which lets onChord default to -1 while root and type
// default to 0.
std::optional<std::int64_t> integerAt(const plist::Dictionary& d, const char* key) {
    const auto it = d.find(key);
    if (it == d.end()) return std::nullopt;
    return it->second.integerValue();
}

}  // namespace

std::int64_t chordSlotAt(std::int64_t measure, std::int64_t beat, std::int32_t nume, std::int32_t deno) {
    if (deno <= 0) return 0;
    // Multiplies before dividing, so eighths pair up in one slot: in 6/8, measure 1 and beat 3
    // give (3 + 6) * 4 / 8 = 4.
    const std::int64_t quarters = (beat + measure * nume) * 4 / deno;
    return std::clamp<std::int64_t>(quarters, 0, kLastChordSlot);
}

std::optional<std::size_t> findValidChordSlot(const plist::Array& chords, std::int64_t slot) {
    if (slot < 0 || chords.empty()) return std::nullopt;
    // Testing before the decrement lets the unsigned index reach slot 0 and stop without wrapping.
    // Slot 12 of a longer list starts at i = 13 and looks at 12 first.
    for (std::size_t i = std::min(static_cast<std::size_t>(slot), chords.size() - 1) + 1; i-- > 0;) {
        const plist::Dictionary* chord = chords[i].asDictionary();
        if (chord && integerAt(*chord, "isValid").value_or(0) != 0) return i;
    }
    return std::nullopt;
}

const char* chordRootName(std::int64_t root) {
    return root >= 0 && root < static_cast<std::int64_t>(kRootNames.size()) ? kRootNames[root] : nullptr;
}

const char* chordTypeSuffix(std::int64_t type) {
    return type >= 0 && type < static_cast<std::int64_t>(kTypeSuffixes.size()) ? kTypeSuffixes[type] : nullptr;
}

std::string chordLabelText(const plist::Dictionary& chord) {
    const std::int64_t root = integerAt(chord, "root").value_or(0);
    const std::int64_t type = integerAt(chord, "type").value_or(0);
    const std::int64_t bass = integerAt(chord, "onChord").value_or(-1);
    const char* name = chordRootName(root);
    const char* suffix = chordTypeSuffix(type);
    if (!name || !suffix) return {};
    std::string text = std::string(name) + suffix;
    // A missing onChord arrives as -1, gets no name and so adds no second line.
    if (const char* bassName = chordRootName(bass)) text += std::string("\non ") + bassName;
    return text;
}

}  // namespace nw::app::chordinfo
