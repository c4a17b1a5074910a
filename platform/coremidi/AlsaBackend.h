// The ALSA sequencer backend: clients as devices, ports as entities and
// endpoints, announcements as CoreMIDI notices.
#pragma once

#include <memory>
#include <string>

#include "platform/coremidi/MidiServer.h"

namespace nw::coremidi {

// A server over a new ALSA sequencer client, or nullptr with the reason.
std::shared_ptr<MidiServer> makeAlsaServer(std::string& whyNot);

}  // namespace nw::coremidi
