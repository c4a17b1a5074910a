// The chord info panel's arithmetic, without widgets: which chord slot a
// playback position falls in, the valid slot that names the chord there, and
// the label text of a chord slot ("Am7", "A\non G").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace nw::app::chordinfo {

inline constexpr std::int64_t kLastChordSlot = 127;

// The slot of measure m, beat b under an n/d time signature: the position in
// quarter notes, (b + m * n) * 4 / d, clamped to 0..127. For the usual
// denominators (4, 8, 16) that equals (b + m * n) / (d / 4); it stays sound
// for a half-note denominator, where d / 4 would be 0. A denominator of 0
// gives slot 0.
std::int64_t chordSlotAt(std::int64_t measure, std::int64_t beat, std::int32_t nume, std::int32_t deno);

// From `slot` backwards, the first slot whose "isValid" is true; none when
// there is none (or `slot` is below 0). A slot past the list's end starts
// the search at its last slot.
std::optional<std::size_t> findValidChordSlot(const plist::Array& chords, std::int64_t slot);

// The root with its type's suffix, and on a second line "on <bass>" when the
// chord has an "onChord" of 0..11; empty for a root above 11, a type above
// 34 or either below 0.
std::string chordLabelText(const plist::Dictionary& chord);

// "C".."B" for roots 0..11; nullptr otherwise.
const char* chordRootName(std::int64_t root);

// The suffix of chord type 0..34 ("" for type 0, the major triad); nullptr
// past the table.
const char* chordTypeSuffix(std::int64_t type);

}  // namespace nw::app::chordinfo
