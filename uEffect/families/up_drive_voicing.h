// The two voicing rows of the drive stage that the wah and drive-delay
// modules share: filter frequency indices and the edge setting.
#pragma once

#include <cstdint>

namespace keff::up {

struct DriveVoicing {
    uint8_t highPass, lowPass, driveLowPass, bass, middle, edge;
};
inline constexpr DriveVoicing kDriveVoicings[2] = {{0, 54, 53, 20, 43, 120}, {8, 44, 45, 24, 41, 104}};

}  // namespace keff::up
