// The app's keyboard sender: clamps note-on velocities into the app settings'
// velocity range and hands each message to the sequencer manager's motion
// queue entry. Called on the sender's queue.
#pragma once

#include "sequencer/audio/MidiSender.h"

namespace nw::midi {

inline constexpr std::int32_t kMidiSenderKeepVelocity = 0x1;  // handled by the base sender
inline constexpr std::int32_t kMidiSenderNoClamp = 0x2;

class NoteweaveMidiSender : public sequencer::MidiSender {
public:
    // The one sender, of this class when this is asked first.
    static MidiSender& midiSender();

    void sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options) override;
};

}  // namespace nw::midi
