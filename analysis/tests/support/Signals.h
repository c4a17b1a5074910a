// Test signals built in the test: click tracks at a tempo.
#pragma once

#include <vector>

namespace nw::analysis::testing {

// `seconds` of mono 44100 Hz audio with a 10 ms decaying 1 kHz click on every
// beat at `bpm`, the first at `offset` seconds.
std::vector<float> clickTrack(double seconds, double bpm, double offset = 0.25);

// The click times of clickTrack.
std::vector<double> clickTimes(double seconds, double bpm, double offset = 0.25);

}  // namespace nw::analysis::testing
