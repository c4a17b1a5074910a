// File transfer of the protocol module: sending a file as a header and
// numbered data packets under flow control, and receiving one by packet
// requests until end of file. Results are the module's result codes.
//
// Threads: the storage worker thread, one transfer at a time; the module's
// cancel flag may be set from any thread and is seen after the current
// packet's reply.
#pragma once

#include <cstdint>

#include "instrument/oxa/OxaResult.h"

namespace nw::instrument::oxa {

// Packed payload bytes per data packet for an announced message length:
// (length − 20) rounded down to a multiple of 8, kept within 8…232 so that
// sending always moves on and no packet passes the engine queue's 250 bytes.
std::uint32_t oxaPacketPayloadSize(std::uint32_t maxMessageLength);
// The receive buffer for a file of `size` bytes and the most packed bytes it takes.
std::uint64_t oxaReceiveBufferSize(std::uint32_t size);
std::uint64_t oxaReceivePackedLimit(std::uint32_t size);

OxaResult oxaExeSendFile(const char* path, std::uint32_t size, std::uint32_t date, const std::uint8_t* data);
OxaResult oxaExeFileDumpDtPacket(const std::uint8_t* data, std::uint32_t size);
// On 1 `*buffer` (free with delete[]) holds the file's `*size` bytes; the
// header's path goes to `headerPath` (room bytes, zero-terminated).
OxaResult oxaExeReceiveFile(const char* path, char* headerPath, std::uint32_t room, std::uint32_t* size,
                            std::uint8_t** buffer, std::uint32_t* date);
OxaResult oxaExeFileDumpReqEx(const char* path, std::uint32_t* size, std::uint32_t* date, char* headerPath,
                              std::uint32_t room, std::int64_t* pathLength);
OxaResult oxaExeFileDumpHeaderEx(const char* path, std::uint32_t pathLength, std::uint32_t size, std::uint32_t date);
OxaResult oxaExePacketReq(const std::uint8_t** payload, std::uint32_t* length, std::uint8_t counter);
OxaResult oxaExeEndOfFile();
OxaResult oxaExeFlowConfirm();
OxaResult oxaExeFlowCancel();
OxaResult oxaExeFlowError();

}  // namespace nw::instrument::oxa
