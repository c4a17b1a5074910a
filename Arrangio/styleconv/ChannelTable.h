// The in-memory records of the CASM chunk family: one channel table
// (CCtabData, read from "Ctab" or "Ctb2") and one note-transposition patch
// (CCnttData, from "Cntt"). Field meanings are those of the chunk layout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Arrangio/styleconv/Result.h"

namespace Arrangio::styleconv {

// Holds one channel table as raw bytes, which callers fill and read field by field through
// accessors that answer a Result. Single-byte fields take any value, while zone and pair fields
// check their index first. Getters hand the value back through a reference, which stays untouched
// when the call is refused. The three-zone arrays share the zone index 0 to 2, and a packed byte
// per zone can be reached whole or through its two parts. A record starts out reset, and
// setDefault ties it to a channel; the smaller record for a transposition patch follows the same
// pattern without zones.
class CCtabData {
public:
    // The members have no initializers of their own, so initialize() must cover each of them; a
    // field added below has to be reset there too, or it starts with an undefined value.
    CCtabData() { initialize(); }
    virtual ~CCtabData() = default;
    // All members are plain bytes and byte arrays, so the default copy duplicates the whole record
    // and shares nothing.
    CCtabData(const CCtabData&) = default;
    CCtabData& operator=(const CCtabData&) = default;

    Result initialize();
    // Resets every field; the record then belongs to `channel` and is a
    // "Ctb2" table. Channels above 15 answer 0x80000002.
    Result setDefault(unsigned channel);

    // The id and the name are padded with spaces, unlike the switch and length fields, which are
    // padded with zero bytes. Null or empty input is refused and the field keeps its old content.
    Result setChunkId(const std::uint8_t* bytes, std::size_t n) { return setFixed(chunkId_, 4, ' ', bytes, n); }
    // n must hold the buffer size before the call; afterwards it is the number of bytes copied, at
    // most the field size. A size of 0 is refused.
    Result getChunkId(std::uint8_t* buf, std::size_t& n) const { return getFixed(chunkId_, 4, buf, n); }
    Result setInstName(const std::uint8_t* bytes, std::size_t n) { return setFixed(instName_, 8, ' ', bytes, n); }
    Result getInstName(std::uint8_t* buf, std::size_t& n) const { return getFixed(instName_, 8, buf, n); }
    // The first input byte goes to the first field byte. A single byte 0x0F is stored as 0x0F
    // 0x00, and bytes beyond the second are dropped.
    Result setTrkSwByRoot(const std::uint8_t* bytes, std::size_t n) { return setFixed(trkSwByRoot_, 2, 0, bytes, n); }
    Result getTrkSwByRoot(std::uint8_t* buf, std::size_t& n) const { return getFixed(trkSwByRoot_, 2, buf, n); }
    Result setTrkSwByChordType(const std::uint8_t* bytes, std::size_t n) {
        return setFixed(trkSwByChordType_, 5, 0, bytes, n);
    }
    Result getTrkSwByChordType(std::uint8_t* buf, std::size_t& n) const { return getFixed(trkSwByChordType_, 5, buf, n); }
    // The two length bytes are kept as they come; no number is formed, so byte order is left to
    // the caller.
    Result setNgenCCLength(const std::uint8_t* bytes, std::size_t n) { return setFixed(ngenCCLength_, 2, 0, bytes, n); }
    Result getNgenCCLength(std::uint8_t* buf, std::size_t& n) const { return getFixed(ngenCCLength_, 2, buf, n); }
    Result setNgenLength(const std::uint8_t* bytes, std::size_t n) { return setFixed(ngenLength_, 2, 0, bytes, n); }
    Result getNgenLength(std::uint8_t* buf, std::size_t& n) const { return getFixed(ngenLength_, 2, buf, n); }

    // The chunk id's type in the chunk table (kChunkCtab, kChunkCtb2 or other).
    std::uint8_t chunkType() const;
    // Points into the record at exactly four bytes with no terminator, so it is not a C string. It
    // is valid as long as the record lives and shows later changes of the id.
    const std::uint8_t* chunkIdBytes() const { return chunkId_; }

// Generates a setter and getter pair per field. The byte versions cannot fail; they return a
// Result so that they can be called like the checked ones.
#define NW_BYTE_FIELD(Name, member)                                  \
    Result set##Name(std::uint8_t v) { member = v; return kOk; }     \
    Result get##Name(std::uint8_t& v) const { v = member; return kOk; }
    NW_BYTE_FIELD(TrkNo, trkNo_)
    NW_BYTE_FIELD(Part, part_)
    NW_BYTE_FIELD(PartEdit, partEdit_)
    NW_BYTE_FIELD(SourceChordRoot, sourceChordRoot_)
    NW_BYTE_FIELD(SourceChordType, sourceChordType_)
    NW_BYTE_FIELD(LowerSplitPoint, lowerSplitPoint_)
    NW_BYTE_FIELD(UpperSplitPoint, upperSplitPoint_)
    NW_BYTE_FIELD(AppendRoot, appendRoot_)
    NW_BYTE_FIELD(NgenCC, ngenCC_)
    NW_BYTE_FIELD(NgenCCNote, ngenCCNote_)
    NW_BYTE_FIELD(NgenCCVelo, ngenCCVelo_)
    NW_BYTE_FIELD(Ngen, ngen_)
#undef NW_BYTE_FIELD

#define NW_ZONE_FIELD(Name, member)                                                          \
    Result set##Name(unsigned zone, std::uint8_t v) {                                        \
        if (zone > 2) return fail(1);                                                        \
        member[zone] = v;                                                                    \
        return kOk;                                                                          \
    }                                                                                        \
    Result get##Name(unsigned zone, std::uint8_t& v) const {                                 \
        if (zone > 2) return fail(1);                                                        \
        v = member[zone];                                                                    \
        return kOk;                                                                          \
    }
    NW_ZONE_FIELD(Ntr, ntr_)
    NW_ZONE_FIELD(NttOnBass, nttOnBass_)
    NW_ZONE_FIELD(HighestKey, highestKey_)
    NW_ZONE_FIELD(LowLimit, lowLimit_)
    NW_ZONE_FIELD(HighLimit, highLimit_)
    NW_ZONE_FIELD(Rtr, rtr_)
