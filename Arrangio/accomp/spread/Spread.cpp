// The spreading driver (Spread.h): the passes over the whole-style
// reference, the track, channel-table and section passes, the end step, the
// engine entry points and the drum-setup event lists.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#include "Arrangio/accomp/spread/Spread.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/play/PanelControls.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/spread/SeqCopy.h"

namespace Arrangio::accomp {

// Completes a style image in place: acc_SLSpreadStyle points acc_sSpread at the image, run()
// resolves its references, and acc_VEndSpreadStyle rebuilds the section mask. run() takes the
// whole-style reference first, because that step can mark further sections as pending, then track
// sequences, track channel tables, section channel tables and section sequences. Header offsets
// tell what is pending, and the parallel entries of acc_sGetAliasInfo tell which style to load for
// it. Added data goes to the end of the image, with lTotalSize as the running size, and a result
// other than kSpreadDone stops the passes.
SpreadState acc_sSpread{};
// Parallel to the header: a negative offset there is pending, and the entry with the same indices
// here names its source, so the two have to be changed together.
AliasInfo acc_sGetAliasInfo{};

namespace {

constexpr AliasEntry kNone{0xFFFF, 255, 255, kGhostNone};

StyleHeader* w() { return acc_sSpread.acc_psWriteStyle; }
std::uint8_t* base(StyleHeader* h) { return reinterpret_cast<std::uint8_t*>(h); }
// -1 is excluded because acc_VEndSpreadStyle stores it for a section that has track sequences but
// no section sequence. Other negative values, such as 0x80000000, are pending references.
bool isReference(std::int32_t v) { return v < 0 && v != -1; }

// The effect blocks in the first 272 bytes of the init-setup block: the
// type's two bytes, the parameter offsets (from the block start for the
// second-effect blocks, from the setup start for the others) and the
// block's bit in bRvceEffFlg.
constexpr std::uint16_t acc_hIniEffRevPrmTbl[16] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17, 18, 19, 20, 21};
// These offsets count from the start of the setup, so the first parameter, 34, directly follows
// the type bytes at 32 and 33.
constexpr std::uint16_t acc_hIniEffChoPrmTbl[16] = {34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 48, 49, 50, 51, 52, 53};
constexpr std::uint16_t acc_hIniEffVarPrmTbl[26] = {66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78,
                                                   79, 80, 81, 82, 83, 84, 85, 112, 113, 114, 115, 116, 117};
// Shared by two blocks, which is why the offsets are relative: the last one, 67, lands on 195 in
// the block at 128 and on 267 in the block at 200, both inside the 272 kept bytes.
constexpr std::uint16_t acc_hIniEffInsPrmTbl[36] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 32, 33,
                                                   34, 35, 36, 37, 48, 49, 50, 51, 52, 53, 54, 55,
                                                   56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67};
struct EffectBlock {
    std::uint16_t typeAt;
    const std::uint16_t* parameters;
    std::uint8_t count;
    // Added to each table offset; 0 for the tables that already count from the setup start.
    std::uint16_t parametersFrom;
    std::uint8_t bit;
};
// Bit 0x08 belongs to no block here; replacementPass sets it by itself once a setup has been
// merged.
constexpr EffectBlock kEffectBlocks[5] = {{0, acc_hIniEffRevPrmTbl, 16, 0, 0x01},
                                          {32, acc_hIniEffChoPrmTbl, 16, 0, 0x02},
                                          {64, acc_hIniEffVarPrmTbl, 26, 0, 0x04},
                                          {128, acc_hIniEffInsPrmTbl, 36, 128, 0x10},
                                          {200, acc_hIniEffInsPrmTbl, 36, 200, 0x20}};

