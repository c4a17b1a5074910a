// The message layer of the file protocol: the one transaction record, the
// platform hooks the bridge fills, the builders that frame every request,
// the receive loop with its time-out rule, the reply checks and one command
// function per request.
//
// Threads: one request is in flight in the whole process; every function here
// runs on the one worker thread of the current operation, which the receive
// hook blocks until a reply, a time-out or a cancel.
#pragma once

#include <cstddef>
#include <cstdint>

#include "instrument/oxa/OxaResult.h"

namespace nw::instrument::oxa {

inline constexpr std::size_t kOxaRequestBytes = 4096;
inline constexpr std::size_t kOxaErrorTextBytes = 4096;
// The engine's file-transfer queue takes messages of at most this many bytes.
inline constexpr std::size_t kOxaMaxSentMessage = 250;
// Strings are copied into a work area of this size before packing.
inline constexpr std::size_t kOxaStringWorkArea = 1056;
inline constexpr std::uint32_t kOxaDefaultReplyTimeout = 5000;
// The longest the instrument's wait notices may hold one reply, in seconds
// of the injectable clock.
inline constexpr double kOxaWaitNoticeLimit = 300.0;

struct OxaTransaction {
    std::uint8_t requestBytes[kOxaRequestBytes] = {};
    std::uint32_t requestLength = 0;
    std::uint32_t replyTimeout = kOxaDefaultReplyTimeout;
    const std::uint8_t* reply = nullptr;
    std::uint32_t replyLength = 0;
    std::int64_t errorNumber = 0;
    std::uint32_t errorTextLength = 0;
    char errorText[kOxaErrorTextBytes] = {};
};

struct OxaPlatformHooks {
    void (*sendMessage)(const std::uint8_t* bytes, std::uint32_t length) = nullptr;
    const std::uint8_t* (*receiveMessage)(std::uint32_t timeoutMs, std::int32_t* status, std::uint32_t* length) = nullptr;
    void (*clearReceived)() = nullptr;
    void (*log)(const char* text) = nullptr;
    bool (*isCancelled)() = nullptr;
    void (*clearCancel)() = nullptr;
    void (*progress)(std::uint32_t bytes) = nullptr;
};

OxaTransaction& oxaTransaction();
OxaPlatformHooks& oxaHooks();

// Hook calls that are safe before the bridge has filled the table.
void oxaSend(const std::uint8_t* bytes, std::uint32_t length);
void oxaClearReceived();
bool oxaIsCancelled();
void oxaClearCancel();
void oxaProgress(std::uint32_t bytes);

// ---- field helpers ----
// Reads a number field (count byte, then that many 7-bit bytes) at `at` of a
// message of `length` bytes; false when it runs past the end or the value
// does not fit `bits`. `next` gets the position after it.
bool oxaReadNumberField(const std::uint8_t* msg, std::uint32_t length, std::uint32_t at, unsigned bits,
                        std::uint64_t* value, std::uint32_t* next);
// A 14-bit value from two 7-bit bytes, high first.
inline std::uint32_t oxaRead14(const std::uint8_t* p) { return (std::uint32_t{p[0]} & 0x7F) << 7 | (p[1] & 0x7Fu); }

// ---- builders: each writes requestBytes and sends it; false (nothing sent)
// when the message would not fit the engine's queue or the work area ----
bool oxaSendCmd2(std::uint8_t group, std::uint8_t command);
bool oxaSendCmd3(std::uint8_t group, std::uint8_t command, std::uint8_t b6);
bool oxaSendCmd4(std::uint8_t group, std::uint8_t command, std::uint8_t b6, std::uint8_t b7);
bool oxaSendDataPacket(const std::uint8_t* payload, std::uint32_t length, std::uint8_t counter);
bool oxaSendPathCmd(std::uint8_t command, std::uint8_t flag, const char* path);
bool oxaSendTwoPathCmd(std::uint8_t command, std::uint8_t flag, const char* path, const char* newPath);
bool oxaSendStringCmd(std::uint8_t group, std::uint8_t command, std::uint8_t b6, const char* text);
bool oxaSendFileHeader(const char* path, std::uint32_t pathLength, std::uint32_t size, std::uint32_t date);
// Writes a packed string field (14-bit length, then the string with its zero
// packed) at `out`, which holds `room` bytes; returns the bytes written, 0
// when the string does not fit.
std::uint32_t oxaPackStringField(const char* text, std::uint32_t textLength, std::uint8_t* out, std::uint32_t room);

// ---- receive and checks ----
OxaResult oxaReceiveReply();
OxaResult oxaCheckEcho(std::uint32_t position, std::uint8_t value);
OxaResult oxaCheckEchoOrSystemError(std::uint32_t position, std::uint8_t value);
OxaResult oxaCheckStatus();
OxaResult oxaCheckEchoOrStatus(std::uint32_t position, std::uint8_t value);
OxaResult oxaCheckFlowOrStatus();
OxaResult oxaCheckPacketReply();
// Reads the error fields of the status or system error reply held in `reply`
// (code at position − 1); false when they run past the reply or do not fit.
bool oxaReadErrorInfo(std::uint32_t position);
void oxaClearErrorInfo();
OxaResult oxaReadPacketReply(std::uint8_t expectedCounter, const std::uint8_t** payload, std::uint32_t* payloadLength);

// ---- commands ----
OxaResult oxaCmdSupportMsg();
OxaResult oxaCmdModeQuery();
OxaResult oxaCmdModeOn();
OxaResult oxaCmdModeOff();
OxaResult oxaCmdModeOffNoWait();
OxaResult oxaCmdSupportInfo();
OxaResult oxaCmdExtList();
OxaResult oxaCmdModelName();
OxaResult oxaCmdModelVer();
OxaResult oxaCmdDataPacket(const std::uint8_t* payload, std::uint32_t length, std::uint8_t counter);
OxaResult oxaCmdPacketReq();
OxaResult oxaCmdEndOfFile();
OxaResult oxaCmdFlowConfirm();
OxaResult oxaCmdFlowCancel();
OxaResult oxaCmdFlowError();
OxaResult oxaCmdMakeDir(const char* path, std::uint8_t flag);
OxaResult oxaCmdDelFile(const char* path, std::uint8_t flag);
OxaResult oxaCmdRename(const char* path, const char* newPath, std::uint8_t flag);
OxaResult oxaCmdDelDir(const char* path, std::uint8_t flag);
OxaResult oxaCmdPathInfoFirst(const char* pattern);
OxaResult oxaCmdPathInfoNext();
OxaResult oxaCmdMemInfo(std::uint8_t drive);
OxaResult oxaCmdMove(const char* path, const char* newPath, std::uint8_t flag);
OxaResult oxaCmdMediaType(std::uint8_t index);
OxaResult oxaCmdCopy(const char* path, const char* newPath, std::uint8_t flag);
OxaResult oxaCmdDriveCapacity(std::uint8_t drive);
OxaResult oxaCmdDriveLetter(std::uint8_t drive);
OxaResult oxaCmdFileDumpReq(const char* path);
OxaResult oxaCmdFileDumpHeader(const char* path, std::uint32_t pathLength, std::uint32_t size, std::uint32_t date);

}  // namespace nw::instrument::oxa
