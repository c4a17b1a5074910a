/*
 * Translates between four-character chunk codes and small type numbers, and reads and writes the
 * numbers found around chunks. Readers take a buffer, its length and a position that they move
 * past what they consumed, so calls can be chained along a file. Writers append to a byte vector,
 * except for one that overwrites a length in place. MIDI-style lengths are big-endian, the wave
 * readers are little-endian, and delta times use seven bits per byte.
 */
#include "Arrangio/styleconv/ChunkBase.h"

#include <cstring>

namespace Arrangio::styleconv {
namespace {

// Five characters hold the code and its terminator, so codeOfType can hand out a C string that
// lives as long as the program; comparisons use the first four only.
struct ChunkEntry {
    char code[5];
    std::uint8_t type;
};

// Lookups scan in this order and take the first match.
constexpr ChunkEntry kChunkCheck[] = {
    {"MThd", 1},  {"MTrk", 2},  {"CASM", 4},  {"CSEG", 5},  {"Sdec", 6},  {"Ctab", 7},  {"Cntt", 8},
    {"MHhd", 9},  {"MHtr", 10}, {"Ghst", 11}, {"Rsec", 12}, {"Rtrk", 13}, {"Rvce", 14}, {"Tdec", 15},
    {"WEXc", 16}, {"FNRc", 17}, {"Ctb2", 18}, {"StNm", 19}, {"AASM", 20}, {"ASEG", 21}, {"Adec", 22},
    {"Atab", 23}, {"AMix", 24}, {"AFil", 25}, {"ADSg", 26}, {"ANdc", 27}, {"AWav", 28}, {"Afmt", 29},
    {"Sfmt", 30}, {"SPnt", 31}, {"Adat", 32}, {"AInf", 33}, {"BPnt", 34}, {"OPnt", 35}, {"APnt", 36},
    {"ATmp", 37}, {"RIFF", 38}, {"fmt ", 39}, {"data", 40},
};

}  // namespace

// Reads four bytes without a length check, so the caller must have made sure that they exist.
std::uint8_t CChunkBase::typeOfCode(const std::uint8_t* code) {
    for (const auto& e : kChunkCheck)
        if (std::memcmp(e.code, code, 4) == 0) return e.type;
    return kChunkNoType;
}

const char* CChunkBase::codeOfType(std::uint8_t type) {
    if (type == kChunkNoType) return nullptr;
    for (const auto& e : kChunkCheck)
        if (e.type == type) return e.code;
    return nullptr;
}

bool CChunkBase::isChunkType(const std::uint8_t* bytes, std::size_t len, std::uint8_t type) const {
    // The length test must come before the lookup. The last test keeps an unknown code from
    // matching when the caller asks for kChunkNoType itself.
    return bytes && len >= 4 && typeOfCode(bytes) == type && type != kChunkNoType;
}

Result CChunkBase::getChunkType(const std::uint8_t* bytes, std::size_t len, std::size_t& pos,
                                std::uint8_t& type) const {
    // Preset so that a failed call leaves no stale type behind. An unknown code also leaves pos on
    // the code, so the caller can look at it again.
    type = kChunkNoType;
    if (!bytes) return fail(1);
    if (!bytesLeft(len, pos, 4)) return fail(2);
    const std::uint8_t t = typeOfCode(bytes + pos);
    if (t == kChunkNoType) return fail(3);
    type = t;
    pos += 4;
    return kOk;
}

Result CChunkBase::getChunkTypeString(std::uint8_t type, std::uint8_t* out, std::size_t* outLen) const {
    if (type == kChunkNoType) return fail(1);
    if (!out || !outLen) return fail(2);
    if (*outLen < 4) return fail(3);
    const char* code = codeOfType(type);
    // A number absent from the table, such as 3, gets the same status as kChunkNoType here, while
    // setChunkType tells the two apart.
    if (!code) return fail(1);
    std::memcpy(out, code, 4);
    *outLen = 4;
    return kOk;
}

Result CChunkBase::setChunkType(Bytes& bytes, std::uint8_t type) const {
    if (type == kChunkNoType) return fail(1);
    const char* code = codeOfType(type);
    if (!code) return fail(2);
    // Stops after four characters, so the terminator is not written.
    bytes.insert(bytes.end(), code, code + 4);
    return kOk;
}

Result CChunkBase::getChunkLength(const std::uint8_t* bytes, std::size_t len, std::size_t& pos,
                                  std::uint32_t& value) const {
    value = 0;
    if (!bytes) return fail(1);
    if (!bytesLeft(len, pos, 4)) return fail(2);
    // Most significant byte first: 00 00 01 E0 reads as 480. The casts make the shifts unsigned,
    // so a top byte of 0x80 or more does not reach a sign bit.
    value = (std::uint32_t(bytes[pos]) << 24) | (std::uint32_t(bytes[pos + 1]) << 16) |
            (std::uint32_t(bytes[pos + 2]) << 8) | bytes[pos + 3];
    pos += 4;
    return kOk;
}

Result CChunkBase::setChunkLength(std::uint8_t* buffer, std::size_t len, std::size_t index,
                                  std::uint32_t value) const {
    // This form changes existing bytes and never grows the buffer, which suits a length known only
    // after the chunk's body is written. The vector form below appends instead.
    if (!buffer) return fail(1);
    if (!bytesLeft(len, index, 4)) return fail(2);
    buffer[index] = std::uint8_t(value >> 24);
    buffer[index + 1] = std::uint8_t(value >> 16);
    buffer[index + 2] = std::uint8_t(value >> 8);
    buffer[index + 3] = std::uint8_t(value);
    return kOk;
}

Result CChunkBase::setChunkLength(Bytes& bytes, std::uint32_t value) const {
    const std::uint8_t b[4] = {std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                               std::uint8_t(value)};
    bytes.insert(bytes.end(), b, b + 4);
    return kOk;
}

Result CChunkBase::getDeltaTime(const std::uint8_t* bytes, std::size_t len, std::size_t& pos,
                                std::uint64_t& value) const {
    value = 0;
    if (!bytes) return fail(1);
    // At most four bytes (28 bits), as a MIDI file allows: a longer one is
    // not MIDI data, and its value would wrap and put the events after it
    // beyond any end a walk over the file could reach.
    for (int n = 0; pos < len; ++n) {
        // Reached when four bytes all had the continuation bit and another follows. Unlike in the
        // fixed-size readers, pos has already moved by then, and value holds the partial sum.
        if (n == 4) return fail(3);
        const std::uint8_t b = bytes[pos++];
        // Seven bits are added per byte: 83 60 gives 3 x 128 + 96 = 480. A byte below 0x80 ends
        // the number.
        value = (value << 7) | (b & 0x7F);
        if (b < 0x80) return kOk;
    }
    // The data ended before a closing byte, or there was none at pos.
    return fail(2);
}

Result CChunkBase::setDeltaTime(Bytes& bytes, std::uint64_t value) const {
    // Ten groups of seven bits are enough for 64 bits. Values above 0x0FFFFFFF take more than four
    // bytes, which getDeltaTime refuses.
    std::uint8_t groups[10];
    int n = 0;
    // The body runs at least once, so 0 is written as a single zero byte.
    do {
        // Groups are collected lowest first and written in reverse: 480 gives 0x60 and 0x03,
        // stored as 83 60. Only the last byte goes out without the continuation bit.
        groups[n++] = std::uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) bytes.push_back(std::uint8_t(groups[--n] | 0x80));
    bytes.push_back(groups[0]);
    return kOk;
}

Result CChunkBase::getWaveChunkData(const std::uint8_t* bytes, std::size_t len, std::size_t& pos,
                                    std::uint32_t& value) const {
    value = 0;
    if (!bytes) return fail(1);
    if (!bytesLeft(len, pos, 4)) return fail(2);
    // Least significant byte first, as RIFF files store numbers: 10 00 00 00 reads as 16.
    value = bytes[pos] | (std::uint32_t(bytes[pos + 1]) << 8) | (std::uint32_t(bytes[pos + 2]) << 16) |
            (std::uint32_t(bytes[pos + 3]) << 24);
    pos += 4;
    return kOk;
}

Result CChunkBase::getWaveChunkData(const std::uint8_t* bytes, std::size_t len, std::size_t& pos,
                                    std::uint16_t& value) const {
    value = 0;
    if (!bytes) return fail(1);
    if (!bytesLeft(len, pos, 2)) return fail(2);
    // The 16-bit overload is chosen by the type of value and moves pos by two, not four: 44 AC
    // reads as 0xAC44, or 44100.
    value = std::uint16_t(bytes[pos] | (bytes[pos + 1] << 8));
    pos += 2;
    return kOk;
}

}  // namespace Arrangio::styleconv
