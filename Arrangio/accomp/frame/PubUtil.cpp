#include "Arrangio/accomp/frame/PubUtil.h"

#include <bit>
#include <cctype>
#include <cstring>

namespace Arrangio::accomp {
namespace {

// n decimal digits of v, most significant first (n is bounded to 1..10).
void digits(std::uint64_t v, int n, std::uint8_t* out) {
    if (n < 1) return;
    if (n > 10) n = 10;
    for (int i = n - 1; i >= 0; --i) {
        out[i] = static_cast<std::uint8_t>(v % 10);
        v /= 10;
    }
}

bool sameOrWild(char a, char b, bool ignoreCase) {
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
    for (; i < n; ++i) dst[i] = 0;
    return dst;
}

char* pub_PStrCat(char* dst, const char* a, const char* b) {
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
    for (; *s; ++s)
        if (*s == c) return s;
    return nullptr;
}

const char* pub_PBStrStr(const char* s, const char* t) {
    if (!*s) return nullptr;
    return std::strstr(s, t);
}

std::int8_t pub_SBStrCmp(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {}
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(*a) - static_cast<std::uint8_t>(*b));
}

std::int8_t pub_SBStrnCmp(const char* a, const char* b, std::uint64_t n) {
    for (std::uint64_t i = 0; i < n; ++i) {
        if (!a[i]) return -1;
        if (!b[i]) return 1;
        if (a[i] != b[i])
            return static_cast<std::int8_t>(static_cast<std::uint8_t>(a[i]) - static_cast<std::uint8_t>(b[i]));
    }
    return 0;
}

std::uint8_t pub_OStrnCmp(const char* a, const char* b, std::uint64_t n) {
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
std::uint8_t pub_BToLower(std::uint8_t c) { return static_cast<std::uint8_t>(std::tolower(c)); }

void pub_VMemFill(void* p, std::uint8_t byte, std::uint64_t n) {
    if (n) std::memset(p, byte, n);
}

void pub_VMemCpyLong(void* dst, const void* src, std::uint64_t n) {
    if (n) std::memmove(dst, src, n);
}

std::int16_t pub_SHChgAsciiToNum(std::uint64_t n, const char* s) {
    std::int16_t v = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = static_cast<std::int16_t>(v * 10 + (s[i] - '0'));
    }
    return v;
}

void pub_VChgHexToDec(std::uint64_t v, int n, std::uint8_t* out) { digits(v, n > 5 ? 5 : n, out); }

void pub_VChgNumToAscii(std::uint64_t v, int n, char* out) {
    if (n > 5) n = 5;
    std::uint8_t d[10];
    digits(v, n, d);
    for (int i = 0; i < n; ++i) out[i] = static_cast<char>('0' + d[i]);
}

void pub_VChgNumToAsciiWithSpace(std::uint64_t v, int n, char* out) {
    pub_VChgNumToAscii(v, n, out);
    if (n > 5) n = 5;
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

#include <cstdarg>
#include <cstdio>

namespace Arrangio::accomp {
namespace {

std::uint64_t join(std::uint32_t h, std::uint32_t l) { return (std::uint64_t{h} << 32) | l; }
void split(std::uint64_t v, std::uint32_t* h, std::uint32_t* l) {
    if (h) *h = static_cast<std::uint32_t>(v >> 32);
    if (l) *l = static_cast<std::uint32_t>(v);
}

}  // namespace

char* pub_PBStrCpyWithoutNull(char* dst, const char* src) {
    std::memcpy(dst, src, std::strlen(src));
    return dst;
}

char* pub_PStrnCpy(const char* src, char* dst, std::uint16_t n) {
    std::memmove(dst, src, n);
    return dst + n;
}

char* pub_PBStrFilCpy(char* dst, const char* src, std::uint64_t n) {
    std::uint64_t i = 0;
    for (; i < n && src[i]; ++i) dst[i] = src[i];
    for (; i < n; ++i) dst[i] = ' ';
    dst[n] = 0;
    return dst;
}

const char* pub_PBStrStrCpy(char* dst, const char* src) {
    for (; *src; ++src) {
        if (*src == '\r') continue;
        if (*src == '\n') {
            *dst = 0;
            return src + 1;
        }
        *dst++ = *src;
    }
    return src;
}

void pub_VMemCpy(void* dst, const void* src, std::uint8_t n) {
    if (n) std::memmove(dst, src, n);
}

// Filled by words or half-words when pointer and length allow; the bytes end
// the same either way.
void pub_VMemFillLong(void* p, std::uint8_t byte, std::uint64_t n) { pub_VMemFill(p, byte, n); }
void pub_VStrnSet(void* p, std::uint8_t byte, std::uint64_t n) { pub_VMemFill(p, byte, n); }

char* pub_PBStrToUpper(char* dst, const char* src) {
    std::size_t i = 0;
    for (; src[i]; ++i) dst[i] = static_cast<char>(pub_BToUpper(static_cast<std::uint8_t>(src[i])));
    dst[i] = 0;
    return dst;
}

char* pub_PBStrToLower(char* dst, const char* src) {
    std::size_t i = 0;
    for (; src[i]; ++i) dst[i] = static_cast<char>(pub_BToLower(static_cast<std::uint8_t>(src[i])));
    dst[i] = 0;
    return dst;
}

std::uint8_t pub_OIsalpha(std::uint8_t c) { return std::isalpha(c) ? 1 : 0; }
std::uint8_t pub_OIsalnum(std::uint8_t c) { return std::isalnum(c) ? 1 : 0; }
std::uint8_t pub_OIsascii(std::uint8_t c) { return (std::iscntrl(c) || std::isgraph(c)) && c < 0x80 ? 1 : 0; }
std::uint8_t pub_OIsdigit(std::uint8_t c) { return std::isdigit(c) ? 1 : 0; }
std::uint8_t pub_OIsupper(std::uint8_t c) { return std::isupper(c) ? 1 : 0; }
std::uint8_t pub_OIslower(std::uint8_t c) { return std::islower(c) ? 1 : 0; }
std::uint8_t pub_OIsxdigit(std::uint8_t c) { return std::isxdigit(c) ? 1 : 0; }

std::uint8_t pub_OIsStrDigit(const char* s) {
    for (; *s; ++s)
        if (*s >= '0' && *s <= '9') return 0;
    return 1;
}

std::int64_t pub_SLChgAsciiToNumLong(std::uint64_t n, const char* s) {
    std::int64_t v = 0;
    for (std::uint64_t i = 0; i < n; ++i) {
        if (s[i] < '0' || s[i] > '9') return -1;
        v = v * 10 + (s[i] - '0');
    }
    return v;
}

std::int16_t pub_SHChgAsciiToNum3(const char* s) {
    for (int i = 0; i < 3; ++i)
        if (s[i] < '0' || s[i] > '9') return -1;
    return pub_SHChgAsciiToNum(3, s);
}

void pub_VChgHexToDecLong(std::uint64_t v, int n, std::uint8_t* out) { digits(v, n, out); }

void pub_VChgNumToAsciiLong(std::uint64_t v, int n, char* out) {
    if (n > 10) n = 10;
    std::uint8_t d[10];
    digits(v, n, d);
    for (int i = 0; i < n; ++i) out[i] = static_cast<char>('0' + d[i]);
}

void pub_VChgBinToAsciiHex(int n, std::uint32_t v, char* out) {
    if (n > 8) n = 8;
    for (int i = n - 1; i >= 0; --i, v >>= 4) out[i] = pub_BChgBinToAscii(static_cast<std::uint8_t>(v & 0xF));
}

std::uint32_t pub_LChgAsciiHexToBin(int n, const char* s) {
    std::uint32_t v = 0;
    for (int i = 0; i < n && i < 8; ++i) {
        const std::uint8_t d = pub_BChgAsciiToBin(s[i]);
        if (d == 0xFF) break;
        v = (v << 4) | d;
    }
    return v;
}

std::int16_t pub_SHBitCountNumLong(std::uint64_t v) { return static_cast<std::int16_t>(std::popcount(v & 0xFFFFFFFFu)); }

int pub_ILongLongCmp(std::uint32_t ah, std::uint32_t al, std::uint32_t bh, std::uint32_t bl) {
    const std::uint64_t a = join(ah, al), b = join(bh, bl);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void pub_ILongLongAdd(std::uint32_t ah, std::uint32_t al, std::uint32_t bh, std::uint32_t bl, std::uint32_t* rh,
                      std::uint32_t* rl) {
    split(join(ah, al) + join(bh, bl), rh, rl);
}

void pub_ILongLongSub(std::uint32_t ah, std::uint32_t al, std::uint32_t bh, std::uint32_t bl, std::uint32_t* rh,
                      std::uint32_t* rl) {
    split(join(ah, al) - join(bh, bl), rh, rl);
}

// Bounded by the buffer's size, so a long argument cannot overrun it.
int pub_SHVsprintf(char* buf, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buf, size, format, args);
    va_end(args);
    return n;
}

void pub_VFnmerge() {}
void pub_VFnsplit() {}

bool pub_OReadQuantity(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (p >= end) return false;
        const std::uint8_t b = *p++;
        value = (value << 7) | (b & 0x7F);
        if (!(b & 0x80)) return true;
    }
    return false;
}

}  // namespace Arrangio::accomp
