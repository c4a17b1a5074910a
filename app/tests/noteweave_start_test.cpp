#include <gtest/gtest.h>

#include <filesystem>

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;

TEST(NoteweaveStart, CreatesHomeFoldersInEmptyHome) {
    nw::testing::TestHome home;
    const auto r = nw::testing::runProcess({NW_NOTEWEAVE_BIN});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(home.home().string()), std::string::npos) << r.out;
    for (const char* sub : {"Documents", "Library", "Library/Caches"})
        EXPECT_TRUE(fs::is_directory(home.home() / sub)) << sub;
}

TEST(NoteweaveStart, ReportsAnUnusableHome) {
    nw::testing::TestHome home;
    const fs::path file = home.root() / "plain-file";
    { std::FILE* f = std::fopen(file.c_str(), "w"); std::fclose(f); }
    ::setenv("NOTEWEAVE_HOME", file.c_str(), 1);
    const auto r = nw::testing::runProcess({NW_NOTEWEAVE_BIN});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot prepare the home folder"), std::string::npos) << r.err;
}
