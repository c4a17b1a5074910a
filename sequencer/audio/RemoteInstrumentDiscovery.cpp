/*
 * Finds the LV2 instruments and generators installed on the machine and turns each into a record
 * that no longer depends on lilv. A plugin's class decides its type, and plugins that are not
 * sound sources are left out; the URI's hash supplies the other two codes. Looking a unit up by
 * its codes runs the whole discovery again and takes the first match, so nothing is cached between
 * calls and newly installed plugins are seen.
 */
#include <lilv/lilv.h>

#include "sequencer/audio/RemoteAU.h"

namespace nw::sequencer {

namespace {

constexpr const char* kInstrumentClass = "http://lv2plug.in/ns/lv2core#InstrumentPlugin";
constexpr const char* kGeneratorClass = "http://lv2plug.in/ns/lv2core#GeneratorPlugin";

std::uint32_t notAllOnes(std::uint32_t half) { return half == 0xFFFFFFFFu ? 0xFFFFFFFEu : half; }

// 'auri', 'aurg' or 0 (not a sound source).
std::uint32_t typeOfClass(const LilvPluginClasses* classes, const LilvPluginClass* cls) {
    for (int depth = 0; cls != nullptr && depth < 32; ++depth) {  // bounded: class data may loop
        const char* uri = lilv_node_as_uri(lilv_plugin_class_get_uri(cls));
        if (uri == nullptr) return 0;
        const std::string u = uri;
        // Only a plugin whose own class is the instrument class gets 'auri'. One whose class
        // merely descends from it meets this URI at depth 1 or more and gets 'aurg'.
        if (u == kInstrumentClass) return depth == 0 ? kRemoteInstrumentType : kRemoteGeneratorType;
        if (u == kGeneratorClass) return kRemoteGeneratorType;
        const LilvNode* parent = lilv_plugin_class_get_parent_uri(cls);
        // A class without a known parent ends the walk, and the plugin counts as no sound source.
        cls = parent ? lilv_plugin_classes_get_by_uri(classes, parent) : nullptr;
    }
    return 0;
}

}  // namespace

std::uint32_t fourCharCodeFromString(const std::string& s) {
    if (s.size() != 4) return 0;
    std::uint32_t code = 0;
    // Read as unsigned char, since a negative char would sign-extend and overwrite the bytes
    // already shifted in. "auri" gives 0x61757269.
    for (unsigned char c : s) code = (code << 8) | c;
    return code;
}

void componentCodesForURI(const std::string& uri, std::uint32_t* subType, std::uint32_t* manufacturer) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
    for (unsigned char c : uri) {
        // XOR before multiply is what makes this FNV-1a. Projects store these codes, so changing
        // the order or the constants would break their link to their units.
        h ^= c;
        h *= 1099511628211ull;
    }
    *subType = notAllOnes(static_cast<std::uint32_t>(h >> 32));
    *manufacturer = notAllOnes(static_cast<std::uint32_t>(h));
}

std::vector<std::shared_ptr<const RemoteAU>> arrayOfRemoteInstruement() {
    std::vector<std::shared_ptr<const RemoteAU>> units;
    LilvWorld* world = lilv_world_new();
    if (world == nullptr) return units;
    // Classes and plugins are read from the loaded data, so this has to come before both queries.
    lilv_world_load_all(world);
    const LilvPluginClasses* classes = lilv_world_get_plugin_classes(world);
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world);
    LILV_FOREACH (plugins, i, plugins) {
        const LilvPlugin* p = lilv_plugins_get(plugins, i);
        const std::uint32_t type = typeOfClass(classes, lilv_plugin_get_class(p));
        if (type == 0) continue;
        auto au = std::make_shared<RemoteAU>();
        // Copied into the record's own string, because the node belongs to the world freed below.
        // The name node further down is the caller's and is freed here.
        au->_comp = lilv_node_as_uri(lilv_plugin_get_uri(p));
        au->_desc.componentType = type;
        componentCodesForURI(au->_comp, &au->_desc.componentSubType, &au->_desc.componentManufacturer);
        if (LilvNode* name = lilv_plugin_get_name(p)) {
            au->_name = lilv_node_as_string(name);
            lilv_node_free(name);
        }
        units.push_back(std::move(au));
    }
    lilv_world_free(world);
    return units;
}

// Component flags and masks take no part in the match.
std::shared_ptr<const RemoteAU> remoteAUFromDescription(const AudioComponentDescription& desc) {
    RemoteAU wanted;
    wanted._desc = desc;
    for (auto& au : arrayOfRemoteInstruement()) {
        if (au->isSameUnit(wanted)) return au;
    }
    return nullptr;
}

}  // namespace nw::sequencer
