// String and number utilities the engine's modules share (the loader and the
// saver use the case-blind compare, the upper-casing and the padded copy).
// Strings are NUL-terminated byte strings.
//
// Thread: any; they touch only their arguments.
#pragma once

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
void pub_VChgNumToAsciiWithSpace(std::uint64_t v, int n, char* out);
char pub_BChgBinToAscii(std::uint8_t v);
std::uint8_t pub_BChgAsciiToBin(char c);
std::int16_t pub_SHBitCountNum(const std::uint8_t* p, std::uint64_t n);

}  // namespace Arrangio::accomp
