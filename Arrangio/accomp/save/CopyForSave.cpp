// The compact copy a save starts from: every block of the source image once,
// back to back after the header, offsets renumbered; sections sharing a
// channel-table block share its copy. References not spread (bit 31 set,
// other than -1) and blocks that do not lie inside the source's lTotalSize
// are read as absent. Also the size estimates a caller reserves its output
// buffer with.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include <cstring>

#include "Arrangio/accomp/frame/NeighbourStubs.h"
#include "Arrangio/accomp/play/PanelControls.h"
#include "Arrangio/accomp/Providers.h"
#include "Arrangio/accomp/save/SaveState.h"

namespace Arrangio::accomp {

namespace {

constexpr std::int64_t kRevoiceBlockSize = 640;
constexpr std::size_t kGhostPathCapacity = 1024;

// readTotal is the source size after runCopy has checked its range, so the steps bound their reads
// with it and not with r->lTotalSize; w->lTotalSize doubles as the write position.
struct CopyCursor {
    const StyleHeader* r;
    std::int64_t readTotal;
    StyleHeader* w;
};

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

const std::uint8_t* at(const CopyCursor& c, std::int64_t offset) {
    return reinterpret_cast<const std::uint8_t*>(c.r) + offset;
}

// Appends n bytes to the target: false when they would pass its capacity.
bool append(CopyCursor& c, const std::uint8_t* bytes, std::int64_t n, std::int32_t& offset) {
    // Summed in 64 bits, so it cannot wrap before the capacity test. On failure neither the offset
    // nor the target size changes.
    const std::int64_t total = c.w->lTotalSize;
    if (n < 0 || total + n > std::int64_t(kImageCapacity)) return false;
    std::memcpy(reinterpret_cast<std::uint8_t*>(c.w) + total, bytes, std::size_t(n));
    offset = std::int32_t(total);
    c.w->lTotalSize = std::int32_t(total + n);
    return true;
}

// The bytes of the block at `offset` in the source, or -1 when it is absent
// or does not lie inside it: a sequence block (8-byte head, big-endian
// length), a channel-table block (records up to 0xFF, with it) or an event
// list (up to 0xFF, with it).
enum class Block { Sequence, ChannelTable, EventList };

std::int64_t blockLength(const CopyCursor& c, std::int32_t offset, Block kind) {
    // The lower bound also turns away 0, -1 and the negative values of unspread references, so
    // callers need no test of their own.
    if (offset < std::int32_t(kHeaderSize) || offset >= c.readTotal) return -1;
    const std::uint8_t* p = at(c, offset);
    const std::int64_t room = c.readTotal - offset;
    switch (kind) {
        case Block::Sequence: {
            if (room < 8) return -1;
            const std::int64_t n = 8 + std::int64_t(be32(p + 4));
            return n <= room ? n : -1;
        }
        case Block::ChannelTable: {
            std::int64_t n = 0;
            // Steps from record to record: lengths 47 and 20 lead to n = 55, then 83, and a 0xFF
            // there gives a block of 84 bytes. A length that runs past the source ends the loop
            // with n >= room, which reads as absent.
            while (n < room && p[n] != 0xFF) {
                if (room - n < 8) return -1;
                n += 8 + std::int64_t(be32(p + n + 4));
            }
            return n < room ? n + 1 : -1;
        }
        case Block::EventList: {
            const void* end = std::memchr(p, 0xFF, std::size_t(room));
            return end ? static_cast<const std::uint8_t*>(end) - p + 1 : -1;
        }
    }
    return -1;
}

// One block into the target: 0 copied (or absent: `target` 0), 1 no room.
int copyBlock(CopyCursor& c, std::int32_t source, Block kind, std::int32_t& target) {
    target = 0;
    const std::int64_t n = blockLength(c, source, kind);
    if (n < 0) return 0;
    return append(c, at(c, source), n, target) ? 0 : 1;
}

int copyHeader(CopyCursor& c) {
    // append places the header at offset 0 only while this is 0. Its memcpy then overwrites
    // lTotalSize with the source's value, and append sets the new size after that, so its order
    // matters.
    c.w->lTotalSize = 0;
    std::int32_t ignored;
    if (!append(c, reinterpret_cast<const std::uint8_t*>(c.r), std::int64_t(kHeaderSize), ignored)) return 1;
    StyleHeader* w = c.w;
    w->lTotalSize = std::int32_t(kHeaderSize);
    // The copied header still holds offsets into the source. They are cleared here and set again
    // only by later steps, so a block left out reads as absent.
    w->lISetupOfs = w->lDSetupOfs = w->lRvceOfs = w->lRvceDSetupOfs = w->lStyleGhostOfs = 0;
    std::memset(w->ltSectSeqOfs, 0, sizeof w->ltSectSeqOfs);
    std::memset(w->ltSectCtabOfs, 0, sizeof w->ltSectCtabOfs);
    std::memset(w->ltTrkSeqOfs, 0, sizeof w->ltTrkSeqOfs);
    std::memset(w->ltTrkCtabOfs, 0, sizeof w->ltTrkCtabOfs);
    return 0;
}

int copyIsetupFix(CopyCursor& c) {
    const std::int32_t o = c.r->lISetupOfs;
    if (o < std::int32_t(kHeaderSize) || o + std::int64_t(kISetupBlockSize) > c.readTotal) return 0;
    return append(c, at(c, o), std::int64_t(kISetupBlockSize), c.w->lISetupOfs) ? 0 : 1;
}

int copyIsetupVar(CopyCursor& c) {
    if (c.r->lDSetupOfs == 0) return 0;
    // Stricter than the other steps: a nonzero offset without a readable event list fails the
    // whole copy, where copyBlock alone would drop the list and report success.
    if (blockLength(c, c.r->lDSetupOfs, Block::EventList) < 0) return 1;
    return copyBlock(c, c.r->lDSetupOfs, Block::EventList, c.w->lDSetupOfs);
}

int copySequences(CopyCursor& c) {
    const StyleHeader* r = c.r;
    StyleHeader* w = c.w;
    for (int s = 0; s < kSectionCount; ++s) {
        const std::int32_t seq = r->ltSectSeqOfs[s];
        if (seq == -1) w->ltSectSeqOfs[s] = -1;
        else if (copyBlock(c, seq, Block::Sequence, w->ltSectSeqOfs[s])) return 1;
        const std::int32_t ctab = r->ltSectCtabOfs[s];
        // A nonzero target offset means an earlier section has shared its copy. With sections 0, 2
        // and 5 at source offset 9000, the block is copied at s = 0, and 2 and 5 take the new
        // offset and are skipped here.
        if (ctab > 0 && w->ltSectCtabOfs[s] == 0) {
            if (copyBlock(c, ctab, Block::ChannelTable, w->ltSectCtabOfs[s])) return 1;
            for (int t = s + 1; t < kSectionCount; ++t)
                if (r->ltSectCtabOfs[t] == ctab) w->ltSectCtabOfs[t] = w->ltSectCtabOfs[s];
        }
        for (int t = 0; t < kTrackCount; ++t) {
            if (copyBlock(c, r->ltTrkSeqOfs[s][t], Block::Sequence, w->ltTrkSeqOfs[s][t])) return 1;
            if (copyBlock(c, r->ltTrkCtabOfs[s][t], Block::ChannelTable, w->ltTrkCtabOfs[s][t])) return 1;
        }
    }
    return 0;
}

int copyRevoiceFix(CopyCursor& c) {
    const std::int32_t o = c.r->lRvceOfs;
    if (o < std::int32_t(kHeaderSize) || o + kRevoiceBlockSize > c.readTotal) return 0;
    if (!append(c, at(c, o), kRevoiceBlockSize, c.w->lRvceOfs)) return 1;
    c.w->lRvceTempo = c.r->lRvceTempo;
    c.w->hRvcePartFlg = c.r->hRvcePartFlg;
    return 0;
}

int copyRevoiceVar(CopyCursor& c) {
    if (c.w->lRvceOfs == 0) return 0;
    return copyBlock(c, c.r->lRvceDSetupOfs, Block::EventList, c.w->lRvceDSetupOfs);
}

// In place of the sections: one reference to the whole stored style, found
// by its path ID in the file catalogue.
int writeAllStyleAlias(CopyCursor& c) {
    const FileCatalogue* catalogue = acc_PGetFileCatalogue();
    char path[kGhostPathCapacity];
    const std::int64_t n = catalogue ? catalogue->pathOf(c.r->hStylePathID, path, sizeof path) : -1;
    // Result 2 sets a path that is not found or does not fit apart from the 1 of a full target.
    // The bound keeps the length within two bytes: 300 is stored as 1, 44.
    if (n <= 0 || n >= std::int64_t(sizeof path)) return 2;
    std::uint8_t chunk[8 + kGhostPathCapacity] = {'G', 'h', 's', 't', 0, 0, std::uint8_t(n >> 8), std::uint8_t(n)};
    std::memcpy(chunk + 8, path, std::size_t(n));
    std::int32_t at = 0;
    if (!append(c, chunk, 8 + n, at)) return 1;
    c.w->lSectExistFlg = 0;
    c.w->lAliasFlg = 0x1FFFF;
    c.w->lStyleGhostOfs = at;
    return 0;
}

using CopyStep = int (*)(CopyCursor&);
// copyHeader has to come first because it sets the write position and clears the offsets, and
// copyRevoiceFix has to precede copyRevoiceVar, which does nothing without a copied revoice block.
constexpr CopyStep acc_BCopyStyleNoChgAliasTbl[] = {copyHeader,   copyIsetupFix, copyIsetupVar,
                                                     copySequences, copyRevoiceFix, copyRevoiceVar};
constexpr CopyStep acc_BCopyStyleChgOnlyAllStyleAliasTbl[] = {copyHeader, copyIsetupFix, writeAllStyleAlias,
                                                              copyRevoiceFix, copyRevoiceVar};

template <std::size_t N>
int runCopy(const std::uint8_t* sourceArea, std::uint8_t* targetArea, const CopyStep (&steps)[N]) {
    if (!sourceArea || !targetArea) return 1;
    std::memcpy(targetArea, sourceArea, kWexAreaSize);
    const auto* r = reinterpret_cast<const StyleHeader*>(sourceArea + kWexAreaSize);
    const std::int64_t total = r->lTotalSize;
    // A size outside the range from header to capacity becomes 0 and ends the run below, with the
    // target's size already 0.
    CopyCursor c{r, total >= std::int64_t(kHeaderSize) && total <= std::int64_t(kImageCapacity) ? total : 0,
                 reinterpret_cast<StyleHeader*>(targetArea + kWexAreaSize)};
    c.w->lTotalSize = 0;
    if (c.readTotal == 0) return 1;
    for (CopyStep step : steps)
        if (const int result = step(c)) return result;
    return 0;
}

}  // namespace

// Takes the short form, a path reference in place of the sections, when the path ID is neither
// 0xFFFF nor 0x4000 and the low 17 bits of reserved496 are clear. A failed path lookup returns 2
// without falling back to a full copy.
int acc_SLLoadStyleCurrentToUsr(const std::uint8_t* sourceArea, std::uint8_t* targetArea) {
    const auto* r = sourceArea ? reinterpret_cast<const StyleHeader*>(sourceArea + kWexAreaSize) : nullptr;
    if (r && r->hStylePathID != 0xFFFF && r->hStylePathID != 0x4000 && (r->reserved496 & 0x1FFFF) == 0)
        return runCopy(sourceArea, targetArea, acc_BCopyStyleChgOnlyAllStyleAliasTbl);
    return runCopy(sourceArea, targetArea, acc_BCopyStyleNoChgAliasTbl);
}

int acc_SLLoadStyleCurrentToDisk(const std::uint8_t* sourceArea, std::uint8_t* targetArea) {
    return runCopy(sourceArea, targetArea, acc_BCopyStyleNoChgAliasTbl);
}

std::int64_t acc_SLGetRevoiceDataSize(const std::uint8_t* block, std::uint32_t sectionMask) {
    if (!block) return 0;
    std::int64_t sum = 0;
    for (int part = 15; part >= 8; --part) {
        // Records run backwards by part: part 15 lies at byte 0 and part 8 at byte 280.
        const std::uint8_t* record = block + (15 - part) * 40;
        for (int j = 0; j < 32; ++j)
            if (record[j] != 0xFF) sum += acc_btCtrlRvceDataCnt[j];
    }
    const std::int64_t sections = __builtin_popcount(sectionMask & 0xFFFFF);
    // The sum counts once plus once per section bit, with half as much again on top: 100 with
    // three section bits gives 100 * 4 * 3 / 2 = 600.
    return sum * (1 + sections) * 3 / 2;
}

std::int64_t acc_LStyleBlockEstimate(const StyleHeader* h, bool padTermAlways) {
    const std::int64_t size = h->lTotalSize;
    // One and a half times the image plus 4176 bytes: an image of 100000 gives 154176.
    std::int64_t estimate = (3 * size + 8352) / 2;
    if (padTermAlways || (h->hStylePathID != 0xFFFF && h->reserved496 == 0)) {
        const std::int64_t room = std::int64_t(kImageCapacity) - size, pad = rsm_mf_LGetMDBDataSize_FNRc();
        estimate += pad < room ? pad : room;
    }
    if (h->lRvceOfs > 0)
        estimate += acc_SLGetRevoiceDataSize(reinterpret_cast<const std::uint8_t*>(h) + h->lRvceOfs,
                                             h->lSectExistFlg);
    return estimate;
}

// The size functions and the save share this area: acc_SLSaveIniStyleToFD takes its style from
// here, so the image left here last is the one that gets saved.
std::uint8_t* acc_PSaveWorkArea() { return acc_LGetTempTopAdr(2); }

// Besides returning the estimate, this leaves the compact copy in the work area. A result of 0
// means that the copy failed.
std::int64_t acc_SLStyleBlkSizeToFD(StyleSaveRequest*) {
    std::uint8_t* area = acc_PSaveWorkArea();
    if (acc_SLLoadStyleCurrentToDisk(acc_LGetPlayTempAdr(), area)) return 0;
    return acc_LStyleBlockEstimate(reinterpret_cast<const StyleHeader*>(area + kWexAreaSize), false);
}

// Makes no copy, so the work area must already hold the image to be measured.
std::int64_t acc_SLStyleBlkSizeFFStoFD(StyleSaveRequest*) {
    return acc_LStyleBlockEstimate(reinterpret_cast<const StyleHeader*>(acc_PSaveWorkArea() + kWexAreaSize), true);
}

}  // namespace Arrangio::accomp
