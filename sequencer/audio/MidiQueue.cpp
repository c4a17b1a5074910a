/*
 * Packs each message behind three header bytes and drains by peeking blocks of up to 256 bytes
 * into dequeBuf_. The delegate gets pointers into that copy, and the ring space is released only
 * after the block has been walked.
 */
#include "sequencer/audio/MidiQueue.h"

#include <new>

namespace nw::sequencer {

MidiQueue::MidiQueue(std::uint16_t bufSize) {
    queBuf_.reset(new (std::nothrow) std::uint8_t[bufSize]);
    // If allocation fails or bufSize is below 2, hasRing_ stays false and both queue calls do
    // nothing.
    if (queBuf_) hasRing_ = MidiByteRingInit(&que_, queBuf_.get(), bufSize, 1) == 1;
}

std::uint32_t MidiQueue::enqueueMidiMessage(const std::uint8_t* bytes, std::uint32_t length, std::int32_t options) {
    if (!hasRing_ || bytes == nullptr || length == 0 || length >= 128 || bytes[0] < 0x80) return 0;
    if (MidiByteRingFreeCount(&que_) < length + 3) return 0;
    std::uint8_t record[3 + 128];
    // Only the low 14 bits of options survive: 300 is stored as 2, 44 and read back as 2 * 128 +
    // 44.
    record[0] = static_cast<std::uint8_t>((options >> 7) & 0x7F);
    record[1] = static_cast<std::uint8_t>(options & 0x7F);
    record[2] = static_cast<std::uint8_t>(length);
    for (std::uint32_t i = 0; i < length; ++i) record[3 + i] = bytes[i];
    return MidiByteRingWrite(&que_, record, length + 3, true) == length + 3 ? length : 0;
}

void MidiQueue::dequeueAllMidiMessages() {
    if (!hasRing_) return;
    for (;;) {
        const std::uint32_t n = MidiByteRingRead(&que_, dequeBuf_, sizeof dequeBuf_, true);
        if (n <= 3) return;
        std::uint32_t pos = 3;
        while (pos < n) {
            if (dequeBuf_[pos] < 0x80) {
                ++pos;  // not where a message starts
                continue;
            }
            const std::uint32_t length = dequeBuf_[pos - 1];
            // The block cut this record short; it stays in the ring and leads the next peek.
            if (pos + length > n) break;
            const std::int32_t options = dequeBuf_[pos - 3] * 128 + dequeBuf_[pos - 2];
            if (delegate_ != nullptr && length > 0) {
                delegate_->midiQueue(*this, dequeBuf_ + pos, static_cast<std::uint16_t>(length), options);
            }
            pos += length == 0 ? 1 : length + 3;
        }
        // pos sits three bytes past the start of the next record. One 3-byte message: n is 6, pos
        // goes from 3 to 9, and 6 bytes are consumed.
        const std::uint32_t consumed = pos - 3;
        if (consumed == 0) return;  // a record longer than the peek: never happens with lengths below 128
        MidiByteRingDiscard(&que_, consumed);
    }
}

}  // namespace nw::sequencer
