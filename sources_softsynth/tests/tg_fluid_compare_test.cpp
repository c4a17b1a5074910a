// Single notes and drum hits of the build's converted table played through nw-tgrender
// (MIDI input, parts, keys, drivers and renderer) against fluidsynth playing
// the SoundFont the table came from, both measured by one numpy script:
// the fundamental, the onset, the step in level from velocity 40 to 110,
// the release (its level 20 ms after the note-off and its time to -60 dB),
// and no sample of ours at full scale or not finite; a closed hi-hat cutting
// the open one, and a GS file whose drum part is set by a SysEx. fluidsynth
// writes float samples, so that its quiet tails are not lost in a 16-bit
// file's last bits.
#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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

// Format 0 at 960 ticks a second from events (seconds from the start, bytes;
// a SysEx given from its F0 to its F7).
std::string eventsFile(std::vector<std::pair<double, std::vector<int>>> events) {
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string t;
    auto put = [&](int b) { t.push_back(static_cast<char>(b)); };
    int now = 0;
    for (const auto& [at, bytes] : events) {
        const int tick = static_cast<int>(at * 960 + 0.5), d = tick - now;
        now = tick;
        put(0x80 | ((d >> 14) & 0x7F));
        put(0x80 | ((d >> 7) & 0x7F));
        put(d & 0x7F);
        if (bytes[0] == 0xF0) {
            put(0xF0);
            put(static_cast<int>(bytes.size() - 1));
            for (size_t i = 1; i < bytes.size(); ++i) put(bytes[i]);
        } else {
            for (int b : bytes) put(b);
        }
    }
    for (int b : {0x00, 0xFF, 0x2F, 0x00}) put(b);
    std::string f = "MThd";
    f += std::string("\0\0\0\6\0\0\0\1\1\xE0", 10);
    f += "MTrk";
    for (int sh : {24, 16, 8, 0}) f.push_back(static_cast<char>((t.size() >> sh) & 0xFF));
    return f + t;
}

// The measuring script's output.
std::string runScript(const std::vector<std::string>& args) {
    std::ifstream script(NW_TEST_SOURCE_DIR "/scripts/note_measure.py");
    std::stringstream text;
    text << script.rdbuf();
    auto m = nw::testing::runPython(text.str(), args);
    EXPECT_EQ(m.exitCode, 0) << m.err;
    return m.out;
}

// The measuring script's output lines of one form.
std::vector<double> scriptValues(const std::vector<std::string>& args, const std::string& key) {
    std::istringstream in(runScript(args));
    std::vector<double> values;
    std::string word;
    double v;
    while (in >> word >> v)
        if (word == key) values.push_back(v);
    return values;
}

void renderOurs(const fs::path& mid, const fs::path& wav, const std::string& file) {
    std::ofstream(mid, std::ios::binary) << file;
    auto o = nw::testing::runProcess({NW_TGRENDER_BIN, mid.string(), wav.string(), "--dry"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
}

// fluidsynth, the SoundFont, the build's table and numpy (a missing one
// fails under CI).
#define NW_REQUIRE_FLUID_COMPARISON()                                                                          \
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");                                                           \
    NW_REQUIRE_FILE(kSoundFont, "fluid-soundfont-gm");                                                        \
    NW_REQUIRE_FILE((fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl").string(), "the build's Noteweave.tbl");     \
    NW_REQUIRE_PYTHON("numpy")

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

// Renders one file through both, dry, into TAG-ours.wav and TAG-fs.wav.
std::pair<fs::path, fs::path> renderBoth(const fs::path& dir, const std::string& tag, const std::string& file, int rate) {
    const fs::path mid = dir / (tag + ".mid"), ours = dir / (tag + "-ours.wav"), theirs = dir / (tag + "-fs.wav");
    std::ofstream(mid, std::ios::binary) << file;
    auto f = nw::testing::runProcess({"fluidsynth", "-ni", "-R", "0", "-C", "0", "-O", "float", "-F", theirs.string(), "-r",
                                      std::to_string(rate), "-g", "1", kSoundFont, mid.string()});
    EXPECT_EQ(f.exitCode, 0) << f.err;
    auto o = nw::testing::runProcess({NW_TGRENDER_BIN, mid.string(), ours.string(), "--rate", std::to_string(rate), "--dry"});
    EXPECT_EQ(o.exitCode, 0) << o.err;
    return {ours, theirs};
}

