// Runs the blocking receive on a worker thread while this (main) thread drains
// the main queue and moves the manual clock in steps, and tells when, on the
// clock, the wait ended and how.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock/Clock.h"

namespace nw::instrument::oxa::testing {

struct WaitOutcome {
    std::int32_t status = 0;
    std::vector<std::uint8_t> message;
    double endedAfter = -1.0;  // seconds of the clock from the wait's start
};

// `during(elapsed)` runs on this thread after each step (inject input there).
WaitOutcome runWait(platform::ManualClock& clock, std::uint32_t timeoutMs, double limitSeconds,
                    const std::function<void(double)>& during = {}, double step = 0.0625);

}  // namespace nw::instrument::oxa::testing
