/*
 * Tests reading and writing property lists: values survive both formats, Python's plistlib agrees
 * on integers, and bad input ends in a specific PlistError. sample() supplies the common value
 * tree. Small builders further down assemble binary and XML files by hand, which gives the last
 * test control over nesting, sharing and cycles.
 */
#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlistIO.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace plist = nw::plist;
using plist::Value;

namespace {

// The integers sit where a wrong width or sign shows: 0xFFFFFFFE would come back as -2 through a
// signed 32-bit type. 0.1 has no exact binary form, so the XML text needs enough digits to give
// the same double again.
Value sample() {
    return plist::Dictionary{
        {"int", 42},
        {"negative", -5},
        {"min", static_cast<long long>(INT64_MIN)},
        {"max", static_cast<long long>(INT64_MAX)},
        {"unsigned32", 0xFFFFFFFEu},
        {"real", 0.1},
        {"bool", false},
        {"string", "caf\xC3\xA9"},
        {"data", plist::Data{0, 1, 2, 255}},
        {"date", plist::Date{725846400.0}},  // whole seconds: all an XML date holds
        {"array", plist::Array{Value(1), Value("two"), Value(plist::Array{})}},
        {"empty", plist::Dictionary{}},
    };
}

}  // namespace

TEST(PlistIO, RoundTripsBinaryAndXml) {
    for (auto format : {plist::Format::Binary, plist::Format::Xml}) {
        // Starts as an error so the check for None below proves that success writes it.
        plist::PlistError err = plist::PlistError::Malformed;
        auto bytes = plist::serialize(sample(), format, &err);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(err, plist::PlistError::None);
        auto back = plist::parse(*bytes, &err);
        ASSERT_TRUE(back) << plist::toString(err);
        EXPECT_EQ(*back, sample());
        // Integer, real and bool stay apart.
        EXPECT_TRUE(back->find("int")->asInteger());
        EXPECT_TRUE(back->find("real")->asReal());
        EXPECT_TRUE(back->find("bool")->asBool());
    }
}

