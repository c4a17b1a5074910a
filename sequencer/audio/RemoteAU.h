// RemoteAU, the record of one hosted unit the machine offers, and discovery.
// Hosted units are LV2 plugins found by lilv (LV2_PATH, else its default
// folders): an instrument plugin is type 'auri', a generator plugin (or any
// other kind of generator) 'aurg'. Subtype and manufacturer are the high and
// low halves of the 64-bit FNV-1a hash of the plugin's URI, so a project names
// its unit alike on every machine and two records describe one unit exactly
// when their URIs are equal. An all-ones half becomes 0xFFFFFFFE, since all
// ones means "no unit" in a part's settings.
//
// Any thread: every call here builds its own lilv world.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace nw::sequencer {

inline constexpr std::uint32_t kRemoteInstrumentType = 0x61757269;  // 'auri'
inline constexpr std::uint32_t kRemoteGeneratorType = 0x61757267;   // 'aurg'

struct AudioComponentDescription {
    std::uint32_t componentType = 0, componentSubType = 0, componentManufacturer = 0;
    std::uint32_t componentFlags = 0, componentFlagsMask = 0;
};

struct RemoteAU {
    AudioComponentDescription _desc;
    std::string _comp;   // the plugin's URI
    std::string _name;   // the plugin's name
    std::string _image;  // none: LV2 plugins carry no icon

    // Type, subtype and manufacturer equal.
    bool isSameUnit(const RemoteAU& other) const {
        return _desc.componentType == other._desc.componentType &&
               _desc.componentSubType == other._desc.componentSubType &&
               _desc.componentManufacturer == other._desc.componentManufacturer;
    }
};

// The four-character code of a 4-character string, first character in the
// most significant byte; any other length gives 0.
std::uint32_t fourCharCodeFromString(const std::string& s);
// The subtype and manufacturer of the unit with this URI.
void componentCodesForURI(const std::string& uri, std::uint32_t* subType, std::uint32_t* manufacturer);

// Every instrument and generator plugin lilv finds, in lilv's order.
std::vector<std::shared_ptr<const RemoteAU>> arrayOfRemoteInstruement();
// The first unit matching type, subtype and manufacturer, or null.
std::shared_ptr<const RemoteAU> remoteAUFromDescription(const AudioComponentDescription& desc);

}  // namespace nw::sequencer
