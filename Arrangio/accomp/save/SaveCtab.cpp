// Stage 4 of the full save: the channel tables as CASM, one CSEG per
// section (or per run of sections sharing one block), records in the form
// of the style's version. A section that takes part gets its CSEG even when
// none of its records is written: the CSEG's Sdec is what names the section
// to the loader, and a style without it loses the section on the next load.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cstring>

#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/Tables.h"
#include "Arrangio/accomp/save/SaveState.h"

namespace Arrangio::accomp {

namespace {

SaverState& sv = acc_sSaver;

constexpr std::int64_t kCsegCapacity = 65536;
std::uint8_t acc_bCsegWk[kCsegCapacity];
std::int64_t csegSize = 0;
bool csegOverflow = false;

constexpr int kPartAt = 17, kPartEditAt = 18, kChannelAt = 8;
constexpr int kZoneAt = 8 + 28, kNgenAt = 8 + 46;  // the middle zone group, the NGEN byte

std::uint8_t* base(StyleHeader* h) { return reinterpret_cast<std::uint8_t*>(h); }

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void setBe32(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v >> 24);
    p[1] = std::uint8_t(v >> 16);
    p[2] = std::uint8_t(v >> 8);
    p[3] = std::uint8_t(v);
}

void out(const void* bytes, std::int64_t n) {
    if (csegSize + n > kCsegCapacity) {
        csegOverflow = true;
        return;
    }
    std::memcpy(acc_bCsegWk + csegSize, bytes, std::size_t(n));
    csegSize += n;
}

void chunkHead(const char* id, std::uint32_t length) {
    std::uint8_t head[8];
    std::memcpy(head, id, 4);
    setBe32(head + 4, length);
    out(head, 8);
}

// Visits the "Ctb2" records of the block at `offset` (inside the image).
template <typename Visit>
void records(StyleHeader* h, std::int32_t offset, Visit&& visit) {
    if (offset <= 0 || offset >= h->lTotalSize) return;
    std::uint8_t* end = base(h) + h->lTotalSize;
    for (std::uint8_t* p = base(h) + offset; p < end && *p != 0xFF;) {
        if (end - p < 8) return;
        const std::uint32_t n = be32(p + 4);
        if (n > std::uint32_t(end - p) - 8) return;
        if (std::memcmp(p, "Ctb2", 4) == 0 && n >= 47) visit(p, n);
        p += 8 + n;
    }
}

bool hasTrackTables(const StyleHeader* h, int s) {
    for (int t = 0; t < kTrackCount; ++t)
        if (h->ltTrkCtabOfs[s][t] > 0) return true;
    return false;
}

bool taking(const StyleHeader* h, int s) {
    return (h->ltSectCtabOfs[s] > 0 && h->ltSectSeqOfs[s] != 0) || hasTrackTables(h, s);
}

bool partOn(const StyleHeader* h, std::uint8_t part) { return part < 16 && ((h->hRvcePartFlg >> part) & 1); }

std::uint8_t versionZeroNttOnBass(std::uint8_t v) {
    if (v == 3) return 4;
    if (v == 129) return 3;
    if (((v >> 1) & 0x3F) > 5) return 0;
    return v;
}

// One record in the form of the style's version. A file's partEdit holds
// bit 0 only: bit 7 is the engine's mark of a playing record, which the
// loader sets again.
void recordForm(const std::uint8_t* r, std::uint32_t n, std::uint8_t partEdit) {
    if (acc_bDVNVer > 1) {
        const std::int64_t at = csegSize;
        out(r, 8 + n);
        if (!csegOverflow) acc_bCsegWk[at + kPartEditAt] = partEdit;
        return;
    }
    std::uint8_t body[37];
    std::memcpy(body, r + 8, 20);
    body[10] = partEdit;
    std::memcpy(body + 20, r + kZoneAt, 6);
    if (acc_bDVNVer == 0) body[21] = versionZeroNttOnBass(body[21]);
    const std::uint8_t ngen = r[kNgenAt];
    body[26] = ngen;
    std::uint32_t length = 27;
    if (ngen != 0 && n >= 57) {
        std::memcpy(body + 27, r + kNgenAt + 1, 10);
        length = 37;
    }
    chunkHead("Ctab", length);
    out(body, length);
}

// The CSEG of section j (and the sections it consumes) into acc_bCsegWk.
void buildCseg(StyleHeader* h, int j) {
    csegSize = 0;
    csegOverflow = false;
    chunkHead("CSEG", 0);
    const std::int64_t sdecAt = csegSize;
    chunkHead("Sdec", 0);
    const SectMarkerName& name = acc_btSectMarkerName[j];
    out(name.text, name.length);
    sv.ctabLeft &= ~(1u << j);
    const bool trackTables = hasTrackTables(h, j);
    if (!trackTables && h->ltSectCtabOfs[j] > 0)
        for (int k = j + 1; k < kSectionCount; ++k) {
            if (!((sv.ctabLeft >> k) & 1) || h->ltSectCtabOfs[k] != h->ltSectCtabOfs[j] || hasTrackTables(h, k)) continue;
            sv.ctabLeft &= ~(1u << k);
            if ((h->lSectExistFlg >> k) & 1) {
                out(",", 1);
                out(acc_btSectMarkerName[k].text, acc_btSectMarkerName[k].length);
            }
        }
    setBe32(acc_bCsegWk + sdecAt + 4, std::uint32_t(csegSize - sdecAt - 8));
    records(h, h->ltSectCtabOfs[j], [&](std::uint8_t* r, std::uint32_t n) {
        if (r[kPartAt] < 8) r[kPartAt] = std::uint8_t(r[kPartAt] + 8);
        const std::uint8_t c = r[kChannelAt];
        if ((r[kPartEditAt] & 0x80) && c < 16 && h->ltTrkCtabOfs[j][c] <= 0 && partOn(h, r[kPartAt]))
            recordForm(r, n, r[kPartEditAt] & 1);
    });
    for (int m = 0; m < kTrackCount; ++m) {
        if (h->ltTrkCtabOfs[j][m] > 0) {
            records(h, h->ltTrkCtabOfs[j][m], [&](std::uint8_t* r, std::uint32_t n) {
                if (partOn(h, r[kPartAt])) recordForm(r, n, r[kPartEditAt] & 1);
            });
        } else if (h->ltSectCtabOfs[j] <= 0 && m >= 8) {
            const std::uint8_t* r = acc_btCtabDefault.data() + (m - 8) * kDefaultRecordSize;
            if (r[kPartAt] == 0 || partOn(h, r[kPartAt])) recordForm(r, be32(r + 4), r[kPartEditAt] & 1);
        }
    }
    if (acc_bDVNVer == 1)
        records(h, h->ltSectCtabOfs[j], [&](std::uint8_t* r, std::uint32_t) {
            if (!(r[kPartEditAt] & 0x80)) return;
            chunkHead("Cntt", 2);
            const std::uint8_t body[2] = {r[kChannelAt], r[kZoneAt + 1]};
            out(body, 2);
        });
    setBe32(acc_bCsegWk + 4, std::uint32_t(csegSize - 8));
}

std::uint32_t takingSections(const StyleHeader* h) {
    std::uint32_t sections = 0;
    for (int s = 0; s < kSectionCount; ++s)
        if (taking(h, s)) sections |= 1u << s;
    return sections;
}

}  // namespace

