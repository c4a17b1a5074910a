/*
 * Holds the velocity of three-byte note-ons to the app settings' range on its way to the sequence
 * manager; other messages, and those with the no-clamp option, pass untouched.
 */
#include "midi/NoteweaveMidiSender.h"

#include <array>

#include "model/ModelManager.h"

#include "sequencer/hub/SequenceManager.h"

namespace nw::midi {

sequencer::MidiSender& NoteweaveMidiSender::midiSender() {
    return sharedInstance([] { return std::make_unique<NoteweaveMidiSender>(); });
}

void NoteweaveMidiSender::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options) {
    if (length == 3 && (options & kMidiSenderNoClamp) == 0 && (bytes[0] & 0xF0) == 0x90) {
        // On the sender's queue: the range as the main thread last stored it.
        const auto& app = model::ModelManager::sharedManager().appModel();
        const auto lo = static_cast<std::uint8_t>(app.velocityRangeMinFromAnyThread());
        const auto hi = static_cast<std::uint8_t>(app.velocityRangeMaxFromAnyThread());
        // The input is const, so the velocity is changed in a copy: with a range of 40 to 100, a
        // 20 goes out as 40, a 120 as 100 and a 64 as it is.
        std::array<std::uint8_t, 3> m{bytes[0], bytes[1], bytes[2]};
        if (m[2] < lo) {
            m[2] = lo;
        } else if (m[2] > hi) {
            m[2] = hi;
        }
        sequencer::SequenceManager::sharedManager().outMidiMessageFromCoreMotion(m.data(), 3);
        return;
    }
    sequencer::SequenceManager::sharedManager().outMidiMessageFromCoreMotion(bytes, length);
}

}  // namespace nw::midi
