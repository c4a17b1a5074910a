// Stand-in: the extension chunks (Ghst, Rsec, Rtrk, Rvce, Tdec, WEXc, FNRc)
// are skipped by their length, containers included, until the engine's play
// path lands with their handlers (ghost references, replacement sections,
// track remapping, revoice and one-touch data). The chunk checker's rules for
// them (a top-level Tdec refused) already hold.
#include "Arrangio/accomp/LoaderState.h"

namespace Arrangio::accomp {

std::uint8_t acc_BLoadStyleGhostChunk() { return acc_BLoadStyleNoUseChunk(); }
std::uint8_t acc_BLoadStyleRsecChunk() { return acc_BLoadStyleNoUseChunk(); }
std::uint8_t acc_BLoadStyleRtrkChunk() { return acc_BLoadStyleNoUseChunk(); }
std::uint8_t acc_BLoadStyleRvceChunk() { return acc_BLoadStyleNoUseChunk(); }
std::uint8_t acc_BLoadStyleTdecChunk() { return acc_BLoadStyleNoUseChunk(); }
std::uint8_t acc_BLoadStyleWEXChunk() { return acc_BLoadStyleNoUseChunk(); }
std::uint8_t acc_BLoadStyleMFPChunk() { return acc_BLoadStyleNoUseChunk(); }

}  // namespace Arrangio::accomp
