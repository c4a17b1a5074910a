// Putting a new file in place of an old one: the old path ends with the new
// bytes and nothing else is left in either folder, or the old file stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "instrument/FileDataCtr.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/TestHome.h"

namespace nw::instrument {
namespace {

namespace fs = std::filesystem;
using nw::testing::readFile;
using nw::testing::textBytes;
using nw::testing::writeFile;

std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(ReplaceFile, TheOldPathGetsTheNewBytesOrKeepsItsOwn) {
    struct Case {
        const char* newName;
        const char* besideOld;  // a file already in the old file's folder, or ""
        bool newExists;
        bool ok;
    };
    const Case cases[] = {
        {"new.mid", "", true, true},
        {"song.mid", "", true, true},          // the new file's name is the old one's
        {"new.mid", "new.mid", true, true},    // its own name is taken beside the old one
        {"new.mid", "", false, false},         // nothing to move: the old file stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.newName << " " << c.besideOld << " " << c.newExists);
        nw::testing::TestHome home;
        const fs::path a = home.tmp() / "a", b = home.tmp() / "b";
        fs::create_directories(a);
        fs::create_directories(b);
        writeFile(a / "song.mid", textBytes("old"));
        if (*c.besideOld) writeFile(a / c.besideOld, textBytes("other"));
        if (c.newExists) writeFile(b / c.newName, textBytes("new bytes"));
        EXPECT_EQ(FileDataCtr::replaceFile(a / "song.mid", b / c.newName), c.ok);
        EXPECT_EQ(readFile(a / "song.mid"), textBytes(c.ok ? "new bytes" : "old"));
        std::vector<std::string> expected{"song.mid"};
        if (*c.besideOld) expected.insert(expected.begin(), c.besideOld);
        EXPECT_EQ(names(a), expected);
        if (*c.besideOld) {
            EXPECT_EQ(readFile(a / c.besideOld), textBytes("other"));
        }
        EXPECT_TRUE(names(b).empty());
    }
}

}  // namespace
}  // namespace nw::instrument
