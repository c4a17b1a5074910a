// The app's start from outside: the home folders, the ready line, a window
// that runs until a stop signal, the one-line refusals (no display, no home,
// an unusable home) and the tool conventions of its command line.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;

TEST(NoteweaveStart, CreatesHomeFoldersInEmptyHome) {
    // Offscreen, the app opens its window and runs until told to stop; each
    // stop signal ends it cleanly.
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        nw::testing::TestHome home;
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        nw::testing::ChildProcess app({NW_NOTEWEAVE_BIN}, std::chrono::seconds(30));
        ASSERT_TRUE(app.started());
        const auto ready = app.waitFor([](const std::string& l) { return l.find(" ready") != std::string::npos; },
                                       std::chrono::seconds(10));
        ASSERT_TRUE(ready) << app.standardError();
        EXPECT_NE(ready->find(home.home().string()), std::string::npos) << *ready;
        for (const char* sub : {"Documents", "Library", "Library/Caches"})
            EXPECT_TRUE(fs::is_directory(home.home() / sub)) << sub;
        std::this_thread::sleep_for(std::chrono::seconds(2));
        ASSERT_TRUE(app.running()) << "the app keeps running with its window: " << app.standardError();
        ASSERT_TRUE(app.signal(sig));
        EXPECT_EQ(app.wait(std::chrono::seconds(5)), 0) << "a clean exit within 5 s: " << app.standardError();
    }
}

TEST(NoteweaveStart, WithoutADisplayItExitsWithOneLine) {
    nw::testing::TestHome home;
    const auto r = nw::testing::runProcess(
        {"env", "-u", "QT_QPA_PLATFORM", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", NW_NOTEWEAVE_BIN});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.err.rfind("noteweave: no display", 0), 0u) << r.err;
    // An empty variable is no display either.
    const auto empty = nw::testing::runProcess(
        {"env", "-u", "QT_QPA_PLATFORM", "-u", "WAYLAND_DISPLAY", "DISPLAY=", NW_NOTEWEAVE_BIN});
    EXPECT_EQ(empty.exitCode, 1) << empty.err;
    // Help needs no display.
    const auto help = nw::testing::runProcess(
        {"env", "-u", "QT_QPA_PLATFORM", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", NW_NOTEWEAVE_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_EQ(help.out.rfind("usage: noteweave", 0), 0u) << help.out;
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
