// KFP wire format: the 12-byte message header, its codec and the result codes
// that the requests, the exchange and the facade share. All integers on the
// wire are big-endian; 32-bit values read as signed numbers. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nw::instrument::kfp {

inline constexpr std::size_t kKfpHeaderSize = 12;
inline constexpr std::size_t kKfpMaxPathBytes = 255;  // before the terminator
inline constexpr std::size_t kKfpDateBytes = 15;      // 14 digits and a zero
inline constexpr std::size_t kKfpBlockSize = 1024;    // send and receive blocks

inline constexpr int kKfpCmdPutFile = 1;
inline constexpr int kKfpCmdGetFile = 2;
inline constexpr int kKfpCmdGetDate = 7;
inline constexpr int kKfpCmdSetDate = 8;

// Outcome codes of the app's side, in the instrument's result-code space.
inline constexpr int kKfpOk = 0;
inline constexpr int kKfpCancelled = 2;
inline constexpr int kKfpReplyStopped = 4;      // no reply byte in 61 one-second waits
inline constexpr int kKfpBadReply = 8;          // too short, not a reply to the command, bad date size
inline constexpr int kKfpSocketError = 10;      // socket, connection, send or receive failure; no reply at all
inline constexpr int kKfpRecvTimeout = 11;      // socket receive only; the exchange turns it into 4
inline constexpr int kKfpLocalFileError = 12;
inline constexpr int kKfpNoBuffer = 13;         // no buffer, block too small for the head, path too long
inline constexpr int kKfpStillRunning = 14;
inline constexpr int kKfpClientTimeout = 15;    // no outcome within 300 s
inline constexpr int kKfpResultNotZero = 16;
inline constexpr int kKfpBadMode = 17;

struct KfpMessageHeader {
    virtual ~KfpMessageHeader() = default;
    std::uint8_t version = 0;
    std::uint8_t direction = 0;
    std::uint16_t kind = 0;
    std::int64_t command = 0;
    std::int64_t length = 0;
};

// Writes the 12 header bytes.
void kfpWriteHeader(std::uint8_t version, std::uint8_t direction, std::uint16_t kind, std::int64_t command,
                    std::int64_t length, std::uint8_t* buffer);
// False (and `out` untouched) when count is under 12.
bool kfpReadHeader(const std::uint8_t* bytes, std::size_t count, KfpMessageHeader& out);
// Version, direction and kind all 1; each reader compares the command itself.
bool kfpIsValidReply(const KfpMessageHeader& header);
// False, writing nothing, when space is under 2.
bool kfpWrite16(std::uint16_t value, std::size_t space, std::uint8_t* buffer);
void kfpWrite32(std::int64_t value, std::uint8_t* buffer);
std::int32_t kfpRead32(const std::uint8_t* bytes);

}  // namespace nw::instrument::kfp
