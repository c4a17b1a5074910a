// The section chord lane's arithmetic: the chords drawn on the lane (each
// valid slot at its beat, with its label), the beats the lane shows and the
// x position of a beat. Any thread (pure).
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

// The valid slots of `chords`, in slot order; with `beforeBeat`, only those
// whose beat lies before it.
std::vector<LaneChord> laneChords(const plist::Array& chords, double beforeBeat = 1e300);

// x of a beat on a lane `width` wide showing `visibleBeats` beats.
double laneX(double beat, double visibleBeats, double width);

// The beats a lane shows for a section: its length rounded up to whole
// measures of `beatsPerMeasure`, at least one measure.
double laneVisibleBeats(double lengthBeats, double beatsPerMeasure);

}  // namespace nw::panels
