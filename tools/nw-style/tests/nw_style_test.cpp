// The nw-style harness: a phrase becomes a style through the shared library,
// the dump shows it, and bad input gives a one-line reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/Process.h"
#include "platform/testing/TestHome.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps line ends as given, and the string's own length lets zero bytes through. The
// temporary stream closes at the end of the statement, so the file is complete before a tool is
// started on it.
void writeBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

}  // namespace

TEST(NwStyle, PhraseBecomesAStyleAndDumps) {
    NW_REQUIRE_PYTHON("mido");
    nw::testing::TestHome home;
    const auto phrase = home.tmp() / "p.mid", style = home.tmp() / "p.sty";
    // Track 0 holds only the tempo and track 1 a single note of 480 ticks, one beat, which is why
    // the command below asks for track "1".
    const auto made = nw::testing::runPython(R"(
import sys, mido
f = mido.MidiFile(type=1, ticks_per_beat=480)
f.tracks.append(mido.MidiTrack([mido.MetaMessage('set_tempo', tempo=500000)]))
f.tracks.append(mido.MidiTrack([mido.Message('note_on', note=60, velocity=90), mido.Message('note_off', note=60, time=480)]))
f.save(sys.argv[1])
)", {phrase.string()});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const auto r = nw::testing::runProcess({NW_STYLE_BIN, "phrase2style", phrase.string(), "1", style.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = nw::testing::runProcess({NW_STYLE_BIN, "dump", style.string()});
    ASSERT_EQ(d.exitCode, 0) << d.err;
    EXPECT_NE(d.out.find("division 480\nversion 2\n"), std::string::npos) << d.out;
    // The match stops after zone 0, so the other two zones are not pinned here. The values are the
    // defaults: rule 1, table 0, highest key 7, limits 0 to 127 and no retrigger.
    EXPECT_NE(d.out.find("segment 0: [Main A]\n  Ctb2 channel 0 part 8 source 0/0 ngen 0 zone0 1,0,7,0,127,0"),
              std::string::npos) << d.out;
    EXPECT_NE(d.out.find("marker 0 DVN2\nmarker 0 SInt\nmarker 0 Main A\n"), std::string::npos) << d.out;
}

TEST(NwStyle, DumpSaysWhenAMidiFileHoldsNoStyleSegment) {
    nw::testing::TestHome home;
    const auto plain = home.tmp() / "plain.mid";
    // The length 26 is given because the literal holds zero bytes; without it the string would end
    // right after "MThd". The bytes are a 14-byte header (format 0, one track, division 0x01E0 =
    // 480) and a 12-byte track chunk with nothing but its end of track.
    writeBytes(plain, std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\0\0\0\4\0\xFF\x2F\0", 26));
    const auto d = nw::testing::runProcess({NW_STYLE_BIN, "dump", plain.string()});
    ASSERT_EQ(d.exitCode, 0) << d.err;
    EXPECT_NE(d.out.find("no style segment"), std::string::npos) << d.out;
    // A style names its failing step in words, with the code beside it.
    const auto text = home.tmp() / "t.sty";
    writeBytes(text, "XXXXnot a chunk");
    const auto bad = nw::testing::runProcess({NW_STYLE_BIN, "dump", text.string()});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("a chunk of unknown type (0x80003412)"), std::string::npos) << bad.err;
}

TEST(NwStyle, BadInputGivesAOneLineReason) {
    nw::testing::TestHome home;
    const auto text = home.tmp() / "t.txt", header = home.tmp() / "h.mid", out = home.tmp() / "o.sty";
    writeBytes(text, "not a midi file at all");
    // A header alone: it announces one track, but the file ends before any track chunk.
    writeBytes(header, std::string("MThd\0\0\0\6\0\0\0\1\1\xE0", 14));
    const std::vector<std::vector<std::string>> calls = {
        {},
        {"render"},
        {"phrase2style", (home.tmp() / "missing.mid").string(), "1", out.string()},
        {"phrase2style", text.string(), "1", out.string()},
        {"phrase2style", header.string(), "1", out.string()},
        {"phrase2style", header.string(), "x", out.string()},
        {"phrase2style", header.string(), "300", out.string()},
        {"dump", text.string()},
        {"dump", (home.tmp() / "missing.sty").string()},
    };
    // The list mixes usage errors with failed runs, so only a nonzero exit is asked for, not a
    // particular code.
    for (const auto& args : calls) {
        std::vector<std::string> argv = {NW_STYLE_BIN};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = nw::testing::runProcess(argv);
        std::string what;
        for (const auto& a : args) what += a + " ";
        EXPECT_NE(r.exitCode, 0) << what;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(r.err.rfind("nw-style: ", 0), 0u) << what << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << what << r.err;
    }
    // One check after the loop is enough, as no call in the list removes a file.
    EXPECT_FALSE(fs::exists(out)) << "nothing is written on failure";
}

TEST(NwStyle, RenderRefusalsWriteNothing) {
    nw::testing::TestHome home;
    const auto style = home.tmp() / "bad.sty", map = home.tmp() / "m.map", out = home.tmp() / "out.mid";
    // The file is readable and starts like a MIDI file, so it passes the reading step and is
    // turned down by the bouncer itself, which gives the "status 0x8" case below.
    writeBytes(style, "MThd this is no style");
    writeBytes(map, "$TimeDivision$,480,\n");
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"render", style.string(), map.string()}, 2, "usage"},
        {{"render", style.string(), map.string(), out.string(), "--midi"}, 2, "usage"},
        {{"render", (home.tmp() / "none.sty").string(), map.string(), out.string()}, 1, "none.sty"},
        {{"render", style.string(), map.string(), out.string()}, 1, "status 0x8"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {NW_STYLE_BIN};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = nw::testing::runProcess(argv);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // The single-line check covers the failed runs here; for the two usage cases only the exit
        // code and the word "usage" are checked.
        if (c.exitCode == 1) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
        EXPECT_FALSE(fs::exists(out));
    }
}
