// The 7-bit packing of 8-bit data that every System Exclusive message of the
// instrument link carries: groups of up to seven bytes, each led by a byte
// holding their top bits (bit 6 for the first byte down to bit 0 for the
// seventh). Plain functions; any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nw::instrument::oxa {

// Bytes oxaEncode7bit zero-fills (and so needs) in `out` for `length` input bytes.
constexpr std::size_t oxaEncodeBufferSize(std::size_t length) { return (8 * length + 6) / 7 + 16; }
// Bytes oxaDecode7bit zero-fills (and so needs) in `out` for `length` packed bytes.
constexpr std::size_t oxaDecodeBufferSize(std::size_t length) { return length + 16; }
// Packed length of `length` input bytes.
constexpr std::size_t oxaPackedLength(std::size_t length) { return length + (length + 6) / 7; }
// Unpacked length of `length` packed bytes.
constexpr std::size_t oxaUnpackedLength(std::size_t length) { return length / 8 * 7 + (length % 8 > 1 ? length % 8 - 1 : 0); }

// Packs `length` bytes into `out` (oxaEncodeBufferSize(length) bytes); returns the packed length.
std::uint32_t oxaEncode7bit(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out);
// Unpacks `length` packed bytes into `out` (oxaDecodeBufferSize(length) bytes);
// returns the number of bytes produced. A final group of one byte yields nothing.
std::uint32_t oxaDecode7bit(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out);
// Unpacks without the zero fill, into exactly oxaUnpackedLength(length) bytes
// (the received file is unpacked in place into its final buffer).
std::uint32_t oxaDecode7bitInto(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out);
// A new buffer (free it with delete[]) of (length + 6) / 7 × 8 + 16 bytes with
// the packed bytes, or nullptr (packed length 0) when memory runs out.
std::uint8_t* oxaEncode7bitAlloc(const std::uint8_t* in, std::uint32_t length, std::uint32_t* packedLength);

}  // namespace nw::instrument::oxa
