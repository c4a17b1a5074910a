// Real crashes inside the start-up's guarded loads: nw-startup is killed
// where it says it paused, and the next run must not repeat that load. The
// defaults file is read with the system python's plistlib; project files are
// compared byte for byte.
#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kReadGuards = R"PY(
import plistlib, sys
d = plistlib.load(open(sys.argv[1], 'rb'))
for k in ('app_settings_load_result', 'project_load_result'):
    print(k, d.get(k, 'absent'))
)PY";

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StartupCrash : public ::testing::Test {
protected:
    nw::testing::TestHome home;
    fs::path documents() const { return home.home() / "Documents"; }
    fs::path editing() const { return documents() / ".editing.nwv1"; }

    // Runs until the pause line, then SIGKILL.
    void crashIn(const std::string& load) {
        nw::testing::ChildProcess child({NW_STARTUP_BIN, home.home().string(), "--pause-in", load}, 60s);
        ASSERT_TRUE(child.started());
        ASSERT_TRUE(child.waitForLine("paused in " + load, 60s)) << child.standardError();
        ASSERT_TRUE(child.signal(SIGKILL));
        child.wait(10s);
    }
    // A whole run; its output lines.
    std::vector<std::string> runToEnd() {
        nw::testing::ChildProcess child({NW_STARTUP_BIN, home.home().string()}, 60s);
        child.waitFor([](const std::string& l) { return l.rfind("project_load_result", 0) == 0; }, 60s);
        EXPECT_EQ(child.wait(30s), 0) << child.standardError();
        return child.lines();
    }
    std::string guardsOnDisk() {
        const auto r = nw::testing::runPython(kReadGuards, {(home.home() / "Library/Preferences/noteweave.plist").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    void writeProject(const fs::path& to) {
        fs::create_directories(to.parent_path());
        const auto r = nw::testing::runProcess({NW_MKDEMO_BIN, to.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    static bool has(const std::vector<std::string>& lines, const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(StartupCrash, InTheSettingsLoadTheNextRunResetsAndGoesOn) {
    NW_REQUIRE_PYTHON();
    fs::create_directories(home.home());
    crashIn("settings-load");
    EXPECT_NE(guardsOnDisk().find("app_settings_load_result False"), std::string::npos) << guardsOnDisk();
    const auto lines = runToEnd();
    for (const char* step : {"step 4", "step 5", "step 9"}) EXPECT_TRUE(has(lines, step)) << step;
    EXPECT_TRUE(has(lines, "app_settings_load_result true"));
    EXPECT_TRUE(has(lines, "project_load_result true"));
    EXPECT_EQ(guardsOnDisk(), "app_settings_load_result True\nproject_load_result True\n");
}

TEST_F(StartupCrash, InTheProjectLoadTheCopyIsKeptAsideNeverOverAnEarlierOne) {
    NW_REQUIRE_PYTHON();
    writeProject(editing());
    const std::string first = bytesOf(editing());
    crashIn("project-load");
    EXPECT_NE(guardsOnDisk().find("project_load_result False"), std::string::npos);
    auto lines = runToEnd();
    EXPECT_EQ(bytesOf(documents() / ".backup.nwv1"), first);
    for (const char* step : {"step 6", "step 7", "step 8"}) EXPECT_FALSE(has(lines, step)) << step;
    EXPECT_TRUE(has(lines, "step 9"));
    EXPECT_TRUE(has(lines, "project_load_result true"));

    // A second crashed copy, with the first still aside.
    fs::remove(editing());
    writeProject(editing());
    {
        std::ofstream mark(editing(), std::ios::binary | std::ios::app);
        mark << "second";  // other bytes than the first copy's
    }
    const std::string second = bytesOf(editing());
    ASSERT_NE(second, first);
    crashIn("project-load");
    lines = runToEnd();
    EXPECT_EQ(bytesOf(documents() / ".backup.nwv1"), first);
    EXPECT_EQ(bytesOf(documents() / ".backup 2.nwv1"), second);
    EXPECT_TRUE(has(lines, "project_load_result true"));
}

TEST_F(StartupCrash, AWorkingCopyResumesThroughStepsSixToEight) {
    writeProject(editing());
    const auto lines = runToEnd();
    for (const char* step : {"step 6", "step 7", "step 8", "step 9"}) EXPECT_TRUE(has(lines, step)) << step;
}

TEST_F(StartupCrash, Usage) {
    EXPECT_EQ(nw::testing::runProcess({NW_STARTUP_BIN, "--help"}).exitCode, 0);
    EXPECT_EQ(nw::testing::runProcess({NW_STARTUP_BIN}).exitCode, 2);
    EXPECT_EQ(nw::testing::runProcess({NW_STARTUP_BIN, home.root().string(), "--pause-in", "x"}).exitCode, 2);
    const auto r = nw::testing::runProcess({NW_STARTUP_BIN, (home.root() / "missing").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("missing"), std::string::npos);
}

}  // namespace
