// How received MIDI leaves the app's MIDI port for the sequencer hub. Declared
// here, below the MIDI folder, so that the port (which implements the calling
// side) depends on the sequencer and not the other way round.
#pragma once

#include <cstdint>

namespace nw::sequencer {

class NoteweaveMidiPortDelegate {
public:
    virtual ~NoteweaveMidiPortDelegate() = default;
    // Input thread: a filtered channel message on the target channel.
    virtual void receivedMidiMessageFromExternal(const std::uint8_t* bytes, std::uint16_t length) = 0;
    // Main thread: note-offs (9n, note, 0) for notes held on a previous target
    // channel.
    virtual void receivedMidiMessageFromMainThreadNoteOff(const std::uint8_t* bytes, std::uint16_t length) = 0;
    // Main thread: active sensing stopped arriving.
    virtual void disconnectActiveSensing() = 0;
};

}  // namespace nw::sequencer
