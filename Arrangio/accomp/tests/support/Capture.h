// Test support: the bouncer's capture list as text, emptied as it is read.
#pragma once

#include <string>
#include <vector>

namespace accomp_test {

// One line per captured event: "BA 07 5A" for a channel event (status with
// its channel, the two data bytes), "F0 43 10 4C ... F7" for a SysEx.
std::vector<std::string> drainCaptured();

}  // namespace accomp_test
