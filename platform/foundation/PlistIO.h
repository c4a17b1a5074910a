// Property-list files: plist::Value to and from binary ("bplist00") and XML
// property lists, through libplist; binary output is written by our own
// writer (BinaryPlistWriter.h) to the byte as libplist writes it.
//
// Integers: libplist 2.2 has only an unsigned 64-bit integer node, so a signed
// int64 is stored as its 64-bit pattern; the binary writer then emits an
// 8-byte integer, which every reader sees as the negative number it was. A
// 16-byte integer written by another program (values of 2^63 and up) does not
// fit an int64 field and makes the read fail with PlistError::WideInteger
// rather than come back as a wrong number.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace nw::plist {

enum class Format { Binary, Xml };

enum class PlistError {
    None,
    ReadFailed,       // the file could not be read
    WriteFailed,      // the file could not be written (the old one is intact)
    Malformed,        // not a property list, truncated, or nested too deep
    WideInteger,      // a 16-byte integer, which no int64 field can hold
    Unsupported,      // a value a property list cannot hold (a Null, a string
                      // with a NUL character, a date more than 63 years from
                      // 2001), or a bare scalar root in binary form (libplist
                      // writes only arrays and dictionaries as binary roots)
};

const char* toString(PlistError error);

// Any thread. Serialises `value`; nullopt (reason in `error`) when it cannot.
std::optional<Data> serialize(const Value& value, Format format, PlistError* error = nullptr);
// The same through libplist's own writers alone: serialize's binary output
// must equal this byte for byte (the tests compare the two).
std::optional<Data> serializeThroughLibplist(const Value& value, Format format, PlistError* error = nullptr);

// Any thread. Parses binary or XML (told apart by the "bplist00" magic).
std::optional<Value> parse(const std::uint8_t* bytes, std::size_t size, PlistError* error = nullptr);
inline std::optional<Value> parse(const Data& bytes, PlistError* error = nullptr) {
    return parse(bytes.data(), bytes.size(), error);
}

// Any thread. Atomic write (see AtomicFile.h) of the serialised value.
bool writeFile(const std::filesystem::path& path, const Value& value, Format format,
               PlistError* error = nullptr);
std::optional<Value> readFile(const std::filesystem::path& path, PlistError* error = nullptr);

}  // namespace nw::plist
