#include "midi/NoteweaveMidiSender.h"

#include <array>

#include "midi/standin/Models.h"
#include "midi/standin/SequencerEntry.h"

namespace nw::midi {

sequencer::MidiSender& NoteweaveMidiSender::midiSender() {
    return sharedInstance([] { return std::make_unique<NoteweaveMidiSender>(); });
}

void NoteweaveMidiSender::sendMidiMessage(const std::uint8_t* bytes, std::uint16_t length, std::int32_t options) {
    if (length == 3 && (options & kMidiSenderNoClamp) == 0 && (bytes[0] & 0xF0) == 0x90) {
        const auto& app = standin::ModelManager::sharedManager().appModel();
        const auto lo = static_cast<std::uint8_t>(app.velocityRangeMin());
        const auto hi = static_cast<std::uint8_t>(app.velocityRangeMax());
        std::array<std::uint8_t, 3> m{bytes[0], bytes[1], bytes[2]};
        if (m[2] < lo) {
            m[2] = lo;
        } else if (m[2] > hi) {
            m[2] = hi;
        }
        standin::SequenceManager::sharedManager().outMidiMessageFromCoreMotion(m.data(), 3);
        return;
    }
    standin::SequenceManager::sharedManager().outMidiMessageFromCoreMotion(bytes, length);
}

}  // namespace nw::midi