std::uint8_t acc_BSaveStyleCtab() {
    StyleHeader* h = sv.acc_psStyleHeader;
    wkClear();
    if (!sv.casmOpen) {
        sv.ctabLeft = takingSections(h);
        if (!sv.ctabLeft) {
            sv.acc_bStylePart = 5;
            return kStageNext;
        }
        sv.casmOpen = true;
        sv.casmLengthAt = sv.acc_lStyleTotalSize + 4;
        sv.acc_lStyleChunkSize = 0;
        static const std::uint8_t head[8] = {'C', 'A', 'S', 'M', 0, 0, 0, 0};
        wkPut(head, 8);
        if (acc_BSaveStyleWriteDisk() == kStageFull) return kStageFull;
    }
    while (sv.ctabLeft) {
        buildCseg(h, __builtin_ctz(sv.ctabLeft));
        if (csegOverflow) return kStageFailed;
        wkClear();
        if (acc_BSaveStyleWriteDisk(acc_bCsegWk, csegSize) == kStageFull) return kStageFull;
    }
    sv.casmOpen = false;
    sv.acc_bStylePart = 5;
    return recordLength(sv.casmLengthAt, sv.acc_lStyleTotalSize - sv.casmLengthAt - 4) ? kStageNext : kStageFailed;
}

}  // namespace Arrangio::accomp
