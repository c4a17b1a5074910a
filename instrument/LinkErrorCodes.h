// Link error codes of the instrument storage operations: the top byte says
// where a failure arose (0x01 the facade's own checks, 0x02 the System
// Exclusive file protocol, 0x03 the TCP file protocol, 0x12 an error number
// the instrument sent), the low bits which one; 0 is success. No state; any thread.
#pragma once

#include <cstdint>

namespace nw::instrument {

inline constexpr std::uint32_t kLinkErrNameEncoding = 0x01000003;
inline constexpr std::uint32_t kLinkErrCancelled = 0x01000004;
inline constexpr std::uint32_t kLinkErrNotAllowed = 0x01000005;
inline constexpr std::uint32_t kLinkErrLocalWrite = 0x01000006;
inline constexpr std::uint32_t kLinkErrSendConditions = 0x01000007;
inline constexpr std::uint32_t kLinkErrNoSpace = 0x01000008;
inline constexpr std::uint32_t kLinkErrMoveRefused = 0x0100001D;
inline constexpr std::uint32_t kLinkErrCopyRefused = 0x0100001E;
inline constexpr std::uint32_t kLinkErrRenameRefused = 0x01000021;
inline constexpr std::uint32_t kLinkErrDeleteRefused = 0x01000022;
inline constexpr std::uint32_t kLinkErrMakeFolderRefused = 0x01000023;
inline constexpr std::uint32_t kLinkErrModeStartFailed = 0x0200001C;

// A System Exclusive module result and the instrument's last error number.
std::uint32_t oxaResultToLinkError(std::int32_t moduleResult, std::uint64_t errorNumber);
// The TCP facade's client result and the instrument's KFP result.
std::uint32_t kfpResultToLinkError(std::uint64_t clientResult, std::uint64_t instrumentResult);
}  // namespace nw::instrument
