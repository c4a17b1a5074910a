/*
 * Converts between 8-bit data and seven-bit groups, one group at a time, each function returning
 * or storing how many bytes it made. The zero-filling decoder and the allocating encoder only
 * prepare a buffer and leave the conversion to the plain functions.
 */
#include "instrument/oxa/OxaCodec.h"

#include <cstring>
#include <new>

namespace nw::instrument::oxa {

std::uint32_t oxaEncode7bit(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out) {
    std::memset(out, 0, oxaEncodeBufferSize(length));
    std::uint32_t w = 0;
    for (std::uint32_t at = 0; at < length; at += 7) {
        const std::uint32_t k = length - at < 7 ? length - at : 7;
        std::uint8_t header = 0;
        // Input 80 01 gives header 40 and then the data bytes 00 01.
        for (std::uint32_t i = 0; i < k; ++i) header |= static_cast<std::uint8_t>((in[at + i] >> 7) << (6 - i));
        out[w++] = header;
        for (std::uint32_t i = 0; i < k; ++i) out[w++] = in[at + i] & 0x7F;
    }
    return w;
}

std::uint32_t oxaDecode7bitInto(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out) {
    std::uint32_t w = 0;
    for (std::uint32_t at = 0; at < length; at += 8) {
        const std::uint32_t group = length - at < 8 ? length - at : 8;
        // A header with no data byte ends the loop, so 9 packed bytes yield 7.
        if (group < 2) break;
        const std::uint8_t header = in[at];
        for (std::uint32_t k = 0; k + 1 < group; ++k) {
            out[w++] = static_cast<std::uint8_t>((((header >> (6 - k)) & 1) << 7) | (in[at + 1 + k] & 0x7F));
        }
    }
    return w;
}

std::uint32_t oxaDecode7bit(const std::uint8_t* in, std::uint32_t length, std::uint8_t* out) {
    // Output is no longer than the input, so at least 16 zero bytes follow it and text can be read
    // as a C string.
    std::memset(out, 0, oxaDecodeBufferSize(length));
    return oxaDecode7bitInto(in, length, out);
}

std::uint8_t* oxaEncode7bitAlloc(const std::uint8_t* in, std::uint32_t length, std::uint32_t* packedLength) {
    *packedLength = 0;
    // Room for whole groups: 1 byte reserves 8 + 16 = 24.
    const std::size_t size = (std::size_t{length} + 6) / 7 * 8 + 16;
    auto* out = new (std::nothrow) std::uint8_t[size < oxaEncodeBufferSize(length) ? oxaEncodeBufferSize(length) : size];
    if (out == nullptr) return nullptr;
    *packedLength = oxaEncode7bit(in, length, out);
    return out;
}

}  // namespace nw::instrument::oxa
