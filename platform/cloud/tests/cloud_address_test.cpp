// File addresses: the encoding table, checked against Python's urllib as an
// independent encoder, and the way back.
#include <gtest/gtest.h>

#include "platform/cloud/CloudAddress.h"
#include "platform/testing/Process.h"

namespace nw::cloud {
namespace {

struct AddressCase {
    const char* path;
    const char* url;
};

// "É" decomposed (NFD): E + U+0301 COMBINING ACUTE ACCENT (CC 81).
const AddressCase kCases[] = {
    {"/tmp/Song.nwv1", "file:///tmp/Song.nwv1"},
    {"/tmp/My Song.nwv1", "file:///tmp/My%20Song.nwv1"},
    {"/tmp/100%.nwv2", "file:///tmp/100%25.nwv2"},
    {"/tmp/E\xCC\x81tude 1.nwv1", "file:///tmp/E%CC%81tude%201.nwv1"},
    {"/tmp/\xC3\x89tude.nwv1", "file:///tmp/%C3%89tude.nwv1"},
    {"/a-b.c_d~e/AZaz09", "file:///a-b.c_d~e/AZaz09"},
    {"/x/#?&+=:;@!$'()*,[]", "file:///x/%23%3F%26%2B%3D%3A%3B%40%21%24%27%28%29%2A%2C%5B%5D"},
    {"/root/Documents/", "file:///root/Documents/"},
};

TEST(CloudAddress, EncodesEveryByteButTheUnreservedAndSlash) {
    for (const auto& c : kCases) {
        EXPECT_EQ(fileUrlForPath(c.path), c.url) << c.path;
    }
}

TEST(CloudAddress, RoundTripsEveryCase) {
    for (const auto& c : kCases) {
        auto path = pathForFileUrl(fileUrlForPath(c.path));
        ASSERT_TRUE(path) << c.path;
        EXPECT_EQ(path->native(), c.path);
    }
    // Lower-case escapes decode too; a stray "%" stays as it is.
    EXPECT_EQ(pathForFileUrl("file:///a%c3%a9b")->native(), "/a\xC3\xA9" "b");
    EXPECT_EQ(pathForFileUrl("file:///a%2")->native(), "/a%2");
    EXPECT_EQ(pathForFileUrl("file:///a%zz")->native(), "/a%zz");
}

TEST(CloudAddress, RefusesAnythingButAnAbsoluteFileUrl) {
    for (const char* url : {"", "http:///tmp/x", "file:/tmp/x", "file://host/tmp", "FILE:///tmp/x", "/tmp/x"}) {
        EXPECT_FALSE(pathForFileUrl(url)) << url;
    }
}

// Every byte value 1..255 in a path, against urllib.parse.quote (which keeps
// exactly the unreserved characters and "/" and writes upper-case hex).
TEST(CloudAddress, MatchesPythonQuoteOnEveryByte) {
    NW_REQUIRE_PYTHON("urllib.parse");
    std::string path = "/";
    for (int b = 1; b < 256; ++b) path.push_back(static_cast<char>(b));
    auto result = testing::runPython(
        "import sys, urllib.parse\n"
        "data = sys.stdin.buffer.read()\n"
        "sys.stdout.write('file://' + urllib.parse.quote(data, safe='/'))\n",
        {}, path);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(fileUrlForPath(path), result.out);
    EXPECT_EQ(pathForFileUrl(result.out)->native(), path);
}

}  // namespace
}  // namespace nw::cloud
