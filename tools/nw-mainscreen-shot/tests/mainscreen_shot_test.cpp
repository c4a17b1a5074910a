// nw-mainscreen-shot as a program: the demo project played through the
// transport bar's play button is heard in the mixdown (the system python's
// wave module measures it) and leaves the bar's label in measure 2, silence
// without the tap; the three device classes' pictures at their sizes with a
// drawn transport bar (python decodes the PNG files); usage errors, a
// project that cannot load and a take that cannot be kept write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/testing/WidgetTestApp.h"
#include "mainscreen/places/MainViewIndex.h"
#include "mainscreen/places/PlaceFrames.h"
#include "platform/foundation/Paths.h"
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace {

namespace fs = std::filesystem;
using nw::testing::runProcess;

// Its first argument picks the measurement: "rms" takes a WAV path and prints the level as its
// first word, "png" takes a picture and a rectangle (x, y, width, height) and prints three
// numbers.
const std::string kInspect = std::string(NW_TEST_SOURCE_DIR) + "/inspect_media.py";

// A closing newline adds no empty entry, so "001:01\n" gives one line and empty output gives none.
// Blank lines in between are kept, so a stray one fails the exact comparisons.
std::vector<std::string> lines(const std::string& out) {
    std::istringstream in(out);
    std::vector<std::string> l;
    for (std::string s; std::getline(in, s);) l.push_back(s);
    return l;
}

// The position label: the first line of the output.
std::string labelLine(const std::string& out) {
    const auto l = lines(out);
    return l.empty() ? std::string() : l.front();
}

// Any run of blanks or newlines separates, so no word is empty and a trailing newline does no
// harm.
std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
}

// Each case is a run of the program with its own taps. The text output is checked first, then the
// recorded take is measured, so label and sound must agree about whether the song played.
TEST(MainscreenShot, TheDemoPlayedFromThePlayButtonIsHeardAndMovesTheLabel) {
    NW_REQUIRE_PYTHON("wave");
    NW_REQUIRE_FILE(NW_DEMO_PROJECT_FILE, "the build's demo project");
    // The tone generator's table is the build's, made from this SoundFont.
    NW_REQUIRE_FILE((nw::foundation::resourceDirectory() / "Noteweave.tbl").string(), "fluid-soundfont-gm");
    struct Case {
        std::vector<std::string> taps;
        double minDb, maxDb;  // the take's RMS level lies between
        // A prefix: "002:" accepts any position within measure 2, and an empty string accepts any
        // label.
        std::string labelStart;
        std::vector<std::string> cellLines;  // what follows the label
    };
    // A lower bound of -INFINITY lets complete silence pass, while -40 to 0 demands something
    // audible. The case without taps is the reference: silence, with the label still at the start.
    const Case cases[] = {
        {{"--tap", "play"}, -40, 0, "002:", {}},
        {{}, -INFINITY, -80, "001:01", {}},
        // Stopped one cycle later: only the first note's release is left and the position stays.
        {{"--tap", "play", "--tap", "stop"}, -INFINITY, -40, "001:01", {}},
        // Phrase 0 is part 0's recorded phrase in section A: its lower half plays it...
        {{"--tap", "phrase=0:lower"}, -40, 0, "", {"cell 300 state 4"}},
        // ...its upper half only selects it: idle, as the demo makes no phrase its part's active one.
        {{"--tap", "phrase=0:upper"}, -INFINITY, -80, "001:01", {"cell 300 state 1"}},
    };
    for (const Case& c : cases) {
        // A tap takes two arguments, so the four strings of play and stop give "2 taps".
        SCOPED_TRACE(c.taps.empty() ? "no tap" : std::to_string(c.taps.size() / 2) + " taps");
        nw::testing::TestHome home;
        const fs::path png = home.root() / "out.png", wav = home.root() / "out.wav";
        std::vector<std::string> argv = {NW_MAINSCREEN_SHOT_BIN, png.string(), "--project", NW_DEMO_PROJECT_FILE};
        argv.insert(argv.end(), c.taps.begin(), c.taps.end());
        // The WAV path has to follow "--mixdown" directly as its value, which is why it is pushed
        // last. "--seconds" must be there as well, since the program refuses a mixdown without it.
        for (const char* a : {"--seconds", "3", "--mixdown"}) argv.push_back(a);
        argv.push_back(wav.string());
        const auto r = runProcess(argv);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with test; a mismatch gives npos.
        EXPECT_EQ(labelLine(r.out).rfind(c.labelStart, 0), 0u) << r.out;
        const auto out = lines(r.out);
        // Skips the label and compares the rest exactly: "001:01" and "cell 300 state 1" leave
        // just the cell line. The min keeps the iterator within range when nothing was printed.
        EXPECT_EQ(std::vector<std::string>(out.begin() + std::min<std::size_t>(1, out.size()), out.end()), c.cellLines)
                << r.out;
        EXPECT_TRUE(fs::exists(png));
        const auto level = runProcess({nw::testing::systemPython(), kInspect, "rms", wav.string()});
        ASSERT_EQ(level.exitCode, 0) << level.err;
        const std::string dbfs = words(level.out).at(0);
        // A silent take is reported as "-inf", which becomes a value the bounds below can compare.
        const double db = dbfs == "-inf" ? -INFINITY : std::stod(dbfs);
        // The lower bound is inclusive because a silent take has to satisfy -INFINITY >=
        // -INFINITY; the upper one is exclusive.
        EXPECT_GE(db, c.minDb) << dbfs;
        EXPECT_LT(db, c.maxDb) << dbfs;
    }
}