// The block of `size` bytes at `ofs` in `h`'s image, or null.
std::uint8_t* blockAt(StyleHeader* h, std::int32_t ofs, std::size_t size) {
    // The size in the header is capped at the capacity, and the sum below is done in 64 bits so
    // that a large offset cannot wrap around.
    const std::int64_t total = std::min<std::int64_t>(h->lTotalSize, std::int64_t(kImageCapacity));
    // Offsets inside the header are refused, which also covers 0 (not set) and the negative
    // reference marks. A block ending exactly at the data end is accepted.
    if (ofs < std::int32_t(kHeaderSize) || std::int64_t(ofs) + std::int64_t(size) > total) return nullptr;
    return base(h) + ofs;
}

std::uint8_t* imageEnd(StyleHeader* h) {
    return base(h) + std::clamp<std::int64_t>(h->lTotalSize, std::int64_t(kHeaderSize), std::int64_t(kImageCapacity));
}

// `n` bytes at W's data end; the offset, or 0 when they do not fit.
std::int32_t append(const std::uint8_t* bytes, std::size_t n) {
    // Offset 0 is the header itself, so it is free to mean failure.
    if (!acc_OSpreadFits(n)) return 0;
    // Taken before lTotalSize grows, so the returned offset names the first copied byte.
    std::uint8_t* at = acc_PSpreadDataEnd();
    std::memcpy(at, bytes, n);
    w()->lTotalSize += std::int32_t(n);
    return std::int32_t(at - base(w()));
}

// W's drum-setup events from a list: false when unknown or out of room.
bool appendEventList(const std::uint8_t* list, const std::uint8_t* listEnd) {
    // The list is checked and cut to size in a local buffer first, so a malformed one leaves the
    // image untouched. The length n includes the 0xFF end mark.
    std::uint8_t copy[kRevoiceVarSize];
    const std::int64_t n = acc_LCopyISetVarData(copy, list, listEnd);
    if (n < 0) return false;
    const std::int32_t at = append(copy, std::size_t(n));
    if (!at) return false;
    w()->lRvceDSetupOfs = at;
    return true;
}

bool loadReferenced(std::uint16_t fileId) {
    // The load reuses temporary area 3, so pointers into the style referenced before must not be
    // kept across this call. The copier is then told the new source and target.
    if (!acc_oLoadStyle(acc_LGetTempTopAdr(3), fileId)) return false;
    acc_VSetCopyStyles(w(), acc_sSpread.acc_psReadStyle);
    return true;
}

// Pending references are non-zero too, so a style with a reference of its own for a section or
// track counts as having data.
bool noOwnData(const StyleHeader* h) {
    for (int s = 0; s < kSectionCount; ++s) {
        if (h->ltSectSeqOfs[s] || h->ltSectCtabOfs[s]) return false;
        for (int t = 0; t < kTrackCount; ++t)
            if (h->ltTrkSeqOfs[s][t] || h->ltTrkCtabOfs[s][t]) return false;
    }
    return true;
}

// Needed again once the image has been replaced, since the entries still describe the old one.
void gather() {
    acc_VGetAliasInfoInStyle();
    if (!acc_OSpreadCancelled()) acc_VCorrectAliasInfoErr();
}

