// The part cell's mute and solo buttons: what a tap on either makes of the
// part's mute switch and the common model's solo part (-1 for none), and
// how the column shows the mute button. Any thread (plain values).
#pragma once

#include <cstdint>

namespace nw::mainscreen::cells {

inline constexpr std::int64_t kNoSoloTrack = -1;

struct MuteTap {
    bool muteSwitch = false;       // the part's new mute switch
    std::int64_t soloTrack = -1;   // the new solo part
};
// A tap on the mute button of `part`: the switch inverts; muting the solo
// part clears the solo, unmuting never touches it.
MuteTap muteButtonTap(std::int64_t part, bool muteSwitch, std::int64_t soloTrack);

struct SoloTap {
    bool selectPartFirst = false;  // the part is not current: select it (with its notifications) first
    std::int64_t soloTrack = -1;   // the new solo part
};
// A tap on the solo button of `part`: on the solo part it clears the solo,
// on another part it moves the solo there.
SoloTap soloButtonTap(std::int64_t part, std::int64_t crTrack, std::int64_t soloTrack);

// The mute button's shown state: off on the solo part whatever its switch.
bool muteButtonShownOn(std::int64_t part, bool muteSwitch, std::int64_t soloTrack);

}  // namespace nw::mainscreen::cells
