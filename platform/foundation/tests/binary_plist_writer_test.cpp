// The binary writer against libplist's own plist_to_bin: the same bytes for
// every kind and size of value, for shared scalars and strings, for object
// tables and files past each reference and offset width, and for seeded
// random documents; what it leaves to libplist still serialises as before;
// and plistlib reads what it writes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/foundation/BinaryPlistWriter.h"
#include "platform/foundation/PlistIO.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace plist = nw::plist;
using plist::Value;

namespace {

// Nesting limit given to the writer. The 600-fold wrapping near the end of the tests goes past it.
constexpr int kDepth = 512;

// Both writers, and the fast one must not have stepped aside.
void expectSameBytes(const Value& root, const std::string& what) {
    // The writer is called directly because serialize() may fall back to libplist, and then equal
    // bytes would prove nothing about the fast path.
    auto fast = plist::writeBinaryPlist(root, kDepth);
    ASSERT_TRUE(fast.has_value()) << what << ": left to libplist";
    plist::PlistError err = plist::PlistError::None;
    auto slow = plist::serializeThroughLibplist(root, plist::Format::Binary, &err);
    ASSERT_TRUE(slow.has_value()) << what << ": " << plist::toString(err);
    ASSERT_EQ(fast->size(), slow->size()) << what;
    // The comparison is reduced to a bool, so a failure does not print two whole buffers, which
    // reach 16 MB in the width test.
    EXPECT_TRUE(*fast == *slow) << what;
    auto viaSerialize = plist::serialize(root, plist::Format::Binary);
    ASSERT_TRUE(viaSerialize.has_value()) << what;
    EXPECT_TRUE(*viaSerialize == *slow) << what << ": serialize took another path";
}

// The last 32 bytes of a binary property list are its trailer, and `at` counts from its start:
// byte 6 is the offset width, byte 7 the reference width. The data must hold at least 32 bytes, or
// the index wraps around.
std::uint8_t trailerByte(const plist::Data& d, std::size_t at) { return d[d.size() - 32 + at]; }

TEST(BinaryPlistWriter, EveryKindAndSizeOfValueAsLibplistWritesIt) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double fmax = std::numeric_limits<float>::max();
    struct Case {
        const char* what;
        Value value;
    };
    // The cases sit where the encoding changes: integers at 255/256 and 65535/65536, counts at
    // 14/15, where the length no longer fits in the marker byte, and reals that a float holds
    // exactly, such as 1.5, against those that need a double, such as 0.1.
    const Case cases[] = {
        {"int 0", 0},
        {"int 255", 255},
        {"int 256", 256},
        {"int 65535", 65535},
        {"int 65536 (3 bytes, written in 4)", 65536},
        {"int 2^24", 1 << 24},
        {"int 2^32 - 1", 0xFFFFFFFFu},
        {"int 2^32", 1LL << 32},
        {"int max", std::numeric_limits<long long>::max()},
        {"int -1", -1},
        {"int min", std::numeric_limits<long long>::min()},
        {"real 0", 0.0},
        {"real -0", -0.0},
        {"real 1.5 (a float)", 1.5},
        {"real 0.1 (a double)", 0.1},
        {"real float max", fmax},
        {"real past float", 1e300},
        {"real -past float", -1e300},
        {"real inf", inf},
        {"real -inf", -inf},
        {"real nan", nan},
        {"real tiny", 1e-300},
        {"bool yes", true},
        {"bool no", false},
        {"uid 0", plist::Uid{0}},
        {"uid 255", plist::Uid{255}},
        {"uid 256", plist::Uid{256}},
        {"uid 65536", plist::Uid{65536}},
        {"uid 2^32 - 1", plist::Uid{0xFFFFFFFFu}},
        {"string empty", ""},
        {"string 14", std::string(14, 'a')},
        {"string 15", std::string(15, 'a')},
        {"string 300", std::string(300, 'b')},
        {"string 70000", std::string(70000, 'c')},
        {"string e acute", "caf\xC3\xA9"},
        {"string CJK", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"string emoji", "\xF0\x9F\x8E\xB9 piano"},
        {"string U+FFFF", "\xEF\xBF\xBF"},
        {"string U+10FFFF", "\xF4\x8F\xBF\xBF"},
        {"string 20 non-ASCII", std::string(10, 'x') + std::string(10, 'y') + "\xC3\xA9"},
        {"data empty", plist::Data{}},
        {"data 14", plist::Data(14, 7)},
        {"data 15", plist::Data(15, 7)},
        {"data 70000", plist::Data(70000, 9)},
        {"array empty", plist::Array{}},
        {"array 14", plist::Array(14, Value("e"))},
        {"array 15", plist::Array(15, Value(1.25))},
        {"dict empty", plist::Dictionary{}},
        {"dict non-ASCII key", plist::Dictionary{{"\xC3\xA9t\xC3\xA9", 1}}},
    };
    for (const Case& c : cases) {
        // The writer declines a scalar as root, so each value is wrapped in a container before the
        // comparison.
        expectSameBytes(plist::Array{c.value}, std::string("array of ") + c.what);
        // The string "k" under "z" repeats the text of the other key, so each of these
        // dictionaries also holds a key and a string that must stay two objects.
        expectSameBytes(plist::Dictionary{{"k", c.value}, {"z", "k"}}, std::string("dict of ") + c.what);
    }
    plist::Dictionary wide;
    // Twenty entries need a separate count, while i % 3 gives only the integers 0, 1 and 2, so
    // three value objects serve twenty keys.
    for (int i = 0; i < 20; ++i) wide["key " + std::to_string(i)] = i % 3;
    expectSameBytes(wide, "dict of 20 keys");
}

