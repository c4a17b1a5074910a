/*
 * Small string, memory and number helpers that work only on what the caller passes in. They check
 * neither null pointers nor the room in an output buffer, so both are the caller's duty. The
 * number printers share one digit routine and write no NUL. The wildcard compares share one
 * character test.
 */
#include "Arrangio/accomp/PubUtil.h"

#include <bit>
#include <cctype>
#include <cstring>

namespace Arrangio::accomp {
namespace {

// n decimal digits of v, most significant first (n is bounded to 1..10).
void digits(std::uint64_t v, int n, std::uint8_t* out) {
    // Filled from the last digit back, so digits that do not fit are lost at the front: 12345 in 3
    // places gives 3, 4, 5.
    if (n < 1) return;
    if (n > 10) n = 10;
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(v % 10);
        v /= 10;
    }
}

bool sameOrWild(char a, char b, bool ignoreCase) {
    // A '?' on either side matches any character.
    if (a == '?' || b == '?') return true;
    if (ignoreCase) return pub_BToUpper(static_cast<std::uint8_t>(a)) == pub_BToUpper(static_cast<std::uint8_t>(b));
    return a == b;
}

}  // namespace

char* pub_PBStrCpy(char* dst, const char* src) {
    std::strcpy(dst, src);
    return dst;
}

char* pub_PBStrnCpy(char* dst, const char* src, std::uint64_t n) {
    std::uint64_t i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    // The rest of the n bytes is zeroed; a source of n or more characters leaves no NUL.
    for (; i < n; ++i) dst[i] = 0;
    return dst;
}

char* pub_PStrCat(char* dst, const char* a, const char* b) {
    // Both lengths are taken before anything moves, so dst may be a itself. The returned pointer
    // is the new NUL, ready for a further append.
    const std::size_t na = std::strlen(a), nb = std::strlen(b);
    std::memmove(dst, a, na);
    std::memmove(dst + na, b, nb);
    dst[na + nb] = 0;
    return dst + na + nb;
}

char* pub_PBStrCat(char* dst, const char* a, const char* b) {
    pub_PStrCat(dst, a, b);
    return dst;
}

std::int16_t pub_SHStrLen(const char* s) { return static_cast<std::int16_t>(std::strlen(s)); }

const char* pub_PBStrChr(const char* s, char c) {
    // Unlike strchr, a search for NUL finds nothing.
    for (; *s; ++s)
        if (*s == c) return s;
    return nullptr;
}

const char* pub_PBStrStr(const char* s, const char* t) {
    // An empty s gives null even for an empty t, where strstr would return s.
    if (!*s) return nullptr;
    return std::strstr(s, t);
}

std::int8_t pub_SBStrCmp(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {}
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(*a) - static_cast<std::uint8_t>(*b));
}

std::int8_t pub_SBStrnCmp(const char* a, const char* b, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
        // A string ending within n decides at once, with a tested first: "AB" against "ABC" over 3
        // gives -1.
        if (!a[i]) return -1;
        if (!b[i]) return 1;
        if (a[i] != b[i])
            return static_cast<std::int8_t>(static_cast<std::uint8_t>(a[i]) - static_cast<std::uint8_t>(b[i]));
    }
    return 0;
}

std::uint8_t pub_OStrnCmp(const char* a, const char* b, std::uint64_t n) {
    // Runs over n characters without stopping at a NUL, so both sides need n readable bytes; n = 0
    // matches.
    for (std::uint64_t i = 0; i < n; ++i)
        if (!sameOrWild(a[i], b[i], false)) return 0;
    return 1;
}

std::uint8_t pub_OStrniCmp(const char* a, const char* b, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i)
        if (!sameOrWild(a[i], b[i], true)) return 0;
    return 1;
}

std::uint8_t pub_BToUpper(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c; }
// Follows the C locale in force, while pub_BToUpper changes only a to z.
std::uint8_t pub_BToLower(std::uint8_t c) { return static_cast<std::uint8_t>(std::tolower(c)); }

void pub_VMemFill(void* p, std::uint8_t byte, std::uint64_t n) {
    // With n = 0 the pointer is never used, so it may be null.
    if (n) std::memset(p, byte, n);
}

void pub_VMemCpyLong(void* dst, const void* src, std::uint64_t n) {
    // The ranges may overlap.
    if (n) std::memmove(dst, src, n);
}

std::int16_t pub_SHChgAsciiToNum(std::uint64_t n, const char* s) {
    std::int16_t v = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        // One character that is not a digit rejects the whole number; n = 0 gives 0.
        if (s[i] < '0' || s[i] > '9') return -1;
        v = static_cast<std::int16_t>(v * 10 + (s[i] - '0'));
    }
    return v;
}

void pub_VChgHexToDec(std::uint64_t v, int n, std::uint8_t* out) { digits(v, n > 5 ? 5 : n, out); }

void pub_VChgNumToAscii(std::uint64_t v, int n, char* out) {
    // Capped at 5 digits whatever the caller asks.
    if (n > 5) n = 5;
    std::uint8_t d[10];
    digits(v, n, d);
    for (int i = 0; i < n; ++i) out[i] = static_cast<char>('0' + d[i]);
}

void pub_VChgNumToAsciiWithSpace(std::uint64_t v, int n, char* out) {
    pub_VChgNumToAscii(v, n, out);
    if (n > 5) n = 5;
    // Stops before the last digit, so 0 still shows: 42 in 4 places is "0042", then two spaces and
    // "42".
    for (int i = 0; i < n - 1 && out[i] == '0'; ++i) out[i] = ' ';
}

char pub_BChgBinToAscii(std::uint8_t v) { return "0123456789ABCDEF"[v & 0xF]; }

std::uint8_t pub_BChgAsciiToBin(char c) {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    return 0xFF;
}

std::int16_t pub_SHBitCountNum(const std::uint8_t* p, std::uint64_t n) {
    std::int16_t count = 0;
    for (std::uint64_t i = 0; i < n; ++i) count = static_cast<std::int16_t>(count + std::popcount(p[i]));
    return count;
}

}  // namespace Arrangio::accomp
