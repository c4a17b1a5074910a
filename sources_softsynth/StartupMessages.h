// The four messages a freshly created tone generator receives before it
// plays: system on, master volume at full, and two parameter words of the
// effect set-up. Whoever starts a core (the audio engine, the render tool)
// sends them in this order.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ksyn {

struct StartupMessage {
    const std::uint8_t* bytes;
    std::size_t length;
};

inline constexpr std::uint8_t kStartupSystemOn[] = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
inline constexpr std::uint8_t kStartupMasterVolume[] = {0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x7F, 0xF7};
inline constexpr std::uint8_t kStartupParameter5A[] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5A, 0x01, 0xF7};
inline constexpr std::uint8_t kStartupParameter5B[] = {0xF0, 0x43, 0x10, 0x4C, 0x02, 0x01, 0x5B, 0x00, 0xF7};

inline constexpr StartupMessage kStartupMessages[] = {
    {kStartupSystemOn, sizeof kStartupSystemOn},
    {kStartupMasterVolume, sizeof kStartupMasterVolume},
    {kStartupParameter5A, sizeof kStartupParameter5A},
    {kStartupParameter5B, sizeof kStartupParameter5B},
};

// Parameter words (first byte first) that set the reverb, chorus and
// variation blocks to type 0/0, no effect: a dry render writes them after the
// start-up messages (through SetAdditionalData type 0).
inline constexpr std::uint8_t kDryEffectWords[6][4] = {
    {0x02, 0x01, 0x00, 0x00}, {0x02, 0x01, 0x01, 0x00},  // reverb MSB, LSB
    {0x02, 0x01, 0x20, 0x00}, {0x02, 0x01, 0x21, 0x00},  // chorus
    {0x02, 0x01, 0x40, 0x00}, {0x02, 0x01, 0x41, 0x00},  // variation
};

}  // namespace ksyn
