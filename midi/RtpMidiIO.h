// Stand-in for the RTP-MIDI transport until the RTP-MIDI stack issue lands
// (midi/rtpmidi/): it refuses every session and lists no ports, so protocol-1
// connections answer NO and the hub never shows a network port.
#pragma once

#include "midi/MidiIO.h"

namespace nw::midi {

class RtpMidiIO : public MidiIO {
public:
    bool startSession(const std::string&, const std::string&, std::uint64_t) override { return false; }
};

}  // namespace nw::midi