// Renders one file through both and measures it; `drums` picks the strongest
// partial of the first 200 ms instead of the one near the note; a `held`
// length (s) above 0 measures each note's release after it.
Renders measure(const fs::path& dir, const std::string& tag, const std::string& file, const std::vector<int>& notes,
                double spacing, int rate, bool drums = false, double held = 0) {
    Renders run;
    const auto [ours, theirs] = renderBoth(dir, tag, file, rate);
    std::vector<std::string> args = {ours.string(), theirs.string(), std::to_string(spacing), std::to_string(kLead)};
    if (drums) args.insert(args.begin(), "--drums");
    if (held > 0) args.insert(args.begin(), {"--release", std::to_string(held)});
    for (int n : notes) args.push_back(std::to_string(n));
    std::istringstream in(runScript(args));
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
    NW_REQUIRE_FLUID_COMPARISON();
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
    NW_REQUIRE_FLUID_COMPARISON();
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
TEST(TgAgainstFluidsynth, AClosedHiHatCutsTheOpenOne) {
    NW_REQUIRE_FILE((fs::path(NW_RESOURCE_DIR) / "Noteweave.tbl").string(), "the build's Noteweave.tbl");
    NW_REQUIRE_PYTHON("numpy");
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    // The open hi-hat (46) at 0.5 s, the closed one (42) at 0.8 s; and the
    // closed one alone.
    const std::vector<std::pair<double, std::vector<int>>> closed = {{0.8, {0x99, 42, 100}}, {1.1, {0x89, 42, 0}},
                                                                     {2.0, {0xB9, 121, 0}}};
    auto both = closed;
    both.push_back({0.5, {0x99, 46, 100}});  // left ringing: only the closed hit may end it
    const fs::path a = home.tmp() / "hh-both.wav", b = home.tmp() / "hh-closed.wav";
    renderOurs(home.tmp() / "hh-both.mid", a, eventsFile(both));
    renderOurs(home.tmp() / "hh-closed.mid", b, eventsFile(closed));
    const std::vector<double> v = scriptValues({"--choke", a.string(), b.string(), "0.8"}, "choke");
    ASSERT_EQ(v.size(), 1u);
    // Measured against the open hit's peak: an open hi-hat left ringing reads
    // about -10 dB here; cut, what is left is the closed hit's own small
    // differences, about -34 dB with the open hat 7 dB below the closed as
    // fluidsynth balances them.
    EXPECT_LT(v[0], -25.0) << "the open hi-hat still sounds under the closed one";
}

TEST(TgAgainstFluidsynth, GsFileNotesAndADrumPartSetBySysEx) {
    NW_REQUIRE_FLUID_COMPARISON();
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    // A GS reset; notes on channels 1-3, 2 s apart from the lead; then
    // channel 1 becomes a drum part and plays 36, 38 and 42, which channel
    // 10 plays again afterwards.
    std::vector<std::pair<double, std::vector<int>>> ev = {
        {0.0, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}}};
    const int melody[3] = {60, 64, 67};
    for (int ch = 0; ch < 3; ++ch) {
        ev.push_back({0.1, {0xC0 | ch, 0}});
        ev.push_back({kLead + ch * kSpacing, {0x90 | ch, melody[ch], 100}});
        ev.push_back({kLead + ch * kSpacing + 1.0, {0x80 | ch, melody[ch], 0}});
    }
    ev.push_back({6.3, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x11, 0x15, 0x01, 0x19, 0xF7}});
    ev.push_back({6.35, {0xC0, 0}});
    const int hits[3] = {36, 38, 42};
    std::vector<std::string> args = {"--correlate", "", "0.25"};
    for (int i = 0; i < 3; ++i) {
        const double a = 6.5 + i, b = 9.5 + i;
        ev.push_back({a, {0x90, hits[i], 100}});
        ev.push_back({a + 0.4, {0x80, hits[i], 0}});
        ev.push_back({b, {0x99, hits[i], 100}});
        ev.push_back({b + 0.4, {0x89, hits[i], 0}});
        args.push_back(std::to_string(a));
        args.push_back(std::to_string(b));
    }
    const std::vector<int> notes(std::begin(melody), std::end(melody));
    const Renders r = measure(home.tmp(), "gs", eventsFile(ev), notes, kSpacing, 44100);
    ASSERT_EQ(r.notes.size(), 3u);
    for (const auto& [note, n] : r.notes)
        EXPECT_NEAR(1200 * std::log2(n.fOurs / n.fTheirs), 0.0, 5.0)
            << "note " << note << ": " << n.fOurs << " Hz against " << n.fTheirs;
    args[1] = (home.tmp() / "gs-ours.wav").string();
    const std::vector<double> corr = scriptValues(args, "corr");
    ASSERT_EQ(corr.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_GE(corr[static_cast<size_t>(i)], 0.99) << "drum note " << hits[i];
}

