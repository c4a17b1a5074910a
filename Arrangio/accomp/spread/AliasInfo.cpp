// Spreading's alias information: gathered from the header's reference
// fields, invalid references corrected to defaults, the defaults
// themselves (an empty track sequence or channel table, a section's
// sequence default and its group's new default), and the sections of a
// referenced style by their order in its data.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "Arrangio/accomp/spread/SeqCopy.h"
#include "Arrangio/accomp/spread/Spread.h"

namespace Arrangio::accomp {
namespace {

// Turns the reference fields of the style being spread, W, into the entries of acc_sGetAliasInfo
// and keeps entries and header fields in step. Gathering marks bad references kGhostInvalid, and
// correction then replaces those with defaults. Once the referenced style R is loaded, references
// that give their section only as a position receive its number, or a default when R has no
// section there. Default data is appended at W's data end and lTotalSize is raised by its size, so
// the next append starts behind it.
constexpr AliasEntry kNone{0xFFFF, 255, 255, kGhostNone};
constexpr AliasEntry kInvalid{0xFFFF, 255, 255, kGhostInvalid};
constexpr std::uint8_t acc_tbEmptyMtrk[12] = {'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};

StyleHeader* w() { return acc_sSpread.acc_psWriteStyle; }
std::uint8_t* base(StyleHeader* h) { return reinterpret_cast<std::uint8_t*>(h); }

// A reference has the top bit set, but -1 is kept apart: acc_BSetDefltSectSeq stores it for a
// section whose tracks have sequences while the section itself names no block.
bool isReference(std::int32_t v) { return v < 0 && v != -1; }

bool anyTrackSequence(const StyleHeader* h, int s) {
    return std::any_of(std::begin(h->ltTrkSeqOfs[s]), std::end(h->ltTrkSeqOfs[s]), [](std::int32_t v) { return v != 0; });
}

}  // namespace

bool acc_OSpreadCancelled() { return acc_sSpread.acc_oCanselSpreadStyleFlg == 1; }

// The clamp keeps the pointer between the end of the header and the end of the image even if
// lTotalSize is out of range. At full capacity it points one past the image, so ask
// acc_OSpreadFits before writing through it.
std::uint8_t* acc_PSpreadDataEnd() {
    StyleHeader* h = w();
    return base(h) + std::clamp<std::int64_t>(h->lTotalSize, std::int64_t(kHeaderSize), std::int64_t(kImageCapacity));
}

// A total below the header size, negative ones included, is refused before the unsigned addition
// could turn it into a huge value.
bool acc_OSpreadFits(std::size_t n) {
    const std::int64_t total = w()->lTotalSize;
    return total >= std::int64_t(kHeaderSize) && std::uint64_t(total) + n <= kImageCapacity;
}

AliasEntry acc_VGetOneAliasInfo(std::int32_t value, std::uint8_t field) {
    const auto u = std::uint32_t(value);
    // In section and track fields 0, a plain positive offset and -1 are no references. The style
    // field has no marker bit, so there only 0 means none.
    if (field < kGhostStyle ? (value == 0 || !(u & 0x80000000u) || value == -1) : value == 0) return kNone;
    StyleHeader* h = w();
    // A field packs the chunk's offset in bits 0..19, a track in bits 20..23 and a section
    // position in bits 24..30. For example 0x83501234 gives offset 0x01234, track 5 and position
    // 3.
    const std::uint32_t at = u & 0xFFFFF;
    const std::int64_t total = std::min<std::int64_t>(h->lTotalSize, std::int64_t(kImageCapacity));
    if (at < kHeaderSize || std::int64_t(at) >= total) return kInvalid;
    AliasEntry e = acc_PSGetGhostInfo(base(h) + at, std::size_t(total - at));
    if (e.bKind == kGhostInvalid || !acc_OGhostKindSuits(field, e.bKind)) return kInvalid;
    if (field < kGhostStyle) {
        // A path without a section leaves only the position to find it by, and
        // acc_VChgSectNumFromSectOrder can place just 0..19.
        if (((u >> 24) & 0x7F) >= 20 && e.bSect == 255) return kInvalid;
        // The track in the path wins; the field's own bits are used only when the path names none.
        if ((field == kGhostTrkSeq || field == kGhostTrkCtab) && e.bTrk == 255) e.bTrk = std::uint8_t((u >> 20) & 15);
    }
    return e;
}

// Sections whose lAliasFlg bit is clear get empty entries whatever their fields hold. When
// cancelled it returns early, leaving the remaining sections and sStyle with their earlier
// entries.
void acc_VGetAliasInfoInStyle() {
    StyleHeader* h = w();
    AliasInfo& a = acc_sGetAliasInfo;
    for (int s = 0; s < kSectionCount; ++s) {
        if (acc_OSpreadCancelled()) return;
        const bool aliased = (h->lAliasFlg >> s) & 1;
        a.stSectSeq[s] = aliased ? acc_VGetOneAliasInfo(h->ltSectSeqOfs[s], kGhostSectSeq) : kNone;
        a.stSectCtab[s] = aliased ? acc_VGetOneAliasInfo(h->ltSectCtabOfs[s], kGhostSectCtab) : kNone;
        for (int t = 0; t < kTrackCount; ++t) {
            a.stTrkSeq[s][t] = aliased ? acc_VGetOneAliasInfo(h->ltTrkSeqOfs[s][t], kGhostTrkSeq) : kNone;
            a.stTrkCtab[s][t] = aliased ? acc_VGetOneAliasInfo(h->ltTrkCtabOfs[s][t], kGhostTrkCtab) : kNone;
        }
    }
    a.sStyle = acc_VGetOneAliasInfo(h->lStyleGhostOfs, kGhostStyle);
}

// Expects the entries filled by acc_VGetAliasInfoInStyle. A channel table of a section or a
// whole-style reference is simply dropped, while sequences and track channel tables get default
// data or markers.
void acc_VCorrectAliasInfoErr() {
    StyleHeader* h = w();
    AliasInfo& a = acc_sGetAliasInfo;
    if (a.sStyle.bKind == kGhostInvalid) {
        a.sStyle = kNone;
        h->lStyleGhostOfs = 0;
    }
    for (int s = 0; s < kSectionCount; ++s) {
        if (a.stSectSeq[s].bKind == kGhostInvalid) acc_BSetDefltSectSeq(a.stSectSeq[s], s);
        if (a.stSectCtab[s].bKind == kGhostInvalid) {
            a.stSectCtab[s] = kNone;
            h->ltSectCtabOfs[s] = 0;
        }
        for (int t = 0; t < kTrackCount; ++t) {
            if (a.stTrkSeq[s][t].bKind == kGhostInvalid) {
                // Cleared here because acc_BWriteTrkSeqEmptyData touches only the header and data;
                // the other default setters reset the entry they are given.
                a.stTrkSeq[s][t] = kNone;
                acc_BWriteTrkSeqEmptyData(s, t);
            }
            if (a.stTrkCtab[s][t].bKind == kGhostInvalid) acc_BSetDefltTrkCtab(a.stTrkCtab[s][t], s, t);
        }
    }
}

std::uint8_t acc_BGetHeadDefSectNum(int s) {
    std::uint8_t* priority = nullptr;
    const std::uint8_t* def = acc_PGroupDefault(w(), s, priority);
    return def ? *def : 255;
}

void acc_VSetHeadDefSectNum(int s) {
    std::uint8_t* priority = nullptr;
    if (std::uint8_t* def = acc_PGroupDefault(w(), s, priority)) *def = std::uint8_t(s);
}

void acc_VSetHeadDefSectPri(int s, std::uint8_t p) {
    std::uint8_t* priority = nullptr;
    if (acc_PGroupDefault(w(), s, priority)) *priority = p;
}

// Keeps the header's default while that section still has a sequence, otherwise takes the highest
// section with one in the group of four. With default 2 now empty and sequences only in 0 and 1, s
// = 2 tries 3, then 2, and returns 1. Sections 16..19 have no such search and yield 255.
std::uint8_t acc_BGetDefSectNewNum(int s) {
    const StyleHeader* h = w();
    const std::uint8_t d = acc_BGetHeadDefSectNum(s);
    if (d < kSectionCount && h->ltSectSeqOfs[d] != 0) return d;
    if (s >= 0 && s <= 15)
        for (int k = s / 4 * 4 + 3; k >= s / 4 * 4; --k)
            if (h->ltSectSeqOfs[k] != 0) return std::uint8_t(k);
    return 255;
}

void acc_BSetDefltSectSeq(AliasEntry& entry, int s) {
    StyleHeader* h = w();
    entry = kNone;
    const bool tracks = anyTrackSequence(h, s);
    // -1 keeps the field nonzero, so the section still counts as having a sequence, held by its
    // tracks.
    h->ltSectSeqOfs[s] = tracks ? -1 : 0;
    std::uint8_t* fields[4][2] = {{&h->bDefMainSect, &h->bDefMainPri},
                                  {&h->bDefFillSect, &h->bDefFillPri},
                                  {&h->bDefIntroSect, &h->bDefIntroPri},
                                  {&h->bDefEndingSect, &h->bDefEndingPri}};
    // acc_BGetDefSectNewNum reads ltSectSeqOfs, so the field must already hold its new value: 0
    // keeps s from being chosen again, -1 leaves it eligible.
    for (auto& f : fields)
        if (*f[0] == s) {
            *f[1] = 255;
            *f[0] = acc_BGetDefSectNewNum(s);
            break;
        }
    if (!tracks) h->btSectMeasure[s] = 0;
    // The bit stays set while tracks remain because they may hold references of their own, and
    // sections with a clear bit are skipped when references are gathered or placed.
    if (tracks) h->lAliasFlg |= 1u << s;
    else h->lAliasFlg &= ~(1u << s);
    acc_sSpread.acc_lSectSeqGhstErrFlg |= 1u << s;
}

int acc_BWriteTrkSeqEmptyData(int s, int t) {
    StyleHeader* h = w();
    // The data may end at 0x80000 at most: 0x7FFF4 + 12 gives exactly that, while a total of
    // 0x7FFF5 is refused. Both refusals come before any write, so W stays unchanged.
    if ((std::uint32_t(h->lTotalSize) & 0xFFFFF) > 0x7FFF4 || !acc_OSpreadFits(sizeof acc_tbEmptyMtrk))
        return kSpreadNoRoom;
    if (acc_OSpreadCancelled()) return kSpreadCancelled;
    std::uint8_t* at = acc_PSpreadDataEnd();
    std::memcpy(at, acc_tbEmptyMtrk, sizeof acc_tbEmptyMtrk);
    if (h->btSectMeasure[s] == 0) h->btSectMeasure[s] = 1;
    acc_VSetDefSectIfNone(w(), s);
    // The offset is taken from the old data end; only then does lTotalSize move past the 12 bytes.
    h->ltTrkSeqOfs[s][t] = std::int32_t(at - base(h));
    h->lTotalSize += std::int32_t(sizeof acc_tbEmptyMtrk);
    return kSpreadDone;
}

// The default table is a single 0xFF byte. The entry is cleared first, so it is empty even when
// the result is kSpreadNoRoom or kSpreadCancelled.
int acc_BSetDefltTrkCtab(AliasEntry& entry, int s, int t) {
    StyleHeader* h = w();
    entry = kNone;
    if ((std::uint32_t(h->lTotalSize) & 0x80000) || !acc_OSpreadFits(1)) return kSpreadNoRoom;
    if (acc_OSpreadCancelled()) return kSpreadCancelled;
    std::uint8_t* at = acc_PSpreadDataEnd();
    *at = 0xFF;
    h->ltTrkCtabOfs[s][t] = std::int32_t(at - base(h));
    h->lTotalSize += 1;
    return kSpreadDone;
}

// Sorts the section numbers in index by their keys; key itself never moves. Equal keys may end in
// either order, and an empty range (high = -1) returns at once.
void acc_VQsortSectNum(std::uint8_t* index, const std::uint32_t* key, int low, int high) {
    while (low < high) {
        std::swap(index[low], index[(low + high) / 2]);
        const std::uint32_t pivot = key[index[low]];
        int last = low;
        // Up to i, index[low + 1..last] holds keys below the pivot and the rest holds keys not
        // below it, so the swap after the loop puts the pivot in its final place.
        for (int i = low + 1; i <= high; ++i)
            if (key[index[i]] < pivot) std::swap(index[++last], index[i]);
        std::swap(index[low], index[last]);
        acc_VQsortSectNum(index, key, low, last - 1);
        low = last + 1;
    }
}

// Lists the sections with a nonzero field by ascending offset and fills up with 255. Offsets
// 0x900, 0x600, 0 and 0x700 in sections 0..3 give 1, 3, 0. A field of -1 has key 0xFFFFF and sorts
// last.
void acc_VSetSectNumFromOrder(const std::int32_t (&field)[kSectionCount], std::uint8_t order[kSectionCount]) {
    std::uint32_t key[kSectionCount];
    int n = 0;
    for (int s = 0; s < kSectionCount; ++s) {
        key[s] = std::uint32_t(field[s]) & 0xFFFFF;
        if (field[s] != 0) order[n++] = std::uint8_t(s);
    }
    acc_VQsortSectNum(order, key, 0, n - 1);
    for (int i = n; i < kSectionCount; ++i) order[i] = 255;
}

// Run it after R is loaded and before the resolvers: they treat an unnamed section as missing, and
// they set R's own references to 0, which would take those out of the order and shift later
// positions.
void acc_VChgSectNumFromSectOrder(std::uint16_t fileId) {
    StyleHeader* h = w();
    const StyleHeader* r = acc_sSpread.acc_psReadStyle;
    if (!r) return;
    std::uint8_t bySeq[kSectionCount], byCtab[kSectionCount];
    acc_VSetSectNumFromOrder(r->ltSectSeqOfs, bySeq);
    acc_VSetSectNumFromOrder(r->ltSectCtabOfs, byCtab);
    AliasInfo& a = acc_sGetAliasInfo;
    // False when the entry's position names no section of R.
    const auto place = [&](AliasEntry& e, std::int32_t value, const std::uint8_t* order) {
        // Entries of other files, entries with a known section and fields that are no longer
        // references count as placed and stay as they are.
        if (e.hFileID != fileId || e.bSect != 255 || e.bKind >= kGhostInvalid || !isReference(value)) return true;
        const std::uint32_t p = (std::uint32_t(value) >> 24) & 0x7F;
        // The range test must come first, since p can reach 127 and order has one element per
        // section.
        if (p > 19 || order[p] == 255) return false;
        e.bSect = order[p];
        return true;
    };
    for (int s = 0; s < kSectionCount; ++s) {
        if (!((h->lAliasFlg >> s) & 1)) continue;
        if (!place(a.stSectSeq[s], h->ltSectSeqOfs[s], bySeq)) acc_BSetDefltSectSeq(a.stSectSeq[s], s);
        if (!place(a.stSectCtab[s], h->ltSectCtabOfs[s], byCtab)) {
            a.stSectCtab[s] = kNone;
            h->ltSectCtabOfs[s] = 0;
        }
        for (int t = 0; t < kTrackCount; ++t) {
            if (!place(a.stTrkSeq[s][t], h->ltTrkSeqOfs[s][t], bySeq)) {
                a.stTrkSeq[s][t] = kNone;
                acc_BWriteTrkSeqEmptyData(s, t);
            }
            if (!place(a.stTrkCtab[s][t], h->ltTrkCtabOfs[s][t], byCtab))
                acc_BSetDefltTrkCtab(a.stTrkCtab[s][t], s, t);
        }
    }
}

}  // namespace Arrangio::accomp
