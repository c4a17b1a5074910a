// Result codes of the RTP-MIDI stack: every stack function answers a signed
// 32-bit code, 0 (or a non-negative value) on success.
#pragma once

#include <cstdint>

namespace nw::rtpmidi {

inline constexpr std::int32_t code(std::uint32_t v) { return static_cast<std::int32_t>(v); }

// Socket layer.
inline constexpr std::int32_t kUdpUnsupportedFamily = code(0xface0000);
inline constexpr std::int32_t kUdpInvalid = code(0xface0001);
inline constexpr std::int32_t kUdpNotOpen = code(0xface0002);
inline constexpr std::int32_t kUdpBusy = code(0xface0003);
inline constexpr std::int32_t kUdpNoResource = code(0xface0004);
inline constexpr std::int32_t kUdpNothing = code(0xface0008);

// RTP core (and the platform layer).
inline constexpr std::int32_t kRtpInternal = code(0xfade0000);
inline constexpr std::int32_t kRtpInvalid = code(0xfade0001);
inline constexpr std::int32_t kRtpNotOpen = code(0xfade0002);
inline constexpr std::int32_t kRtpExists = code(0xfade0003);
inline constexpr std::int32_t kRtpNoResource = code(0xfade0004);
inline constexpr std::int32_t kRtpMalformed = code(0xfade0005);
inline constexpr std::int32_t kRtpNotYetValid = code(0xfade0007);
inline constexpr std::int32_t kRtpCollision = code(0xfade0008);
inline constexpr std::int32_t kRtpNotPeer = code(0xfade0009);

// Command layer, field packer and message records.
inline constexpr std::int32_t kApiInvalid = code(0xfaef0000);
inline constexpr std::int32_t kApiNoSession = code(0xfaef0001);
inline constexpr std::int32_t kApiNoRoom = code(0xfaef0002);
inline constexpr std::int32_t kApiEmpty = code(0xfaef0003);
inline constexpr std::int32_t kApiTooShort = code(0xfaef0004);
inline constexpr std::int32_t kApiTooEarly = code(0xfaef0005);
inline constexpr std::int32_t kApiMalformed = code(0xfaef0006);
inline constexpr std::int32_t kApiRepairQueueFull = code(0xfaef0007);
inline constexpr std::int32_t kApiUnsupported = code(0xfaef0008);
inline constexpr std::int32_t kApiRepairIncomplete = code(0xfaef0009);
inline constexpr std::int32_t kApiInternal = code(0xfaef000a);

inline constexpr std::int32_t kFail = -1;

}  // namespace nw::rtpmidi
