// String and number utilities the engine's modules share (the loader and the
// saver use the case-blind compare, the upper-casing and the padded copy).
// Strings are NUL-terminated byte strings.
//
// Thread: any; they touch only their arguments.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Arrangio::accomp {

char* pub_PBStrCpy(char* dst, const char* src);
char* pub_PBStrnCpy(char* dst, const char* src, std::uint64_t n);
char* pub_PBStrCat(char* dst, const char* a, const char* b);
char* pub_PStrCat(char* dst, const char* a, const char* b);
std::int16_t pub_SHStrLen(const char* s);
const char* pub_PBStrChr(const char* s, char c);
const char* pub_PBStrStr(const char* s, const char* t);
std::int8_t pub_SBStrCmp(const char* a, const char* b);
std::int8_t pub_SBStrnCmp(const char* a, const char* b, std::uint64_t n);
std::uint8_t pub_OStrnCmp(const char* a, const char* b, std::uint64_t n);
std::uint8_t pub_OStrniCmp(const char* a, const char* b, std::uint64_t n);
std::uint8_t pub_BToUpper(std::uint8_t c);
std::uint8_t pub_BToLower(std::uint8_t c);
void pub_VMemFill(void* p, std::uint8_t byte, std::uint64_t n);
void pub_VMemCpyLong(void* dst, const void* src, std::uint64_t n);
std::int16_t pub_SHChgAsciiToNum(std::uint64_t n, const char* s);
void pub_VChgHexToDec(std::uint64_t v, int n, std::uint8_t* out);
void pub_VChgNumToAscii(std::uint64_t v, int n, char* out);
// A variable-length quantity of at most four bytes inside [p, end): its
// value, p moved past it; false when it runs past end or over four bytes.
bool pub_OReadQuantity(const std::uint8_t*& p, const std::uint8_t* end, std::uint32_t& value);
void pub_VChgNumToAsciiWithSpace(std::uint64_t v, int n, char* out);
char pub_BChgBinToAscii(std::uint8_t v);
std::uint8_t pub_BChgAsciiToBin(char c);
std::int16_t pub_SHBitCountNum(const std::uint8_t* p, std::uint64_t n);

}  // namespace Arrangio::accomp

namespace Arrangio::accomp {

// The rest of the shared set; nothing in the engine calls these yet.
char* pub_PBStrCpyWithoutNull(char* dst, const char* src);
char* pub_PStrnCpy(const char* src, char* dst, std::uint16_t n);
char* pub_PBStrFilCpy(char* dst, const char* src, std::uint64_t n);
const char* pub_PBStrStrCpy(char* dst, const char* src);
void pub_VMemCpy(void* dst, const void* src, std::uint8_t n);
void pub_VMemFillLong(void* p, std::uint8_t byte, std::uint64_t n);
void pub_VStrnSet(void* p, std::uint8_t byte, std::uint64_t n);
char* pub_PBStrToUpper(char* dst, const char* src);
char* pub_PBStrToLower(char* dst, const char* src);
std::uint8_t pub_OIsalpha(std::uint8_t c);
std::uint8_t pub_OIsalnum(std::uint8_t c);
std::uint8_t pub_OIsascii(std::uint8_t c);
std::uint8_t pub_OIsdigit(std::uint8_t c);
std::uint8_t pub_OIsupper(std::uint8_t c);
std::uint8_t pub_OIslower(std::uint8_t c);
std::uint8_t pub_OIsxdigit(std::uint8_t c);
std::uint8_t pub_OIsStrDigit(const char* s);
std::int64_t pub_SLChgAsciiToNumLong(std::uint64_t n, const char* s);
std::int16_t pub_SHChgAsciiToNum3(const char* s);
void pub_VChgHexToDecLong(std::uint64_t v, int n, std::uint8_t* out);
void pub_VChgNumToAsciiLong(std::uint64_t v, int n, char* out);
void pub_VChgBinToAsciiHex(int n, std::uint32_t v, char* out);
std::uint32_t pub_LChgAsciiHexToBin(int n, const char* s);
std::int16_t pub_SHBitCountNumLong(std::uint64_t v);
int pub_ILongLongCmp(std::uint32_t ah, std::uint32_t al, std::uint32_t bh, std::uint32_t bl);
void pub_ILongLongAdd(std::uint32_t ah, std::uint32_t al, std::uint32_t bh, std::uint32_t bl, std::uint32_t* rh,
                      std::uint32_t* rl);
void pub_ILongLongSub(std::uint32_t ah, std::uint32_t al, std::uint32_t bh, std::uint32_t bl, std::uint32_t* rh,
                      std::uint32_t* rl);
int pub_SHVsprintf(char* buf, std::size_t size, const char* format, ...);
void pub_VFnmerge();
void pub_VFnsplit();

}  // namespace Arrangio::accomp
