// Engine tables read through the port getters: the default channel-table set
// and the note-transposition tables (see NoteTransposeTablesStandIn.cpp).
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
extern std::int8_t acc_btNTT[13 * kNttRow];
extern std::uint8_t acc_btAttribute[11 * kNttRow];
extern std::uint8_t acc_btGuitarNTT_type0[4 * kGuitarRange];
extern std::uint8_t acc_btGuitarNTT_type1[4 * kGuitarRange];
extern std::uint8_t acc_btGuitarNTT_type2[4 * kGuitarRange];

}  // namespace Arrangio::accomp
