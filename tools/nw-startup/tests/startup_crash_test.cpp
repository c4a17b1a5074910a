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
    // A whole run with the live project listed at the end: its output.
    std::string runAndDump() {
        const auto r = nw::testing::runProcess({NW_STARTUP_BIN, home.home().string(), "--dump"});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }
    // nw-project's listing of a project file.
    static std::string dumpOf(const fs::path& file) {
        const auto r = nw::testing::runProcess({NW_PROJECT_BIN, "dump", file.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_FALSE(r.out.empty());
        return r.out;
    }
    // The listing after the last guard line of a run's output.
    static std::string listingIn(const std::string& out) {
        const auto at = out.find("project_load_result ");
        return at == std::string::npos ? std::string() : out.substr(out.find('\n', at) + 1);
    }
};

TEST_F(StartupCrash, InTheSettingsLoadTheNextRunResetsAndGoesOn) {
    NW_REQUIRE_PYTHON();
    fs::create_directories(home.home());
    crashIn("settings-load");
    EXPECT_NE(guardsOnDisk().find("app_settings_load_result False"), std::string::npos) << guardsOnDisk();
    const auto lines = runToEnd();
    for (const char* step : {"step 4", "step 5", "step 9"}) EXPECT_TRUE(has(lines, step)) << step;
    EXPECT_FALSE(has(lines, "in settings-load")) << "the settings are reset, not loaded again";
    EXPECT_TRUE(has(lines, "in project-load"));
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
    const std::string out = runAndDump();
    EXPECT_EQ(bytesOf(documents() / ".backup.nwv1"), first);
    EXPECT_FALSE(fs::exists(editing()));
    for (const char* step : {"step 6\n", "step 7\n", "step 8\n", "in project-load\n"})
        EXPECT_EQ(out.find(step), std::string::npos) << step;
    EXPECT_NE(out.find("step 9\n"), std::string::npos);
    EXPECT_NE(out.find("project_load_result true\n"), std::string::npos);
    // The live project is a new, empty one, not the crashed copy with its
    // recorded phrases.
    const std::string live = listingIn(out);
    ASSERT_NE(live.find("part 7 "), std::string::npos) << out;
    EXPECT_EQ(live.find("\nphrase "), std::string::npos) << live;
    EXPECT_NE(dumpOf(documents() / ".backup.nwv1").find("\nphrase "), std::string::npos);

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
    const auto lines = runToEnd();
    EXPECT_EQ(bytesOf(documents() / ".backup.nwv1"), first);
    EXPECT_EQ(bytesOf(documents() / ".backup 2.nwv1"), second);
    EXPECT_TRUE(has(lines, "project_load_result true"));
}

TEST_F(StartupCrash, AWorkingCopyResumesThroughStepsSixToEight) {
    // The working copy as the app's own save writes it, of a project other
    // than the demo a failed restore would fall back to.
    const fs::path source = home.root() / "new.nwv1";
    ASSERT_EQ(nw::testing::runProcess({NW_PROJECT_BIN, "new", source.string()}).exitCode, 0);
    fs::create_directories(documents());
    const auto saved = nw::testing::runProcess({"env", "NOTEWEAVE_HOME=" + home.home().string(), NW_PROJECT_BIN,
                                                "save", ".editing", source.string()});
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    ASSERT_TRUE(fs::exists(editing()));
    const std::string out = runAndDump();
    for (const char* step : {"step 6\n", "step 7\n", "step 8\n", "step 9\n"})
        EXPECT_NE(out.find(step), std::string::npos) << step;
    EXPECT_EQ(listingIn(out), dumpOf(editing()));
    EXPECT_EQ(dumpOf(editing()), dumpOf(source));
}

TEST_F(StartupCrash, Usage) {
    EXPECT_EQ(nw::testing::runProcess({NW_STARTUP_BIN, "--help"}).exitCode, 0);
    EXPECT_EQ(nw::testing::runProcess({NW_STARTUP_BIN}).exitCode, 2);
    EXPECT_EQ(nw::testing::runProcess({NW_STARTUP_BIN, "--dump"}).exitCode, 2) << "an option in the home's place";
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--pause-in", "x"}, {"--pause-in"},
                                                {"--dump", "--dump"}, {"--bogus"}}) {
        std::vector<std::string> argv{NW_STARTUP_BIN, home.root().string()};
        argv.insert(argv.end(), bad.begin(), bad.end());
        EXPECT_EQ(nw::testing::runProcess(argv).exitCode, 2) << bad.back();
    }
    const auto r = nw::testing::runProcess({NW_STARTUP_BIN, (home.root() / "missing").string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("missing"), std::string::npos);
}

}  // namespace
