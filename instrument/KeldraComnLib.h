// The instrument link's language helpers: which character set names are
// exchanged in with the instrument (Shift_JIS when the first preferred
// language is exactly "ja", ISO Latin-1 otherwise), read anew at every call.
// No state; any thread.
#pragma once

#include <optional>
#include <string>

namespace nw::instrument {

// 0 Japanese, 1 every other language.
enum LangKind : int { kLangKindJapanese = 0, kLangKindOther = 1 };
// Name encoding kinds, as the link passes them around.
enum EncodingKind : unsigned { kEncodingShiftJis = 0, kEncodingLatin1 = 1 };

inline constexpr const char* kEncodingKindShiftJis = "SHIFT_JIS";
inline constexpr const char* kEncodingKindLatin1 = "LATIN_1";

struct KeldraComnLib {
    static int getLangKind();
    // "SHIFT_JIS" or "LATIN_1", the "EncodingKind" of a storage request.
    static std::string getEncodingKind();
    // UTF-8 text in canonical precomposed form, encoded for the instrument;
    // none when a character cannot be represented.
    static std::optional<std::string> getCharUsingEncoding(const std::string& text);
    static std::optional<std::string> getValidStr(const std::optional<std::string>& text);
    static void addObserverUpdateConnectedDeviceName(void*, void*) {}
    static void removeObserverUpdateConnectedDeviceName(void*) {}
};

// The iconv charset of an encoding kind, or nullptr for another value.
const char* charsetOfEncodingKind(unsigned kind);

}  // namespace nw::instrument
