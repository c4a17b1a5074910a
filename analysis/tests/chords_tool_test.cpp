// nw-chords as a tool: usage, unreadable and empty input, input without
// onsets, stereo
// against its mono mix, an 8 kHz copy, and non-finite samples.
#include "platform/testing/Process.h"
#include "support/Oracles.h"
#include "support/Songs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

using namespace nw::analysis::testing;
using nw::testing::runProcess;
using nw::testing::runPython;

namespace {

// Counts newline characters, so text after the last newline adds nothing: "a\nb" gives 1 and an
// empty string gives 0.
int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// Returns the matching lines in their order in the text, without the newline but with `head` still
// on them. The search `rfind(head, 0)` can match at position 0 alone, which makes it a prefix
// test.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& head) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head, 0) == 0) out.push_back(line);
    return out;
}

// Overwrites `count` float samples from sample `first` of a mono 32-bit
// float WAV with `value`.
void patchFloats(const std::string& path, std::size_t first, std::size_t count, float value) {
    // Opening with both in and out keeps the present contents; out alone would empty the file
    // before it is read.
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // The iterators read from the stream buffer, so reaching the end leaves the stream's own state
    // good and the seek and writes below still work.
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Looking for the tag, rather than assuming a fixed header length, allows for other chunks
    // ahead of the samples.
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // The 8 skips the tag and its 32-bit size field, and a sample takes 4 bytes: `first` = 882000
    // lands 3528008 bytes after the tag.
    f.seekp(static_cast<std::streamoff>(data + 8 + first * 4));
    // The samples are replaced in place, so the sizes in the header still hold as long as the
    // range lies inside the data.
    for (std::size_t i = 0; i < count; ++i) f.write(reinterpret_cast<const char*>(&value), 4);
}

}  // namespace

TEST(ChordsTool, UsageAndUnreadableInput) {
    EXPECT_EQ(runProcess({NW_CHORDS_BIN, "--help"}).exitCode, 0);
    // Nothing here creates a.wav or b.wav. Exit code 2, and not the 1 expected below for a missing
    // file, shows that the arguments are refused before an input is opened.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{NW_CHORDS_BIN}, {NW_CHORDS_BIN, "a.wav", "b.wav"},
          {NW_CHORDS_BIN, "--type", "3", "a.wav"}, {NW_CHORDS_BIN, "--tempo-type", "2", "a.wav"},
          {NW_CHORDS_BIN, "--frames", "a.wav"}})
        EXPECT_EQ(runProcess(args).exitCode, 2) << args.back();

    TempDir dir;
    std::ofstream(dir.path("empty.wav")).close();
    std::ofstream(dir.path("text.wav")) << "not a sound file at all\n";
    // Three ways to fail: a file of zero bytes, one with no WAV header, and one that does not
    // exist. They must look alike to a calling script: exit code 1, a single line naming the file
    // on standard error, and nothing on standard output.
    for (const std::string name : {"empty.wav", "text.wav", "missing.wav"}) {
        const auto r = runProcess({NW_CHORDS_BIN, dir.path(name)});
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_EQ(lines(r.err), 1) << name << ": " << r.err;
        EXPECT_NE(r.err.find(name), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << name;
    }
}

TEST(ChordsTool, NoFramesSilenceAndInputWithoutOnsets) {
    // Files with no onset anywhere: no beat, no bar, no chord and tempo 0
    // from every engine, and no beat from nw-beats.
    NW_REQUIRE_ORACLES({}, {"wave"});
    TempDir dir;
    // Kind 'none' is a valid header with zero frames. The others are 12 s of one repeated value,
    // with the header packed by hand because Python's wave module writes integer PCM and not float
    // (format tag 3). The value 1e-40 lies below the smallest normal float, about 1.2e-38, so it
    // is stored as a denormal.
    const char* script = R"(
import struct, sys, wave
path, kind = sys.argv[1], sys.argv[2]
if kind == 'none':
    w = wave.open(path, 'wb'); w.setnchannels(1); w.setsampwidth(2); w.setframerate(44100); w.close()
    sys.exit(0)
value = {'silence': 0.0, 'dc': 0.5, 'denormal': 1e-40}[kind]
n = 44100 * 12
data = struct.pack('<f', value) * n
with open(path, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ')
    f.write(struct.pack('<IHHIIHH', 16, 3, 1, 44100, 44100 * 4, 4, 32))
    f.write(b'data' + struct.pack('<I', len(data)) + data)
)";
    for (const char* kind : {"none", "silence", "dc", "denormal"}) {
        const std::string wav = dir.path(std::string(kind) + ".wav");
        ASSERT_EQ(runPython(script, {wav, kind}).exitCode, 0) << kind;
        for (const char* type : {"0", "1", "2"}) {
            const auto r = runProcess({NW_CHORDS_BIN, "--beats", "--type", type, wav});
            EXPECT_EQ(r.exitCode, 0) << kind << " type " << type << ": " << r.err;
            // The whole output is compared, so a stray beat, bar or chord line fails here even
            // when the tempo is right.
            EXPECT_EQ(r.out, "tempo 0.00\n") << kind << " type " << type;
        }
        const auto beats = runProcess({NW_BEATS_BIN, wav});
        EXPECT_EQ(beats.exitCode, 0) << kind << ": " << beats.err;
        EXPECT_EQ(beats.out, "") << kind;
    }
}

