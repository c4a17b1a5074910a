// The binary property-list writer ("bplist00") that saves take: it writes the
// very bytes libplist 2.2's plist_to_bin writes for the same value, without
// first copying the whole value into libplist's node tree (for a project's
// archive that copy, and libplist's hashing of every node, was most of a
// save's time).
//
// What it reproduces: objects numbered depth first from the root (a
// dictionary's key, then its value, in key order); booleans, integers, reals,
// UIDs, strings and dictionary keys written once per value (a key and a string
// of the same text stay two objects); arrays and dictionaries written once per
// occurrence; integers and UIDs in 1, 2, 4 or 8 bytes; a real in 4
// bytes when a float holds it exactly; strings as ASCII or, with any byte of
// 0x80 and up, as UTF-16; object references and offsets in 1, 2, 3, 4 or 8
// bytes.
//
// What it leaves to libplist (writeBinaryPlist answers nullopt, and the
// caller serialises the slow way, which also reports the reason): a root that
// is no array or dictionary, a Null, a date, a string or key holding NUL or
// bytes that are not well-formed UTF-8, nesting deeper than `maxDepth`, and
// two equal data values (libplist merges those only when their node
// addresses hash alike, so its bytes there differ from run to run; a keyed
// archive never holds two, as the archiver writes equal data once).
#pragma once

#include <optional>

#include "platform/foundation/PropertyList.h"

namespace nw::plist {

// Any thread.
std::optional<Data> writeBinaryPlist(const Value& root, int maxDepth);

}  // namespace nw::plist
