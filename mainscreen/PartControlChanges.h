// The fifteen control changes a part answers to, each with the part key it
// stands for, in both directions: the model observer sends a change of the
// key as that control change, and a control change the sequencer hub
// receives is written into the key (SequencerReports). Constant data; the
// writers run on the main thread, as every model setter does.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace nw::model {
class TrackModel;
}

namespace nw::mainscreen {

struct PartControlChange {
    std::uint8_t number;
    std::string_view key;
    // Writes a received value (0-127) into the part; portamento is on for any value but 0.
    void (*write)(model::TrackModel& part, std::int64_t value);
};

const std::array<PartControlChange, 15>& partControlChanges();

// The entry of a control number or of a part key; nullptr for none.
const PartControlChange* partControlChangeForNumber(std::uint8_t number);
const PartControlChange* partControlChangeForKey(std::string_view key);

}  // namespace nw::mainscreen
