// The record that travels through the command thread's queue: a command of the
// command layer, or an event the RTP core posts (a socket has a datagram, a
// timer job fired). Ring records are marked in use by a non-zero code and freed
// by their completion routine on the command thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "midi/rtpmidi/StackPlatform.h"

namespace nw::rtpmidi {

struct RtpCommand {
    StackQueueLink link;
    void (*complete)(RtpCommand*) = nullptr;  // asynchronous records: frees the record
    std::atomic<std::uint32_t> code{0};
    std::int32_t handle = -1;
    std::int32_t* result = nullptr;
    std::int32_t args[4] = {0, 0, 0, 0};
    const void* request = nullptr;
};

// Completion of ring records: clears the code, so the record may be posted again.
inline void rtpCommandFree(RtpCommand* c) { c->code.store(0, std::memory_order_release); }

}  // namespace nw::rtpmidi