// A style that differs from its preset only in its settings: the preset
// replaces the image, the style's own effect types, revoice block and
// drum-setup events, revoice tempo and part bits stay.
int replacementPass(std::uint8_t* workArea) {
    // The load below writes over the image W points to, so whatever must survive is first saved in
    // acc_sSpread's buffers or in locals.
    SpreadState& sp = acc_sSpread;
    StyleHeader* W = w();
    const std::uint8_t* rvce = blockAt(W, W->lRvceOfs, kRevoiceFixSize);
    if (rvce) std::memcpy(sp.acc_tbRevoiceFixDataArea, rvce, kRevoiceFixSize);
    bool keptEvents = false;
    // The scan is bounded by the image end, and a malformed list is dropped, which leaves the
    // preset's own events in force.
    if (W->lRvceDSetupOfs != 0)
        if (const std::uint8_t* list = blockAt(W, W->lRvceDSetupOfs, 1))
            keptEvents = acc_LCopyISetVarData(sp.acc_tbRevoiceVarDataArea, list, imageEnd(W)) >= 0;
    const std::uint8_t effects = W->bRvceEffFlg;
    // Without effect bits there is nothing to carry over, and the setup of the preset stays as
    // loaded.
    const std::uint8_t* isetup = effects ? blockAt(W, W->lISetupOfs, kISetupKeptSize) : nullptr;
    if (isetup) {
        std::memcpy(sp.acc_tbIniSetUpDataArea, isetup, kISetupKeptSize);
        // 0xFF stands for "not set" in the kept copy. Blanking the type of an unflagged block
        // makes the restoring loop below skip that block, so the preset keeps its effect type.
        for (const EffectBlock& b : kEffectBlocks)
            if (!(effects & b.bit)) sp.acc_tbIniSetUpDataArea[b.typeAt] = sp.acc_tbIniSetUpDataArea[b.typeAt + 1] = 0xFF;
    }
    const std::uint16_t pathId = W->hStylePathID, partFlags = W->hRvcePartFlg;
    const std::uint32_t tempo = W->lRvceTempo;

    if (!acc_oLoadStyle(workArea, acc_sGetAliasInfo.sStyle.hFileID)) return kSpreadNoSource;
    // The path id of the preset is overridden in one case: when the style had none (0xFFFF).
    if (pathId == 0xFFFF) W->hStylePathID = 0xFFFF;
    if (tempo != 0) W->lRvceTempo = tempo;
    // 0xFF00 is treated as "no setting", like a tempo of 0 above; fillingPass uses the same two
    // values.
    if (partFlags != 0xFF00) W->hRvcePartFlg = partFlags;
    if (isetup)
        if (std::uint8_t* target = blockAt(W, W->lISetupOfs, kISetupKeptSize)) {
            const std::uint8_t* kept = sp.acc_tbIniSetUpDataArea;
            for (const EffectBlock& b : kEffectBlocks) {
                if (kept[b.typeAt] == 0xFF || kept[b.typeAt + 1] == 0xFF) continue;
                target[b.typeAt] = kept[b.typeAt];
                target[b.typeAt + 1] = kept[b.typeAt + 1];
                // The preset's parameters belong to its own effect type, so they are blanked
                // before the kept ones are laid over them. For bit 0x04 that blanks bytes 66 to 85
                // and 112 to 117; a kept byte 66 of 0x40 is then written back below, while a kept
                // 0xFF leaves the blank.
                for (int i = 0; i < b.count; ++i) target[b.parametersFrom + b.parameters[i]] = 0xFF;
                W->bRvceEffFlg |= b.bit;
            }
            for (std::size_t i = 0; i < kISetupKeptSize; ++i)
                if (kept[i] != 0xFF) target[i] = kept[i];
            W->bRvceEffFlg |= 0x08;
        }
    if (rvce) {
        // The block is overwritten where the preset has one, which needs no room; otherwise it is
        // added at the end.
        if (std::uint8_t* own = blockAt(W, W->lRvceOfs, kRevoiceFixSize)) {
            std::memcpy(own, sp.acc_tbRevoiceFixDataArea, kRevoiceFixSize);
        } else {
            if (W->lTotalSize > 0x7FE00) return kSpreadNoRoom;
            const std::int32_t at = append(sp.acc_tbRevoiceFixDataArea, kRevoiceFixSize);
            if (!at) return kSpreadNoRoom;
            W->lRvceOfs = at;
        }
    }
    // The whole buffer may be passed as the range, because the copy in it ends with 0xFF and the
    // scan stops there.
    if (keptEvents && !appendEventList(sp.acc_tbRevoiceVarDataArea, sp.acc_tbRevoiceVarDataArea + kRevoiceVarSize))
        return kSpreadNoRoom;
    // Rebuilds the entries for the loaded preset; styleLevel then tests the lStyleGhostOfs of this
    // new image to see whether another pass is due.
    gather();
    return kSpreadDone;
}

