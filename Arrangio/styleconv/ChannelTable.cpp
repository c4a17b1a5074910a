/*
 * Implements the parts of the channel table record that need more than a plain assignment: the
 * reset to defaults, byte fields of fixed size, the byte that packs two values, and the
 * generated-note pairs. The named array accessors go through setFixed and getFixed, which pad or
 * cut to the field size. Index checks come before a write, so a refused index leaves the record as
 * it was.
 */
#include "Arrangio/styleconv/ChannelTable.h"

#include <cstring>

#include "Arrangio/styleconv/ChunkBase.h"

namespace Arrangio::styleconv {

Result CCtabData::initialize() {
    // Four spaces match no entry of the chunk table, so chunkType() answers kChunkNoType until an
    // id is set.
    std::memset(chunkId_, ' ', 4);
    trkNo_ = 0;
    std::memset(instName_, ' ', 8);
    part_ = partEdit_ = 0;
    std::memset(trkSwByRoot_, 0, 2);
    std::memset(trkSwByChordType_, 0, 5);
    sourceChordRoot_ = sourceChordType_ = 0;
    lowerSplitPoint_ = 0;
    upperSplitPoint_ = 127;
    for (int z = 0; z < 3; ++z) ntr_[z] = nttOnBass_[z] = highestKey_[z] = lowLimit_[z] = highLimit_[z] = rtr_[z] = 0;
    appendRoot_ = ngenCC_ = 0;
    std::memset(ngenCCLength_, 0, 2);
    ngenCCNote_ = ngenCCVelo_ = ngen_ = 0;
    std::memset(ngenLength_, 0, 2);
    std::memset(ngenNote_, 0, 4);
    std::memset(ngenVelo_, 0, 4);
    ngenCount_ = 0;
    return kOk;
}

Result CCtabData::setDefault(unsigned channel) {
    // The reset comes before the channel check, so a refused channel still leaves a cleared record
    // with a blank id.
    initialize();
    if (channel > 15) return fail(2);
    // A default table belongs to its source channel and is written in the
    // current layout.
    trkNo_ = static_cast<std::uint8_t>(channel);
    static const std::uint8_t kCtb2[4] = {'C', 't', 'b', '2'};
    std::memcpy(chunkId_, kCtb2, 4);
    return kOk;
}

std::uint8_t CCtabData::chunkType() const { return CChunkBase::typeOfCode(chunkId_); }

Result CCtabData::setFixed(std::uint8_t* field, std::size_t size, std::uint8_t fill, const std::uint8_t* bytes,
                           std::size_t n) {
    if (!bytes || n == 0) return fail(1);
    // Filling first pads short input: a name of "Bass" is stored with four spaces after it. The
    // source must not lie inside the field, since it would be wiped before the copy.
    std::memset(field, fill, size);
    std::memcpy(field, bytes, n < size ? n : size);
    return kOk;
}

Result CCtabData::getFixed(const std::uint8_t* field, std::size_t size, std::uint8_t* buf, std::size_t& n) const {
    if (!buf || n == 0) return fail(1);
    // n is the buffer size on entry and the bytes copied on return. A size of 5 for an 8-byte name
    // yields its first 5 bytes and still kOk; no terminator is added.
    const std::size_t count = n >= size ? size : n;
    std::memcpy(buf, field, count);
    n = count;
    return kOk;
}

Result CCtabData::setNtt(unsigned zone, std::uint8_t v) {
    if (zone > 2) return fail(1);
    nttOnBass_[zone] = std::uint8_t((nttOnBass_[zone] & 0x80) | (v & 0x7F));
    return kOk;
}

Result CCtabData::getNtt(unsigned zone, std::uint8_t& v) const {
    if (zone > 2) return fail(1);
    v = nttOnBass_[zone] & 0x7F;
    return kOk;
}

Result CCtabData::setOnBass(unsigned zone, std::uint8_t v) {
    if (zone > 2) return fail(1);
    // Only bit 0 of v survives the cast to a byte: 1 sets bit 7, while 2 becomes 0x100 and clears
    // it.
    nttOnBass_[zone] = std::uint8_t((nttOnBass_[zone] & 0x7F) | (v << 7));
    return kOk;
}

Result CCtabData::getOnBass(unsigned zone, std::uint8_t& v) const {
    if (zone > 2) return fail(1);
    v = nttOnBass_[zone] >> 7;
    return kOk;
}

Result CCtabData::setNgenNote(unsigned i, std::uint8_t v) {
    if (i > 3) return fail(1);
    ngenNote_[i] = v;
    // The count only grows here. Setting index 2 first makes it 3, with pairs 0 and 1 still
    // counted at their old values.
    if (ngenCount_ < i + 1) ngenCount_ = std::uint8_t(i + 1);
    return kOk;
}

Result CCtabData::getNgenNote(unsigned i, std::uint8_t& v) const {
    if (i > 3) return fail(1);
    v = ngenNote_[i];
    return kOk;
}

Result CCtabData::setNgenVelo(unsigned i, std::uint8_t v) {
    if (i > 3) return fail(1);
    ngenVelo_[i] = v;
    if (ngenCount_ < i + 1) ngenCount_ = std::uint8_t(i + 1);
    return kOk;
}

Result CCtabData::getNgenVelo(unsigned i, std::uint8_t& v) const {
    if (i > 3) return fail(1);
    v = ngenVelo_[i];
    return kOk;
}

}  // namespace Arrangio::styleconv
