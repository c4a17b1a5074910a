/*
 * Converts text through iconv and ICU, reporting failure as nullopt instead of returning damaged
 * text. Each iconv call opens its own descriptor, so threads share no conversion state; the two
 * ICU functions first pass their input through fromUtf8, which rejects invalid bytes.
 */
#include "platform/foundation/TextEncoding.h"

#include <iconv.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <cerrno>

namespace nw::foundation {
namespace {

// Owns one descriptor. Copying is deleted because two owners would close it twice; a failed open
// is (iconv_t)-1, not null, and must not be closed.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

std::optional<icu::UnicodeString> fromUtf8(std::string_view utf8) {
    // ICU replaces invalid sequences silently; a round trip finds them.
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // A genuine U+FFFD in the input still passes, since it encodes back to the same bytes.
    std::string back;
    s.toUTF8String(back);
    if (back != utf8) return std::nullopt;
    return s;
}

}  // namespace

std::optional<std::string> convertCharset(std::string_view bytes, const char* from, const char* to) {
    Iconv cd(to, from);
    if (!cd.ok()) return std::nullopt;
    // A first guess, not a limit: 3 input bytes get 28. The 16 keeps the size above zero, so
    // doubling it later makes room.
    std::string out(bytes.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1)) {
            if (errno != E2BIG) return std::nullopt;
            // iconv has already moved `in` and `o` past what it converted, so the loop resumes
            // there. `o` is rebuilt from the count because resize may move the buffer.
            const std::size_t used = out.size() - outLeft;
            out.resize(out.size() * 2);
            o = out.data() + used;
            outLeft = out.size() - used;
        }
    }
    // The call without input writes any closing shift sequence a stateful character set needs.
    if (iconv(cd.get(), nullptr, nullptr, &o, &outLeft) == static_cast<std::size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::optional<std::vector<std::size_t>> characterOffsets(std::string_view bytes, const char* charset) {
    Iconv cd("UTF-32LE", charset);
    if (!cd.ok()) return std::nullopt;
    std::vector<std::size_t> offsets;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    while (inLeft > 0) {
        // Room for exactly one UTF-32 character makes iconv stop with E2BIG after each, and
        // `inLeft` then tells where the next begins. In CP932, the bytes 41 83 5C 42 give offsets
        // 0, 1, 3. Naming the byte order in "UTF-32LE" keeps a byte order mark out of the output.
        char unit[4];
        char* o = unit;
        std::size_t outLeft = sizeof unit;
        const std::size_t at = bytes.size() - inLeft;
        if (iconv(cd.get(), &in, &inLeft, &o, &outLeft) == static_cast<std::size_t>(-1) && errno != E2BIG) {
            return std::nullopt;
        }
        if (outLeft == sizeof unit) return std::nullopt;  // no progress
        offsets.push_back(at);
    }
    return offsets;
}

std::optional<std::string> precomposedText(std::string_view utf8) {
    auto s = fromUtf8(utf8);
    if (!s) return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return std::nullopt;
    icu::UnicodeString normal = nfc->normalize(*s, status);
    if (U_FAILURE(status)) return std::nullopt;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

std::optional<std::string> upperCaseText(std::string_view utf8) {
    auto s = fromUtf8(utf8);
    if (!s) return std::nullopt;
    // The root locale keeps the result independent of the user's language: "i" becomes "I" even
    // under Turkish. The text may grow, as "ß" becomes "SS".
    s->toUpper(icu::Locale::getRoot());
    std::string out;
    s->toUTF8String(out);
    return out;
}

}  // namespace nw::foundation