// The style's empty sections filled from the referenced style, its header
// values and missing settings taken from it; or the next link of a chain.
int fillingPass() {
    AliasInfo& a = acc_sGetAliasInfo;
    StyleHeader* W = w();
    const std::uint16_t id = a.sStyle.hFileID;
    if (!loadReferenced(id)) return kSpreadNoSource;
    StyleHeader* R = acc_sSpread.acc_psReadStyle;
    // Values the style already has win, and in a chain the nearer style wins over the farther one.
    if (W->lRvceTempo == 0) W->lRvceTempo = R->lRvceTempo;
    if (W->hRvcePartFlg == 0xFF00) W->hRvcePartFlg = R->hRvcePartFlg;
    for (int k = 0; k < kSectionCount; ++k) {
        // Sections are filled where their alias bit is set, leaving out those whose sequence has
        // already become a default.
        if (!((W->lAliasFlg >> k) & 1) || ((acc_sSpread.acc_lSectSeqGhstErrFlg >> k) & 1)) continue;
        if (W->ltSectCtabOfs[k] == 0 && R->ltSectCtabOfs[k] != 0) {
            // Nothing is copied yet: the field is made negative and the entry points at the same
            // section k of the style, so the later passes of run() load and resolve it. Being
            // non-zero now, the field is also left alone by the next link of a chain.
            W->ltSectCtabOfs[k] = std::int32_t(0x80000000u);
            a.stSectCtab[k] = {id, std::uint8_t(k), 255, kGhostSectCtab};
        }
        if (W->ltSectSeqOfs[k] == 0 && R->ltSectSeqOfs[k] != 0) {
            W->ltSectSeqOfs[k] = std::int32_t(0x80000000u);
            a.stSectSeq[k] = {id, std::uint8_t(k), 255, kGhostSectSeq};
        }
    }
    // The source has a whole-style reference itself. Its file id replaces the current one while
    // W's lStyleGhostOfs stays non-zero, so styleLevel makes another pass. The return comes before
    // the header values below, which are therefore taken from the last style of the chain.
    if (R->lStyleGhostOfs != 0) {
        const std::int32_t at = R->lStyleGhostOfs;
        const std::uint8_t* chunk = blockAt(R, at, 8);
        const AliasEntry next = chunk ? acc_PSGetGhostInfo(chunk, std::size_t(imageEnd(R) - chunk)) : kNone;
        if (next.bKind < kGhostInvalid) {
            a.sStyle.hFileID = next.hFileID;
        } else {
            // The link cannot be followed, so both the entry and the offset are cleared, which
            // ends the loop in styleLevel.
            a.sStyle = kNone;
            W->lStyleGhostOfs = 0;
        }
        return kSpreadDone;
    }
    W->bBeatNumer = R->bBeatNumer;
    W->bBeatDenom = R->bBeatDenom;
    W->bBeatClocks = R->bBeatClocks;
    W->bBeat32nd = R->bBeat32nd;
    W->lTempo = R->lTempo;
    W->hTimeBase = R->hTimeBase;
    W->bTriplet = R->bTriplet;
    W->bStyleVolume = R->bStyleVolume;
    W->hSmallPartFlg = R->hSmallPartFlg;
    W->hStyleSw2 = R->hStyleSw2;
    W->hStyleSw1 = R->hStyleSw1;
    std::uint8_t* mine = blockAt(W, W->lISetupOfs, kISetupKeptSize);
    std::uint8_t* theirs = blockAt(R, R->lISetupOfs, kISetupKeptSize);
    if (mine && theirs) {
        for (const EffectBlock& b : kEffectBlocks) {
            if (!(W->bRvceEffFlg & b.bit)) {
                mine[b.typeAt] = theirs[b.typeAt];
                mine[b.typeAt + 1] = theirs[b.typeAt + 1];
            } else {
                // For a block the style sets itself, the other side is blanked, so the merge below
                // cannot mix foreign parameters into it. With bit 0x02 set, theirs[40] becomes
                // 0xFF, and a mine[40] of 0xFF stays 0xFF. This changes the temporary copy, not W.
                theirs[b.typeAt] = theirs[b.typeAt + 1] = 0xFF;
                for (int i = 0; i < b.count; ++i) theirs[b.parametersFrom + b.parameters[i]] = 0xFF;
            }
        }
        for (std::size_t i = 0; i < kISetupKeptSize; ++i)
            if (mine[i] == 0xFF) mine[i] = theirs[i];
    }
    const std::uint8_t* theirRvce = blockAt(R, R->lRvceOfs, kRevoiceFixSize);
    // Tempo, part flags, revoice block and event list are taken over as one set, replacing what
    // was merged at the top of this pass.
    if (!blockAt(W, W->lRvceOfs, kRevoiceFixSize) && theirRvce) {
        W->lRvceTempo = R->lRvceTempo;
        W->hRvcePartFlg = R->hRvcePartFlg;
        if (W->lTotalSize > 0x7FE00) return kSpreadNoRoom;
        if (acc_OSpreadCancelled()) return kSpreadCancelled;
        const std::int32_t at = append(theirRvce, kRevoiceFixSize);
        if (!at) return kSpreadNoRoom;
        W->lRvceOfs = at;
        const std::uint8_t* list = R->lRvceDSetupOfs ? blockAt(R, R->lRvceDSetupOfs, 1) : nullptr;
        if (list) {
            if (!appendEventList(list, imageEnd(R))) return kSpreadNoRoom;
        } else {
            // The block just added comes without events, so an offset W had before must not be
            // paired with it.
            W->lRvceDSetupOfs = 0;
        }
    }
    W->lStyleGhostOfs = 0;
    return kSpreadDone;
}

