// What the audio engine sends external MIDI through (the app's MIDI port
// implements it). Both calls go down to the CoreMIDI layer, which takes locks
// and may allocate: the engine's output-queue drain must make them from a
// thread that may block, not from inside the render callback.
#pragma once

#include <cstdint>

namespace nw::sequencer {

class MidiOutputPort {
public:
    virtual ~MidiOutputPort() = default;
    // To every destination the user chose.
    virtual void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length) = 0;
    // One instrument file-transfer message to one port; 0x7FFFFFFF means the
    // connected instrument's base port.
    virtual void sendMidiForOxaWithMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t port) = 0;
};

inline constexpr std::int32_t kOxaBasePort = 0x7FFFFFFF;

}  // namespace nw::sequencer
