// nw-style phrase2style with the settings the app gives the converter: each
// option reaches the style's channel table (read back by an independent
// reader of the chunk bytes, the time signature by mido), a chord-tone phrase
// under the app's chord pattern plays chord tones only, the default plays the
// phrase unchanged, and a map or mask naming a section the style lacks is
// refused in a line that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "RenderRig.h"
#include "platform/testing/Bytes.h"
#include "platform/testing/Process.h"

using render_test::Rig;
namespace fs = std::filesystem;

namespace {

Rig& rig() {
    static Rig r;
    return r;
}

nw::testing::ProcessResult tool(const std::vector<std::string>& args) { return Rig::run(NW_STYLE_BIN, args); }

// A phrase on track 1 (format 1, division 480) in the given meter: the
// notes, one a beat, repeated for four bars.
std::string phraseFile(const std::string& name, int numerator, int denominator, const std::vector<int>& notes) {
    const std::string path = rig().write({}, name + ".mid");
    std::vector<std::string> args = {path, std::to_string(numerator), std::to_string(denominator)};
    for (int n : notes) args.push_back(std::to_string(n));
    const auto r = nw::testing::runPython(R"(
import sys, mido
path, num, den, notes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), [int(n) for n in sys.argv[4:]]
f = mido.MidiFile(type=1, ticks_per_beat=480)
f.tracks.append(mido.MidiTrack([mido.MetaMessage('time_signature', numerator=num, denominator=den),
                                mido.MetaMessage('set_tempo', tempo=500000)]))
t = mido.MidiTrack()
for bar in range(4):
    for n in notes:
        t.append(mido.Message('note_on', note=n, velocity=100))
        t.append(mido.Message('note_off', note=n, time=480 * 4 // den))
f.tracks.append(t)
f.save(path)
)", args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return path;
}

// What the style file holds, read apart from our model: mido's time
// signature, and the Ctb2 chunk's source chord and zone 0 bytes by offset.
std::string readStyle(const std::string& path) {
    const auto r = nw::testing::runPython(R"(
import sys, mido
data = open(sys.argv[1], 'rb').read()
f = mido.MidiFile(sys.argv[1])
meter = [m for m in f.tracks[0] if m.type == 'time_signature']
at = data.index(b'Ctb2')
c = data[at:at + 65]
print('meter %d/%d source %d/%d zone %s' % (meter[0].numerator, meter[0].denominator, c[26], c[27],
                                            ','.join(str(b) for b in c[30:36])))
)", {path});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

}  // namespace

TEST(NwStylePhrase, OptionsReachTheChannelTable) {
    NW_REQUIRE_PYTHON("mido");
    const std::string common = phraseFile("p44", 4, 4, {60, 64, 67, 72});
    const std::string waltz = phraseFile("p34", 3, 4, {60, 64, 67});
    const struct {
        const char* name;
        const std::string& phrase;
        std::vector<std::string> options;
        const char* reads;
    } cases[] = {
        {"defaults", common, {}, "meter 4/4 source 0/0 zone 1,0,7,0,127,0\n"},
        {"the phrase's own 3/4", waltz, {}, "meter 3/4 source 0/0 zone 1,0,7,0,127,0\n"},
        {"chord pattern, retrigger 1", common, {"--pattern-type", "0x000101"}, "meter 4/4 source 0/0 zone 0,1,7,0,127,1\n"},
        {"bass pattern, decimal", common, {"--pattern-type", "33026"}, "meter 4/4 source 0/0 zone 0,129,7,0,127,2\n"},
        {"every setting",
         waltz,
         {"--pattern-type", "0x010203", "--source-chord", "9", "8", "--limits", "40", "228", "--highest-key", "5",
          "--time-signature", "6/8"},
         "meter 6/8 source 9/8 zone 1,2,5,40,228,3\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = rig().write({}, "options.sty");
        std::vector<std::string> args = {"phrase2style", c.phrase, "1", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = tool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(readStyle(out), c.reads);
    }
}

// The app's chord pattern (0x000101) moves a phrase of chord tones onto the
// tones of each bar's chord; the default plays it unchanged under them all.
TEST(NwStylePhrase, ChordPatternPlaysChordTonesAndTheDefaultThePhrase) {
    NW_REQUIRE_PYTHON("mido");
    const std::vector<int> tones = {60, 64, 67, 72};
    const std::string phrase = phraseFile("tones", 4, 4, tones);
    // C, F, G7, Am, one bar each (division 480).
    const std::string map = rig().map(480, {{0, 0}, {24, 4}}, {{0, 0, -1, 0}, {5, 0, -1, 1920}, {7, 19, -1, 3840},
                                                              {9, 8, -1, 5760}});
    const std::vector<std::set<int>> chordTones = {{0, 4, 7}, {5, 9, 0}, {7, 11, 2, 5}, {9, 0, 4}};
    for (const bool chord : {true, false}) {
        SCOPED_TRACE(chord ? "0x000101" : "default");
        const std::string out = rig().write({}, "tones.sty");
        std::vector<std::string> args = {"phrase2style", phrase, "1", out};
        if (chord) args.insert(args.end(), {"--pattern-type", "0x000101"});
        ASSERT_EQ(tool(args).exitCode, 0);
        const auto r = rig().render(nw::testing::readFile(out), map);
        ASSERT_EQ(r.status, 0) << r.log;
        const auto notes = rig().notes(r.file);
        ASSERT_EQ(notes.size(), 16u);
        std::vector<std::set<int>> heard(4);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const int bar = notes[i].start / 1920;
            ASSERT_LT(bar, 4);
            heard[std::size_t(bar)].insert(notes[i].pitch % 12);
            if (!chord) {
                EXPECT_EQ(notes[i].pitch, tones[i % 4]) << "note " << i;
            }
        }
        if (!chord) continue;
        for (std::size_t bar = 0; bar < 4; ++bar) {
            EXPECT_TRUE(std::includes(chordTones[bar].begin(), chordTones[bar].end(), heard[bar].begin(),
                                      heard[bar].end()))
                << "bar " << bar;
            EXPECT_GE(heard[bar].size(), 3u) << "bar " << bar;
        }
    }
}

TEST(NwStylePhrase, BadOptionsAreUsageErrorsAndWriteNothing) {
    NW_REQUIRE_PYTHON("mido");
    const std::string phrase = phraseFile("bad", 4, 4, {60});
    const std::string out = rig().write({}, "bad.sty");
    fs::remove(out);
    const std::vector<std::vector<std::string>> cases = {
        {"--pattern-type", "0x1000000"}, {"--pattern-type", "-1"},         {"--pattern-type"},
        {"--source-chord", "12", "0"},   {"--source-chord", "0", "35"},    {"--source-chord", "0"},
        {"--limits", "0", "256"},        {"--highest-key", "12"},          {"--time-signature", "0/4"},
        {"--time-signature", "3/3"},     {"--time-signature", "3/32"},     {"--time-signature", "3"},
        {"--tempo", "120"},
    };
    for (const auto& options : cases) {
        std::vector<std::string> args = {"phrase2style", phrase, "1", out};
        args.insert(args.end(), options.begin(), options.end());
        const auto r = tool(args);
        EXPECT_EQ(r.exitCode, 2) << options[0] << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// Main B named by a map, or by a section mask, in a style of Main A alone.
TEST(NwStylePhrase, ASectionTheStyleLacksIsNamed) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write({}, "a-only.sty");
    ASSERT_EQ(tool({"phrase2style", phraseFile("a", 4, 4, {60}), "1", style}).exitCode, 0);
    const std::string text = rig().map(480, {{0, 0}, {6, 1}, {24, 2}}, {{0, 0, -1, 0}});
    const std::string mapFile = rig().write(Rig::Bytes(text.begin(), text.end()), "b.map");
    const std::string out = style + ".mid";
    for (const auto& args : std::vector<std::vector<std::string>>{
             {"render", style, mapFile, out},
             {"bounce", style, out, mapFile},
             {"bounce-sections", style, out, "0", "0", "--sections", "0x41"}}) {
        SCOPED_TRACE(args[0]);
        const auto r = tool(args);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("The style has no section Main B."), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}
