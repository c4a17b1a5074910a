// The copy engine that spreading takes sections and tracks with from a
// referenced style R into the style being loaded W: events re-emitted one by
// one (channels kept and renumbered, parameter selections written in one
// form, tempi scaled to W, parameters that W's section start already set
// dropped), the byte writers that stop at the end of W's image, the
// part-assign tables of a section's channel-table block, and the
// channel-table block copy.
//
// Every read stays inside R's image (its lTotalSize) and every write inside
// W's 524,288 bytes.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h), like
// the loader that spreads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Arrangio/accomp/load/StyleImage.h"

namespace Arrangio::accomp {

constexpr std::uint8_t kNoParameter = 255;
constexpr std::uint8_t kNoSelection = 127;

// Copy results.
constexpr int kCopyDone = 0, kCopyNoRoom = 1, kCopyMalformed = 3;

// The copy globals, reset by each sequence copy.
struct SeqCopyState {
    std::uint64_t acc_lRevoiceWriteDataFlg[kTrackCount];
    std::uint8_t acc_bWriteStatusByte;
    std::uint8_t acc_bCtrlChgRpnMsb[kTrackCount], acc_bCtrlChgRpnLsb[kTrackCount];
    std::uint8_t acc_bCtrlChgNrpnMsb[kTrackCount], acc_bCtrlChgNrpnLsb[kTrackCount];
    const std::uint8_t* acc_pbReadStylePtr;
    const std::uint8_t* readEnd;  // the end of R's image
    std::uint8_t* acc_pbWriteStylePtr;
    std::uint8_t* writeEnd;  // W's header + 524,288
    StyleHeader* acc_psWriteStyleHeader;  // W
    StyleHeader* acc_psReadStyleHeader;   // R (a reference left unspread is cleared in it)
};
extern SeqCopyState acc_sSeqCopy;

// Points the copy at W and R (their headers; R's data ends at its lTotalSize)
// and resets the copy state.
void acc_VSetCopyStyles(StyleHeader* w, StyleHeader* r);
// Flags cleared, selections none, running status none.
void acc_VResetCopyState();

// The parameter ID of the event at `event` (status first; `size` bytes
// readable) under the current selections, and the channel it belongs to;
// kNoParameter for an event without one.
std::uint8_t acc_BChgStatusToPrmID(const std::uint8_t* event, std::size_t size, std::uint8_t& channel);

// The writers: each byte checked against the end of W's image.
int acc_PSWriteLongDataNext(std::uint32_t value);  // 1 no room, 3 over four groups
int acc_BCopyDataNext(std::size_t n);               // n bytes from the read cursor
int acc_OWriteMidiChEvnt(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
int acc_OWriteSysExEvnt(std::uint8_t part, std::uint8_t parameter, std::uint8_t value);
int acc_OWriteRpnEvnt(std::uint32_t delta, std::uint8_t status, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
int acc_OWriteNrpnEvnt(std::uint32_t delta, std::uint8_t status, std::uint8_t msb, std::uint8_t lsb,
                       std::uint8_t value);

// The event copy from `source` (reading no further than the copy's read
// end) to `destination` up to and including the end-of-track event; `map`
// gives each source channel its destination, 255 drops it; `s` is W's
// destination section (its priority marks). 0, 1 (no room) or 3 (malformed);
// `length` the bytes written.
int acc_BCopySeqDataEvt(std::uint32_t& length, std::uint8_t* destination, const std::uint8_t* source,
                        const std::uint8_t map[kTrackCount], int s);

// The destination part of each source channel in W's section s or R's
// section r (255 none).
void acc_VGetWritePartAssignTrkTbl(int s, std::uint8_t table[kTrackCount]);
void acc_VGetReadPartAssignTrkTbl(int r, std::uint8_t table[kTrackCount]);

// The "Ctb2" records of the block at `source` whose source channel `map`
// keeps, renumbered, then 0xFF: the bytes written, or -1 when they do not fit.
std::int64_t acc_LCopyCtabData(std::uint8_t* destination, const std::uint8_t* source,
                               const std::uint8_t map[kTrackCount]);

// The default-section byte of the group of section s (0..15) in `h`, and its
// priority (255: the group has no default); null for other sections.
std::uint8_t* acc_PGroupDefault(StyleHeader* h, int s, std::uint8_t*& priority);
// Section s (0..15) becomes its group's default in `h` when the group has no
// default section.
void acc_VSetDefSectIfNone(StyleHeader* h, int s);

// Where a copied block goes (SectionCopy.cpp).
enum class CopyMode { Section = 0, Track = 2 };

// Channel u of R's sequence block at `source` (its 8-byte head skipped) into
// a new block at `destination` (W's data end) as channel t of W's section s;
// r is R's section. 0, 1 (no room) or 3 (malformed).
int acc_BCopyTrkSeqData(std::uint8_t* destination, int s, int t, const std::uint8_t* source, int r, int u,
                        CopyMode mode);

// R's section r into W's section s: with `track` 255 the whole section
// (R's sound first: its revoice values, then its init-setup values where
// they differ from W's), otherwise channel `track` alone onto itself.
int acc_BSpreadSectSeqSect(int s, int r, std::uint8_t track);

}  // namespace Arrangio::accomp
