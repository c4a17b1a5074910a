// Values that cross the framework boundary: immutable byte buffers (shared,
// read-only) and dictionaries of them under string keys.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Arrangio {

using Bytes = std::vector<std::uint8_t>;
// A data object: shared and read-only; nullptr stands for nil.
using Data = std::shared_ptr<const Bytes>;

inline Data makeData(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// Rendered MIDI file data by the caller's key.
using DataDictionary = std::map<std::string, Data>;
// The map dictionaries: tick text -> name text.
using StringDictionary = std::map<std::string, std::string>;

}  // namespace Arrangio
