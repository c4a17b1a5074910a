// One network MIDI session found by discovery.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nw::midi {

struct MidiNetworkPortInfo {
    std::string name;
    std::optional<std::string> ip;  // IPv4, dotted
    std::int64_t port = 0;          // 0 when none was learned
    bool operator==(const MidiNetworkPortInfo&) const = default;
};

}  // namespace nw::midi