TEST(BinaryPlistWriter, SharedValuesAndKeysAreWrittenOnceLikeLibplist) {
    // Equal integers, reals, bools, UIDs and strings are one object each; a
    // key and a string of one text stay two; a key used in two dictionaries
    // is one; equal arrays are written twice.
    plist::Dictionary inner{{"name", "name"}, {"n", 3}, {"u", plist::Uid{3}}, {"r", 3.0}};
    // The two data values differ in their last byte because equal data would make the writer step
    // aside. The number 3 appears as an integer, a real and a UID, which must not be merged across
    // kinds.
    plist::Array root{Value(3), Value(3), Value(3.0), Value(true), Value(true), Value(plist::Uid{3}),
                      Value("name"), Value("name"), Value(inner), Value(inner), Value(plist::Data{1, 2}),
                      Value(plist::Data{1, 3}), Value(plist::Array{Value(1)}), Value(plist::Array{Value(1)}),
                      Value(-0.0), Value(0.0), Value(0)};
    expectSameBytes(root, "shared values");
    auto bytes = plist::writeBinaryPlist(root, kDepth);
    ASSERT_TRUE(bytes);
    // root, 3, 3.0, true, UID 3, "name", inner's keys and ... : far fewer
    // objects than values.
    const std::uint64_t objects = bytes->at(bytes->size() - 32 + 15);
    // The byte read above is the lowest of the trailer's big-endian object count, so it is the
    // full count only below 256. Without any sharing there would be 36 objects here: the root, its
    // 17 elements, 8 in each copy of inner and 1 in each small array.
    EXPECT_LT(objects, 30u);
}

TEST(BinaryPlistWriter, ReferenceAndOffsetWidthsPastEachBoundary) {
    struct Case {
        const char* what;
        int distinctIntegers;  // objects in the table: one more (the array)
        std::size_t dataBytes;
        std::uint8_t refSize, offsetSize;
    };
    // The reference width follows the number of objects, not the highest index: with 256 objects
    // index 255 would fit in one byte, yet two are expected. The offset width follows the file
    // size: 254 small integers already push offsets past 255, hence 2 in the second case.
    const Case cases[] = {
        {"10 objects, a small file", 9, 0, 1, 1},
        {"255 objects", 254, 0, 1, 2},
        {"256 objects", 255, 0, 2, 2},
        {"65535 objects", 65534, 0, 2, 3},
        {"65536 objects", 65535, 0, 3, 3},
        {"a 64 KB file", 10, 70000, 1, 3},
        {"a 16 MB file", 10, std::size_t{1} << 24, 1, 4},
    };
    for (const Case& c : cases) {
        plist::Array root;
        for (int i = 0; i < c.distinctIntegers; ++i) root.emplace_back(i);
        // The data replaces the last integer, so the object count stays the same and only the file
        // grows. With 2^24 bytes of data the objects end past what a three-byte offset can reach.
        if (c.dataBytes) root.back() = plist::Data(c.dataBytes, 1);
        expectSameBytes(root, c.what);
        auto bytes = plist::writeBinaryPlist(root, kDepth);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(trailerByte(*bytes, 7), c.refSize) << c.what;
        EXPECT_EQ(trailerByte(*bytes, 6), c.offsetSize) << c.what;
    }
}

