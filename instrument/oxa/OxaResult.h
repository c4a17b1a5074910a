// Result codes shared by every operation of the file protocol.
#pragma once

#include <cstdint>

namespace nw::instrument::oxa {

using OxaResult = std::uint32_t;

inline constexpr OxaResult kOxaOk = 1;                 // done
// 2 to 5: the instrument's own status code, passed through.
inline constexpr OxaResult kOxaFlowPacketRequest = 6;  // flow 03 00
inline constexpr OxaResult kOxaFlow01 = 7;             // flow 03 01
inline constexpr OxaResult kOxaFlowEndOfFile = 8;      // flow 03 02
inline constexpr OxaResult kOxaFlowConfirm = 9;        // flow 03 03
inline constexpr OxaResult kOxaFlowCancel = 10;        // flow 03 04
inline constexpr OxaResult kOxaFlowError = 11;         // flow 03 05
inline constexpr OxaResult kOxaStopped = 12;           // the module's cancel flag
inline constexpr OxaResult kOxaCancelled = 10001;      // the receive side's cancel flag
inline constexpr OxaResult kOxaNoReply = 10002;
inline constexpr OxaResult kOxaBadReply = 10003;       // unexpected, unreadable, or a local step failed
inline constexpr OxaResult kOxaModeUnchanged = 10004;
inline constexpr OxaResult kOxaInstrumentError = 10005;  // status 1; the error number is kept
inline constexpr OxaResult kOxaBadPacketReply = 10006;
inline constexpr OxaResult kOxaBadChecksum = 10007;
inline constexpr OxaResult kOxaBadCounter = 10008;
inline constexpr OxaResult kOxaBadProtocolKind = 10009;

// The name of a result code, for logs and tools.
const char* oxaResultName(OxaResult r);

}  // namespace nw::instrument::oxa
