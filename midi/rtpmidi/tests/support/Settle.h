// Waiting for the stack to catch up with a manual clock step.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/RtpApi.h"
#include "midi/rtpmidi/StackPlatform.h"

namespace nw::rtpmidi::testing {

// Returns once the stack has done what is due at the clock's present time: a
// whole timer tick has seen it and the command thread has run the work that
// tick queued, so a packet due now is already sent. False when the timer
// thread stopped or the command thread did not answer. A thread kept off the
// processor makes the wait longer, never the times the stack sees different.
inline bool stackSettled() {
    const std::uint64_t seen = stackTimerTicks();
    for (int i = 0; i < 2000 && stackTimerTicks() < seen + 2; ++i) stackSleepMs(1);
    return stackTimerTicks() >= seen + 2 && rtpApiDrain() == 0;
}

}  // namespace nw::rtpmidi::testing