TEST(ChordsTool, StereoMonoLowRateAndNonFiniteSamples) {
    NW_REQUIRE_ORACLES(songPrograms(), songModules(), songFiles());
    TempDir dir;
    SongSpec spec;
    spec.bpm = 120;
    spec.bars = 15;
    // One inner list a bar, each entry a root and a chord type; they correspond in order to the
    // labels in `expected` further down.
    spec.progression = {{{0, 0}}, {{9, 8}}, {{5, 0}}, {{7, 0}}};
    spec.programs = {0};
    std::vector<BeatTruth> truth;
    const std::string stereo = dir.path("stereo.wav"), mono = dir.path("mono.wav"), low = dir.path("low.wav");
    // An empty string means the song was rendered; otherwise the text is shown as the failure. The
    // call also fills `truth` with the beat times.
    ASSERT_EQ(renderSong(spec, stereo, &truth), "");
    // Mixed down as 32-bit float because patchFloats later needs that layout.
    ASSERT_EQ(runProcess({"sox", stereo, "-c", "1", "-e", "floating-point", "-b", "32", mono}).exitCode, 0);
    const auto a = runProcess({NW_CHORDS_BIN, "--beats", stereo});
    const auto b = runProcess({NW_CHORDS_BIN, "--beats", mono});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    // Guards the comparison above, which two equally empty outputs would also pass.
    EXPECT_GE(linesStartingWith(a.out, "chord ").size(), 8u) << a.out;

    // An 8 kHz copy, resampled back by the reader: roots and qualities hold.
    ASSERT_EQ(runProcess({"sox", stereo, "-r", "8000", low}).exitCode, 0);
    const auto c = runProcess({NW_CHORDS_BIN, low});
    ASSERT_EQ(c.exitCode, 0) << c.err;
    std::vector<std::pair<double, std::string>> labels;
    for (const std::string& line : linesStartingWith(c.out, "chord ")) {
        // A line reads "chord", time, beat, label; 6 is the length of "chord " with its space.
        std::istringstream f(line.substr(6));
        double t;
        int beat;
        std::string label;
        f >> t >> beat >> label;
        // Root and major/minor quality: 7 and MAJ7 count as major, MIN7 as minor.
        label = label.substr(0, label.find('/'));
        // "A:MIN7/G" has lost its bass by now, so the type is "MIN7", the root "A" and the stored
        // label "A:min".
        const std::string type = label.substr(label.find(':') + 1);
        const std::string root = label.substr(0, label.find(':'));
        labels.emplace_back(t, root + (type == "MIN" || type == "MIN7" ? ":min"
                                       : type == "MAJ" || type == "7" || type == "MAJ7" ? ":maj"
                                                                                         : ":other"));
    }
    const char* expected[] = {"C:maj", "A:min", "F:maj", "G:maj"};
    int scored = 0, right = 0;
    // Leaves out the first four and the last four beats. Adding 4 to `i` instead of subtracting it
    // from the unsigned size avoids a wrap when `truth` is short.
    for (std::size_t i = 4; i + 4 < truth.size(); ++i) {
        // At 120 bpm a beat lasts 0.5 s, so 0.25 s is half a beat. Sampling there tolerates a
        // chord change reported slightly late.
        const double middle = truth[i].time + 0.25;
        // The last label that starts at or before `middle` wins, which relies on the tool printing
        // chords in time order. Before the first chord this stays empty and the beat counts as
        // wrong.
        std::string inForce;
        for (const auto& [t, label] : labels)
            if (t <= middle) inForce = label;
        ++scored;
        // Four beats to a bar and four bars to a round: beat 4 is in bar 1, A:min, and beat 16 is
        // in bar 4, back at C:maj.
        if (inForce == expected[(i / 4) % 4]) ++right;
    }
    // With no beat scored the quotient is NaN, which also fails the comparison.
    EXPECT_GE(100.0 * right / scored, 80.0) << c.out;

    // 1000 NaN samples at 20 s print what zeros there print, and one line
    // on standard error.
    const std::string nan = dir.path("nan.wav"), zero = dir.path("zero.wav");
    ASSERT_EQ(runProcess({"cp", mono, nan}).exitCode, 0);
    ASSERT_EQ(runProcess({"cp", mono, zero}).exitCode, 0);
    // At 44100 samples a second, 20 s is sample 882000, well inside a song of 15 bars that lasts
    // about 30 s.
    patchFloats(nan, 20 * 44100, 1000, std::numeric_limits<float>::quiet_NaN());
    patchFloats(zero, 20 * 44100, 1000, 0.0f);
    const auto withNan = runProcess({NW_CHORDS_BIN, "--beats", nan});
    const auto withZero = runProcess({NW_CHORDS_BIN, "--beats", zero});
    ASSERT_EQ(withNan.exitCode, 0) << withNan.err;
    // The reference is the zeroed copy and not the untouched song, since losing 1000 samples may
    // itself change the result.
    EXPECT_EQ(withNan.out, withZero.out);
    EXPECT_EQ(lines(withNan.err), 1) << withNan.err;
    // The message has to give the number of samples replaced.
    EXPECT_NE(withNan.err.find("1000"), std::string::npos) << withNan.err;
    EXPECT_EQ(withZero.err, "");
}
