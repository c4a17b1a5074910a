// The session protocol: a listening slot answers the AppleMIDI invitation
// ("IN" with "OK" on both ports, the two matched by address and token) and
// the vendor invitation ("KI" with "KO", control port only); a busy slot
// answers other peers' "IN" with "NO". It invites peers with "KI" or, as
// AppleMIDI peers expect, with "IN" on both ports, and once a peer is
// accepted opens an RTP-MIDI session on the same ports through the command
// layer; ending the session returns the slot to listening. States are written down in SESSIONS.md.
//
// Threads: the session-control thread (normal priority) owns the sockets of
// listening slots; appleMidiInvite and appleMidiBye run on the host's thread.
// A slot's state is atomic; state changes are serialised by one lock.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/RtpApi.h"
#include "midi/rtpmidi/UdpSocket.h"

namespace nw::rtpmidi {

std::int32_t appleMidiControlStart();
std::int32_t appleMidiControlStop();
std::int32_t appleMidiOpenSession(const RtpSendLink* link, const RtpHostCallbacks* callbacks, const char* name,
                                  std::uint16_t controlPort);
std::int32_t appleMidiInvite(std::int32_t slot, const StackAddress* peerControl, std::uint32_t value);
// "IN" (version 2, a token, an SSRC from the core's generator, the slot's
// name) to the peer's control port, then after its "OK" to the port above;
// each "IN" up to 11 times, 300 ms apart. After the second "OK" the AppleMIDI
// session opens with that SSRC and a latency of 10 ms: 0. A "NO", or no "OK"
// in time: -1. Host thread; blocks for up to about 6.6 s.
std::int32_t appleMidiInviteAppleMidi(std::int32_t slot, const StackAddress* peerControl);
std::int32_t appleMidiBye(std::int32_t slot);
std::int32_t appleMidiCloseSession(std::int32_t slot);

// "NO" (16 bytes: version 2, the invitation's token, our SSRC) from `socket`
// to an AppleMIDI peer whose "IN" cannot be taken because the slot is busy
// with another peer. Control thread (listening) or command thread (open).
void appleMidiRefuse(std::int32_t socket, std::uint32_t token, std::uint32_t ssrc, const StackAddress* to);

// 0 free, 1 listening, 2 connected; -1 for a bad slot.
std::int32_t appleMidiState(std::int32_t slot);
// The control address of the slot's peer: 0, or -1 for a free slot. Written
// before the session opens: read it from the connect callback or later.
std::int32_t appleMidiPeer(std::int32_t slot, StackAddress* control);
// The command layer's handle of a connected slot, or -1.
std::int32_t appleMidiHandle(std::int32_t slot);

}  // namespace nw::rtpmidi
