/*
 * Turns the stored port entries into two lists of port numbers, treating missing or wrongly typed
 * values as absent.
 */
#include "mainscreen/network/PortMaps.h"

#include <optional>

namespace nw::mainscreen {
namespace {

bool flag(const plist::Dictionary& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end()) return false;
    // Only a real boolean counts: an integer 1 reads as false.
    const bool* b = it->second.asBool();
    return b && *b;
}

std::optional<std::int32_t> portNumber(const plist::Dictionary& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end()) return std::nullopt;
    const std::int64_t* n = it->second.asInteger();
    // The range is checked before narrowing, so 2147483648 is dropped instead of wrapping to a
    // negative port.
    if (!n || *n < 0 || *n > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(*n);
}

}  // namespace

PortMaps portMapsFromEntries(const plist::Array& entries) {
    PortMaps maps;
    for (const plist::Value& v : entries) {
        const plist::Dictionary* entry = v.asDictionary();
        if (!entry || !flag(*entry, "connected")) continue;
        // The two sides are independent: an entry may add to both lists, one or neither.
        if (flag(*entry, "inputActive"))
            if (auto in = portNumber(*entry, "input")) maps.sources.push_back(*in);
        if (flag(*entry, "OutputActive"))
            if (auto out = portNumber(*entry, "output")) maps.destinations.push_back(*out);
    }
    return maps;
}

}  // namespace nw::mainscreen
