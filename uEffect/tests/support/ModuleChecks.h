// Shared helpers of the module tests: decoding filter words from the
// coefficient image and counting a module's host calls.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "uEffect/testing/RecordingHost.h"

namespace keff::up::test {

// A filter group as the image holds it: the slots of b0, b1, b2, a1, a2
// (b2 and a2 may be -1 for a first-order group) and its scale shifts.
struct FilterGroup {
    int b0, b1, b2, a1, a2;
    int ns, ds;
};

// |H| in dB at `hz` for the group's words in the image.
double groupGainDb(const testing::RecordingHost& host, const FilterGroup& g, double hz, double rate);
// Poles inside the unit circle.
bool groupStable(const testing::RecordingHost& host, const FilterGroup& g);

// Calls of one kind in the log.
std::vector<const testing::HostCall*> callsOf(const testing::RecordingHost& host, testing::HostCall::Kind kind);
// The word in a coefficient slot of the host's image.
inline int16_t coef(const testing::RecordingHost& h, int slot) { return h.coefficients()[static_cast<std::size_t>(slot)]; }
// The word the log wrote to a coefficient slot last, or INT32_MIN when none.
int64_t lastCoefficient(const testing::RecordingHost& host, uint32_t slot);

}  // namespace keff::up::test
