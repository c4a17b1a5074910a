// Links into the running app: a second `noteweave URL` hands the URL to the
// noteweave already running on that home and exits 0; with none running the
// URL waits for the start-up; the socket drops anything but a framed
// noteweave: or db-<key>: link (spoken to by python, not by our client);
// a dead process's socket file does not stop a start, and a running one that
// never answers makes a second start fail in one line. The desktop entry the
// build writes names the app as the handler of "noteweave:" links.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/SingleInstance.h"
#include "platform/testing/ChildProcess.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The test-only log of what reached the delegate's openURL, waited for.
std::string waitForLog(const fs::path& log, const std::string& needle, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    std::string text;
    while (std::chrono::steady_clock::now() < end) {
        text = readFile(log);
        if (text.find(needle) != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return text;
}

// A short-lived noteweave run: a start that wrongly keeps running is killed
// after `limit` and answers -1.
nw::testing::ProcessResult runNoteweave(const std::vector<std::string>& args,
                                        std::chrono::seconds limit = std::chrono::seconds(15)) {
    std::vector<std::string> argv{NW_NOTEWEAVE_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    nw::testing::ChildProcess child(argv, limit);
    nw::testing::ProcessResult r;
    while (const auto line = child.readLine(limit)) r.out += *line + "\n";
    r.exitCode = child.wait(limit);
    r.err = child.standardError();
    return r;
}

// A second start's output: its home is ready, it handed over, it started nothing.
bool handedOver(const std::string& out) {
    const std::string last = "noteweave: handed over to the running instance\n";
    return out.size() > last.size() && out.compare(out.size() - last.size(), last.size(), last) == 0 &&
           std::count(out.begin(), out.end(), '\n') == 2 && out.find("noteweave: started") == std::string::npos;
}

class UrlForwarding : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("NOTEWEAVE_AUDIO", "null", 1);
        ::setenv("NOTEWEAVE_TEST_URL_LOG", log().c_str(), 1);
        // The socket's folder, as the app's start makes it, for the tests' own sockets.
        fs::create_directories(fs::path(socketPath()).parent_path());
    }
    void TearDown() override { ::unsetenv("NOTEWEAVE_TEST_URL_LOG"); }
    fs::path log() const { return home_.root() / "opened-urls.log"; }
    std::string socketPath() const { return nw::app::singleInstanceSocketPath(home_.home()); }

    nw::testing::TestHome home_;
};

TEST_F(UrlForwarding, ASecondStartHandsItsURLToTheRunningOneAndExits) {
    nw::testing::ChildProcess first({NW_NOTEWEAVE_BIN}, std::chrono::seconds(60));
    ASSERT_TRUE(first.waitForLine("noteweave: started", std::chrono::seconds(30))) << first.standardError();
    // The stand-in-free answers of the delegate: a noteweave: link is taken
    // and ignored; a db- one goes to the uploader, which has no sign-in running.
    const struct {
        std::string url;
        std::string logged;
    } cases[] = {
        {"noteweave://soundcloud?code=s3cret", "openURL yes ready noteweave://soundcloud?code=s3cret\n"},
        {"db-appkey://2/token?code=c0de&state=x", "openURL no ready db-appkey://2/token?code=c0de&state=x\n"},
    };
    std::string expected;
    for (const auto& c : cases) {
        const auto second = runNoteweave({c.url});
        EXPECT_EQ(second.exitCode, 0) << second.err;
        EXPECT_TRUE(handedOver(second.out)) << second.out;
        expected += c.logged;
        EXPECT_EQ(waitForLog(log(), c.logged, std::chrono::seconds(10)), expected);
    }
    // A start with no URL brings the running one to the front and exits too.
    const auto plain = runNoteweave({});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;
    EXPECT_TRUE(handedOver(plain.out)) << plain.out;
    ASSERT_TRUE(first.running()) << first.standardError();
    ASSERT_TRUE(first.signal(SIGTERM));
    EXPECT_EQ(first.wait(std::chrono::seconds(10)), 0) << first.standardError();
    while (first.readLine(std::chrono::milliseconds(200))) {
    }
    // The codes in the links never reach the app's own output.
    const std::string err = first.standardError();
    for (const std::string& line : first.lines()) EXPECT_EQ(line.find("c0de"), std::string::npos) << line;
    EXPECT_EQ(err.find("c0de"), std::string::npos) << err;
    EXPECT_EQ(err.find("s3cret"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(socketPath())) << "the socket goes with the app";
}

TEST_F(UrlForwarding, WithNoneRunningTheURLWaitsForTheStartUp) {
    nw::testing::ChildProcess app({NW_NOTEWEAVE_BIN, "noteweave://soundcloud?code=1"}, std::chrono::seconds(60));
    ASSERT_TRUE(app.waitForLine("noteweave: started", std::chrono::seconds(30))) << app.standardError();
    EXPECT_EQ(waitForLog(log(), "\n", std::chrono::seconds(10)), "openURL yes ready noteweave://soundcloud?code=1\n");
    ASSERT_TRUE(app.signal(SIGTERM));
    EXPECT_EQ(app.wait(std::chrono::seconds(10)), 0) << app.standardError();
    // What is no link of ours is a usage error, and the URL is not echoed.
    for (const char* bad : {"http://example.com/?code=zz9", "db-://x?code=zz9"}) {
        const auto r = runNoteweave({bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("no noteweave: or db-<key>: link"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("zz9"), std::string::npos) << r.err;
    }
    EXPECT_EQ(runNoteweave({"noteweave://a", "noteweave://b"}).exitCode, 2);
}

// Frames written by python's own socket module: what the server answers.
TEST_F(UrlForwarding, TheSocketDropsWhatIsNoFramedLinkOfOurs) {
    NW_REQUIRE_PYTHON();
    nw::testing::ChildProcess first({NW_NOTEWEAVE_BIN}, std::chrono::seconds(90));
    ASSERT_TRUE(first.waitForLine("noteweave: started", std::chrono::seconds(30))) << first.standardError();
    const auto r = nw::testing::runPython(
        "import socket, struct, sys, time\n"
        "def talk(payload, close_early=False):\n"
        "    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "    s.settimeout(8)\n"
        "    s.connect(sys.argv[1])\n"
        "    try:\n"
        "        s.sendall(payload)\n"
        "        if close_early:\n"
        "            s.close(); return 'closed'\n"
        "        a = s.recv(1)\n"
        "    except socket.timeout:\n"
        "        a = b'timeout'\n"
        "    except (ConnectionResetError, BrokenPipeError):\n"
        "        a = b''\n"
        "    s.close()\n"
        "    return a.decode() or 'cut'\n"
        "def framed(url):\n"
        "    b = url.encode()\n"
        "    return struct.pack('>I', len(b)) + b\n"
        "print(talk(framed('http://example.com/')))\n"
        "print(talk(framed('noteweave://x\\ny')))\n"
        "print(talk(struct.pack('>I', 8193) + b'noteweave:' + b'a' * 8183))\n"
        "print(talk(struct.pack('>I', 0xFFFFFFFF)))\n"
        "print(talk(struct.pack('>I', 40) + b'noteweave://cut', close_early=True))\n"
        "time.sleep(0.5)\n"
        "idle = []\n"
        "for i in range(8):\n"
        "    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "    s.settimeout(8)\n"
        "    s.connect(sys.argv[1])\n"
        "    s.sendall(struct.pack('>I', 20) + b'noteweave://')\n"
        "    idle.append(s)\n"
        "time.sleep(0.5)\n"
        "print(talk(framed('noteweave://one-too-many')))\n"
        "ends = []\n"
        "for s in idle:\n"
        "    try:\n"
        "        ends.append(s.recv(1).decode() or 'cut')\n"
        "    except socket.timeout:\n"
        "        ends.append('timeout')\n"
        "    except ConnectionResetError:\n"
        "        ends.append('cut')\n"
        "    s.close()\n"
        "print(' '.join(ends))\n"
        "print(talk(framed('noteweave://after')))\n",
        {socketPath()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Dropped with 'n'; over-long frames cut off at once; past 8 unfinished
    // frames a ninth connection is closed at once, and the 8 are cut off
    // after the server's wait (5 s); a good frame is still taken after all that.
    EXPECT_EQ(r.out, "n\nn\ncut\ncut\nclosed\ncut\ncut cut cut cut cut cut cut cut\ny\n");
    EXPECT_EQ(waitForLog(log(), "\n", std::chrono::seconds(10)), "openURL yes ready noteweave://after\n");
    ASSERT_TRUE(first.running()) << first.standardError();
    ASSERT_TRUE(first.signal(SIGTERM));
    EXPECT_EQ(first.wait(std::chrono::seconds(10)), 0) << first.standardError();
}

TEST_F(UrlForwarding, ADeadProcessesSocketDoesNotStopAStart) {
    NW_REQUIRE_PYTHON();
    // A socket file nobody listens on, as a killed noteweave leaves it.
    const auto stale = nw::testing::runPython(
        "import socket, sys, os, stat\n"
        "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
        "s.bind(sys.argv[1])\n"
        "s.close()\n"
        "print(stat.S_ISSOCK(os.stat(sys.argv[1]).st_mode))\n",
        {socketPath()});
    ASSERT_EQ(stale.exitCode, 0) << stale.err;
    ASSERT_EQ(stale.out, "True\n");
    nw::testing::ChildProcess first({NW_NOTEWEAVE_BIN}, std::chrono::seconds(60));
    ASSERT_TRUE(first.waitForLine("noteweave: started", std::chrono::seconds(30))) << first.standardError();
    const auto second = runNoteweave({"noteweave://again"});
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(waitForLog(log(), "\n", std::chrono::seconds(10)), "openURL yes ready noteweave://again\n");
    ASSERT_TRUE(first.signal(SIGTERM));
    EXPECT_EQ(first.wait(std::chrono::seconds(10)), 0) << first.standardError();
}

TEST_F(UrlForwarding, ARunningOneThatNeverAnswersFailsTheSecondStart) {
    NW_REQUIRE_PYTHON();
    // A listener that accepts and says nothing, until the test ends it.
    nw::testing::ChildProcess mute({nw::testing::systemPython(), "-c",
                                    "import socket, sys, time\n"
                                    "s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)\n"
                                    "s.bind(sys.argv[1]); s.listen(4)\n"
                                    "print('listening', flush=True)\n"
                                    "c, _ = s.accept()\n"
                                    "time.sleep(60)\n",
                                    socketPath()},
                                   std::chrono::seconds(60));
    ASSERT_TRUE(mute.waitForLine("listening", std::chrono::seconds(10))) << mute.standardError();
    const auto second = runNoteweave({"noteweave://x"});
    EXPECT_EQ(second.exitCode, 1) << second.out;
    EXPECT_NE(second.err.find("noteweave: the running noteweave did not answer within 5 s\n"), std::string::npos)
            << second.err;
    EXPECT_EQ(second.out.find("noteweave: started"), std::string::npos) << "no second app on the same home";
    EXPECT_FALSE(fs::exists(log()));
}

// Read by python's configparser, which knows nothing of how we wrote it.
TEST(DesktopEntry, NamesTheAppAsTheNoteweaveLinkHandler) {
    NW_REQUIRE_PYTHON();
    const auto r = nw::testing::runPython(
        "import configparser, sys\n"
        "p = configparser.RawConfigParser(interpolation=None)\n"
        "p.optionxform = str\n"
        "p.read(sys.argv[1])\n"
        "e = p['Desktop Entry']\n"
        "print(e['Type'])\n"
        "print(e['Exec'])\n"
        "print([m for m in e['MimeType'].split(';') if m])\n",
        {NW_DESKTOP_ENTRY});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, std::string("Application\n") + NW_NOTEWEAVE_BIN + " %u\n['x-scheme-handler/noteweave']\n");
    EXPECT_EQ(fs::path(NW_DESKTOP_ENTRY).parent_path().filename(), "applications");
}

// The freedesktop tool's own check of the entry.
TEST(DesktopEntry, PassesTheDesktopsValidator) {
    NW_REQUIRE_AVAILABLE(nw::testing::missingProgram("desktop-file-validate", "desktop-file-utils"));
    const auto r = nw::testing::runProcess({"desktop-file-validate", NW_DESKTOP_ENTRY});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out + r.err, "") << "no hints or warnings either";
}

}  // namespace