TEST(PlistIO, SignedIntegersAsPlistlibSeesThem) {
    NW_REQUIRE_PYTHON("plistlib");
    nw::testing::TestHome home;
    for (auto format : {plist::Format::Binary, plist::Format::Xml}) {
        const auto path = home.root() / "ints.plist";
        ASSERT_TRUE(plist::writeFile(path, sample(), format));
        // plistlib reads binary integers of 1, 2 or 4 bytes as unsigned and wider ones as signed,
        // so -5 prints correctly only if it was stored in at least 8 bytes.
        auto r = nw::testing::runPython(
            "import plistlib,sys\n"
            "d = plistlib.load(open(sys.argv[1],'rb'))\n"
            "print(d['negative'], d['min'], d['max'], d['unsigned32'])\n",
            {path.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "-5 -9223372036854775808 9223372036854775807 4294967294\n");
    }
}

TEST(PlistIO, WideIntegersFromOtherWritersAreRefused) {
    NW_REQUIRE_PYTHON("plistlib");
    nw::testing::TestHome home;
    // 2^63 and 2^64-1 need plistlib's 16-byte form; 2^63-1 still fits 8 bytes.
    struct Case {
        const char* fmt;
        // A Python expression, pasted into the script below and evaluated there.
        const char* value;
        bool wide;
    };
    // XML has no byte width, yet 2**64-1 is refused there too, as it exceeds INT64_MAX; -2**63
    // equals INT64_MIN and passes.
    for (const Case& c : {Case{"FMT_BINARY", "2**63", true}, Case{"FMT_BINARY", "2**64-1", true},
                          Case{"FMT_BINARY", "2**63-1", false}, Case{"FMT_XML", "2**64-1", true},
                          Case{"FMT_XML", "-2**63", false}}) {
        const auto path = home.root() / "wide.plist";
        auto made = nw::testing::runPython(std::string("import plistlib,sys\n"
                                                       "open(sys.argv[1],'wb').write(plistlib.dumps({'n': ") +
                                               c.value + "}, fmt=plistlib." + c.fmt + "))\n",
                                           {path.string()});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        plist::PlistError err = plist::PlistError::None;
        auto v = plist::readFile(path, &err);
        EXPECT_EQ(!v, c.wide) << c.fmt << " " << c.value;
        EXPECT_EQ(err, c.wide ? plist::PlistError::WideInteger : plist::PlistError::None) << c.value;
    }
}

TEST(PlistIO, BadInputAndUnwritableValuesGiveErrors) {
    auto good = *plist::serialize(sample(), plist::Format::Binary);
    plist::PlistError err = plist::PlistError::None;
    // Nothing at all, the 8-byte header alone, half the file, and all but the last byte of the
    // trailer.
    for (std::size_t cut : {std::size_t{0}, std::size_t{8}, good.size() / 2, good.size() - 1}) {
        plist::Data truncated(good.begin(), good.begin() + static_cast<long>(cut));
        EXPECT_FALSE(plist::parse(truncated, &err)) << cut;
        EXPECT_EQ(err, plist::PlistError::Malformed) << cut;
    }
    const std::string junk = "<plist><dict><key>a</key>";
    EXPECT_FALSE(plist::parse(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size(), &err));
    EXPECT_EQ(err, plist::PlistError::Malformed);

    // A NUL inside a string: libplist would abort on reading it, and cut it
    // short on writing it.
    auto nul = *plist::serialize(plist::Dictionary{{"key", "xzy"}}, plist::Format::Binary);
    // Patching one byte in place keeps the lengths and offsets valid, so the NUL is the sole
    // reason for the refusal.
    for (auto& b : nul)
        if (b == 'z') b = 0;
    EXPECT_FALSE(plist::parse(nul, &err));
    EXPECT_EQ(err, plist::PlistError::Malformed);

    // The explicit lengths matter: built from the literals alone, the strings would stop at the
    // NUL and be writable.
    for (const Value& v : {Value(plist::Array{Value()}), Value(plist::Array{Value(std::string("a\0b", 3))}),
                           Value(plist::Dictionary{{std::string("k\0", 2), 1}})}) {
        EXPECT_FALSE(plist::serialize(v, plist::Format::Binary, &err));
        EXPECT_EQ(err, plist::PlistError::Unsupported);
    }

    nw::testing::TestHome home;
    EXPECT_FALSE(plist::readFile(home.root() / "missing.plist", &err));
    EXPECT_EQ(err, plist::PlistError::ReadFailed);
    EXPECT_FALSE(plist::writeFile(home.root() / "no" / "such" / "folder.plist", sample(), plist::Format::Binary, &err));
    EXPECT_EQ(err, plist::PlistError::WriteFailed);
}

namespace {

// A binary property list from raw object encodings; object 0 is the top.
plist::Data binaryPlist(const std::vector<plist::Data>& objects) {
    plist::Data out{'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    auto be = [&](std::uint64_t v, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    std::vector<std::uint64_t> offsets;
    for (const auto& o : objects) {
        // Offsets count from the start of the file, so the first object is at 8, right after the
        // header.
        offsets.push_back(out.size());
        out.insert(out.end(), o.begin(), o.end());
    }
    const std::uint64_t table = out.size();
    for (auto off : offsets) be(off, 4);
    // The trailer is 32 bytes: 6 of padding, the two sizes, then object count, top object and
    // table position at 8 bytes each.
    out.insert(out.end(), 6, 0);
    out.push_back(4);  // offset size
    out.push_back(4);  // reference size
    be(objects.size(), 8);
    be(0, 8);
    be(table, 8);
    return out;
}

void appendBigEndian32(plist::Data& out, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// An array of `refs` (4-byte references), or a data object of `size` bytes,
// each with its count in a 4-byte integer after the marker.
plist::Data arrayOf(const std::vector<std::uint32_t>& refs) {
    // The low half F of the marker says the count follows as its own integer. Four-byte references
    // let nestedBinary address 200000 objects, where two bytes would end at 65535.
    plist::Data o{0xAF, 0x12};
    appendBigEndian32(o, static_cast<std::uint32_t>(refs.size()));
    for (std::uint32_t r : refs) appendBigEndian32(o, r);
    return o;
}
plist::Data dataOf(std::uint32_t size) {
    plist::Data o{0x4F, 0x12};
    appendBigEndian32(o, size);
    o.insert(o.end(), size, 0x5A);
    return o;
}

// Object i refers to object i + 1 and the last is an empty array: 3 levels give 0 -> 1 -> 2. Each
// further level costs just 14 bytes, 10 for the object and 4 for its offset.
plist::Data nestedBinary(std::uint32_t levels) {
    std::vector<plist::Data> objects;
    for (std::uint32_t i = 0; i + 1 < levels; ++i) objects.push_back(arrayOf({i + 1}));
    objects.push_back(arrayOf({}));
    return binaryPlist(objects);
}

plist::Data nestedXml(std::size_t levels) {
    std::string x = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    // The self-closed innermost array is a level too, so 3 levels open and close 2 tags around it.
    for (std::size_t i = 0; i + 1 < levels; ++i) x += "<array>";
    x += "<array/>";
    for (std::size_t i = 0; i + 1 < levels; ++i) x += "</array>";
    x += "</plist>";
    return plist::Data(x.begin(), x.end());
}

}  // namespace

TEST(PlistIO, HostileNestingAndSharingAreRefusedNotFollowed) {
    // libplist recurses through binary containers and frees parsed trees
    // recursively, and copies an object for each reference to it: these small
    // files would overflow its stack or ask for gigabytes.
    struct Case {
        const char* what;
        plist::Data bytes;
        bool parses;
    };
    // 513 and 514 pin the depth limit from both sides in each format. For sharing, the expanded
    // size counts: 300 references to 1 MiB would grow to 300 MiB from a file just over 1 MiB,
    // while 1000 to 1 KiB come to about 1 MiB and pass. In the last case objects 0 and 1 refer to
    // each other, so following them would never end.
    const Case cases[] = {
        {"binary, 200000 levels", nestedBinary(200000), false},
        {"binary, 513 levels (as deep as we go)", nestedBinary(513), true},
        {"binary, 514 levels", nestedBinary(514), false},
        {"XML, a million levels", nestedXml(1000000), false},
        {"XML, 513 levels", nestedXml(513), true},
        {"XML, 514 levels", nestedXml(514), false},
        {"1 MiB of data referenced 300 times", binaryPlist({arrayOf(std::vector<std::uint32_t>(300, 1)), dataOf(1 << 20)}),
         false},
        {"1 KiB of data referenced 1000 times", binaryPlist({arrayOf(std::vector<std::uint32_t>(1000, 1)), dataOf(1024)}),
         true},
        {"an array holding itself", binaryPlist({arrayOf({1}), arrayOf({0})}), false},
    };
    for (const Case& c : cases) {
        // Set to a code that no case expects, so parse must write both None and Malformed itself.
        plist::PlistError err = plist::PlistError::WriteFailed;
        auto v = plist::parse(c.bytes, &err);
        EXPECT_EQ(v.has_value(), c.parses) << c.what;
        EXPECT_EQ(err, c.parses ? plist::PlistError::None : plist::PlistError::Malformed) << c.what;
    }
}
