// nw-tgfx as a Unix tool, and the numpy measurements of the blocks through it
// (tgfx_checks.py: reverb arrivals, T30, echo density and stereo width,
// chorus and flanger delays read from a sine's phase, delay taps and repeats,
// the equalisers against a separate numpy version of the filter designer and
// the three-band mid band against sox's equalizer, distortion harmonics, and
// the period of the tremolo, auto-pan, phaser and auto-wah modulation, the
// rotary speaker's amplitude modulation and the phasers' sweep depth).
#include "platform/testing/Process.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;
using nw::testing::runProcess;

namespace {

fs::path WorkDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("nw-tgfx-" + name + "-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

// A short 16-bit WAV written by the system python's wave module.
void WriteWav(const fs::path& path, int rate) {
    const std::string script =
        "import sys, wave\n"
        "w = wave.open(sys.argv[1], 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(int(sys.argv[2]))\n"
        "w.writeframes(b'\\x00\\x40' + b'\\x00\\x00' * 999); w.close()\n";
    auto r = nw::testing::runPython(script, {path.string(), std::to_string(rate)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

}  // namespace

TEST(TgfxTool, FollowsTheToolConventions) {
    NW_REQUIRE_PYTHON();
    const fs::path dir = WorkDir("conv");
    const fs::path in = dir / "in.wav", odd = dir / "odd.wav", out = dir / "out.wav";
    WriteWav(in, 44100);
    WriteWav(odd, 32000);
    auto help = runProcess({NW_TGFX_BIN, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
    struct Case {
        std::vector<std::string> args;
        int exit;
    };
    const Case cases[] = {
        {{"reverb", "1/0", in.string()}, 2},
        {{"delay", "1/0", in.string(), out.string()}, 2},
        {{"reverb", "1-0", in.string(), out.string()}, 2},
        {{"reverb", "1/0", in.string(), out.string(), "--param", "17=3"}, 2},
        {{"reverb", "1/0", in.string(), out.string(), "--mode", "2"}, 2},
        {{"reverb", "1/0", in.string(), out.string(), "--frames", "0"}, 2},
        {{"reverb", "1/0", (dir / "missing.wav").string(), out.string()}, 1},
        {{"reverb", "1/0", dir.string(), out.string()}, 1},
        {{"reverb", "1/0", odd.string(), out.string()}, 1},
        {{"reverb", "1/0", in.string(), (dir / "no" / "out.wav").string()}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv {NW_TGFX_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        auto r = runProcess(argv);
        EXPECT_EQ(r.exitCode, c.exit) << c.args[0] << " " << c.args[1] << " " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out)) << r.err;
    }
    auto odd_r = runProcess({NW_TGFX_BIN, "reverb", "1/0", odd.string(), out.string()});
    EXPECT_NE(odd_r.err.find("32000"), std::string::npos) << odd_r.err;
    auto ok = runProcess({NW_TGFX_BIN, "chorus", "65/0", in.string(), out.string(), "--tail", "1"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_TRUE(fs::exists(out));
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    fs::remove_all(dir);
}

class TgfxChecks : public ::testing::TestWithParam<const char*> {};

TEST_P(TgfxChecks, MeasuredWithNumpy) {
    NW_REQUIRE_PYTHON("numpy");
    if (std::string(GetParam()) == "three_band") NW_REQUIRE_PROGRAM("sox", "sox");
    const fs::path dir = WorkDir(GetParam());
    auto r = runProcess({nw::testing::systemPython(), std::string(NW_TEST_SOURCE_DIR) + "/tgfx_checks.py",
                         NW_TGFX_BIN, GetParam(), dir.string()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Blocks, TgfxChecks,
                         ::testing::Values("reverb_arrivals", "reverb_rt60", "reverb_density_stereo", "chorus",
                                           "delays", "equalisers", "three_band",
                                           "distortion", "modulation", "modulation_depths"));
