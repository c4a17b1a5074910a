/*
 * Plain string functions that keep no state: one refuses unusable project names, one turns a cloud
 * address into a bare name, and one orders two names. The address path runs percent-decoding
 * first, then precomposition, then trimming to the last component.
 */
#include "model/store/FileNames.h"

#include "platform/foundation/TextEncoding.h"

#include <cctype>

namespace nw::model::store {

bool isValidProjectName(const std::string& name) {
    if (name.empty() || name[0] == '.') return false;
    if (name.find_first_of("\\/:*?<>|\"") != std::string::npos) return false;
    // U+00A5 is two bytes in UTF-8, so it is searched as a sequence. In the set above, either byte
    // alone would match, and "å" (C3 A5) would be refused.
    return name.find("\xC2\xA5") == std::string::npos;  // U+00A5
}

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::string percentDecoded(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<std::string> projectNameOfAddress(const std::string& address) {
    auto text = foundation::precomposedText(percentDecoded(address));
    if (!text) return std::nullopt;
    std::string name = *text;
    while (!name.empty() && name.back() == '/') name.pop_back();
    if (auto slash = name.rfind('/'); slash != std::string::npos) name = name.substr(slash + 1);
    // Only the last extension goes, so "a.b.x" gives "a.b". A dot in first place is kept, so ".x"
    // does not become an empty name.
    if (auto dot = name.rfind('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
    return name;
}

int compareNumericCaseInsensitive(const std::string& a, const std::string& b) {
    std::size_t i = 0, j = 0;
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (digit(a[i]) && digit(b[j])) {
            std::size_t ei = i, ej = j;
            while (ei < a.size() && digit(a[ei])) ++ei;
            while (ej < b.size() && digit(b[ej])) ++ej;
            // At least one digit stays, so "000" is compared as "0". Without leading zeros the
            // longer run is the larger number: "Song 2" against "Song 10" is 1 digit against 2,
            // giving -1. Nothing is converted to an integer, so long runs cannot overflow.
            std::size_t si = i, sj = j;  // skip leading zeros: any length compares
            while (si + 1 < ei && a[si] == '0') ++si;
            while (sj + 1 < ej && b[sj] == '0') ++sj;
            if (ei - si != ej - sj) return ei - si < ej - sj ? -1 : 1;
            if (int c = a.compare(si, ei - si, b, sj, ej - sj)) return c < 0 ? -1 : 1;
            // Runs of equal value are passed over whole, even at different lengths, so "a01" and
            // "a1" compare as 0. A result of 0 therefore does not mean identical text.
            i = ei;
            j = ej;
            continue;
        }
        const int x = std::tolower(static_cast<unsigned char>(a[i])), y = std::tolower(static_cast<unsigned char>(b[j]));
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

}  // namespace nw::model::store
