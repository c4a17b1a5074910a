// The alias flag test: a section's alias bit stays set only while one of the
// tested sides (sequence, channel table, or both for a per-track reference)
// still holds a ghost reference for spreading to resolve.
#include "Arrangio/accomp/load/LoaderState.h"

namespace Arrangio::accomp {
namespace {

bool ghost(std::int32_t ref) { return ref != -1 && (static_cast<std::uint32_t>(ref) & 0x80000000u); }

bool ctabSideHasGhost(const StyleHeader* h, int s) {
    const std::int32_t ref = h->ltSectCtabOfs[s];
    if (ghost(ref) || (h->lStyleGhostOfs != 0 && ref < 1)) return true;
    for (std::int32_t t : h->ltTrkCtabOfs[s])
        if (ghost(t)) return true;
    return false;
}

bool seqSideHasGhost(const StyleHeader* h, int s) {
    const std::int32_t ref = h->ltSectSeqOfs[s];
    if (ref < -1 || (h->lStyleGhostOfs != 0 && ref < 1)) return true;
    for (std::int32_t t : h->ltTrkSeqOfs[s])
        if (ghost(t)) return true;
    return false;
}

}  // namespace

void acc_VChkAliasFlg(std::uint8_t section, std::uint8_t track, std::uint8_t kind) {
    StyleHeader* h = acc_psLoadStyleHeader;
    if (!h || section >= kSectionCount || !((h->lAliasFlg >> section) & 1)) return;
    bool stillAliased;
    if (track != 255) stillAliased = ctabSideHasGhost(h, section) || seqSideHasGhost(h, section);
    else if (kind == 0) stillAliased = ctabSideHasGhost(h, section);
    else stillAliased = seqSideHasGhost(h, section);
    if (!stillAliased) h->lAliasFlg &= ~(1u << section);
}

}  // namespace Arrangio::accomp
