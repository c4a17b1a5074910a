// An interface list for running sessions over loopback: one Ethernet-like
// interface (hardware address 02:00:00:00:00:00, address 192.168.1.20/24) and
// no loopback interface, so that a peer at 127.0.0.1 is not one of the
// device's own addresses. Installed by tests and by nw-rtpmidi --loopback-peers.
#pragma once

#include <cstdint>

#include "midi/rtpmidi/StackPlatform.h"

namespace nw::rtpmidi {

std::int32_t loopbackPeersInterfaces(StackInterface* out, std::int32_t capacity);
inline void installLoopbackPeersInterfaces() { stackSetInterfaceSource(loopbackPeersInterfaces); }

}  // namespace nw::rtpmidi
