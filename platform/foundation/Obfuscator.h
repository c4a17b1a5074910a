// Obfuscator: the keyed character shift that keeps short printable texts
// (service credentials given as settings) in a scrambled form and turns
// them back. Each key character shifts one text character by its lowest
// three bits (0 to 7), the key repeating along the text: scrambling lowers
// a character of 40 to 126 by the shift, recovering raises a character of
// 32 to 126 by it. A text with any byte outside ASCII, an empty text, or a
// character outside its range gives none, except that a NUL ends the text
// with what was converted so far. No state; any thread.
#pragma once

#include <optional>
#include <string>

namespace nw::foundation {

class Obfuscator {
public:
    // The key used when none is given: the bundle's name.
    static constexpr const char* kDefaultKey = "Noteweave";

    // `obfuscation` true scrambles, false recovers. No key, or an empty
    // one, is the default key.
    static std::optional<std::string> convertedStringFromStringWithKeyObfuscation(const std::optional<std::string>& text,
                                                                                  const std::optional<std::string>& key,
                                                                                  bool obfuscation);
    static std::optional<std::string> obfuscatedStringFromReadableStringWithKey(const std::optional<std::string>& text,
                                                                                const std::optional<std::string>& key);
    static std::optional<std::string> readableStringFromObfuscatedStringWithKey(const std::optional<std::string>& text,
                                                                                const std::optional<std::string>& key);
    static std::optional<std::string> obfuscatedStringFromReadableString(const std::optional<std::string>& text);
    static std::optional<std::string> readableStringFromObfuscatedString(const std::optional<std::string>& text);
};

}  // namespace nw::foundation
