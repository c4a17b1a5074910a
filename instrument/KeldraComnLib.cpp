#include "instrument/KeldraComnLib.h"

#include "platform/foundation/PreferredLanguages.h"
#include "platform/foundation/TextEncoding.h"

namespace nw::instrument {

int KeldraComnLib::getLangKind() {
    const auto languages = foundation::preferredLanguages();
    return !languages.empty() && languages.front() == "ja" ? kLangKindJapanese : kLangKindOther;
}

std::string KeldraComnLib::getEncodingKind() {
    return getLangKind() == kLangKindJapanese ? kEncodingKindShiftJis : kEncodingKindLatin1;
}

const char* charsetOfEncodingKind(unsigned kind) {
    switch (kind) {
    case kEncodingShiftJis: return foundation::kCharsetShiftJis;
    case kEncodingLatin1: return foundation::kCharsetLatin1;
    default: return nullptr;
    }
}

std::optional<std::string> KeldraComnLib::getCharUsingEncoding(const std::string& text) {
    const auto composed = foundation::precomposedText(text);
    if (!composed) return std::nullopt;
    return foundation::convertCharset(*composed, "UTF-8", charsetOfEncodingKind(static_cast<unsigned>(getLangKind())));
}

std::optional<std::string> KeldraComnLib::getValidStr(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    return text;
}

}  // namespace nw::instrument
