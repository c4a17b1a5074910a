// nw-tgrender as a command-line tool: the output gain and the count of
// clipped samples (checked by numpy's reading of the WAV), the refusal of
// music past the maximum before any sample, a long render written as it goes
// (the child's peak memory as the kernel counts it, the length as sox reads
// it) and a failed write that leaves nothing behind. The MIDI fixtures are
// written by python3-mido.
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nw::testing::runProcess;

const fs::path kTable = fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl";

// A format-0 file at 120 bpm from "SECONDS CHANNEL NOTE VELOCITY LENGTH"
// lines, each channel on program 0, written by mido.
void writeNotes(const fs::path& path, const std::string& notes) {
    const std::string script =
        "import sys, mido\n"
        "ev = []\n"
        "for line in sys.stdin.read().split('\\n'):\n"
        "    if not line.strip(): continue\n"
        "    t, ch, note, vel, length = line.split()\n"
        "    t, ch, note, vel, length = float(t), int(ch), int(note), int(vel), float(length)\n"
        "    ev.append((t, 1, mido.Message('note_on', channel=ch, note=note, velocity=vel)))\n"
        "    ev.append((t + length, 0, mido.Message('note_off', channel=ch, note=note, velocity=0)))\n"
        "ev.sort(key=lambda e: (e[0], e[1]))\n"
        "mid = mido.MidiFile(type=0, ticks_per_beat=480); tr = mido.MidiTrack(); mid.tracks.append(tr)\n"
        "now = 0\n"
        "for t, _, m in ev:\n"
        "    tick = int(round(t * 960)); tr.append(m.copy(time=tick - now)); now = tick\n"
        "mid.save(sys.argv[1])\n";
    auto r = nw::testing::runPython(script, {path.string()}, notes);
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

// numpy's reading of a float WAV: the energy of all its samples in dB (not
// their mean: a quieter render's tail falls below the quiet level sooner, so
// the file is shorter) and the samples at the final clip's bounds (at or
// above 32767/32768, at or below -1).
struct Reading {
    double energyDb = 0;
    long clipped = -1;
};
Reading readWav(const fs::path& wav) {
    const std::string script =
        "import struct, sys\n"
        "import numpy as np\n"
        "d = open(sys.argv[1], 'rb').read(); i = d.index(b'data')\n"
        "n = struct.unpack('<I', d[i + 4:i + 8])[0]\n"
        "x = np.frombuffer(d[i + 8:i + 8 + n], dtype='<f4').astype(np.float64)\n"
        "print(10 * np.log10(np.sum(x ** 2) + 1e-30), int(np.sum(x >= 32767 / 32768) + np.sum(x <= -1.0)))\n";
    auto r = nw::testing::runPython(script, {wav.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Reading out;
    std::istringstream(r.out) >> out.energyDb >> out.clipped;
    return out;
}

long linesOf(const std::string& s) { return std::count(s.begin(), s.end(), '\n'); }

// Nothing but `keep` in the folder: no output and no temporary left.
void expectOnly(const fs::path& dir, const std::vector<std::string>& keep) {
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(std::find(keep.begin(), keep.end(), e.path().filename().string()), keep.end()) << e.path();
}

#define NW_REQUIRE_TGRENDER_CHECKS()                                     \
    NW_REQUIRE_FILE(kTable.string(), "the build's Noteweave.tbl");      \
    NW_REQUIRE_PYTHON("mido", "numpy")

// --gain moves the level by its decibels; the samples the core clipped are
// counted on one line of standard error, the count numpy finds in the file,
// and a render that clips nothing says nothing.
TEST(NwTgrender, GainMovesTheLevelAndClippedSamplesAreCounted) {
    NW_REQUIRE_TGRENDER_CHECKS();
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    const fs::path quiet = home.tmp() / "quiet.mid", loud = home.tmp() / "loud.mid";
    writeNotes(quiet, "0.1 0 60 64 1.0\n");
    std::string chords;
    for (int ch = 0; ch < 16; ++ch)
        if (ch != 9)
            for (int note : {48, 55, 60, 64, 67}) chords += "0.1 " + std::to_string(ch) + " " + std::to_string(note) + " 127 2.0\n";
    writeNotes(loud, chords);
    struct Case {
        const char* file;
        const char* gain;
        bool clips;
    } cases[] = {{"quiet", "0", false}, {"quiet", "-6", false}, {"quiet", "6.5", false}, {"quiet", "-20", false},
                 {"loud", "0", true},   {"loud", "-40", false}};
    double quietAt0 = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " at " << c.gain << " dB");
        const fs::path mid = home.tmp() / (std::string(c.file) + ".mid"), wav = home.tmp() / "out.wav";
        auto r = runProcess({NW_TGRENDER_BIN, mid.string(), wav.string(), "--dry", "--gain", c.gain});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const Reading w = readWav(wav);
        if (c.clips) {
            EXPECT_GT(w.clipped, 0);
            EXPECT_EQ(linesOf(r.err), 1) << r.err;
            EXPECT_NE(r.err.find(" " + std::to_string(w.clipped) + " samples clipped"), std::string::npos)
                << r.err << "numpy counts " << w.clipped;
            EXPECT_NE(r.err.find(wav.string()), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(w.clipped, 0);
            EXPECT_TRUE(r.err.empty()) << r.err;
        }
        if (std::string(c.file) == "quiet") {
            if (std::string(c.gain) == "0") quietAt0 = w.energyDb;
            else EXPECT_NEAR(w.energyDb - quietAt0, std::stod(c.gain), 0.05);
        }
    }
}

// Music past the maximum is refused with one line before the table loads or
// a sample renders: a 29-byte file whose one note-on comes after a delta time
// of 0x0FFFFFFF ticks (about 16 days) ends at once. --max-seconds moves the limit either way;
// values outside it are usage errors.
TEST(NwTgrender, MusicPastTheMaximumIsRefusedBeforeAnySample) {
    NW_REQUIRE_TGRENDER_CHECKS();
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    const fs::path huge = home.tmp() / "huge.mid", five = home.tmp() / "five.mid", wav = home.tmp() / "out.wav";
    // One note-on after the delta, and no end of track.
    const std::string bytes = std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + std::string("MTrk\0\0\0\7", 8) +
                              "\xFF\xFF\xFF\x7F" + "\x90\x3C\x64";
    ASSERT_EQ(bytes.size(), 29u);
    std::ofstream(huge, std::ios::binary) << bytes;
    writeNotes(five, "0.1 0 60 100 0.5\n5.0 0 62 100 0.5\n");
    struct Case {
        fs::path file;
        std::vector<std::string> options;
        int exit;
    } cases[] = {
        {huge, {}, 1},
        {huge, {"--max-seconds", "10000"}, 1},
        {five, {"--max-seconds", "4"}, 1},
        {five, {"--max-seconds", "6"}, 0},
        {five, {"--max-seconds", "0"}, 2},
        {five, {"--max-seconds", "10001"}, 2},
        {five, {"--max-seconds", "-5"}, 2},
        {five, {"--max-seconds"}, 2},
        {five, {"--gain", "20.5"}, 2},
        {five, {"--gain", "-61"}, 2},
        {five, {"--gain", "loud"}, 2},
        {five, {"--gain", "nan"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {NW_TGRENDER_BIN, c.file.string(), wav.string()};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        SCOPED_TRACE(testing::Message() << c.file.filename() << " " << (c.options.empty() ? "" : c.options[0]) << " "
                                        << (c.options.size() > 1 ? c.options[1] : ""));
        auto r = runProcess(argv);
        EXPECT_EQ(r.exitCode, c.exit) << r.err;
        if (c.exit == 0) {
            EXPECT_TRUE(fs::exists(wav));
            fs::remove(wav);
            continue;
        }
        EXPECT_EQ(linesOf(r.err), 1) << r.err;
        if (c.exit == 1) {
            EXPECT_NE(r.err.find("maximum"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(c.file.string()), std::string::npos) << r.err;
        }
        expectOnly(home.tmp(), {"huge.mid", "five.mid"});
    }
}

// Ten minutes written as they render: the child's peak resident memory stays
// within the table's size and a margin, far below the 212 MB of sound (the
// whole render held would be more than the table again); sox reads the file
// whole, at the length of the music and its tail.
TEST(NwTgrender, ALongRenderIsWrittenAsItGoes) {
    NW_REQUIRE_TGRENDER_CHECKS();
    NW_REQUIRE_PROGRAM("soxi", "sox");
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    const fs::path mid = home.tmp() / "long.mid", wav = home.tmp() / "long.wav";
    writeNotes(mid, "0.1 0 60 100 1.0\n598.0 0 72 100 1.0\n");
    auto r = nw::testing::runPython(
        "import resource, subprocess, sys\n"
        "p = subprocess.run(sys.argv[1:], capture_output=True)\n"
        "sys.stderr.write(p.stderr.decode())\n"
        "print(p.returncode, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)\n",
        {NW_TGRENDER_BIN, mid.string(), wav.string(), "--dry"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    int exit = -1;
    long peakKb = 0;
    std::istringstream(r.out) >> exit >> peakKb;
    ASSERT_EQ(exit, 0) << r.err;
    const auto table = static_cast<long>(fs::file_size(kTable));
    EXPECT_LT(peakKb * 1024, table + 64L * 1024 * 1024) << "peak " << peakKb << " KB beside a table of " << table;
    auto soxi = runProcess({"soxi", "-D", wav.string()});
    ASSERT_EQ(soxi.exitCode, 0) << soxi.err;
    const double seconds = std::stod(soxi.out);
    EXPECT_GT(seconds, 599.5);
    EXPECT_LT(seconds, 609.0);
    EXPECT_EQ(static_cast<double>(fs::file_size(wav)), 58 + std::round(seconds * 44100) * 8);
}

// A write that fails part way (a full device) or a folder that does not
// exist: exit 1 with one line naming the file and the system's reason, and
// nothing left in the folder.
TEST(NwTgrender, AFailedWriteLeavesNothingBehind) {
    NW_REQUIRE_TGRENDER_CHECKS();
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    const fs::path mid = home.tmp() / "one.mid";
    writeNotes(mid, "0.1 0 60 100 3.0\n");
    struct Case {
        fs::path out;
        const char* reason;
    } cases[] = {{"/dev/full", "No space left on device"},
                 {home.tmp() / "no" / "out.wav", "No such file or directory"},
                 {home.tmp(), "Is a directory"}};
    for (const Case& c : cases) {
        if (c.out == "/dev/full" && !fs::exists(c.out)) continue;
        auto r = runProcess({NW_TGRENDER_BIN, mid.string(), c.out.string(), "--dry"});
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_EQ(linesOf(r.err), 1) << r.err;
        EXPECT_NE(r.err.find(c.out.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        expectOnly(home.tmp(), {"one.mid"});
    }
}

}  // namespace
