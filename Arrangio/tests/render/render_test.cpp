// Renders through libArrangio.so's public interface, read back by mido: a
// phrase re-harmonised to each bar's chord, the chord-change rules of held
// notes, the framing events of a rendered track and the refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Note;
using render_test::Rig;

namespace {

Rig& rig() {
    static Rig r;
    return r;
}

// The pitches struck in each bar of 1920 ticks (division 480), in order.
std::vector<std::vector<int>> pitchesByBar(const std::vector<Note>& notes, int bars) {
    std::vector<std::vector<int>> out(static_cast<std::size_t>(bars));
    for (const Note& n : notes)
        if (n.start / 1920 < bars) out[std::size_t(n.start / 1920)].push_back(n.pitch);
    return out;
}

// A map at division 480: Main A for one bar, chord C at 0 and F at `at`.
std::string heldNoteMap(int at) {
    return rig().map(480, {{0, 0}, {24, 1}}, {{0, 0, -1, 0}, {5, 0, -1, at}});
}

}  // namespace

TEST(Render, PhraseFollowsTheChordOfEachBar) {
    NW_REQUIRE_PYTHON("mido");
    const std::vector<int> plain = {60, 62, 64, 65, 67, 69, 71, 72};
    struct Case {
        std::int32_t pattern;
        std::vector<std::vector<int>> bars;  // F, G7, Am, Db maj7/F
        std::vector<int> late;               // the last note of bars 1-3 ends this late
    } cases[] = {
        {0x000101,
         {{65, 67, 69, 70, 72, 74, 76, 77},
          {67, 67, 71, 72, 74, 77, 78, 79},
          {57, 59, 60, 62, 64, 64, 68, 69},
          {61, 63, 65, 66, 68, 70, 71, 73}},
         {1, 1, 1}},
        {0x010101,
         {{60, 62, 65, 64, 65, 69, 71, 72},
          {59, 62, 65, 64, 67, 67, 70, 71},
          {60, 62, 64, 65, 69, 69, 71, 72},
          {60, 61, 65, 64, 68, 68, 71, 72}},
         {1, 1, 0}},
        {0x010001, {plain, plain, plain, plain}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        const auto r = rig().render(rig().phraseStyle("P", c.pattern), rig().coreMap());
        ASSERT_EQ(r.status, 0) << std::hex << r.status << " " << r.log;
        EXPECT_EQ(rig().head(r.file), "0 1 480");
        const auto notes = rig().notes(r.file);
        EXPECT_EQ(pitchesByBar(notes, 4), c.bars);
        for (const Note& n : notes) {
            EXPECT_EQ(n.channel, 8);
            EXPECT_EQ(n.velocity, 100);
            EXPECT_EQ(n.start % 240, 0);
            // A held note that the next chord moves ends one tick late; one
            // it leaves in place ends at the bar line.
            const bool lastOfBar = n.start % 1920 == 1680 && n.start < 5760;
            const int late = lastOfBar ? c.late[std::size_t(n.start / 1920)] : 0;
            EXPECT_EQ(n.end, n.start + 240 + late) << n.pitch << " at " << n.start;
        }
    }
}

TEST(Render, TrackHoldsTheFramingEventsAndNothingElse) {
    NW_REQUIRE_PYTHON("mido");
    const auto r = rig().render(rig().phraseStyle("P", 0x000101), rig().coreMap());
    ASSERT_EQ(r.status, 0) << std::hex << r.status;
    std::vector<std::string> events = rig().events(r.file);
    std::sort(events.begin(), events.end());
    std::vector<std::string> want = {
        "0 sysex F0 43 7E 00 08 7F F7",    "0 marker Main A",
        "0 kf 43 7B 01 34 00 7F 7F",       "0 tempo 500000",
        "0 time_signature 4 4",            "1920 kf 43 7B 01 35 13 7F 7F",
        "3840 sysex F0 43 7E 00 08 00 F7", "3840 sysex F0 43 7E 00 08 7F F7",
        "3840 kf 43 7B 01 36 08 7F 7F",    "5760 kf 43 7B 01 41 02 34 7F",
        "7680 sysex F0 43 7E 00 08 00 F7", "7680 end_of_track"};
    std::sort(want.begin(), want.end());
    EXPECT_EQ(events, want);
}

TEST(Render, BassFollowsTheRootRightAfterAChordChange) {
    NW_REQUIRE_PYTHON("mido");
    const auto r = rig().render(rig().phraseStyle("B", 0x008102), rig().coreMap());
    ASSERT_EQ(r.status, 0) << std::hex << r.status;
    const auto notes = rig().notes(r.file);
    const std::vector<std::vector<int>> want = {
        {41, 45, 48, 43, 50}, {43, 43, 50, 43, 53}, {33, 33, 40, 35, 40}, {41, 41, 53, 41, 53}};
    EXPECT_EQ(pitchesByBar(notes, 4), want);
    for (const Note& n : notes) {
        const int at = n.start % 1920;
        EXPECT_TRUE(at == 0 || at == 120 || at == 240 || at == 480 || at == 960) << at;
    }
}

TEST(Render, HeldNoteAtAChordChange) {
    NW_REQUIRE_PYTHON("mido");
    struct Case {
        int rtr, at;
        std::vector<std::string> want;  // notes "start end pitch" and controller 84 lines
    } cases[] = {
        {0, 480, {"0 480 67"}},
        {1, 480, {"0 481 67", "480 1920 72", "cc84 480 67"}},
        {3, 480, {"0 481 67", "480 1920 72"}},
        {3, 50, {"0 51 67", "50 80 72", "80 1920 72", "cc84 50 67"}},
        {3, 25, {"0 26 67", "25 1920 72", "cc84 25 67"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rtr) + " at " + std::to_string(c.at));
        const auto style = rig().phraseStyle("H", 0x000100 | c.rtr);
        const auto r = rig().render(style, heldNoteMap(c.at));
        ASSERT_EQ(r.status, 0) << std::hex << r.status << " " << r.log;
        std::vector<std::string> got;
        for (const Note& n : rig().notes(r.file))
            got.push_back(std::to_string(n.start) + " " + std::to_string(n.end) + " " + std::to_string(n.pitch));
        for (const auto& e : rig().events(r.file)) {
            const auto space = e.find(' ');
            if (e.find("control_change B8 54") != std::string::npos)
                got.push_back("cc84 " + e.substr(0, space) + " " + std::to_string(std::stoi(e.substr(e.size() - 2), nullptr, 16)));
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.want);
    }
}

TEST(Render, RefusedInputGivesItsStatusAndTheNextRenderIsUnchanged) {
    NW_REQUIRE_PYTHON("mido");
    const auto style = rig().phraseStyle("P", 0x000101);
    const auto reference = rig().render(style, rig().coreMap());
    ASSERT_EQ(reference.status, 0);

    auto dvn3 = style;
    const std::string marker = "DVN2";
    auto at = std::search(dvn3.begin(), dvn3.end(), marker.begin(), marker.end());
    ASSERT_NE(at, dvn3.end());
    at[3] = '3';
    std::string mainB = rig().coreMap();
    for (std::size_t p; (p = mainB.find("MainA")) != std::string::npos;) mainB.replace(p, 5, "MainB");
    struct Case {
        const char* what;
        render_test::Bytes style;
        std::string map;
        std::int32_t status;
        const char* log;
    } cases[] = {
        {"DVN3", dvn3, rig().coreMap(), std::int32_t(0x80002221), ""},
        {"Main B", style, mainB, std::int32_t(0x80002151), ""},
        {"faulty map", style, "TimeDivision\n240\nEndOfTimeDivision\nSection\nnonsense here\n", std::int32_t(0x800000F1),
         "error at line:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = rig().render(c.style, c.map);
        EXPECT_EQ(r.status, c.status) << std::hex << r.status;
        EXPECT_TRUE(r.file.empty());
        EXPECT_NE(r.log.find(c.log), std::string::npos) << r.log;
        EXPECT_EQ(rig().render(style, rig().coreMap()).file, reference.file);
    }
}

TEST(Render, KfMapGivesTheNotesOfTheMapText) {
    NW_REQUIRE_PYTHON("mido");
    const auto style = rig().phraseStyle("P", 0x000101);
    const auto text = rig().render(style, rig().coreMap());
    const auto kf = rig().render(style, rig().kfMap(), true);
    ASSERT_EQ(kf.status, 0) << std::hex << kf.status;
    EXPECT_EQ(rig().notes(kf.file), rig().notes(text.file));
}

TEST(Render, InitialSetupLeadsTheTrack) {
    NW_REQUIRE_PYTHON("mido");
    const auto style = rig().phraseStyle("P", 0x000101);
    const auto plain = rig().render(style, rig().coreMap());
    const std::string map = rig().coreMap();
    const auto setup = rig().render(style, Rig::Bytes(map.begin(), map.end()), false, 1);
    ASSERT_EQ(setup.status, 0) << std::hex << setup.status;
    EXPECT_EQ(rig().notes(setup.file), rig().notes(plain.file));
    // GM On at 0, QV On at 50 and the load's set-up from 100, one tick apart.
    std::vector<std::string> lead;
    for (const auto& e : rig().events(setup.file))
        if (e.find(" sysex ") != std::string::npos && e.find("43 7E 00") == std::string::npos) lead.push_back(e);
    ASSERT_GE(lead.size(), 3u);
    EXPECT_EQ(lead[0], "0 sysex F0 7E 00 09 01 F7");
    EXPECT_EQ(lead[1], "50 sysex F0 43 10 4C 00 00 7E 00 F7");
    bool variation = false;
    for (std::size_t i = 2; i < lead.size(); ++i) {
        EXPECT_EQ(std::stoi(lead[i]), 100 + int(i) - 2) << lead[i];
        if (lead[i].find("F0 43 10 4C 02 01 40 05 00 F7") != std::string::npos) variation = true;
    }
    EXPECT_TRUE(variation);
}

TEST(Render, SectionsOfAStyleFollowTheMap) {
    NW_REQUIRE_PYTHON("mido");
    const auto style = rig().fixtureStyle("M");
    // Main A, then Main B at bar 3; chords C, F, G7, C by bar.
    const auto r = rig().render(style, rig().map(480, {{0, 0}, {6, 2}, {24, 4}},
                                                 {{0, 0, -1, 0}, {5, 0, -1, 1920}, {7, 19, -1, 3840}, {0, 0, -1, 5760}}));
    ASSERT_EQ(r.status, 0) << std::hex << r.status << " " << r.log;
    std::vector<std::string> drums, bass;
    for (const Note& n : rig().notes(r.file)) {
        if (n.channel == 8) drums.push_back(std::to_string(n.start) + ":" + std::to_string(n.pitch));
        if (n.channel == 10) bass.push_back(std::to_string(n.start) + ":" + std::to_string(n.pitch));
    }
    std::vector<std::string> wantDrums, wantBass;
    const int roots[4] = {36, 29, 31, 36};  // highest key 3 drops F and G; low limit 28 keeps them
    for (int bar = 0; bar < 4; ++bar) {
        for (int beat = 0; beat < 4; ++beat) {
            wantBass.push_back(std::to_string(bar * 1920 + beat * 480) + ":" + std::to_string(roots[bar]));
            if (bar < 2) wantDrums.push_back(std::to_string(bar * 1920 + beat * 480) + ":" + (beat % 2 ? "38" : "36"));
        }
        for (int eighth = 0; bar >= 2 && eighth < 8; ++eighth)
            wantDrums.push_back(std::to_string(bar * 1920 + eighth * 240) + ":42");
    }
    EXPECT_EQ(drums, wantDrums);
    EXPECT_EQ(bass, wantBass);
    std::vector<std::string> markers;
    for (const auto& e : rig().events(r.file))
        if (e.find(" marker ") != std::string::npos) markers.push_back(e);
    EXPECT_EQ(markers, (std::vector<std::string>{"0 marker Main A", "3840 marker Main B"}));

    // Main B asked at 750 comes at the next beat, entered at that position
    // of its own first bar.
    Rig::Bytes map;
    {
        std::string text = rig().map(480, {{0, 0}, {24, 1}}, {{0, 0, -1, 0}});
        // Main B at tick 750 of the map.
        const auto at = text.find("0,MainA");
        ASSERT_NE(at, std::string::npos) << text;
        text.insert(text.find('\n', at) + 1, "\t,750,MainB,\n");
        text.replace(text.find("$Section$,2,"), 12, "$Section$,3,");
        map.assign(text.begin(), text.end());
    }
    const auto b = rig().render(style, map);
    ASSERT_EQ(b.status, 0) << std::hex << b.status << " " << b.log << std::string(map.begin(), map.end());
    drums.clear();
    for (const Note& n : rig().notes(b.file))
        if (n.channel == 8) drums.push_back(std::to_string(n.start) + ":" + std::to_string(n.pitch));
    EXPECT_EQ(drums, (std::vector<std::string>{"0:36", "480:38", "960:42", "1200:42", "1440:42", "1680:42"}));
    markers.clear();
    for (const auto& e : rig().events(b.file))
        if (e.find(" marker ") != std::string::npos) markers.push_back(e);
    EXPECT_EQ(markers, (std::vector<std::string>{"0 marker Main A", "750 marker Main B"}));
}

TEST(Render, PhraseOffItsChannelOrUnderACancelledChordIsSilent) {
    NW_REQUIRE_PYTHON("mido");
    const auto onThree = rig().render(rig().phraseStyle("P3", 0x000101), rig().coreMap());
    ASSERT_EQ(onThree.status, 0) << std::hex << onThree.status;
    EXPECT_TRUE(rig().notes(onThree.file).empty());
    // Bar 2 holds "CCC": C with the cancel-chord type 34.
    const auto cancelled = rig().render(rig().phraseStyle("P", 0x000101),
                                        rig().map(240, {{0, 0}, {24, 2}}, {{5, 0, -1, 0}, {0, 34, -1, 960}}));
    ASSERT_EQ(cancelled.status, 0) << std::hex << cancelled.status;
    const auto notes = rig().notes(cancelled.file);
    EXPECT_EQ(notes.size(), 8u);
    for (const Note& n : notes) EXPECT_LT(n.start, 1920);
}

TEST(Render, FluidsynthPlaysTheRenderedFile) {
    NW_REQUIRE_PYTHON("mido");
    NW_REQUIRE_PROGRAM("fluidsynth", "fluidsynth");
    NW_REQUIRE_PROGRAM("sox", "sox");
    const std::string font = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
    NW_REQUIRE_FILE(font, "fluid-soundfont-gm");
    const auto r = rig().render(rig().phraseStyle("P", 0x000101), rig().coreMap());
    ASSERT_EQ(r.status, 0);
    const auto mid = rig().write(r.file, "p.mid");
    const auto wav = mid + ".wav";
    const auto synth = nw::testing::runProcess({"fluidsynth", "-ni", "-g", "1", "-F", wav, "-r", "44100", font, mid});
    ASSERT_EQ(synth.exitCode, 0) << synth.err;
    const auto stat = nw::testing::runProcess({"sox", wav, "-n", "stat"});
    ASSERT_EQ(stat.exitCode, 0) << stat.err;
    const auto at = stat.err.find("Maximum amplitude:");
    ASSERT_NE(at, std::string::npos) << stat.err;
    const double peak = std::stod(stat.err.substr(at + 18));
    EXPECT_GT(peak, 0.01) << stat.err;  // above -40 dBFS
}

TEST(Render, MapsAndStylesTheWalkCannotFinish) {
    NW_REQUIRE_PYTHON("mido");
    // No chord: the engine never starts, and the walk still ends.
    const auto noChord = rig().render(rig().phraseStyle("P", 0x000101), rig().map(240, {{0, 0}, {24, 2}}, {}));
    ASSERT_EQ(noChord.status, 0) << std::hex << noChord.status;
    EXPECT_TRUE(rig().notes(noChord.file).empty());
    const auto events = rig().events(noChord.file);
    EXPECT_NE(std::find(events.begin(), events.end(), "3840 end_of_track"), events.end());  // two bars at 480
    // A plain MIDI file has no section marker: refused.
    const auto plain = rig().render(rig().phrase("P"), rig().coreMap());
    EXPECT_NE(plain.status, 0);
    EXPECT_TRUE(plain.file.empty());
}

TEST(Render, ExtensionChunksPlayAndAGhostNeverHoldsTheStyleBack) {
    NW_REQUIRE_PYTHON("mido");
    // P with a ghost channel table for an unused track: the style carries the
    // extension flag and must still play, as P does.
    const auto p = rig().phraseStyle("P", 0x000101);
    const auto plain = rig().render(p, rig().coreMap());
    ASSERT_EQ(plain.status, 0);
    Rig::Bytes ghosted = p;
    const std::string path = "C:/Styles/Other.STY/Main A/ct15.GST";
    const Rig::Bytes ghst = {'G', 'h', 's', 't', 0, 0, 0, static_cast<std::uint8_t>(path.size())};
    ghosted.insert(ghosted.end(), ghst.begin(), ghst.end());
    ghosted.insert(ghosted.end(), path.begin(), path.end());
    const auto r = rig().render(ghosted, rig().coreMap());
    ASSERT_EQ(r.status, 0) << std::hex << r.status << " " << r.log;
    EXPECT_FALSE(rig().notes(r.file).empty());
    EXPECT_EQ(rig().notes(r.file), rig().notes(plain.file));

    // M with every extension chunk: Main B from the replacement section,
    // Main A's track 11 built from channel 10, revoice, one-touch and pad
    // data beside them.
    const auto ext = rig().render(rig().fixtureStyle("M_ext"),
                                  rig().map(480, {{0, 0}, {6, 2}, {24, 4}},
                                            {{0, 0, -1, 0}, {5, 0, -1, 1920}, {7, 19, -1, 3840}, {0, 0, -1, 5760}}));
    ASSERT_EQ(ext.status, 0) << std::hex << ext.status << " " << ext.log;
    std::vector<std::string> drums, chord, bass;
    for (const Note& n : rig().notes(ext.file)) {
        const std::string at = std::to_string(n.start) + ":" + std::to_string(n.pitch);
        if (n.channel == 8 && n.start >= 3840) drums.push_back(at);
        if (n.channel == 11) chord.push_back(at);
        if (n.channel == 10 && n.start >= 3840) bass.push_back(at);
    }
    std::vector<std::string> wantDrums, wantChord;
    for (int eighth = 0; eighth < 16; ++eighth)
        wantDrums.push_back(std::to_string(3840 + eighth * 240) + ":" + (eighth % 2 ? "44" : "42"));
    for (int beat = 0; beat < 8; ++beat)
        wantChord.push_back(std::to_string(beat * 480) + ":" + (beat < 4 ? "48" : "53"));  // C, then F
    EXPECT_EQ(drums, wantDrums);
    EXPECT_EQ(chord, wantChord);
    EXPECT_TRUE(bass.empty());  // the replacement section gives the bass no table
}

// No render holds a note that ends in the tick it starts: a synthesiser ends
// such a key before it sounds. Every phrase under every transposition rule,
// table kind and retrigger rule, against the core map and a map that changes
// chord on every beat (retrigger points on the ticks of the phrase's note
// ends), and the loader fixtures under the same chords. The check is the
// independent reader's, on the files as written.
TEST(Render, NoRenderHoldsANoteOfLengthZero) {
    NW_REQUIRE_PYTHON("mido");
    std::vector<std::vector<int>> everyBeat;
    const int roots[] = {0, 5, 7, 9, 2, 4, 11, 1};
    const int types[] = {0, 0, 19, 8, 10, 8, 11, 2};
    for (int beat = 0; beat < 16; ++beat)
        everyBeat.push_back({roots[beat % 8], types[beat % 8], -1, beat * 480 + (beat % 3 == 2 ? 240 : 0)});
    const std::string beatMap = rig().map(480, {{0, 0}, {24, 4}}, everyBeat);
    std::vector<std::string> files;
    const auto keep = [&](const Rig::Result& r, const std::string& what) {
        ASSERT_EQ(r.status, 0) << what << std::hex << " " << r.status << " " << r.log;
        files.push_back(rig().write(r.file, "zero.mid"));
    };
    for (const char* phrase : {"P", "B", "H"})
        for (std::int32_t ntr : {0, 1, 2})
            for (std::int32_t ntt : {0, 1, 2, 0x81})
                for (std::int32_t rtr = 0; rtr <= 4; ++rtr) {
                    const Rig::Bytes style = rig().phraseStyle(phrase, ntr << 16 | ntt << 8 | rtr);
                    for (const std::string& map : {rig().coreMap(), beatMap}) keep(rig().render(style, map), phrase);
                }
    const std::string mains = rig().map(480, {{0, 0}, {6, 2}, {24, 4}}, everyBeat);
    for (const char* fixture : {"M", "M_ext", "multi", "ext_rtrk", "drum_revoice"})
        keep(rig().render(rig().fixtureStyle(fixture), mains), fixture);
    keep(rig().render(rig().fixtureStyle("dvn1"), beatMap), "dvn1");
    ASSERT_GT(files.size(), 360u);
    std::vector<std::string> args = {"zero"};
    args.insert(args.end(), files.begin(), files.end());
    EXPECT_EQ(rig().python(args), "");
}
