// Engine tables read through the port getters: the default channel-table set
// and the note-transposition tables (NoteTransposeTables.cpp builds those at
// compile time from the chord-type descriptions; NoteTranspose.h reads them).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Arrangio::accomp {

constexpr int kDefaultRecordSize = 55;  // "Ctb2", length 47, 47 body bytes
constexpr std::size_t kCtabDefaultSize = 8 * kDefaultRecordSize + 1;
// Records for channels 8..15, then 0xFF.
extern const std::array<std::uint8_t, kCtabDefaultSize> acc_btCtabDefault;

constexpr int kChordTypeRows = 59;
constexpr int kNttRow = kChordTypeRows * 12;  // 708 bytes per table
constexpr int kGuitarRange = 12 * kNttRow;    // 8496 bytes per range
constexpr int kRoleCount = 13;
constexpr int kNttTableCount = 11;
constexpr int kChordTypeNone = 34;  // the chord type without a row ("no chord")

// [root 0-11][note 0-127]: the degree of the note above the root.
extern const std::int8_t (&acc_btScale)[12 * 128];
// [NTT 0-10][chord type 0-58][degree 0-11]: the role of a source note.
extern const std::uint8_t (&acc_btAttribute)[kNttTableCount * kNttRow];
// [role 0-12][interval 0-11]: the role a note takes when the root moved.
extern const std::uint8_t (&acc_btShuffle)[kRoleCount * 12];
// [role 0-12][chord type 0-58][degree 0-11]: semitones to fit the chord.
extern const std::int8_t (&acc_btNTT)[kRoleCount * kNttRow];
// [range 0-3][root 0-11][chord type 0-58][note 0-11]: guitar voicings, 255
// where the voicing plays nothing.
extern const std::uint8_t (&acc_btGuitarNTT_type0)[4 * kGuitarRange];
extern const std::uint8_t (&acc_btGuitarNTT_type1)[4 * kGuitarRange];
extern const std::uint8_t (&acc_btGuitarNTT_type2)[4 * kGuitarRange];

}  // namespace Arrangio::accomp
