// The touch notices of held sliders and knobs: "slider_knob_did_touch" when a
// finger takes a control that a received controller would also move,
// "slider_knob_did_release" when it lets go, each with the part's MIDI
// channel under "channnel" (so spelled) and the control number under
// "number" (-2 for the pitch-bend ribbon) in the user information. Main
// thread only (the main screen keeps the touched list on it).
#pragma once

#include <cstdint>

#include "platform/foundation/PropertyList.h"

namespace nw::panels {

inline constexpr const char* kSliderKnobDidTouch = "slider_knob_did_touch";
inline constexpr const char* kSliderKnobDidRelease = "slider_knob_did_release";
inline constexpr std::int64_t kPitchBendControlNumber = -2;

plist::Dictionary touchedControlInfo(std::int64_t channel, std::int64_t number);

void postControlTouched(const void* sender, std::int64_t channel, std::int64_t number);
void postControlReleased(const void* sender, std::int64_t channel, std::int64_t number);

}  // namespace nw::panels