#undef NW_ZONE_FIELD

    // Bits 0-6 (the table) and bit 7 (on bass) of a zone's nttOnBass.
    Result setNtt(unsigned zone, std::uint8_t v);
    // The on-bass bit is masked off: a stored 0x85 answers 5 here and 1 from getOnBass.
    Result getNtt(unsigned zone, std::uint8_t& v) const;
    // Bits 0 to 6 stay, so setNtt and setOnBass can be called in either order. setNttOnBass
    // overwrites both parts at once.
    Result setOnBass(unsigned zone, std::uint8_t v);
    Result getOnBass(unsigned zone, std::uint8_t& v) const;

    // Generated-note pairs 0..3; a setter raises the pair count to index + 1.
    Result setNgenNote(unsigned i, std::uint8_t v);
    // Checks the index only against 3, not against the pair count, so a pair that was never set
    // reads as 0 after a reset.
    Result getNgenNote(unsigned i, std::uint8_t& v) const;
    Result setNgenVelo(unsigned i, std::uint8_t v);
    Result getNgenVelo(unsigned i, std::uint8_t& v) const;
    // One more than the highest index set through either the note or the velocity setter since the
    // last reset, not the number of setter calls.
    std::uint8_t ngenCount() const { return ngenCount_; }

private:
    // The size is passed by hand in each accessor and must equal the array's length; a larger one
    // would write into the neighbouring members.
    Result setFixed(std::uint8_t* field, std::size_t size, std::uint8_t fill, const std::uint8_t* bytes, std::size_t n);
    Result getFixed(const std::uint8_t* field, std::size_t size, std::uint8_t* buf, std::size_t& n) const;

    std::uint8_t chunkId_[4];
    std::uint8_t trkNo_;
    std::uint8_t instName_[8];
    std::uint8_t part_, partEdit_;
    std::uint8_t trkSwByRoot_[2];
    std::uint8_t trkSwByChordType_[5];
    std::uint8_t sourceChordRoot_, sourceChordType_;
    std::uint8_t lowerSplitPoint_, upperSplitPoint_;
    // Indexed by zone. In nttOnBass_, bit 7 is the on-bass flag and bits 0 to 6 the table number.
    std::uint8_t ntr_[3], nttOnBass_[3], highestKey_[3], lowLimit_[3], highLimit_[3], rtr_[3];
    std::uint8_t appendRoot_, ngenCC_;
    std::uint8_t ngenCCLength_[2];
    std::uint8_t ngenCCNote_, ngenCCVelo_, ngen_;
    std::uint8_t ngenLength_[2];
    std::uint8_t ngenNote_[4], ngenVelo_[4];
    // Kept by the pair setters alone and cleared by initialize(); there is no setter for it.
    std::uint8_t ngenCount_;
};

// The patch record is a track number and one packed byte, with the same bit layout as a zone's
// nttOnBass in the channel table but no zone index.
class CCnttData {
public:
    virtual ~CCnttData() = default;
    Result initialize() { trkNo_ = 0; nttOnBass_ = 0; return kOk; }
    // As in the channel table, the reset happens even when the channel is then refused, which
    // leaves track 0.
    Result setDefault(unsigned channel) {
        initialize();
        if (channel > 15) return fail(2);
        trkNo_ = static_cast<std::uint8_t>(channel);
        return kOk;
    }
    Result setTrkNo(std::uint8_t v) { trkNo_ = v; return kOk; }
    Result getTrkNo(std::uint8_t& v) const { v = trkNo_; return kOk; }
    Result setNttOnBass(std::uint8_t v) { nttOnBass_ = v; return kOk; }
    Result getNttOnBass(std::uint8_t& v) const { v = nttOnBass_; return kOk; }
    // Replaces the low seven bits only: with 0x85 stored, a value of 2 gives 0x82, and bit 7 of
    // the argument is ignored.
    Result setNtt(std::uint8_t v) { nttOnBass_ = std::uint8_t((nttOnBass_ & 0x80) | (v & 0x7F)); return kOk; }
    Result getNtt(std::uint8_t& v) const { v = nttOnBass_ & 0x7F; return kOk; }
    // The shift keeps only bit 0 of v once cut to a byte, so pass 0 or 1.
    Result setOnBass(std::uint8_t v) { nttOnBass_ = std::uint8_t((nttOnBass_ & 0x7F) | (v << 7)); return kOk; }
    Result getOnBass(std::uint8_t& v) const { v = nttOnBass_ >> 7; return kOk; }

private:
    std::uint8_t trkNo_ = 0, nttOnBass_ = 0;
};

}  // namespace Arrangio::styleconv