int styleLevel(std::uint8_t* workArea) {
    for (int passes = 0; w()->lStyleGhostOfs != 0; ++passes) {
        // Bounds the chain, also when styles refer to each other in a circle: passes 0 and 1 run,
        // and a reference left after them is dropped.
        if (passes == 2) {
            acc_sGetAliasInfo.sStyle = kNone;
            w()->lStyleGhostOfs = 0;
            break;
        }
        // The preset replaces the image when nothing in it is its own and bits 0 to 16 of the
        // alias mask are exactly the ones set; otherwise the gaps are filled one section at a
        // time.
        const int r = noOwnData(w()) && w()->lAliasFlg == 0x1FFFFu ? replacementPass(workArea) : fillingPass();
        if (r) return r;
    }
    return kSpreadDone;
}

// The references of one kind, section by section and track by track: each
// still unresolved loads its style once for itself and every later one of
// that style. `pending(i)` says whether reference i (0..count-1) is one,
// `fileOf(i)` names its style, `resolve(i)` resolves it, `giveUp(i)` sets
// its default when a resolution left it pending.
template <class Pending, class FileOf, class Resolve, class GiveUp, class Also>
int eachReference(int count, Pending pending, FileOf fileOf, Resolve resolve, GiveUp giveUp, Also also) {
    // With references 0, 3 and 5 to styles A, B and A, step 0 loads A and resolves 0 and 5, step 3
    // loads B, and step 5 finds nothing pending, so A is loaded once.
    for (int i = 0; i < count; ++i) {
        if (!pending(i)) continue;
        const std::uint16_t id = fileOf(i);
        if (!loadReferenced(id)) return kSpreadNoSource;
        acc_VChgSectNumFromSectOrder(id);
        for (int k = i; k < count; ++k) {
            // The reference that caused the load is let through without comparing ids again.
            if (!pending(k) || (k != i && fileOf(k) != id)) continue;
            if (const int r = resolve(k)) return r;
            // A resolver may succeed without filling the field; the default then settles it while
            // its entry is still at hand.
            if (pending(k)) {
                if (const int r = giveUp(k)) return r;
            }
        }
        // Runs while the style is still loaded, so related references can use it without another
        // load.
        also(id);
    }
    return kSpreadDone;
}

