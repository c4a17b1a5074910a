// nw-cloud as a user runs it: the listing of a container folder (kinds on
// decoded, precomposed names; statuses), the agent serving stubs and
// downloads until SIGTERM, and the tool conventions.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cloud/SyncAgent.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace {

using namespace std::chrono_literals;

// Runs the binary to its end, so it suits list, help and failures; an agent that goes on serving
// until a signal is started through ChildProcess instead.
nw::testing::ProcessResult run(const std::vector<std::string>& args) {
    std::vector<std::string> argv{NW_CLOUD_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    return nw::testing::runProcess(argv);
}

// A final newline adds no extra line: "a\nb\n" gives two lines and empty text none. Blank lines in
// between are kept and would count.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete
// before the tool starts.
void write(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// home, root and documents must stay declared in this order, as each path is initialised from the
// one before it.
class NwCloud : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(documents);
        std::filesystem::create_directories(remote);
    }
    nw::testing::TestHome home;
    // The space puts a character that file addresses must escape into the paths of these tests.
    std::filesystem::path root = home.root() / "cloud root";
    std::filesystem::path documents = root / "Documents";
    std::filesystem::path remote = home.root() / "remote";
};

TEST_F(NwCloud, ListsTheMirrorsKindsAndEndsWithTheCounts) {
    // The contents do not matter, only the names. ".editing.nwv1" is written but has no expected
    // line, as the scan leaves out dot-names.
    for (const char* name : {"Song.nwv1", ".editing.nwv1", "Song.NWV1", "A.nwv2", "B.nwv3", "RatingDatabase.nwv4",
                             "Noteweave.dat", "E\xCC\x81tude 1.nwv1"})  // "Étude 1.nwv1" decomposed on disk
        write(documents / name, name);
    auto result = run({root.string(), "list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The Étude stands where its decomposed spelling sorts, at "E" before "N", although it prints
    // precomposed with a first byte of 0xC3. The 2 projects are it and Song.nwv1; Song.NWV1 is
    // other.
    const std::vector<std::string> expected = {
        "phrase current A.nwv2",
        "set current B.nwv3",
        "project current \xC3\x89tude 1.nwv1",  // precomposed
        "other current Noteweave.dat",
        "ratings current RatingDatabase.nwv4",
        "other current Song.NWV1",
        "project current Song.nwv1",
        "projects 2 phrases 1 sets 1",
    };
    EXPECT_EQ(linesOf(result.out), expected);
    EXPECT_EQ(result.err, "");
}

// The files set up each status: a stub alone is not-downloaded, a stub with a .part file is
// downloading, a file with a stub beside it is other, and a file alone is current.
TEST_F(NwCloud, ListsStubsDownloadsAndEncodedNames) {
    write(documents / ".Remote.nwv2.cloudstub", R"({"size":1,"mtime":1600000000})");
    write(documents / ".Coming.nwv3.cloudstub", R"({"size":1,"mtime":1600000000})");
    write(documents / ".Coming.nwv3.part", "");
    write(documents / "Old.nwv1", "old");
    write(documents / ".Old.nwv1.cloudstub", R"({"size":1,"mtime":1600000000})");
    // The percent sign and the literal "%2F" must come back unchanged, so the address has to be
    // decoded exactly once; a second decoding would turn "%2F" into a slash.
    write(documents / "100% a%2Fb.nwv1", "x");
    write(documents / "x.nwv4", "x");
    // Neither .versions nor the folder in it, named like a project, may add a line or a count: the
    // 2 projects are "100% a%2Fb.nwv1" and Old.nwv1.
    std::filesystem::create_directories(documents / ".versions" / "Old.nwv1");
    auto result = run({root.string(), "list"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> expected = {
        "project current 100% a%2Fb.nwv1",
        "set downloading Coming.nwv3",
        "project other Old.nwv1",
        "phrase not-downloaded Remote.nwv2",
        "other current x.nwv4",
        "projects 2 phrases 1 sets 1",
    };
    EXPECT_EQ(linesOf(result.out), expected);
}

TEST_F(NwCloud, AgentServesStubsAndDownloadsWhatIsAskedUntilSigterm) {
    write(remote / "A.nwv2", "remote a");
    write(remote / "B.nwv3", "remote b");
    // Skipped for its leading dot when no names are given, hence "served 2" and not 3.
    write(remote / ".hidden", "never served");
    nw::testing::ChildProcess agent({NW_CLOUD_BIN, root.string(), "agent", remote.string()});
    ASSERT_TRUE(agent.started());
    // The line comes after both stubs are written, so the listing that follows cannot run too
    // early.
    ASSERT_TRUE(agent.waitForLine("served 2", 10s)) << agent.standardError();

    auto listed = run({root.string(), "list"});
    EXPECT_EQ(linesOf(listed.out), (std::vector<std::string>{"phrase not-downloaded A.nwv2", "set not-downloaded B.nwv3",
                                                             "projects 0 phrases 1 sets 1"}));

    // Asks from this process while the agent runs in another, so the request has to cross between
    // the two.
    nw::cloud::SpoolSyncAgent app;  // what a program of the user's asks
    ASSERT_EQ(app.startDownloading(documents / "A.nwv2"), "");
    // Printed only once the file exists and its stub is gone, so the content can be read right
    // after.
    ASSERT_TRUE(agent.waitForLine("downloaded A.nwv2", 10s)) << agent.standardError();
    std::ifstream in(documents / "A.nwv2");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "remote a");
    listed = run({root.string(), "list"});
    EXPECT_EQ(linesOf(listed.out), (std::vector<std::string>{"phrase current A.nwv2", "set not-downloaded B.nwv3",
                                                             "projects 0 phrases 1 sets 1"}));

    ASSERT_TRUE(agent.signal(SIGTERM));
    // The agent looks at its flag about every 100 ms, well within the limit; exit 0 shows that the
    // signal was handled and did not kill the process.
    EXPECT_EQ(agent.wait(10s), 0);
}

TEST_F(NwCloud, AgentServesOnlyTheNamesGivenAndStopsOnSigint) {
    write(remote / "A.nwv2", "a");
    write(remote / "B.nwv3", "b");
    // A name after REMOTE replaces the scan of that folder, so A gets no stub although it is
    // there.
    nw::testing::ChildProcess agent({NW_CLOUD_BIN, root.string(), "agent", remote.string(), "B.nwv3"});
    ASSERT_TRUE(agent.waitForLine("served 1", 10s)) << agent.standardError();
    EXPECT_TRUE(std::filesystem::exists(documents / ".B.nwv3.cloudstub"));
    EXPECT_FALSE(std::filesystem::exists(documents / ".A.nwv2.cloudstub"));
    ASSERT_TRUE(agent.signal(SIGINT));
    EXPECT_EQ(agent.wait(10s), 0);
}

TEST_F(NwCloud, HelpUsageAndFailures) {
    auto help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("ROOT list"), std::string::npos);

    // In turn: no arguments, no command, an unknown command, one argument too many for list, and
    // agent without REMOTE.
    for (const auto& args : std::vector<std::vector<std::string>>{
             {}, {root.string()}, {root.string(), "lisst"}, {root.string(), "list", "extra"}, {root.string(), "agent"}}) {
        auto result = run(args);
        EXPECT_EQ(result.exitCode, 2) << (args.empty() ? "" : args.back());
        EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    }

    struct Failure {
        std::vector<std::string> args;
        const char* says;
    };
    // Only path text is built here; the plain file that the second case passes as ROOT is written
    // below, before the runs. The last case gets past both folder checks and fails on a name that
    // REMOTE lacks.
    const Failure failures[] = {
        {{(home.root() / "missing").string(), "list"}, "missing"},
        {{(documents / "..").string() + "/Documents/file", "list"}, "file"},
        {{root.string(), "agent", (home.root() / "no remote").string()}, "no remote"},
        {{root.string(), "agent", remote.string(), "Absent.nwv2"}, "Absent.nwv2"},
    };
    write(documents / "file", "plain");
    for (const auto& f : failures) {
        auto result = run(f.args);
        EXPECT_EQ(result.exitCode, 1) << f.says;
        auto lines = linesOf(result.err);
        ASSERT_EQ(lines.size(), 1u) << result.err;
        EXPECT_EQ(lines[0].rfind("nw-cloud: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(f.says), std::string::npos) << lines[0];
        // For the agent cases this also shows that it stopped before its "served" line.
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
