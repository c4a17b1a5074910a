// Byte-level pieces of Standard MIDI Files shared by the reader and the
// writer: big-endian numbers, variable-length numbers and data lengths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/sequence/MusicSequence.h"

namespace nw::platform::audio::smf {

inline std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}
inline std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }
inline bool hasTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// Reads a variable-length number of at most 4 bytes at `pos` (moved past it).
inline SequenceStatus readVariableLength(const std::uint8_t* data, std::size_t size, std::size_t& pos,
                                         std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= size) return kSequenceErrEventPastData;
        const std::uint8_t b = data[pos++];
        value = value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0) return kSequenceNoErr;
    }
    return kSequenceErrVariableLength;
}

// Appends `value` (at most 0x0FFFFFFF) as a variable-length number.
inline void writeVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = value & 0x7F;
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n > 1) out.push_back(bytes[--n] | 0x80);
    out.push_back(bytes[0]);
}

inline void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
inline void appendBe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// Data bytes after a channel status: one for program change and channel
// pressure, two for the others.
inline std::size_t channelDataLength(std::uint8_t status) {
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// The tempo meta value for `bpm`: microseconds per quarter note, at most the
// largest 3-byte value (slower than about 3.58 bpm); 0 when there is no usable
// tempo (not finite, zero or negative), which writes no event.
inline std::uint32_t microsecondsPerQuarter(double bpm) {
    if (!(bpm > 0.0) || !(bpm < 1e300)) return 0;
    const double us = 60000000.0 / bpm + 0.5;
    if (us >= 16777215.0) return 0xFFFFFF;
    return us < 1.0 ? 1 : static_cast<std::uint32_t>(us);
}

}  // namespace nw::platform::audio::smf