TEST(MainscreenShot, EachDeviceClassDrawsTheScreenWithItsTransportBar) {
    NW_REQUIRE_PYTHON("zlib");
    // `device` and `cls` name the same class twice, once for the command line and once for the
    // frame lookup, so they must be changed together.
    struct Case {
        const char* device;
        nw::model::DeviceClass cls;
        int width, height;
    };
    const Case cases[] = {
        {"tablet", nw::model::DeviceClass::Tablet, 1024, 768},
        {"phone", nw::model::DeviceClass::Phone, 568, 320},
        {"short", nw::model::DeviceClass::ShortPhone, 480, 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // The device is part of the name, as in "mainscreen-phone.png", so the three pictures do
        // not overwrite each other.
        const fs::path png = nw::app::testing::screenshotPath(std::string("mainscreen-") + c.device + ".png");
        const auto r = runProcess({NW_MAINSCREEN_SHOT_BIN, png.string(), "--device", c.device});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Nothing was tapped, so the label at its start position is the whole output, with no cell
        // lines after it.
        EXPECT_EQ(r.out, "001:01\n");
        // The rectangle comes from the app's own layout for this device class, so the test follows
        // the bar when the layout moves it.
        const auto bar = nw::mainscreen::placeFrame(nw::mainscreen::kMainViewTransportTool, c.cls);
        ASSERT_TRUE(bar.has_value());
        const auto seen = runProcess(
            {nw::testing::systemPython(), kInspect, "png", png.string(), std::to_string(int(bar->x)), std::to_string(int(bar->y)),
             std::to_string(int(bar->width)), std::to_string(int(bar->height))});
        ASSERT_EQ(seen.exitCode, 0) << seen.err;
        const auto w = words(seen.out);
        ASSERT_EQ(w.size(), 3u) << seen.out;
        EXPECT_EQ(std::stoi(w[0]), c.width);
        EXPECT_EQ(std::stoi(w[1]), c.height);
        EXPECT_GT(std::stoi(w[2]), 1) << "the bar's region is one flat colour";
    }
}

// The two runs differ only in "--drag", so a difference in the section strip can be put down to
// the drag.
TEST(MainscreenShot, ADragHoldsTheCurrentSectionInThePicture) {
    NW_REQUIRE_PYTHON("zlib");
    nw::testing::TestHome home;
    const fs::path still = home.root() / "still.png";
    const fs::path held = nw::app::testing::screenshotPath("mainscreen-drag-tablet.png");
    const auto a = runProcess({NW_MAINSCREEN_SHOT_BIN, still.string(), "--tap", "section=1"});
    const auto b = runProcess({NW_MAINSCREEN_SHOT_BIN, held.string(), "--tap", "section=1", "--drag"});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    ASSERT_EQ(b.exitCode, 0) << b.err;
    // The drag may change the picture but not the text the program prints.
    EXPECT_EQ(a.out, b.out);
    // The section strip (place 11) differs: the held cell's picture floats over it.
    const auto strip = nw::mainscreen::placeFrame(nw::mainscreen::kMainViewSection, nw::model::DeviceClass::Tablet);
    ASSERT_TRUE(strip.has_value());
    std::vector<std::string> region;
    // Made once and used for both pictures, so they are measured over the same rectangle, with
    // fractions cut off.
    for (double v : {strip->x, strip->y, strip->width, strip->height}) region.push_back(std::to_string(int(v)));
    // Uses EXPECT because a gtest ASSERT returns without a value, which a lambda returning a
    // vector cannot do. The size checks after the calls stop the test before a missing word is
    // read.
    auto seen = [&](const fs::path& png) {
        std::vector<std::string> argv = {nw::testing::systemPython(), kInspect, "png", png.string()};
        argv.insert(argv.end(), region.begin(), region.end());
        const auto r = runProcess(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return words(r.out);
    };
    const auto before = seen(still), after = seen(held);
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(after.size(), 3u);
    // No "--device" was given, so this also pins the default picture size to the tablet's 1024 x
    // 768.
    EXPECT_EQ(after[0], "1024");
    EXPECT_EQ(after[1], "768");
    EXPECT_NE(before[2], after[2]) << "the strip looks the same held and still";
}

// Exit code 2 stands for a command line that is refused, 1 for a valid one whose work fails. The
// output paths are shared by the cases, so a file left behind by one also fails those after it.
TEST(MainscreenShot, UsageErrorsAndFailuresWriteNothing) {
    nw::testing::TestHome home;
    const fs::path png = home.root() / "out.png", wav = home.root() / "out.wav";
    const fs::path garbage = home.root() / "garbage.nwv1";
    {
        // This file exists but holds no project, which tests a different failure from the missing
        // path below. It must be closed before the runs, or the text could still sit in the
        // stream's buffer.
        std::FILE* f = std::fopen(garbage.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a keyed archive", f);
        std::fclose(f);
    }
    const std::string missing = (home.root() / "missing.nwv1").string();
    // The parent folder is never created, so the WAV file cannot be opened there.
    const std::string unwritable = (home.root() / "no-such-folder" / "out.wav").string();
    struct Case {
        std::vector<std::string> args;
        int exit;
        std::string errHas;
    };
    // The ":lower" suffix is valid for a phrase, as the playing test shows, but refused for a
    // part, and "middle" is refused for a section.
    const Case cases[] = {
        {{}, 2, "needs OUT.png"},
        {{png.string(), "--device", "watch"}, 2, "--device"},
        {{png.string(), "--screen", "35"}, 2, "--screen"},
        {{png.string(), "--tap", "jump"}, 2, "--tap"},
        {{png.string(), "--tap", "phrase=208"}, 2, "--tap"},
        {{png.string(), "--tap", "section=3:middle"}, 2, "--tap"},
        {{png.string(), "--tap", "part=2:lower"}, 2, "--tap"},
        {{png.string(), "--tap", "part=-1"}, 2, "--tap"},
        {{png.string(), "--drag", "--drag"}, 2, "--drag given twice"},
        {{png.string(), "--seconds", "-1"}, 2, "--seconds"},
        {{png.string(), "--mixdown", wav.string()}, 2, "--mixdown needs --seconds"},
        {{png.string(), "--bogus"}, 2, "unknown option --bogus"},
        {{png.string(), "--project", missing, "--seconds", "1", "--mixdown", wav.string()}, 1, missing},
        {{png.string(), "--project", garbage.string(), "--seconds", "1", "--mixdown", wav.string()}, 1,
         garbage.string() + ": cannot load"},
        // The take cannot be kept: the picture is not written either.
        {{png.string(), "--seconds", "0.1", "--mixdown", unwritable}, 1, unwritable},
    };
    for (const Case& c : cases) {
        std::string what;
        for (const auto& a : c.args) what += a + " ";
        SCOPED_TRACE(what);
        std::vector<std::string> argv = {NW_MAINSCREEN_SHOT_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = runProcess(argv);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        // Exactly one newline: the reason must fit on a single, terminated line.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        // Checked even when the arguments name no mixdown.
        EXPECT_FALSE(fs::exists(png));
        EXPECT_FALSE(fs::exists(wav));
    }
    // Asking for help is a success, so the usage text is expected on standard output here, not on
    // standard error.
    const auto help = runProcess({NW_MAINSCREEN_SHOT_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: nw-mainscreen-shot OUT.png"), std::string::npos) << help.out;
}

}  // namespace
