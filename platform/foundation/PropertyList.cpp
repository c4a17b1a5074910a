/*
 * Each numeric read tries its own type first and converts the other two only after that; strings,
 * dates and containers give nullopt.
 */
#include "platform/foundation/PropertyList.h"

namespace nw::plist {

std::optional<std::int64_t> Value::integerValue() const {
    if (auto i = asInteger()) return *i;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (auto d = asReal()) return static_cast<std::int64_t>(*d);
    if (auto b = asBool()) return *b ? 1 : 0;
    return std::nullopt;
}

std::optional<double> Value::realValue() const {
    if (auto d = asReal()) return *d;
    if (auto i = asInteger()) return static_cast<double>(*i);
    if (auto b = asBool()) return *b ? 1.0 : 0.0;
    return std::nullopt;
}

std::optional<bool> Value::boolValue() const {
    if (auto b = asBool()) return *b;
    if (auto i = asInteger()) return *i != 0;
    if (auto d = asReal()) return *d != 0.0;
    return std::nullopt;
}

const Value* Value::find(const std::string& key) const {
    const Dictionary* d = asDictionary();
    if (!d) return nullptr;
    auto it = d->find(key);
    // The pointer leads into this value's own map, so it lasts only while that entry does.
    return it == d->end() ? nullptr : &it->second;
}

}  // namespace nw::plist
