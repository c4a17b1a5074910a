#include "platform/foundation/Obfuscator.h"

namespace nw::foundation {

namespace {

// The lowest and highest character each direction takes.
constexpr unsigned char kScrambleLowest = 40;
constexpr unsigned char kRecoverLowest = 32;
constexpr unsigned char kHighest = 126;

bool isAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 0x7f) return false;
    return true;
}

}  // namespace

std::optional<std::string> Obfuscator::convertedStringFromStringWithKeyObfuscation(const std::optional<std::string>& text,
                                                                                   const std::optional<std::string>& key,
                                                                                   bool obfuscation) {
    if (!text || text->empty() || !isAscii(*text)) return std::nullopt;
    const std::string k = key && !key->empty() ? *key : std::string(kDefaultKey);
    const unsigned char lowest = obfuscation ? kScrambleLowest : kRecoverLowest;
    std::string result;
    result.reserve(text->size());
    std::size_t j = 0;
    for (const char ch : *text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < lowest || c > kHighest) {
            if (c == 0) return result;
            return std::nullopt;
        }
        const int shift = static_cast<unsigned char>(k[j]) & 7;
        result.push_back(static_cast<char>(obfuscation ? c - shift : c + shift));
        j = (j + 1) % k.size();
    }
    return result;
}

std::optional<std::string> Obfuscator::obfuscatedStringFromReadableStringWithKey(const std::optional<std::string>& text,
                                                                                 const std::optional<std::string>& key) {
    return convertedStringFromStringWithKeyObfuscation(text, key, true);
}

std::optional<std::string> Obfuscator::readableStringFromObfuscatedStringWithKey(const std::optional<std::string>& text,
                                                                                 const std::optional<std::string>& key) {
    return convertedStringFromStringWithKeyObfuscation(text, key, false);
}

std::optional<std::string> Obfuscator::obfuscatedStringFromReadableString(const std::optional<std::string>& text) {
    return obfuscatedStringFromReadableStringWithKey(text, std::nullopt);
}

std::optional<std::string> Obfuscator::readableStringFromObfuscatedString(const std::optional<std::string>& text) {
    return readableStringFromObfuscatedStringWithKey(text, std::nullopt);
}

}  // namespace nw::foundation
