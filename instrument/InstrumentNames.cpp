#include "instrument/InstrumentNames.h"

#include <cstring>

#include "instrument/KeldraComnLib.h"
#include "platform/foundation/TextEncoding.h"

namespace nw::instrument {
namespace {

const char* deviceCharset() { return charsetOfEncodingKind(static_cast<unsigned>(KeldraComnLib::getLangKind())); }

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The extension's start in UTF-8 text: after the last "." of its last
// component, not counting a leading one; npos when there is none.
std::size_t extensionDot(const std::string& text) {
    const std::size_t slash = text.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = text.rfind('.');
    return dot != std::string::npos && dot > start ? dot : std::string::npos;
}

}  // namespace

int compareNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() >= kInstrumentNameBytes || b.size() >= kInstrumentNameBytes) return 1;
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(asciiUpper(a[i]));
        const auto y = static_cast<unsigned char>(asciiUpper(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::optional<std::string> decodeInstrumentName(std::string_view bytes) {
    return foundation::convertCharset(bytes, deviceCharset(), "UTF-8");
}

std::optional<std::string> encodeInstrumentName(std::string_view text) {
    const auto composed = foundation::precomposedText(text);
    if (!composed) return std::nullopt;
    return foundation::convertCharset(*composed, "UTF-8", deviceCharset());
}

std::optional<std::string> upperCaseName(std::string_view name) {
    const auto text = decodeInstrumentName(name);
    if (!text) return std::nullopt;
    const auto upper = foundation::upperCaseText(*text);
    if (!upper) return std::nullopt;
    return encodeInstrumentName(*upper);
}

bool getNameExtension(std::string_view name, std::string* out) {
    const auto text = decodeInstrumentName(name);
    if (!text) return false;
    const std::size_t dot = extensionDot(*text);
    const auto ext = encodeInstrumentName(dot == std::string::npos ? std::string() : text->substr(dot + 1));
    if (!ext) return false;
    *out = *ext;
    return true;
}

std::optional<std::string> removeNameExtension(std::string_view name) {
    const auto text = decodeInstrumentName(name);
    if (!text) return std::nullopt;
    const std::size_t dot = extensionDot(*text);
    return encodeInstrumentName(dot == std::string::npos ? *text : text->substr(0, dot));
}

void splitNameAndExtension(std::string_view name, std::string* base, std::string* extension) {
    const auto b = removeNameExtension(name);
    *base = b ? *b : std::string();
    if (!getNameExtension(name, extension)) extension->clear();
}

std::optional<std::size_t> findLastCharInPath(std::string_view path, char c, unsigned kind) {
    const char* charset = charsetOfEncodingKind(kind);
    if (charset == nullptr) return std::nullopt;
    const auto offsets = foundation::characterOffsets(path, charset);
    if (!offsets) return std::nullopt;
    for (std::size_t i = offsets->size(); i-- > 0;) {
        const std::size_t at = (*offsets)[i];
        const std::size_t end = i + 1 < offsets->size() ? (*offsets)[i + 1] : path.size();
        if (end - at == 1 && path[at] == c) return at;
    }
    return std::nullopt;
}

std::optional<std::size_t> findLastPathSeparator(std::string_view path, unsigned kind) {
    const auto back = findLastCharInPath(path, '\\', kind);
    const auto slash = findLastCharInPath(path, '/', kind);
    if (!back) return slash;
    if (!slash) return back;
    return *back > *slash ? back : slash;
}

bool splitFolderAndFileName(std::string_view path, std::string* fileName, std::string* folder, unsigned kind) {
    const auto sep = findLastPathSeparator(path, kind);
    if (!sep) return false;
    *folder = std::string(path.substr(0, *sep + 1));
    *fileName = std::string(path.substr(*sep + 1));
    return true;
}

std::size_t cStringSize(const char* name) { return name ? std::strlen(name) + 1 : 0; }

}  // namespace nw::instrument