int run(std::uint8_t* workArea) {
    AliasInfo& a = acc_sGetAliasInfo;
    acc_VGetAliasInfoInStyle();
    if (acc_OSpreadCancelled()) return kSpreadCancelled;
    acc_VCorrectAliasInfoErr();
    if (acc_OSpreadCancelled()) return kSpreadCancelled;
    if (const int r = styleLevel(workArea)) return r;
    // styleLevel may have added data, so the copier has to start from the current end of the
    // image.
    acc_sSeqCopy.acc_pbWriteStylePtr = acc_PSpreadDataEnd();
    // A track reference is numbered section * kTrackCount + track, which lets eachReference walk
    // both dimensions with one index.
    const auto sect = [](int i) { return i / kTrackCount; };
    const auto trk = [](int i) { return i % kTrackCount; };
    constexpr int kTracks = kSectionCount * kTrackCount;
    const auto none = [](std::uint16_t) {};
    // Track sequences of sections that have a sequence; the track channel
    // tables of the same style follow each load (their results are met by
    // the channel-table pass).
    int r = eachReference(
        kTracks,
        [&](int i) { return w()->ltSectSeqOfs[sect(i)] != 0 && w()->ltTrkSeqOfs[sect(i)][trk(i)] < 0; },
        [&](int i) { return a.stTrkSeq[sect(i)][trk(i)].hFileID; },
        [&](int i) { return acc_BSpreadAliasTrkSeq(sect(i), trk(i)); },
        [&](int i) {
            // The entry is cleared before the empty sequence is written, so the track no longer
            // names a style.
            a.stTrkSeq[sect(i)][trk(i)] = kNone;
            return acc_BWriteTrkSeqEmptyData(sect(i), trk(i));
        },
        [&](std::uint16_t id) {
            for (int k = 0; k < kTracks; ++k)
                if (a.stTrkCtab[sect(k)][trk(k)].hFileID == id && w()->ltTrkCtabOfs[sect(k)][trk(k)] < 0)
                    acc_BSpreadAliasTrkCtab(sect(k), trk(k));
        });
    if (r) return r;
    r = eachReference(
        kTracks, [&](int i) { return w()->ltTrkCtabOfs[sect(i)][trk(i)] < 0; },
        [&](int i) { return a.stTrkCtab[sect(i)][trk(i)].hFileID; },
        [&](int i) { return acc_BSpreadAliasTrkCtab(sect(i), trk(i)); },
        [&](int i) { return acc_BSetDefltTrkCtab(a.stTrkCtab[sect(i)][trk(i)], sect(i), trk(i)); }, none);
    if (r) return r;
    // Taken afresh from the data end before the section passes copy anything.
    acc_sSeqCopy.acc_pbWriteStylePtr = acc_PSpreadDataEnd();
    r = eachReference(
        kSectionCount, [&](int s) { return w()->ltSectCtabOfs[s] < 0; }, [&](int s) { return a.stSectCtab[s].hFileID; },
        [&](int s) { return acc_BSpreadOneSectSameCtab(s); },
        [&](int s) {
            // A section without a usable channel table ends up with offset 0, the same as one that
            // had none.
            a.stSectCtab[s] = kNone;
            w()->ltSectCtabOfs[s] = 0;
            return kSpreadDone;
        },
        none);
    if (r) return r;
    // Tested with isReference rather than "< 0", because -1 is a finished value for a section
    // sequence.
    return eachReference(
        kSectionCount, [&](int s) { return isReference(w()->ltSectSeqOfs[s]); },
        [&](int s) { return a.stSectSeq[s].hFileID; }, [&](int s) { return acc_BCopySectSeq(s); },
        [&](int s) {
            acc_BSetDefltSectSeq(a.stSectSeq[s], s);
            return kSpreadDone;
        },
        none);
}

