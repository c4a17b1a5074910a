// The section chord lane's arithmetic: the chords drawn on the lane (each
// valid slot up to the section's length, at its beat, with its label) and
// the x position of a beat. Any thread (pure).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::panels {

struct LaneChord {
    std::int64_t slot = 0;
    double beat = 0;  // the slot's "time", in beats from the section's start
    std::string label;
    bool operator==(const LaneChord&) const = default;
};

// The valid slots of `chords` whose beat lies before `lengthBeats`, in slot
// order.
std::vector<LaneChord> laneChords(const plist::Array& chords, double lengthBeats);

// x of a beat on a lane `width` wide showing `visibleBeats` beats.
double laneX(double beat, double visibleBeats, double width);

// The beats a lane shows for a section: its length rounded up to whole
// measures of `beatsPerMeasure`, at least one measure.
double laneVisibleBeats(double lengthBeats, double beatsPerMeasure);

}  // namespace nw::panels
