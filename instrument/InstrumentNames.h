// Operations on the instrument's file names as byte strings in its name
// encoding (Shift_JIS when the device language is Japanese, else ISO Latin-1):
// compare ignoring case, upper case, extension, base name, and the split at
// the last path separator ("\\" or "/"), which decodes the path so that the
// second byte of a two-byte character never counts. Any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nw::instrument {

// Names are at most this many bytes with their terminator.
inline constexpr std::size_t kInstrumentNameBytes = 260;

int compareNameIgnoringCase(std::string_view a, std::string_view b);
std::optional<std::string> upperCaseName(std::string_view name);
bool getNameExtension(std::string_view name, std::string* out);
void splitNameAndExtension(std::string_view name, std::string* base, std::string* extension);
std::optional<std::size_t> findLastCharInPath(std::string_view path, char c, unsigned kind);
std::optional<std::size_t> findLastPathSeparator(std::string_view path, unsigned kind);
// Folder up to and including the last separator, and the rest; false (outputs
// untouched) when there is no separator.
bool splitFolderAndFileName(std::string_view path, std::string* fileName, std::string* folder, unsigned kind);
std::size_t cStringSize(const char* name);
// Bytes in the device language's encoding → UTF-8 text.
std::optional<std::string> decodeInstrumentName(std::string_view bytes);
// UTF-8 text → canonical precomposed form in the device language's encoding.
std::optional<std::string> encodeInstrumentName(std::string_view text);
std::optional<std::string> removeNameExtension(std::string_view name);

}  // namespace nw::instrument
