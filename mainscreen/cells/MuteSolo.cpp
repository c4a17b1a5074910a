/*
 * Works out new mute and solo values from the current ones and returns them, leaving the caller to
 * store them.
 */
#include "mainscreen/cells/MuteSolo.h"

namespace nw::mainscreen::cells {

MuteTap muteButtonTap(std::int64_t part, bool muteSwitch, std::int64_t soloTrack) {
    MuteTap tap{!muteSwitch, soloTrack};
    // Tests the new switch, so only muting clears the solo.
    if (part == soloTrack && tap.muteSwitch) tap.soloTrack = kNoSoloTrack;
    return tap;
}

SoloTap soloButtonTap(std::int64_t part, std::int64_t crTrack, std::int64_t soloTrack) {
    return SoloTap{part != crTrack, part == soloTrack ? kNoSoloTrack : part};
}

bool muteButtonShownOn(std::int64_t part, bool muteSwitch, std::int64_t soloTrack) {
    return muteSwitch && part != soloTrack;
}

}  // namespace nw::mainscreen::cells
