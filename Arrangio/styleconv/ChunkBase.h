// The chunk table and byte-level primitives shared by every chunk-based format
// of the framework: four-character chunk codes, big-endian lengths and
// variable-length quantities. Every reader checks the bytes left before it
// reads; a position never moves past the data end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Arrangio/styleconv/Result.h"

namespace Arrangio::styleconv {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kChunkNoType = 255;
enum ChunkType : std::uint8_t {
    kChunkMThd = 1, kChunkMTrk = 2, kChunkCASM = 4, kChunkCSEG = 5, kChunkSdec = 6,
    kChunkCtab = 7, kChunkCntt = 8, kChunkCtb2 = 18,
};

class CChunkBase {
public:
    virtual ~CChunkBase() = default;

    bool isChunkType(const std::uint8_t* bytes, std::size_t len, std::uint8_t type) const;
    Result getChunkType(const std::uint8_t* bytes, std::size_t len, std::size_t& pos, std::uint8_t& type) const;
    Result getChunkTypeString(std::uint8_t type, std::uint8_t* out, std::size_t* outLen) const;
    Result setChunkType(Bytes& bytes, std::uint8_t type) const;
    Result getChunkLength(const std::uint8_t* bytes, std::size_t len, std::size_t& pos, std::uint32_t& value) const;
    Result setChunkLength(std::uint8_t* buffer, std::size_t len, std::size_t index, std::uint32_t value) const;
    Result setChunkLength(Bytes& bytes, std::uint32_t value) const;
    Result getDeltaTime(const std::uint8_t* bytes, std::size_t len, std::size_t& pos, std::uint64_t& value) const;
    Result getLength(const std::uint8_t* bytes, std::size_t len, std::size_t& pos, std::uint64_t& value) const {
        return getDeltaTime(bytes, len, pos, value);
    }
    Result setDeltaTime(Bytes& bytes, std::uint64_t value) const;
    Result setLength(Bytes& bytes, std::uint64_t value) const { return setDeltaTime(bytes, value); }
    Result getWaveChunkData(const std::uint8_t* bytes, std::size_t len, std::size_t& pos, std::uint32_t& value) const;
    Result getWaveChunkLength(const std::uint8_t* bytes, std::size_t len, std::size_t& pos, std::uint32_t& value) const {
        return getWaveChunkData(bytes, len, pos, value);
    }
    Result getWaveChunkData(const std::uint8_t* bytes, std::size_t len, std::size_t& pos, std::uint16_t& value) const;

    // The table's type of a four-byte code, kChunkNoType when it is unknown.
    static std::uint8_t typeOfCode(const std::uint8_t* code);
    // The code of a type, nullptr when the table has none.
    static const char* codeOfType(std::uint8_t type);
};

// True when at least n bytes are left at pos (pos <= len is assumed).
inline bool bytesLeft(std::size_t len, std::size_t pos, std::uint64_t n) { return pos <= len && n <= len - pos; }

}  // namespace Arrangio::styleconv
