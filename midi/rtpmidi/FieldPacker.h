// Fixed packet layouts by format string, the MIDI variable-length quantity, and
// the classification of MIDI messages by their first and last byte. Plain
// functions over caller memory: no locks, no allocation.
//
// Format letters: c (8 bits), s (16 bits), l (32 bits), all big-endian, and
// b followed by width digits 1..8 adding up to 8 (one byte of bit fields, most
// significant first). Each field takes the next value (pack) or destination
// (unpack: c and bit fields write std::uint8_t, s std::uint16_t, l std::uint32_t).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace nw::rtpmidi {

std::int32_t packByFormat(std::uint8_t* dst, std::size_t capacity, const char* format,
                          std::initializer_list<std::uint32_t> values);
std::int32_t unpackByFormat(const std::uint8_t* src, std::size_t length, const char* format,
                            std::initializer_list<void*> destinations);

std::int32_t vlqEncode(std::uint32_t value, std::uint8_t* dst, std::size_t capacity);
std::int32_t vlqDecode(const std::uint8_t* src, std::size_t available, std::uint32_t* value);

enum MidiKind : std::uint32_t {
    kKindChannel = 0,
    kKindRealTime = 1,
    kKindSysExComplete = 2,
    kKindSysExCompleteDropped = 3,
    kKindSysExFirst = 4,
    kKindSysExMiddle = 5,
    kKindSysExLast = 6,
    kKindSysExLastDropped = 7,
    kKindSysExCancelled = 8,
    kKindSystemCommon = 9,
    kKindUndefinedCommon = 10,
    kKindNone = 11,
};

std::uint32_t midiKindOf(std::uint8_t first, std::uint8_t last);
std::uint32_t midiLengthOf(std::uint8_t status);
bool isSysExFramePair(std::uint8_t first, std::uint8_t last);
bool isMtcFullFrame(const std::uint8_t* bytes, std::size_t length);

}  // namespace nw::rtpmidi
