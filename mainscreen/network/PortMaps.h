// The hub's source and destination maps made from the stored port list
// (midiPortMaps). Any thread; pure.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace nw::mainscreen {

struct PortMaps {
    std::vector<std::int32_t> sources;
    std::vector<std::int32_t> destinations;
    bool operator==(const PortMaps&) const = default;
};

// Entries in stored order; only those with "connected" YES count. An active
// side adds its port number when it is present and not negative. A number in
// two entries is listed twice. Entries that are not dictionaries, and values
// of the wrong type, count as absent (NO).
PortMaps portMapsFromEntries(const plist::Array& entries);

}  // namespace nw::mainscreen