// One note of every program and every drum note of the kit, each on its own
// with the channel silenced between them: after one offset common to all
// (the two players' output gains differ), each level sits where fluidsynth
// puts it. A zone's attenuation applied at a share other than fluidsynth's
// moves the loud and quiet voices apart (the piano by 8 dB, some cymbals by
// over 10).
TEST(TgAgainstFluidsynth, EveryProgramAndDrumNoteSitsAtFluidsynthsLevel) {
    NW_REQUIRE_FLUID_COMPARISON();
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    struct Hit {
        std::string name;
        double at;
    };
    std::vector<Hit> hits;
    std::vector<std::pair<double, std::vector<int>>> ev;
    double t = kLead;
    for (int program = 0; program < 128; ++program, t += 1.5) {
        const int note = program == 43 ? 48 : 60;  // the contrabass has no zone at 60
        ev.push_back({t - 0.2, {0xC0, program}});
        ev.push_back({t, {0x90, note, 100}});
        ev.push_back({t + 0.5, {0x80, note, 0}});
        ev.push_back({t + 1.3, {0xB0, 120, 0}});  // all sound off: no tail reaches the next note
        hits.push_back({"program " + std::to_string(program), t});
    }
    for (int note = 35; note <= 81; ++note, t += 1.0) {
        ev.push_back({t, {0x99, note, 100}});
        ev.push_back({t + 0.3, {0x89, note, 0}});
        ev.push_back({t + 0.9, {0xB9, 120, 0}});
        hits.push_back({"drum note " + std::to_string(note), t});
    }
    const auto [ours, theirs] = renderBoth(home.tmp(), "levels", eventsFile(ev), 44100);
    std::vector<std::string> args = {"--levels", ours.string(), theirs.string(), "0.8"};
    for (const Hit& h : hits) args.push_back(std::to_string(h.at));
    std::istringstream in(runScript(args));
    std::vector<double> diff;
    std::string word;
    double at, a, b;
    while (in >> word >> at >> a >> b) {
        ASSERT_GT(b, -60.0) << "fluidsynth is silent at " << at << " s";
        diff.push_back(a - b);
    }
    ASSERT_EQ(diff.size(), hits.size());
    std::vector<double> sorted = diff;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double offset = sorted[sorted.size() / 2];
    size_t within = 0;
    std::ostringstream far;
    for (size_t i = 0; i < diff.size(); ++i) {
        const double d = diff[i] - offset;
        within += std::fabs(d) <= 3.0;
        if (std::fabs(d) > 3.0) far << " " << hits[i].name << " (" << d << " dB)";
        EXPECT_LE(std::fabs(d), 10.0) << hits[i].name << ": " << d << " dB from fluidsynth after the common offset";
    }
    EXPECT_GE(static_cast<double>(within), 0.9 * static_cast<double>(diff.size()))
        << within << " of " << diff.size() << " within 3 dB (offset " << offset << " dB); beyond:" << far.str();
}

// Programs whose zones follow the key by a share of a semitone (the
// SoundFont's scale tuning): each note where fluidsynth plays it over three
// octaves, not at the note's own pitch. The two spectra's offset on a
// log-frequency axis gives the interval: these drums have no clear
// fundamental to pick.
TEST(TgAgainstFluidsynth, ScaleTunedProgramsFollowTheKeyAsFluidsynth) {
    NW_REQUIRE_FLUID_COMPARISON();
    nw::testing::TestHome home;
    fs::create_directories(home.tmp());
    const std::vector<int> notes = {48, 60, 72, 84};
    for (int program : {117, 118}) {
        SCOPED_TRACE(testing::Message() << "program " << program);
        const auto [ours, theirs] = renderBoth(home.tmp(), "scale-" + std::to_string(program),
                                               notesFile(0, program, 100, notes, kSpacing, 1.0), 44100);
        std::vector<std::string> args = {"--shift", ours.string(), theirs.string(), "0.3"};
        for (size_t k = 0; k < notes.size(); ++k) args.push_back(std::to_string(kLead + static_cast<double>(k) * kSpacing));
        const std::vector<double> cents = scriptValues(args, "shift");
        ASSERT_EQ(cents.size(), notes.size());
        for (size_t k = 0; k < notes.size(); ++k)
            EXPECT_NEAR(cents[k], 0.0, 10.0) << "note " << notes[k] << " against fluidsynth";
    }
}