// Variable-length quantity groups of `v` (1..4).
int groupsOf(std::uint32_t v) {
    // For v = 200, 200 >> 7 is 1 and 200 >> 14 is 0, so two groups are needed. The limit of four
    // covers 28 bits.
    int n = 1;
    while (n < 4 && (v >> (7 * n)) != 0) ++n;
    return n;
}

}  // namespace

// The end step: no alias bits, the sections that exist, per-track sections
// marked, and at least one section.
void acc_VEndSpreadStyle() {
    // Works on whatever state the passes left, including after a cancel or a failure.
    StyleHeader* h = w();
    h->lAliasFlg = 0;
    std::uint32_t exist = 0;
    bool anySequence = false;
    for (int s = 0; s < kSectionCount; ++s) {
        const bool tracks = std::any_of(std::begin(h->ltTrkSeqOfs[s]), std::end(h->ltTrkSeqOfs[s]),
                                        [](std::int32_t v) { return v != 0; });
        if (h->ltSectSeqOfs[s] != 0 || tracks) exist |= 1u << s;
        // Done before the test below, so a section with tracks alone counts as a sequence and
        // suppresses the empty one.
        if (h->ltSectSeqOfs[s] == 0 && tracks) h->ltSectSeqOfs[s] = -1;
        anySequence = anySequence || h->ltSectSeqOfs[s] != 0;
    }
    h->lSectExistFlg = exist;
    if (!anySequence) {
        // The ticks of one measure, with the denominator as a power of two: time base 1920 in 4/4
        // gives (1920 * 4 * 4) >> 2 = 7680. The shift is capped at 31 because shifting a 32-bit
        // value further is undefined.
        const std::uint32_t m = (std::uint32_t(h->hTimeBase) * h->bBeatNumer * 4) >> std::min<int>(h->bBeatDenom, 31);
        const int n = groupsOf(m);
        // The chunk length counts n delta bytes and the three bytes of the end-of-track event. For
        // 7680 n is 2, so the length is 5, the delta is BC 00 and the chunk takes 13 bytes; four
        // groups would fill all 15.
        std::uint8_t block[15] = {'M', 'T', 'r', 'k', 0, 0, 0, std::uint8_t(n + 3)};
        for (int i = 0; i < n; ++i) block[8 + i] = std::uint8_t(((m >> (7 * (n - 1 - i))) & 0x7F) | (i + 1 < n ? 0x80 : 0));
        block[8 + n] = 0xFF;
        block[9 + n] = 0x2F;
        block[10 + n] = 0;
        if (const std::int32_t at = append(block, std::size_t(n + 11))) {
            h->ltSectSeqOfs[0] = at;
            h->btSectMeasure[0] = 1;
            h->lSectExistFlg |= 1;
        }
    }
    acc_sSpread.acc_oSpreadStyleFlg = 0;
}

int acc_SLSpreadStyle(std::uint8_t* workArea) {
    SpreadState& sp = acc_sSpread;
    // Tested before anything is written, so a second call cannot disturb the state of the one that
    // is running.
    if (sp.acc_oSpreadStyleFlg & 1) return kSpreadBusy;
    if (!workArea) return kSpreadNoSource;
    // A stop requested before the start is forgotten; it takes effect when raised during the run.
    sp.acc_oCanselSpreadStyleFlg = 0;
    acc_VResetCopyState();
    sp.acc_lSectSeqGhstErrFlg = 0;
    sp.acc_psWriteStyle = reinterpret_cast<StyleHeader*>(workArea + kWexAreaSize);
    sp.acc_psReadStyle = nullptr;
    sp.acc_oSpreadStyleFlg = 1;
    StyleHeader* h = sp.acc_psWriteStyle;
    // The result for an image whose size is below the header or above the capacity; run() is then
    // skipped, but the end step still follows.
    int r = kSpreadNoSource;
    if (h->lTotalSize >= std::int32_t(kHeaderSize) && std::uint32_t(h->lTotalSize) <= kImageCapacity) r = run(workArea);
    acc_VEndSpreadStyle();
    return r;
}

