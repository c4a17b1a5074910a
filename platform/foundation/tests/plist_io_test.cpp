#include <gtest/gtest.h>

#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/PlistIO.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace plist = nw::plist;
using plist::Value;

namespace {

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
        const char* value;
        bool wide;
    };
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
    for (auto& b : nul)
        if (b == 'z') b = 0;
    EXPECT_FALSE(plist::parse(nul, &err));
    EXPECT_EQ(err, plist::PlistError::Malformed);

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
