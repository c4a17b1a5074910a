// nw-mixdown as a program: a take of five seconds that soxi measures and sox
// hears, named after its start in the system time zone; and the same take in a
// child whose file-size limit (64 KiB, SIGXFSZ ignored) makes a write fail,
// which cancels it and deletes its file; an LV2 instrument hosted in slot 0
// playing the note.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/foundation/Paths.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace {

namespace fs = std::filesystem;

constexpr double kCycleSeconds = 256.0 / 44100.0;

std::string utcName(std::time_t t) {
    std::tm tm{};
    ::gmtime_r(&t, &tm);
    char b[32];
    std::strftime(b, sizeof b, "%Y_%m_%d-%H_%M_%S", &tm);
    return b;
}

double statField(const std::string& text, const std::string& field) {
    const std::regex re(field + R"(:\s*(-?[0-9.e+-]+))");
    std::smatch m;
    return std::regex_search(text, m, re) ? std::stod(m[1]) : NAN;
}

TEST(MixdownTool, RecordsFiveSecondsOrCancelsWhenAWriteFails) {
    NW_REQUIRE_PROGRAM("soxi", "sox");
    NW_REQUIRE_PROGRAM("bash", "bash");
    ::setenv("TZ", "UTC", 1);  // the child's name is the start in UTC
    struct Case {
        std::string what;
        std::string limit;  // the shell's set-up before the program
        int exit;
        std::string firstLine, lastLine;
        bool fileKept;
    };
    const Case cases[] = {
        {"no limit", "", 0, "start", "stop 0", true},
        {"a 64 KiB file-size limit", "trap '' XFSZ; ulimit -f 64;", 1, "start", "cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nw::testing::TestHome home;
        const fs::path dir = home.root() / "audio";
        fs::create_directories(dir);
        const std::time_t before = std::time(nullptr);
        const auto r = nw::testing::runProcess({"/bin/bash", "-c", c.limit + " exec \"$@\"", "bash", NW_MIXDOWN_BIN,
                                                dir.string(), "5", "--note", "60", "--hold", "1"});
        const std::time_t after = std::time(nullptr);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        const std::regex lines("([a-z]+)( [0-9]+ ([0-9_-]+))?\n([a-z]+)( ([0-9]+) ([0-9_-]+))?\n");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(r.out, m, lines)) << r.out;
        EXPECT_EQ(m[1].str(), c.firstLine);
        EXPECT_EQ(m[4].str(), c.lastLine.substr(0, c.lastLine.find(' ')));
        const fs::path file = dir / ".audio_rec_temporary.wav";
        EXPECT_EQ(fs::exists(file), c.fileKept);
        if (c.exit != 0) {
            EXPECT_EQ(r.err, "nw-mixdown: " + file.string() + ": cannot write: File too large\n");
            continue;
        }
        EXPECT_EQ(m[6].str(), "0");
        std::set<std::string> names;
        for (std::time_t t = before; t <= after; ++t) names.insert(utcName(t));
        EXPECT_TRUE(names.count(m[7].str())) << m[7].str();

        const auto info = nw::testing::runProcess({"soxi", file.string()});
        ASSERT_EQ(info.exitCode, 0) << info.err;
        EXPECT_NE(info.out.find("Channels       : 2"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Sample Rate    : 44100"), std::string::npos) << info.out;
        EXPECT_NE(info.out.find("Precision      : 16-bit"), std::string::npos) << info.out;
        const auto duration = nw::testing::runProcess({"soxi", "-D", file.string()});
        ASSERT_EQ(duration.exitCode, 0) << duration.err;
        EXPECT_NEAR(std::stod(duration.out), 5.0, kCycleSeconds) << duration.out;
    }
}

// The note reaches the tone generator and the mix: the app's wave table is
// the build's, so this needs its SoundFont.
TEST(MixdownTool, TheNoteIsHeardWhileHeld) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    // The folder the tool reads its tone generator's table from.
    NW_REQUIRE_FILE((nw::foundation::resourceDirectory() / "Noteweave.tbl").string(), "fluid-soundfont-gm");
    struct Case {
        std::vector<std::string> extra;
        bool heard;
    };
    const Case cases[] = {{{"--note", "60", "--hold", "1"}, true}, {{}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heard ? "with a note" : "without");
        nw::testing::TestHome home;
        std::vector<std::string> argv = {NW_MIXDOWN_BIN, home.root().string(), "1"};
        argv.insert(argv.end(), c.extra.begin(), c.extra.end());
        const auto r = nw::testing::runProcess(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto stat = nw::testing::runProcess(
            {"sox", (home.root() / ".audio_rec_temporary.wav").string(), "-n", "trim", "0", "0.5", "stat"});
        ASSERT_EQ(stat.exitCode, 0) << stat.err;
        const double rms = statField(stat.err, "RMS     amplitude");
        ASSERT_FALSE(std::isnan(rms)) << stat.err;
        if (c.heard) {
            EXPECT_GT(rms, 0.01) << stat.err;
        } else {
            EXPECT_EQ(rms, 0.0) << stat.err;
        }
    }
}

// --lv2: MDA ePiano hosted in slot 0 hears channel 0's note (its release ends
// in digital silence, about half a second after the note-off); a URI that no
// plugin on LV2_PATH has fails with one line and leaves no take.
TEST(MixdownTool, AnLv2InstrumentInSlotZeroPlaysTheNote) {
    NW_REQUIRE_PROGRAM("sox", "sox");
    NW_REQUIRE_PROGRAM("env", "coreutils");
    NW_REQUIRE_FILE("/usr/lib/lv2/mda.lv2/manifest.ttl", "mda-lv2");
    struct Case {
        std::string uri;
        int exitCode;
    };
    const Case cases[] = {{"http://drobilla.net/plugins/mda/EPiano", 0}, {"urn:noteweave:no-such-plugin", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uri);
        nw::testing::TestHome home;
        const fs::path take = home.root() / ".audio_rec_temporary.wav";
        const auto r = nw::testing::runProcess({"env", std::string("LV2_PATH=") + NW_TEST_LV2_PATH, NW_MIXDOWN_BIN,
                                                home.root().string(), "3", "--lv2", c.uri, "--note", "60", "--hold",
                                                "1"});
        ASSERT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode != 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(c.uri), std::string::npos) << r.err;
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_FALSE(fs::exists(take));
            continue;
        }
        EXPECT_TRUE(std::regex_search(r.out, std::regex("^start\nstop 0 [0-9_-]+\n$"))) << r.out;
        const auto held = nw::testing::runProcess({"sox", take.string(), "-n", "trim", "0", "0.5", "stat"});
        ASSERT_EQ(held.exitCode, 0) << held.err;
        EXPECT_GT(statField(held.err, "RMS     amplitude"), 0.01) << held.err;
        const auto after = nw::testing::runProcess({"sox", take.string(), "-n", "trim", "2", "stat"});
        ASSERT_EQ(after.exitCode, 0) << after.err;
        EXPECT_EQ(statField(after.err, "Maximum amplitude"), 0.0) << after.err;
    }
}

}  // namespace
