// nw-tgfx as a Unix tool, and the numpy measurements of the blocks through it
// (tgfx_checks.py: reverb arrivals, T30, echo density and stereo width,
// chorus and flanger delays read from a sine's phase, delay taps and repeats,
// the equalisers against a separate numpy version of the filter designer and
// the three-band mid band against sox's equalizer, distortion harmonics, and
// the period of the tremolo, auto-pan, phaser and auto-wah modulation, the
// rotary speaker's amplitude modulation and the phasers' sweep depth).
#include "platform/testing/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

namespace {

// A mono 32-bit float WAV of 2000 frames at 44.1 kHz written by python's
// struct module: an impulse at frame 0 and `value` ("nan", "inf", "-inf" or
// a number) at frame 100.
void WriteFloatWav(const fs::path& path, const std::string& value) {
    const std::string script =
        "import struct, sys\n"
        "x = [0.0] * 2000; x[0] = 0.5; x[100] = float(sys.argv[2])\n"
        "data = struct.pack('<2000f', *x)\n"
        "fmt = struct.pack('<HHIIHH', 3, 1, 44100, 44100 * 4, 4, 32)\n"
        "body = b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt + b'data' + struct.pack('<I', len(data)) + data\n"
        "open(sys.argv[1], 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)\n";
    auto r = nw::testing::runPython(script, {path.string(), value});
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// One sample that is not finite is read as silence: the output is the same,
// byte for byte, as that of the file with a 0 there, and every output sample
// is finite (python's own reading of the floats). Reverb and a variation
// delay both feed their output back.
TEST(TgfxTool, NonFiniteInputSamplesAreReadAsSilence) {
    NW_REQUIRE_PYTHON();
    const fs::path dir = WorkDir("nonfinite");
    const fs::path zero = dir / "zero.wav", zeroOut = dir / "zero-out.wav";
    WriteFloatWav(zero, "0");
    for (const auto& block : {std::vector<std::string> {"reverb", "1/0"}, {"variation", "5/0"}}) {
        SCOPED_TRACE(block[0]);
        auto ref = runProcess({NW_TGFX_BIN, block[0], block[1], zero.string(), zeroOut.string(), "--tail", "1"});
        ASSERT_EQ(ref.exitCode, 0) << ref.err;
        for (const char* value : {"nan", "inf", "-inf"}) {
            SCOPED_TRACE(value);
            const fs::path in = dir / "odd.wav", out = dir / "odd-out.wav";
            WriteFloatWav(in, value);
            auto r = runProcess({NW_TGFX_BIN, block[0], block[1], in.string(), out.string(), "--tail", "1"});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_EQ(ReadBytes(out), ReadBytes(zeroOut)) << "not the output of a 0 in its place";
            auto finite = nw::testing::runPython(
                "import math, struct, sys\n"
                "d = open(sys.argv[1], 'rb').read(); i = d.index(b'data')\n"
                "n = struct.unpack('<I', d[i + 4:i + 8])[0] // 4\n"
                "x = struct.unpack('<%df' % n, d[i + 8:i + 8 + 4 * n])\n"
                "print(n, sum(1 for v in x if not math.isfinite(v)))\n",
                {out.string()});
            ASSERT_EQ(finite.exitCode, 0) << finite.err;
            long samples = 0, bad = -1;
            std::istringstream(finite.out) >> samples >> bad;
            EXPECT_EQ(samples, 2 * (2000 + 44100));
            EXPECT_EQ(bad, 0);
        }
    }
    fs::remove_all(dir);
}

// A long tail is written as it is processed: the tool's peak memory (its
// resident set as the kernel counts it for the child) stays far below the
// output's size, and sox reads the frame count the input and the tail give.
TEST(TgfxTool, ALongTailIsWrittenAsItGoes) {
    NW_REQUIRE_PYTHON();
    NW_REQUIRE_PROGRAM("soxi", "sox");
    const fs::path dir = WorkDir("tail");
    const fs::path in = dir / "in.wav", out = dir / "out.wav";
    WriteWav(in, 11025);
    const int tail = 3600;
    auto r = nw::testing::runPython(
        "import resource, subprocess, sys\n"
        "p = subprocess.run(sys.argv[1:], capture_output=True)\n"
        "sys.stderr.write(p.stderr.decode())\n"
        "print(p.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n",
        {NW_TGFX_BIN, "reverb", "1/0", in.string(), out.string(), "--tail", std::to_string(tail), "--frames", "512"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int exit = -1;
    long peakKb = 0;
    std::istringstream(r.out) >> exit >> peakKb;
    ASSERT_EQ(exit, 0) << r.err;
    const auto size = static_cast<long>(fs::file_size(out));
    EXPECT_GT(size, 8L * tail * 11025);
    EXPECT_LT(peakKb * 1024, size / 4) << "peak " << peakKb << " KB for " << size << " bytes of output";
    auto soxi = runProcess({"soxi", "-s", out.string()});
    ASSERT_EQ(soxi.exitCode, 0) << soxi.err;
    EXPECT_EQ(std::stol(soxi.out), 1000L + tail * 11025L);
    fs::remove_all(dir);
}
