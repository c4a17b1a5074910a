// Single notes and drum hits of the build's converted table played through nw-tgrender
// (MIDI input, parts, keys, drivers and renderer) against fluidsynth playing
// the SoundFont the table came from, both measured by one numpy script:
// the fundamental, the onset, the step in level from velocity 40 to 110,
// the release (its level 20 ms after the note-off and its time to -60 dB),
// and no sample of ours at full scale or not finite. fluidsynth writes float
// samples, so that its quiet tails are not lost in a 16-bit file's last bits.
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* kSoundFont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kPrograms[] = {0, 19, 24, 40, 56, 73};
constexpr int kNotes[] = {36, 48, 60, 72, 84, 96};
constexpr int kVelocities[] = {40, 110};
constexpr double kSpacing = 2.0;  // seconds from one note to the next
constexpr double kLead = 0.5;     // the first note waits for the output's fade-in

// Format 0, 480 ticks a quarter at 120 bpm (960 ticks a second): the program,
// then after the lead each note for `length` s, `spacing` s apart.
std::string notesFile(int channel, int program, int velocity, const std::vector<int>& notes, double spacing,
                      double length) {
    std::string t;
    auto put = [&](std::initializer_list<int> b) {
        for (int x : b) t.push_back(static_cast<char>(x));
    };
    auto delta = [&](int ticks) { put({0x80 | ((ticks >> 14) & 0x7F), 0x80 | ((ticks >> 7) & 0x7F), ticks & 0x7F}); };
    delta(0);
    put({0xC0 | channel, program});
    int rest = static_cast<int>(kLead * 960);
    const int on = static_cast<int>(length * 960), off = static_cast<int>((spacing - length) * 960);
    for (int note : notes) {
        delta(rest);
        put({0x90 | channel, note, velocity});
        delta(on);
        put({0x80 | channel, note, 0});
        rest = off;
    }
    delta(rest);
    put({0xFF, 0x2F, 0x00});
    std::string f = "MThd";
    f += std::string("\0\0\0\6\0\0\0\1\1\xE0", 10);
    f += "MTrk";
    for (int s : {24, 16, 8, 0}) f.push_back(static_cast<char>((t.size() >> s) & 0xFF));
    return f + t;
}

struct Note {
    double fOurs, fTheirs, onsetOurs, onsetTheirs, peakOurs, peakTheirs;
    // With the release measured: dB of the peak 20 ms after the note-off,
    // and ms from the note-off to -60 dB (-1: not within the spacing).
    double releaseOurs = 0, releaseTheirs = 0, t60Ours = -1, t60Theirs = -1;
};
struct Renders {
    std::map<int, Note> notes;
    long bad = -1;
};

