// The platform's default network session over this stack: a listening
// AppleMIDI-profile slot of the stack named by the session's network name,
// invitations as AppleMIDI peers expect them, and the connection's MIDI in and
// out. The MIDI library installs it when its CoreMIDI I/O is made.
//
// Threads: the events object is called on the stack's command thread, one
// call at a time; stopListening (never from inside an event) waits for a call
// in flight, so the object may be destroyed as soon as it returns.
#pragma once

#include <memory>

#include "platform/coremidi/NetworkSessionDriver.h"

namespace nw::rtpmidi {

// The process's one driver (made on first use). Any thread.
std::shared_ptr<coremidi::NetworkSessionDriver> platformSessionDriver();

}  // namespace nw::rtpmidi
