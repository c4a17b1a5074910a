// Ghost references: the text a style keeps in place of data it shares with
// another stored style ("<folder>/<style file>[/<section>/<kind>.gst]"), parsed
// into the alias entry spreading resolves. A path is only a key of the file
// catalogue (Providers.h); nothing opens it.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h), like
// the loader that spreads.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Arrangio::accomp {

// What a reference designates.
enum GhostKind : std::uint8_t {
    kGhostSectSeq = 0,   // a section's sequence: <section>/MTrk.gst
    kGhostSectCtab = 1,  // a section's channel table: <section>/CASM.gst
    kGhostTrkSeq = 2,    // one track's sequence: <section>/trNN.gst
    kGhostTrkCtab = 3,   // one track's channel table: <section>/ctNN.gst
    kGhostStyle = 4,     // the whole style: the style file itself
    kGhostInvalid = 5,   // to be corrected to a default
    kGhostNone = 6,
};

struct AliasEntry {
    std::uint16_t hFileID = 0xFFFF;  // the referenced style; 0xFFFF none
    std::uint8_t bSect = 255;        // 0..19, 255 not named
    std::uint8_t bTrk = 255;         // 0..15, 255 not named
    std::uint8_t bKind = kGhostNone;
    bool operator==(const AliasEntry&) const = default;
};

// The entry of the Ghst chunk image at `chunk` ("Ghst", a big-endian length
// L, L path bytes), reading no further than `available` bytes: invalid when
// the chunk runs past them, the path is no reference, or the catalogue does
// not know its style.
AliasEntry acc_PSGetGhostInfo(const std::uint8_t* chunk, std::size_t available);

// Whether a parsed kind suits a header field of kind `field` (0..3 as the
// entry kinds, 4 the whole-style field): sequence fields take sequence and
// whole-style references, channel-table fields channel-table and
// whole-style ones, the style field any valid one.
bool acc_OGhostKindSuits(std::uint8_t field, std::uint8_t parsed);

}  // namespace Arrangio::accomp