// A seeded random document of every kind the writer handles.
Value randomValue(std::mt19937& rng, int depth) {
    // Kinds 7 and 8 are the containers. From depth 5 on the range stops at 6, so only scalars are
    // drawn and the recursion ends.
    std::uniform_int_distribution<int> kind(0, depth > 4 ? 6 : 8);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // With only eight texts, strings repeat often within a document, which exercises the sharing
    // of equal strings.
    const char* const texts[] = {"", "a", "NS.objects", "$class", "caf\xC3\xA9", "long enough to need a count",
                                 "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "x"};
    switch (kind(rng)) {
        // A 32-bit draw moved left by up to 39 bits can reach the top bit of the 64, so this case
        // gives large negative numbers as well as positive ones.
        case 0: return Value(static_cast<long long>(static_cast<std::uint64_t>(rng()) << pick(40)));
        case 1: return Value(-static_cast<long long>(pick(1000)));
        // The first form gives multiples of 0.5 from 0 to 4, which fit a float and repeat. The
        // second carries up to 32 significant bits, where a float holds 24.
        case 2: return Value(pick(2) ? 0.5 * pick(9) : std::ldexp(static_cast<double>(rng()), -pick(60)));
        case 3: return Value(pick(2) == 0);
        case 4: return Value(plist::Uid{static_cast<std::uint64_t>(pick(70000))});
        case 5: return Value(texts[pick(8)]);
        case 6: {
            // Every data value differs (equal ones are left to libplist).
            static std::uint32_t serial = 0;
            plist::Data d(static_cast<std::size_t>(pick(40)), static_cast<std::uint8_t>(pick(256)));
            // The counter runs on across documents and its four bytes end the value, so two values
            // of one length differ in their tail even when length and filler are drawn alike.
            const std::uint32_t id = ++serial;
            for (int b = 0; b < 4; ++b) d.push_back(static_cast<std::uint8_t>(id >> (8 * b)));
            return Value(std::move(d));
        }
        case 7: {
            plist::Array a;
            for (int i = pick(20); i > 0; --i) a.push_back(randomValue(rng, depth + 1));
            return Value(std::move(a));
        }
        default: {
            plist::Dictionary d;
            // There are 40 possible keys, so a key can be drawn twice; the later value then
            // replaces the earlier one and the dictionary has fewer entries than draws.
            for (int i = pick(20); i > 0; --i) d[texts[pick(8)] + std::to_string(pick(5))] = randomValue(rng, depth + 1);
            return Value(std::move(d));
        }
    }
}

TEST(BinaryPlistWriter, RandomDocumentsAsLibplistWritesThem) {
    // The standard fixes the engine's sequence but not that of uniform_int_distribution, so this
    // seed repeats its documents with one standard library and may give others with another.
    std::mt19937 rng(2026);
    for (int doc = 0; doc < 300; ++doc) {
        plist::Array root;
        // Counting down to 0 inclusive gives 1 to 12 elements, so the root array is not empty.
        for (int i = static_cast<int>(rng() % 12); i >= 0; --i) root.push_back(randomValue(rng, 0));
        expectSameBytes(doc % 2 ? Value(root) : Value(plist::Dictionary{{"root", root}, {"$top", doc}}),
                        "document " + std::to_string(doc));
        // An ASSERT inside expectSameBytes returns from that helper only, so the loop has to ask
        // for the failure itself to stop.
        if (HasFatalFailure()) return;
    }
}

TEST(BinaryPlistWriter, WhatItLeavesToLibplistSerialisesAsBefore) {
    struct Case {
        const char* what;
        Value value;
    };
    // The strings with a NUL are built with an explicit length, since a plain literal would end at
    // "a". The bytes C0 AF are a two-byte form of "/", and ED A0 80 would be U+D800; UTF-8 allows
    // neither. The wide UID needs 34 bits.
    const Case cases[] = {
        {"scalar root", Value(3)},
        {"date", plist::Array{Value(plist::Date{725846400.5})}},
        {"null", plist::Array{Value()}},
        {"string with NUL", plist::Array{Value(std::string("a\0b", 3))}},
        {"key with NUL", plist::Dictionary{{std::string("a\0b", 3), 1}}},
        {"bad UTF-8", plist::Array{Value("\xFF\xFE")}},
        {"overlong UTF-8", plist::Array{Value("\xC0\xAF")}},
        {"UTF-8 surrogate", plist::Array{Value("\xED\xA0\x80")}},
        {"cut UTF-8", plist::Array{Value("ab\xE4\xB8")}},
        {"wide UID", plist::Array{Value(plist::Uid{1ull << 33})}},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(plist::writeBinaryPlist(c.value, kDepth).has_value()) << c.what;
        plist::PlistError a = plist::PlistError::None, b = plist::PlistError::None;
        auto viaSerialize = plist::serialize(c.value, plist::Format::Binary, &a);
        auto viaLibplist = plist::serializeThroughLibplist(c.value, plist::Format::Binary, &b);
        // libplist may accept or refuse a case. Either way serialize() must give the same result
        // and the same error code.
        EXPECT_EQ(viaSerialize, viaLibplist) << c.what;
        EXPECT_EQ(a, b) << c.what;
    }
    // Equal data anywhere: libplist's bytes depend on where its nodes lie, so
    // only the content is checked.
    const Value twice = plist::Dictionary{{"a", plist::Data{1, 2}}, {"b", plist::Array{Value(plist::Data{1, 2})}}};
    EXPECT_FALSE(plist::writeBinaryPlist(twice, kDepth).has_value());
    auto written = plist::serialize(twice, plist::Format::Binary);
    ASSERT_TRUE(written);
    EXPECT_EQ(plist::parse(*written), std::optional<Value>(twice));

    // The loop leaves 601 nested arrays, past the limit of 512. Here serialize() must fail as
    // well, not succeed by way of libplist.
    Value v = plist::Array{};
    for (int i = 0; i < 600; ++i) v = plist::Array{v};
    EXPECT_FALSE(plist::writeBinaryPlist(v, kDepth).has_value());
    plist::PlistError err = plist::PlistError::None;
    EXPECT_FALSE(plist::serialize(v, plist::Format::Binary, &err).has_value());
    EXPECT_EQ(err, plist::PlistError::Malformed);
}

TEST(BinaryPlistWriter, PlistlibReadsWideTablesAndUtf16Strings) {
    NW_REQUIRE_PYTHON("plistlib");
    nw::testing::TestHome home;
    plist::Array many;
    for (int i = 0; i < 70000; ++i) many.emplace_back(i);
    // The 70000 integers need three-byte references. In the name, the accented letter takes one
    // UTF-16 unit and the emoji a surrogate pair, so both forms reach plistlib.
    const plist::Dictionary root{{"many", many}, {"name", "caf\xC3\xA9 \xF0\x9F\x8E\xB9"}, {"half", 0.5}};
    const auto path = home.root() / "wide.plist";
    ASSERT_TRUE(plist::writeFile(path, root, plist::Format::Binary));
    auto r = nw::testing::runPython(
        "import plistlib,sys\n"
        "d = plistlib.load(open(sys.argv[1],'rb'))\n"
        "print(len(d['many']), d['many'][69999], d['name'].encode('unicode_escape').decode(), d['half'])\n",
        {path.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The script prints the name through unicode_escape, so the output is plain ASCII whatever
    // encoding Python picks for its standard output.
    EXPECT_EQ(r.out, "70000 69999 caf\\xe9 \\U0001f3b9 0.5\n");
}

}  // namespace
