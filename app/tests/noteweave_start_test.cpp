#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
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

TEST(NoteweaveStart, LoadsTheFrameworkAtLaunch) {
    // The dynamic section of the app itself, not of some test program.
    const auto r = nw::testing::runProcess({"readelf", "-d", NW_NOTEWEAVE_BIN});
    ASSERT_EQ(r.exitCode, 0) << "readelf (binutils) is needed: " << r.err;
    EXPECT_NE(r.out.find("(NEEDED)             Shared library: [libArrangio.so]"), std::string::npos) << r.out;
}

TEST(NoteweaveStart, HelpAndUsageErrorsFollowTheToolConventions) {
    nw::testing::TestHome home;
    const auto help = nw::testing::runProcess({NW_NOTEWEAVE_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.out.rfind("usage: noteweave", 0), 0u) << help.out;
    const auto bogus = nw::testing::runProcess({NW_NOTEWEAVE_BIN, "--bogus"});
    EXPECT_EQ(bogus.exitCode, 2);
    EXPECT_NE(bogus.err.find("--bogus"), std::string::npos) << bogus.err;
    EXPECT_FALSE(fs::exists(home.home() / "Documents")) << "a usage error starts nothing";
}

TEST(NoteweaveStart, RefusesToStartWithoutAHome) {
    // A user the password database does not know, with no HOME: the start-up
    // must refuse instead of falling back to a folder every user shares.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the app as a user without a password entry";
    nw::testing::TestHome home;
    const std::string uid = "54321";
    const auto probe = nw::testing::runProcess({"getent", "passwd", uid});
    ASSERT_NE(probe.exitCode, 0) << "user " << uid << " exists here: " << probe.out;
    const auto r = nw::testing::runProcess({"setpriv", "--reuid=" + uid, "--regid=" + uid, "--clear-groups", "env",
                                            "-u", "HOME", "-u", "NOTEWEAVE_HOME", "-u", "XDG_DATA_HOME",
                                            NW_NOTEWEAVE_BIN});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("no home folder"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out.find("/tmp/noteweave"), std::string::npos) << r.out;
}
