/*
 * Converts header fields and integers to wire bytes and back by shifting, so the host's byte order
 * does not matter. Header writer and reader use the same offsets and pass command and length
 * through the 32-bit helpers; nothing is kept between calls.
 */
#include "instrument/kfp/KfpMessage.h"

namespace nw::instrument::kfp {

void kfpWriteHeader(std::uint8_t version, std::uint8_t direction, std::uint16_t kind, std::int64_t command,
                    std::int64_t length, std::uint8_t* buffer) {
    buffer[0] = version;
    buffer[1] = direction;
    buffer[2] = static_cast<std::uint8_t>(kind >> 8);
    buffer[3] = static_cast<std::uint8_t>(kind);
    kfpWrite32(command, buffer + 4);
    kfpWrite32(length, buffer + 8);
}

bool kfpReadHeader(const std::uint8_t* bytes, std::size_t count, KfpMessageHeader& out) {
    if (bytes == nullptr || count < kKfpHeaderSize) return false;
    out.version = bytes[0];
    out.direction = bytes[1];
    out.kind = static_cast<std::uint16_t>(bytes[2] << 8 | bytes[3]);
    out.command = kfpRead32(bytes + 4);
    out.length = kfpRead32(bytes + 8);
    return true;
}

// Requests go out with direction 0, so a request echoed back does not pass as a reply.
bool kfpIsValidReply(const KfpMessageHeader& header) {
    return header.version == 1 && header.direction == 1 && header.kind == 1;
}

bool kfpWrite16(std::uint16_t value, std::size_t space, std::uint8_t* buffer) {
    if (space < 2) return false;
    buffer[0] = static_cast<std::uint8_t>(value >> 8);
    buffer[1] = static_cast<std::uint8_t>(value);
    return true;
}

// Keeps the low 32 bits: 300 becomes 00 00 01 2C and -1 becomes FF FF FF FF.
void kfpWrite32(std::int64_t value, std::uint8_t* buffer) {
    const auto v = static_cast<std::uint32_t>(value);
    buffer[0] = static_cast<std::uint8_t>(v >> 24);
    buffer[1] = static_cast<std::uint8_t>(v >> 16);
    buffer[2] = static_cast<std::uint8_t>(v >> 8);
    buffer[3] = static_cast<std::uint8_t>(v);
}

// Each byte is widened to unsigned before shifting, so a first byte of 80 or more in hex is well
// defined; FF FF FF FE reads as -2.
std::int32_t kfpRead32(const std::uint8_t* bytes) {
    const std::uint32_t v = std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 |
                            std::uint32_t{bytes[2]} << 8 | std::uint32_t{bytes[3]};
    return static_cast<std::int32_t>(v);
}

}  // namespace nw::instrument::kfp
