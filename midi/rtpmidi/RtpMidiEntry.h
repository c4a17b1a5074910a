// The stack's entry points for the host: start the stack with one listening
// session ("session" on control port 5014, data port 5015), invite a peer, end
// the session, send, stop. One stack per process, shared with the platform's
// network session (PlatformSessionDriver.h).
//
// Threads: rtpMidiSend runs on the sending thread and may sleep (throttle,
// 1 ms retries), so it is never called from the render thread; callers
// serialise their sends. The receive callback runs on the command thread.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/RtpApi.h"

namespace nw::rtpmidi {

using RtpMidiReceive = void (*)(const std::uint8_t* bytes, std::uint32_t length);
// Called on the command thread when the session's receiver starts or stops.
using RtpMidiSessionNotice = void (*)(bool connected);

struct RtpMidiInviteAddress {
    std::uint8_t octets[4] = {};
    std::uint16_t dataPort = 0;
    std::uint16_t controlPort = 0;
};

inline constexpr std::uint16_t kRtpMidiControlPort = 5014;

std::int32_t rtpMidiStart(RtpMidiReceive receive);
// As rtpMidiStart, on another control port and with a notice for session changes.
std::int32_t rtpMidiStartOn(RtpMidiReceive receive, std::uint16_t controlPort, RtpMidiSessionNotice notice);
std::int32_t rtpMidiInvite(std::int32_t slot, const RtpMidiInviteAddress* address);
std::int32_t rtpMidiEndSession(std::int32_t slot);
std::int32_t rtpMidiSend(std::int32_t slot, const std::uint8_t* bytes, std::uint32_t length);
std::int32_t rtpMidiStop(std::int32_t slot);
std::int32_t rtpMidiSetSender(RtpSendFunction fn, void* handle);

// The stack's layers (sockets, core, command layer, session protocol) run once
// per process for every session of it: the first start starts them, the last
// stop shuts them down. Any thread but the stack's own.
std::int32_t rtpMidiLayersStart();
std::int32_t rtpMidiLayersStop();
// Hands all of `bytes` to a session's send function, waiting 1 ms whenever its
// queue is full. The sending thread.
std::int32_t rtpMidiSendAll(RtpSendFunction fn, void* handle, const std::uint8_t* bytes, std::uint32_t length);

}  // namespace nw::rtpmidi
