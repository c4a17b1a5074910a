// The ALSA sequencer backend: clients as devices, ports as entities and
// endpoints, announcements as CoreMIDI notices.
#pragma once

#include <memory>
#include <string>

#include "platform/coremidi/MidiServer.h"

namespace nw::coremidi {

class AlsaSeq;

// A server over new ALSA sequencer clients, or nullptr with the reason.
std::shared_ptr<MidiServer> makeAlsaServer(std::string& whyNot);
// The same over a given sequencer (tests drive the driver through a fake one).
std::shared_ptr<MidiServer> makeAlsaServer(std::unique_ptr<AlsaSeq> seq, std::string& whyNot);

}  // namespace nw::coremidi
