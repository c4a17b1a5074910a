// The keyed character shift: worked cases both ways (the ranges, NUL, the
// non-ASCII refusal, the default key), and seeded random texts of 40-126
// turning back under random keys.
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "platform/foundation/Obfuscator.h"

namespace nw::foundation {
namespace {

using namespace std::string_literals;

TEST(Obfuscator, ConvertsEachCharacterByItsKeyCharactersLowestBits) {
    struct Case {
        std::optional<std::string> text, key;
        bool scramble;
        std::optional<std::string> expected;
    } const cases[] = {
        {"ABC", "1", true, "@AB"},  // '1' is 0x31: each character one lower
        {"@AB", "1", false, "ABC"},
        // The key repeats along the text: '0' shifts by 0, '7' by 7.
        {"zzzz", "07", true, "zszs"},
        {"zszs", "07", false, "zzzz"},
        // Scrambling takes 40 to 126 only; recovering 32 to 126.
        {"AB'", "1", true, std::nullopt},   // ' is 39
        {"AB~", "1", true, "@A}"},          // ~ is 126
        {"!#", "1", false, "\"$"},          // below 40, yet turned back
        {"\x1f", "1", false, std::nullopt},  // 31
        {"\x7f", "1", false, std::nullopt},  // 127
        // NUL ends the text with what was converted.
        {"AB\0CD"s, "1", true, "@A"},
        {"\0AB"s, "1", true, ""},
        // Nothing to convert, or not ASCII.
        {std::nullopt, "1", true, std::nullopt},
        {"", "1", true, std::nullopt},
        {"caf\xc3\xa9", "1", true, std::nullopt},
        // No key, or an empty one: the bundle name "Noteweave" (N 0x4e shifts by 6, o 0x6f by 7).
        {"zz", std::nullopt, true, "ts"},
        {"zz", "", true, "ts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text ? *c.text : "<none>") + (c.scramble ? " scrambled" : " recovered"));
        EXPECT_EQ(Obfuscator::convertedStringFromStringWithKeyObfuscation(c.text, c.key, c.scramble), c.expected);
    }
    EXPECT_EQ(Obfuscator::obfuscatedStringFromReadableStringWithKey("ABC", "1"), "@AB");
    EXPECT_EQ(Obfuscator::readableStringFromObfuscatedStringWithKey("@AB", "1"), "ABC");
    EXPECT_EQ(Obfuscator::obfuscatedStringFromReadableString("zz"), "ts");
    EXPECT_EQ(Obfuscator::readableStringFromObfuscatedString("ts"), "zz");
}

TEST(Obfuscator, EveryTextOfPrintableCharactersTurnsBackUnderAnyKey) {
    std::mt19937 random(20261229);
    std::uniform_int_distribution<int> printable(40, 126), anyAscii(1, 127), length(1, 40), keyLength(1, 22);
    for (int n = 0; n < 1000; ++n) {
        std::string text(static_cast<std::size_t>(length(random)), ' ');
        for (char& c : text) c = static_cast<char>(printable(random));
        std::string key(static_cast<std::size_t>(keyLength(random)), ' ');
        for (char& c : key) c = static_cast<char>(anyAscii(random));
        const auto scrambled = Obfuscator::obfuscatedStringFromReadableStringWithKey(text, key);
        ASSERT_TRUE(scrambled.has_value()) << text;
        ASSERT_EQ(scrambled->size(), text.size());
        for (const char c : *scrambled) ASSERT_TRUE(c >= 33 && c <= 126) << text;
        EXPECT_EQ(Obfuscator::readableStringFromObfuscatedStringWithKey(scrambled, key), text) << "key " << key;
    }
}

}  // namespace
}  // namespace nw::foundation
