// Chord accuracy of nw-chords on eight rendered one-minute songs: keys
// around the circle, 100-170 bpm, triads and sevenths with secondary
// dominants and borrowed chords, piano, strummed guitar, strings, alone and
// together, over a bass on root and fifth and drums. Each beat's middle
// (second bar to the last but one) is scored by the label in force there:
// root, root with major/minor quality, and the five chord types exactly.
#include "platform/testing/Process.h"
#include "support/Oracles.h"
#include "support/Songs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace nw::analysis::testing;
using nw::testing::runProcess;

namespace {

// Roots are semitones above C and serve as indices into the table of root names below, so Db and
// "C#" are both 1.
enum { C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, Fs = 6, G = 7, Ab = 8, A = 9, Bb = 10, B = 11 };
// The same codes describe the rendered chords and the parsed labels, which is why the scoring can
// compare them directly.
constexpr int MAJ = 0, MIN = 8, DOM7 = 19, MAJ7 = 2, MIN7 = 10;

struct Song {
    const char* name;
    SongSpec spec;
};

// Each inner list is one bar, holding one chord or two. Songs have drums unless the last argument
// says otherwise, as for the strings alone.
std::vector<Song> songs() {
    auto spec = [](int bpm, std::vector<std::vector<Chord>> progression, std::vector<int> programs,
                   bool drums = true) {
        SongSpec s;
        s.bpm = bpm;
        // A minute has bpm beats and a bar has four. The division rounds down, so 130 bpm gives 32
        // bars, or 128 beats, slightly under a minute.
        s.bars = bpm / 4;  // one minute
        s.progression = std::move(progression);
        s.programs = std::move(programs);
        s.drums = drums;
        return s;
    };
    return {
        {"C major, piano", spec(120, {{{C, MAJ}}, {{A, MIN}}, {{F, MAJ}}, {{G, DOM7}}, {{C, MAJ7}}, {{D, MIN7}}, {{G, DOM7}}, {{C, MAJ}}}, {0})},
        {"Eb major, guitar", spec(100, {{{Eb, MAJ}}, {{C, MIN7}}, {{Ab, MAJ7}}, {{Bb, DOM7}}, {{C, DOM7}}, {{F, MIN7}}, {{Bb, DOM7}}, {{Eb, MAJ}}}, {25})},
        {"A minor, strings", spec(140, {{{A, MIN}}, {{D, MIN}}, {{E, DOM7}}, {{A, MIN}}, {{F, MAJ}, {G, MAJ}}, {{C, MAJ}}, {{D, MIN7}, {E, DOM7}}, {{A, MIN}}}, {48}, false)},
        {"F# minor, piano and guitar", spec(110, {{{Fs, MIN}}, {{B, MIN7}}, {{Db, DOM7}}, {{Fs, MIN}}, {{D, MAJ}}, {{E, MAJ}}, {{A, MAJ}}, {{Db, DOM7}}}, {0, 25})},
        {"Bb major, piano and strings", spec(160, {{{Bb, MAJ}}, {{G, MIN7}}, {{Eb, MAJ7}}, {{F, DOM7}}, {{Bb, MAJ}}, {{Eb, MIN}}, {{Bb, MAJ}}, {{F, DOM7}}}, {0, 48})},
        {"D minor, guitar", spec(130, {{{D, MIN}}, {{Bb, MAJ}}, {{C, MAJ}}, {{A, DOM7}}, {{D, MIN7}}, {{G, MIN}}, {{A, DOM7}}, {{D, MIN}}}, {25})},
        {"G major, all", spec(170, {{{G, MAJ}}, {{E, MIN}}, {{C, MAJ}}, {{D, DOM7}}, {{G, MAJ}}, {{F, MAJ}}, {{A, DOM7}}, {{D, DOM7}}}, {0, 25, 48})},
        {"E major, piano", spec(125, {{{E, MAJ}}, {{Db, MIN7}}, {{A, MAJ}, {B, DOM7}}, {{E, MAJ}}, {{D, MAJ}}, {{A, MAJ}}, {{E, MAJ7}}, {{B, DOM7}}}, {0})},
    };
}

// A chord change as printed by the program. It holds until the next label, and -1 marks a root or
// code that was not recognised.
struct Label {
    double time;
    int root, code;
};

const std::map<std::string, int> kCodes = {{"MAJ", MAJ}, {"MIN", MIN}, {"7", DOM7}, {"MAJ7", MAJ7}, {"MIN7", MIN7}};
// The position in the list is the root number. Only sharps are listed, so a label spelled with a
// flat would get root -1.
const char* kRoots[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

struct Output {
    std::vector<Label> chords;
    std::vector<int> barBeats;
    double tempo = 0.0;
};

// Reads the output word by word: the first word of a line decides how many values follow. Values
// that are not needed are still read, since otherwise they would be taken for the next kind. An
// unknown word is passed over and the loop goes on with the one after it.
Output parse(const std::string& text) {
    Output out;
    std::istringstream lines(text);
    std::string kind;
    while (lines >> kind) {
        if (kind == "chord") {
            double t;
            int beat;
            std::string label;
            lines >> t >> beat >> label;
            // The bass after a slash is not scored: "C:MAJ/E" is treated as "C:MAJ", root 0 and
            // code 0.
            const std::string head = label.substr(0, label.find('/'));
            const auto colon = head.find(':');
            Label l{t, -1, -1};
            for (int r = 0; r < 12; ++r)
                if (head.substr(0, colon) == kRoots[r]) l.root = r;
            // Without a colon the position is npos, and adding 1 wraps it to 0, so the whole label
            // is looked up. A bare "C" thus has root 0 but code -1.
            const auto code = kCodes.find(head.substr(colon + 1));
            l.code = code == kCodes.end() ? -1 : code->second;
            out.chords.push_back(l);
        } else if (kind == "bar") {
            double t;
            int beat, bar;
            lines >> t >> beat >> bar;
            out.barBeats.push_back(beat);
        } else if (kind == "beat") {
            double t;
            int index;
            lines >> t >> index;
        } else if (kind == "tempo") {
            lines >> out.tempo;
        }
    }
    return out;
}

// Reduces a code to 0 for major, 1 for minor and -1 for others. The dominant seventh counts as
// major because of its major third.
int quality(int code) { return code == MIN || code == MIN7 ? 1 : (code == MAJ || code == DOM7 || code == MAJ7) ? 0 : -1; }

struct Score {
    int beats = 0, root = 0, majmin = 0, sevenths = 0;
    void add(const Score& s) {
        beats += s.beats;
        root += s.root;
        majmin += s.majmin;
        sevenths += s.sevenths;
    }
    // With no beats scored the result is 0 instead of a division by zero.
    double pct(int n) const { return beats ? 100.0 * n / beats : 0.0; }
};

Score score(const Output& out, const std::vector<BeatTruth>& truth, int bpm) {
    Score s;
    const double beat = 60.0 / bpm;
    // Four beats, one bar, are left out at each end: of 120 beats 112 are scored.
    for (std::size_t i = 4; i + 4 < truth.size(); ++i) {
        // Measuring half a beat after the onset, 0.25 s at 120 bpm, forgives a label that comes
        // late by less than that.
        const double middle = truth[i].time + beat / 2;
        // The loop keeps the last label that is not later than the middle, which relies on the
        // labels being in order of time.
        const Label* inForce = nullptr;
        for (const Label& l : out.chords)
            if (l.time <= middle) inForce = &l;
        // The beat is counted before the label is checked, so a beat without any label lowers the
        // score and is not skipped.
        ++s.beats;
        if (!inForce) continue;
        const Chord& t = truth[i].chord;
        // Quality and type count only when the root is right. The test for a quality of at least 0
        // keeps two unrecognised codes from matching each other.
        if (inForce->root == t.root) {
            ++s.root;
            if (quality(inForce->code) >= 0 && quality(inForce->code) == quality(t.code)) ++s.majmin;
            if (inForce->code == t.code) ++s.sevenths;
        }
    }
    return s;
}

std::string analyse(const std::vector<std::string>& extra, const std::string& wav, int* exitCode) {
    std::vector<std::string> argv = {NW_CHORDS_BIN, "--beats"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(wav);
    const auto r = runProcess(argv);
    *exitCode = r.exitCode;
    // Error output is added only after a failure, where it ends up in the assertion's message.
    // After a success the parser sees standard output alone.
    return r.out + (r.exitCode ? r.err : "");
}

}  // namespace

TEST(ChordAccuracy, RenderedSongs) {
    NW_REQUIRE_ORACLES(songPrograms(), songModules(), songFiles());
    TempDir dir;
    // Beats are summed over the songs before percentages are taken, so a faster song, with more
    // beats in its minute, weighs more.
    Score total, online;
    int index = 0;
    for (const Song& song : songs()) {
        const std::string wav = dir.path("song" + std::to_string(index++) + ".wav");
        std::vector<BeatTruth> truth;
        ASSERT_EQ(renderSong(song.spec, wav, &truth), "") << song.name;
        int code = 0;
        const std::string text = analyse({}, wav, &code);
        ASSERT_EQ(code, 0) << song.name << ": " << text;
        const Output out = parse(text);
        const Score s = score(out, truth, song.spec.bpm);
        total.add(s);
        std::printf("%-30s root %5.1f%%  maj/min %5.1f%%  sevenths %5.1f%%  tempo %.2f (%d)\n", song.name,
                    s.pct(s.root), s.pct(s.majmin), s.pct(s.sevenths), out.tempo, song.spec.bpm);
        // A single song may fall to 80 percent, but the sum over all songs must reach 90, so not
        // all of them can sit at the lower bound.
        EXPECT_GE(s.pct(s.root), 80.0) << song.name;
        EXPECT_GE(s.pct(s.majmin), 80.0) << song.name;
        // Two percent is 2.4 bpm at 120, far too narrow for half or double tempo to pass.
        EXPECT_NEAR(out.tempo, song.spec.bpm, 0.02 * song.spec.bpm) << song.name;
        // Without a minimum number of bar lines the spacing check below would pass on empty
        // output.
        ASSERT_GE(out.barBeats.size(), 8u) << song.name;
        for (std::size_t i = 1; i < out.barBeats.size(); ++i)
            EXPECT_EQ(out.barBeats[i] - out.barBeats[i - 1], 4) << song.name << " bar " << i;

        // The online engine on the same render: the bar grid comes from the
        // vote after the end of the data.
        const std::string onlineText = analyse({"--type", "0"}, wav, &code);
        ASSERT_EQ(code, 0) << song.name << " (online): " << onlineText;
        const Output o = parse(onlineText);
        const Score so = score(o, truth, song.spec.bpm);
        online.add(so);
        std::printf("%-30s online: root %5.1f%%  maj/min %5.1f%%  tempo %.2f, %zu bar lines\n", song.name,
                    so.pct(so.root), so.pct(so.majmin), o.tempo, o.barBeats.size());
        for (std::size_t i = 1; i < o.barBeats.size(); ++i)
            EXPECT_EQ(o.barBeats[i] - o.barBeats[i - 1], 4) << song.name << " online bar " << i;
    }
    std::printf("online overall: root %.1f%%  maj/min %.1f%% over %d beats\n", online.pct(online.root),
                online.pct(online.majmin), online.beats);
    // The online engine is held to a lower bound, and only over all songs together; its results
    // per song are printed for information.
    EXPECT_GE(online.pct(online.majmin), 65.0);
    std::printf("overall: root %.1f%%  maj/min %.1f%%  sevenths %.1f%% over %d beats\n", total.pct(total.root),
                total.pct(total.majmin), total.pct(total.sevenths), total.beats);
    EXPECT_GE(total.pct(total.root), 90.0);
    EXPECT_GE(total.pct(total.majmin), 90.0);
    EXPECT_GE(total.pct(total.sevenths), 75.0);
}
