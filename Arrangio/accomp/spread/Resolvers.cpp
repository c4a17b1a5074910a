// Spreading's four resolvers: one track sequence, one track channel table,
// one section channel table, one section sequence of the current style W,
// each taken from the referenced style R loaded last. Each tries its three
// levels in turn (R's track, R's section, R's whole-style reference); data
// that is itself a reference in R counts as absent (it is cleared in R),
// and a reference that finds nothing gets its default.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cstring>

#include "Arrangio/accomp/spread/SeqCopy.h"
#include "Arrangio/accomp/spread/Spread.h"

namespace Arrangio::accomp {
namespace {

constexpr AliasEntry kNone{0xFFFF, 255, 255, kGhostNone};

StyleHeader* w() { return acc_sSpread.acc_psWriteStyle; }
StyleHeader* r() { return acc_sSpread.acc_psReadStyle; }
std::uint8_t* base(StyleHeader* h) { return reinterpret_cast<std::uint8_t*>(h); }

bool isReference(std::int32_t v) { return v < 0 && v != -1; }

// R's block at `ofs`, or null when it does not lie inside R's image.
const std::uint8_t* readAt(std::int32_t ofs) {
    const StyleHeader* h = r();
    const std::int64_t total = h->lTotalSize;
    if (ofs < std::int32_t(kHeaderSize) || ofs >= total || total > std::int64_t(kImageCapacity)) return nullptr;
    return reinterpret_cast<const std::uint8_t*>(h) + ofs;
}

// A channel-table block of R copied to W's data end with `map`; `target`
// points at the copy.
int copyChannelTable(std::int32_t from, const std::uint8_t map[kTrackCount], std::int32_t& target) {
    if (acc_OSpreadCancelled()) return kSpreadCancelled;
    const std::uint8_t* source = readAt(from);
    if (!source) return kSpreadNoSource;
    std::uint8_t* at = acc_PSpreadDataEnd();
    const std::int64_t n = acc_LCopyCtabData(at, source, map);
    if (n < 0) return kSpreadNoRoom;
    target = std::int32_t(at - base(w()));
    w()->lTotalSize += std::int32_t(n);
    return kSpreadDone;
}

// Channel u of R's sequence block at `from` into W's track (s, t).
int copyTrackSequence(int s, int t, std::int32_t from, int rs, int u) {
    if (acc_OSpreadCancelled()) return kSpreadCancelled;
    const std::uint8_t* source = readAt(from);
    if (!source) return kSpreadNoSource;
    const int e = acc_BCopyTrkSeqData(acc_PSpreadDataEnd(), s, t, source, rs, u, CopyMode::Track);
    return e == kCopyMalformed ? kSpreadNoSource : e;
}

void onlyChannel(std::uint8_t map[kTrackCount], int from, int to) {
    std::memset(map, 255, kTrackCount);
    map[from] = std::uint8_t(to);
}

// The three levels of a track reference (acc_BSpreadTrkSeqTbl,
// acc_BSpreadTrkCtabTbl): R's datum of the track, R's datum of the section
// when R has none for the track, R's whole-style reference when R has
// neither. A reference of R's own counts as absent and is cleared in R;
// `copy(from)` copies R's block at `from` into `mine`. Stops once `mine` is
// resolved; 0, or the copy's result. `found` tells whether R held anything.
template <class Copy>
int trackLevels(const std::int32_t& mine, std::int32_t& track, std::int32_t& section, Copy copy, bool& found) {
    StyleHeader* R = r();
    for (int level = 0; level < 3 && mine < 0; ++level) {
        int result = kSpreadDone;
        if (level == 0) {
            if (track < 0) track = 0;
            else if (track > 0) result = copy(track);
        } else if (level == 1) {
            if (track == 0 && section < 0) section = 0;
            else if (track == 0 && section > 0) result = copy(section);
        } else if (track == 0 && section == 0 && R->lStyleGhostOfs != 0) {
            R->lStyleGhostOfs = 0;
        }
        if (result) return result;
    }
    found = track != 0 || section != 0 || R->lStyleGhostOfs != 0;
    return kSpreadDone;
}

int emptyTrackSequence(AliasEntry& e, int s, int t) {
    e = kNone;
    return acc_BWriteTrkSeqEmptyData(s, t);
}

}  // namespace

int acc_BSpreadAliasTrkSeq(int s, int t) {
    AliasEntry& e = acc_sGetAliasInfo.stTrkSeq[s][t];
    std::int32_t& mine = w()->ltTrkSeqOfs[s][t];
    if (e.bKind == kGhostTrkSeq && e.bTrk != ((std::uint32_t(mine) >> 20) & 15)) return emptyTrackSequence(e, s, t);
    const int rs = e.bSect, u = e.bTrk;
    if (rs >= kSectionCount || u >= kTrackCount) return emptyTrackSequence(e, s, t);
    // acc_BSpreadTrkSeqTbl.
    bool found = false;
    const int result = trackLevels(mine, r()->ltTrkSeqOfs[rs][u], r()->ltSectSeqOfs[rs],
                                   [&](std::int32_t from) { return copyTrackSequence(s, t, from, rs, u); }, found);
    if (result == kSpreadNoSource || (result == kSpreadDone && mine < 0 && !found)) return emptyTrackSequence(e, s, t);
    return result;
}

int acc_BSpreadAliasTrkCtab(int s, int t) {
    AliasEntry& e = acc_sGetAliasInfo.stTrkCtab[s][t];
    std::int32_t& mine = w()->ltTrkCtabOfs[s][t];
    if (e.bKind == kGhostTrkCtab && e.bTrk != ((std::uint32_t(mine) >> 20) & 15)) {
        if (w()->lTotalSize & 0x80000 || !acc_OSpreadFits(1)) return kSpreadNoRoom;
        if (acc_OSpreadCancelled()) return kSpreadCancelled;
        std::uint8_t* at = acc_PSpreadDataEnd();
        *at = 0xFF;
        mine = std::int32_t(at - base(w()));
        w()->lTotalSize += 1;
        return kSpreadDone;
    }
    const int rs = e.bSect, u = e.bTrk;
    if (rs >= kSectionCount || u >= kTrackCount) return acc_BSetDefltTrkCtab(e, s, t);
    std::uint8_t map[kTrackCount];
    onlyChannel(map, u, t);
    // acc_BSpreadTrkCtabTbl.
    bool found = false;
    const int result = trackLevels(mine, r()->ltTrkCtabOfs[rs][u], r()->ltSectCtabOfs[rs],
                                   [&](std::int32_t from) { return copyChannelTable(from, map, mine); }, found);
    if (result == kSpreadNoSource || (result == kSpreadDone && mine < 0 && !found)) return acc_BSetDefltTrkCtab(e, s, t);
    return result;
}

int acc_BSpreadOneSectSameCtab(int s) {
    AliasEntry& e = acc_sGetAliasInfo.stSectCtab[s];
    StyleHeader* W = w();
    StyleHeader* R = r();
    const AliasEntry wanted = e;
    const int rs = e.bSect;
    const auto giveUp = [&] {
        e = kNone;
        W->ltSectCtabOfs[s] = 0;
    };
    if (rs >= kSectionCount) {
        giveUp();
        return kSpreadDone;
    }
    std::uint8_t map[kTrackCount];
    for (int c = 0; c < kTrackCount; ++c)
        map[c] = wanted.bTrk < kTrackCount ? (c == wanted.bTrk ? std::uint8_t(c) : std::uint8_t(255))
                 : (rs <= 15 && R->ltTrkCtabOfs[rs][c] != 0) ? std::uint8_t(255)
                                                             : std::uint8_t(c);
    // acc_BSpreadSectCtabTbl: only the section level copies.
    for (int level = 1; level < 3 && W->ltSectCtabOfs[s] < 0; ++level) {
        std::int32_t& section = R->ltSectCtabOfs[rs];
        int result = kSpreadDone;
        if (level == 1) {
            if (section > 0) result = copyChannelTable(section, map, W->ltSectCtabOfs[s]);
            else if (section < 0) section = 0;
        } else if (section == 0 && R->lStyleGhostOfs != 0) {
            R->lStyleGhostOfs = 0;
        }
        if (result == kSpreadNoSource) {
            giveUp();
            return kSpreadDone;
        }
        if (result) return result;
    }
    if (W->ltSectCtabOfs[s] < 0) {
        if (R->ltSectCtabOfs[rs] == 0 && R->lStyleGhostOfs == 0) giveUp();
        return kSpreadDone;
    }
    // Sections naming the same block of R share the copy.
    if (W->ltSectCtabOfs[s] > 0 && R->ltSectCtabOfs[rs] > 0)
        for (int k = 0; k < kSectionCount; ++k) {
            const AliasEntry& other = acc_sGetAliasInfo.stSectCtab[k];
            if (k == s || other.bKind != kGhostSectCtab || other.hFileID != wanted.hFileID ||
                other.bTrk != wanted.bTrk || other.bSect >= kSectionCount || W->ltSectCtabOfs[k] >= 0 ||
                R->ltSectCtabOfs[other.bSect] != R->ltSectCtabOfs[rs])
                continue;
            W->ltSectCtabOfs[k] = W->ltSectCtabOfs[s];
        }
    return kSpreadDone;
}

int acc_BCopySectSeq(int s) {
    AliasEntry& e = acc_sGetAliasInfo.stSectSeq[s];
    StyleHeader* W = w();
    StyleHeader* R = r();
    const int rs = e.bSect;
    if (rs >= kSectionCount) {
        acc_BSetDefltSectSeq(e, s);
        return kSpreadDone;
    }
    // acc_BCopySectSeqTbl: the track level copies nothing.
    for (int level = 1; level < 3 && isReference(W->ltSectSeqOfs[s]); ++level) {
        int result = kSpreadDone;
        if (level == 1) {
            if (acc_OSpreadCancelled()) return kSpreadCancelled;
            if (R->ltSectSeqOfs[rs] > 0 && !readAt(R->ltSectSeqOfs[rs])) result = kCopyMalformed;
            else result = acc_BSpreadSectSeqSect(s, rs, e.bTrk);
        } else if (R->ltSectSeqOfs[rs] == 0 && R->lStyleGhostOfs != 0) {
            R->lStyleGhostOfs = 0;
        }
        if (result == kCopyMalformed) {
            acc_BSetDefltSectSeq(e, s);
            return kSpreadDone;
        }
        if (result) return result;
    }
    if (isReference(W->ltSectSeqOfs[s]) && R->ltSectSeqOfs[rs] == 0 && R->lStyleGhostOfs == 0)
        acc_BSetDefltSectSeq(e, s);
    return kSpreadDone;
}

}  // namespace Arrangio::accomp
