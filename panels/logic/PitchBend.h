// Pitch bend as the ribbon holds it: one 14-bit value, 8192 the centre, made
// of and split into the message's two 7-bit halves. Any thread (pure).
#pragma once

#include <cstdint>

namespace nw::panels {

inline constexpr std::int32_t kPitchBendCentre = 8192;
inline constexpr std::int32_t kPitchBendMaximum = 16383;

constexpr std::int32_t pitchBendFromLsbMsb(std::uint8_t lsb, std::uint8_t msb) {
    return (static_cast<std::int32_t>(msb & 0x7F) << 7) | (lsb & 0x7F);
}
constexpr std::uint8_t pitchBendLsb(std::int32_t value) { return static_cast<std::uint8_t>(value & 0x7F); }
constexpr std::uint8_t pitchBendMsb(std::int32_t value) { return static_cast<std::uint8_t>((value >> 7) & 0x7F); }

}  // namespace nw::panels
