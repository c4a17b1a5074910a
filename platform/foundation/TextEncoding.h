// Text conversions shared by the instrument link and the project file store:
// character sets through iconv, and canonical precomposed form and upper case
// through ICU. Strings are bytes; Unicode text is UTF-8. Any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nw::foundation {

// iconv names of the two name encodings of the instrument link. CP932 rather
// than SHIFT_JIS: glibc's SHIFT_JIS reads 0x5C as a yen sign, which would hide
// every backslash separator.
inline constexpr const char* kCharsetShiftJis = "CP932";
inline constexpr const char* kCharsetLatin1 = "ISO-8859-1";

// `bytes` from one character set to another; none when a character cannot be
// read or represented.
std::optional<std::string> convertCharset(std::string_view bytes, const char* from, const char* to);
// The byte offset at which each character of `bytes` begins, decoded in
// `charset`; none when it cannot be decoded.
std::optional<std::vector<std::size_t>> characterOffsets(std::string_view bytes, const char* charset);
// Canonical precomposed form (NFC) of UTF-8 text; none for invalid UTF-8.
std::optional<std::string> precomposedText(std::string_view utf8);
// Upper case of UTF-8 text (root locale); none for invalid UTF-8.
std::optional<std::string> upperCaseText(std::string_view utf8);

}  // namespace nw::foundation