// Renders one file through both and measures it; `drums` picks the strongest
// partial of the first 200 ms instead of the one near the note; a `held`
// length (s) above 0 measures each note's release after it.
Renders measure(const fs::path& dir, const std::string& tag, const std::string& file, const std::vector<int>& notes,
                double spacing, int rate, bool drums = false, double held = 0) {
    Renders run;
    const fs::path mid = dir / (tag + ".mid"), ours = dir / (tag + "-ours.wav"), theirs = dir / (tag + "-fs.wav");
    std::ofstream(mid, std::ios::binary) << file;
    auto f = nw::testing::runProcess({"fluidsynth", "-ni", "-R", "0", "-C", "0", "-O", "float", "-F", theirs.string(), "-r",
                                      std::to_string(rate), "-g", "1", kSoundFont, mid.string()});
    EXPECT_EQ(f.exitCode, 0) << f.err;
    auto o = nw::testing::runProcess({NW_TGRENDER_BIN, mid.string(), ours.string(), "--rate", std::to_string(rate), "--dry"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    std::vector<std::string> args = {ours.string(), theirs.string(), std::to_string(spacing), std::to_string(kLead)};
    if (drums) args.insert(args.begin(), "--drums");
    if (held > 0) args.insert(args.begin(), {"--release", std::to_string(held)});
    for (int n : notes) args.push_back(std::to_string(n));
    std::ifstream script(NW_TEST_SOURCE_DIR "/scripts/note_measure.py");
    std::stringstream text;
    text << script.rdbuf();
    auto m = nw::testing::runPython(text.str(), args);
    EXPECT_EQ(m.exitCode, 0) << m.err;
    std::istringstream in(m.out);
    std::string first;
    while (in >> first) {
        if (first == "bad") {
            in >> run.bad;
            continue;
        }
        Note n;
        in >> n.fOurs >> n.fTheirs >> n.onsetOurs >> n.onsetTheirs >> n.peakOurs >> n.peakTheirs;
        if (held > 0) in >> n.releaseOurs >> n.releaseTheirs >> n.t60Ours >> n.t60Theirs;
        run.notes[std::stoi(first)] = n;
    }
    return run;
}

TEST(TgAgainstFluidsynth, SingleNotesAgreeInPitchOnsetAndVelocityStep) {
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");
    NW_REQUIRE_FILE(kSoundFont, "fluid-soundfont-gm");
    NW_REQUIRE_FILE((fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl").string(), "the build's Noteweave.tbl");
    NW_REQUIRE_PYTHON("numpy");
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    for (int rate : {44100, 48000})
        for (int program : kPrograms) {
            std::map<int, Renders> byVelocity;
            for (int velocity : kVelocities) {
                SCOPED_TRACE(testing::Message() << "rate " << rate << " program " << program << " velocity " << velocity);
                const std::string tag = std::to_string(program) + "-" + std::to_string(velocity) + "-" + std::to_string(rate);
                const std::vector<int> notes(std::begin(kNotes), std::end(kNotes));
                Renders r = measure(home.tmp(), tag, notesFile(0, program, velocity, notes, kSpacing, 1.0), notes,
                                    kSpacing, rate, false, 1.0);
                EXPECT_EQ(r.bad, 0) << "samples at full scale or not finite";
                ASSERT_EQ(r.notes.size(), std::size(kNotes));
                for (const auto& [note, n] : r.notes) {
                    SCOPED_TRACE(testing::Message() << "note " << note);
                    EXPECT_NEAR(1200 * std::log2(n.fOurs / n.fTheirs), 0.0, 5.0) << n.fOurs << " Hz against " << n.fTheirs;
                    EXPECT_NEAR(n.onsetOurs, n.onsetTheirs, 5.0) << "onset";
                    if (n.releaseTheirs > -40) {
                        EXPECT_GT(n.releaseOurs, -40.0) << "20 ms after the note-off";
                    }
                    if (n.t60Theirs >= 0) {
                        EXPECT_GE(n.t60Ours, 0.0) << "no fall to -60 dB";
                        EXPECT_NEAR(n.t60Ours, n.t60Theirs, 0.25 * n.t60Theirs + 20) << "release to -60 dB";
                    }
                }
                byVelocity[velocity] = r;
            }
            for (int note : kNotes) {
                const Note& soft = byVelocity[40].notes[note];
                const Note& loud = byVelocity[110].notes[note];
                EXPECT_NEAR(loud.peakOurs - soft.peakOurs, loud.peakTheirs - soft.peakTheirs, 3.0)
                    << "rate " << rate << " program " << program << " note " << note << ": velocity step";
            }
        }
}

TEST(TgAgainstFluidsynth, DrumKitNotesSoundAtTheirPitchAndOnTime) {
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");
    NW_REQUIRE_FILE(kSoundFont, "fluid-soundfont-gm");
    NW_REQUIRE_FILE((fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl").string(), "the build's Noteweave.tbl");
    NW_REQUIRE_PYTHON("numpy");
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    std::vector<int> notes;
    for (int n = 35; n <= 81; ++n) notes.push_back(n);
    const Renders r = measure(home.tmp(), "kit", notesFile(9, 0, 100, notes, 1.0, 0.5), notes, 1.0, 44100, true);
    EXPECT_EQ(r.bad, 0);
    ASSERT_EQ(r.notes.size(), notes.size());
    for (const auto& [note, n] : r.notes) {
        SCOPED_TRACE(testing::Message() << "drum note " << note);
        EXPECT_GT(n.peakOurs, -50.0);
        EXPECT_NEAR(n.onsetOurs, n.onsetTheirs, 5.0) << "onset";
    }
    // Pitched kit sounds: the strongest partial where fluidsynth has it.
    for (int note : {56, 67, 68, 75, 81}) {
        const Note& n = r.notes.at(note);
        EXPECT_NEAR(1200 * std::log2(n.fOurs / n.fTheirs), 0.0, 5.0)
            << "drum note " << note << ": " << n.fOurs << " Hz against " << n.fTheirs;
    }
}

}  // namespace