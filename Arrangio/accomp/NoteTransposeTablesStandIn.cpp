// Stand-in: the note-transposition tables at their full sizes, zero-filled.
// The track object's note transposition (the engine's play path, built with
// the style bouncer) fills them; until then only the port getters' offsets
// into them are in use.
#include "Arrangio/accomp/Tables.h"

namespace Arrangio::accomp {

std::int8_t acc_btNTT[13 * kNttRow];
std::uint8_t acc_btAttribute[11 * kNttRow];
std::uint8_t acc_btGuitarNTT_type0[4 * kGuitarRange];
std::uint8_t acc_btGuitarNTT_type1[4 * kGuitarRange];
std::uint8_t acc_btGuitarNTT_type2[4 * kGuitarRange];

}  // namespace Arrangio::accomp