void acc_VInitSpreadStyle() {
    acc_sSpread.acc_oCanselSpreadStyleFlg = 0;
    acc_sSpread.acc_oSpreadStyleFlg = 0;
    acc_sSpread.acc_lSectSeqGhstErrFlg = 0;
    acc_VResetCopyState();
}

std::uint8_t acc_OGetSpreadStyleMode() { return acc_sSpread.acc_oSpreadStyleFlg; }

// Raises a flag and returns at once. The running passes look at it between steps, so the spreading
// ends some time later with kSpreadCancelled.
void acc_VStopSpreadStyle() { acc_sSpread.acc_oCanselSpreadStyleFlg = 1; }

void acc_VSpreadMailJob(std::uint32_t mailCode, std::uint8_t* workArea) {
    // Codes with another value in bits 16 to 23 are ignored without a reply.
    if (((mailCode >> 16) & 0xFF) != 0) return;
    if (acc_SLSpreadStyle(workArea) == kSpreadDone) apm_LSendMsg4(13, 0x05030000);
}

std::uint8_t acc_BGetOneMidiEvtLength(const std::uint8_t* event, std::size_t available) {
    // 0 can mean failure because a valid event has at least one byte after its status. A data byte
    // in first position is refused as well, so running status is not accepted.
    if (!event || available < 1) return 0;
    const std::uint8_t status = event[0];
    switch (status & 0xF0) {
        case 0x80: case 0x90: case 0xA0: case 0xB0: case 0xE0: return available >= 3 ? 2 : 0;
        case 0xC0: case 0xD0: return available >= 2 ? 1 : 0;
        default: break;
    }
    if (status != 0xF0 && status != 0xF7 && status != 0xFF) return 0;
    std::size_t at = status == 0xFF ? 2 : 1;  // the type byte of a meta event
    std::uint32_t value = 0;
    int groups = 0;
    for (;;) {
        // Stops at the end of the readable bytes and after four groups, which keeps the value
        // within 28 bits.
        if (at >= available || groups == 4) return 0;
        const std::uint8_t b = event[at++];
        value = (value << 7) | (b & 0x7F);
        ++groups;
        if (!(b & 0x80)) break;
    }
    // Counts what follows the status byte. For FF 03 02 41 42 the length byte leaves at = 3 and
    // value = 2, giving 4, so the event is five bytes long.
    const std::size_t length = at - 1 + value;
    if (length > 255 || at + value > available) return 0;
    return std::uint8_t(length);
}

std::int64_t acc_LCopyISetVarData(std::uint8_t* destination, const std::uint8_t* source, const std::uint8_t* sourceEnd) {
    if (!destination || !source || !sourceEnd || sourceEnd <= source) return -1;
    std::size_t written = 0;
    const std::uint8_t* p = source;
    // 0xFF ends the list here, so meta events cannot occur in it; reaching sourceEnd without the
    // mark is a normal end too.
    while (p < sourceEnd && *p != 0xFF) {
        const std::uint8_t n = acc_BGetOneMidiEvtLength(p, std::size_t(sourceEnd - p));
        if (n == 0) return -1;
        const std::size_t event = std::size_t(n) + 1;
        // With 1020 bytes written, a 3-byte event still fits and the mark takes byte 1023, while a
        // 4-byte event ends the copy. Events are dropped whole, not cut.
        if (written + event >= kRevoiceVarSize) break;  // leave room for the end mark
        std::memcpy(destination + written, p, event);
        written += event;
        p += event;
    }
    // Written for an empty list as well, so a successful copy returns at least 1.
    destination[written++] = 0xFF;
    return std::int64_t(written);
}

}  // namespace Arrangio::accomp
