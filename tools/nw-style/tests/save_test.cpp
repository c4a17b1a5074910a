// nw-style save: styles loaded by the engine and written back by its saver
// render as the originals did (renders read back by mido), give the same
// bytes through every output buffer size, save again to the same bytes, and
// read as well-formed style files in mido and in an independent CASM reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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

// The saved bytes of `style`, or empty with a test failure.
Rig::Bytes saved(const Rig::Bytes& style, std::vector<std::string> options) {
    const std::string in = rig().write(style, "in.sty");
    const std::string out = in + ".saved.sty";
    std::vector<std::string> args = {"save", in, out};
    args.insert(args.end(), options.begin(), options.end());
    const auto r = tool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0) return {};
    return nw::testing::readFile(out);
}

struct Case {
    const char* name;
    Rig::Bytes (*style)();
    bool twoMains;  // Main A and Main B; otherwise the core map's Main A
    std::vector<const char*> revoiceEvents = {};
};

const Case kCases[] = {
    {"P", [] { return rig().phraseStyle("P", 0x000101); }, false},
    {"B", [] { return rig().phraseStyle("B", 0x008102); }, false},
    {"H", [] { return rig().phraseStyle("H", 0x000100); }, false},
    {"M", [] { return rig().fixtureStyle("M"); }, true},
    {"M with extension chunks", [] { return rig().fixtureStyle("M_ext"); }, true, {"0 control_change B8 07 5A"}},
};

// A render of a style saved at `division` is written at that resolution:
// the originals' ticks (at 480) moved to it.
std::vector<render_test::Note> atDivision(std::vector<render_test::Note> notes, int division) {
    for (auto& n : notes) {
        n.start = n.start * division / 480;
        if (n.end >= 0) n.end = n.end * division / 480;
    }
    return notes;
}

std::vector<std::string> atDivision(std::vector<std::string> events, int division) {
    for (auto& e : events) {
        const std::size_t space = e.find(' ');
        e = std::to_string(std::stol(e.substr(0, space)) * division / 480) + e.substr(space);
    }
    return events;
}

std::string mapFor(const Case& c) {
    if (!c.twoMains) return rig().coreMap();
    return rig().map(480, {{0, 0}, {6, 2}, {24, 4}}, {{9, 8, -1, 0}, {2, 10, 7, 1920}, {5, 0, -1, 3840}});
}

}  // namespace

TEST(NwStyleSave, SavedStylesRenderAsTheOriginalsThroughEveryBufferSize) {
    NW_REQUIRE_PYTHON("mido");
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Rig::Bytes style = c.style();
        const std::string map = mapFor(c);
        const auto original = rig().render(style, map);
        ASSERT_EQ(original.status, 0) << original.log;
        const auto originalNotes = rig().notes(original.file);
        const auto originalEvents = rig().events(original.file);
        ASSERT_FALSE(originalNotes.empty());
        for (const char* division : {"480", "1920"})
        for (bool pattern : {false, true}) {
            SCOPED_TRACE(std::string(division) + (pattern ? " pattern" : " full"));
            std::vector<std::string> options = {"--division", division};
            if (pattern) options.insert(options.end(), {"--pattern", c.twoMains ? "0,6" : "0"});
            const Rig::Bytes whole = saved(style, options);
            ASSERT_FALSE(whole.empty());
            for (const char* buffer : {"1", "7", "64", "1000"}) {
                std::vector<std::string> through = options;
                through.insert(through.end(), {"--buffer", buffer});
                EXPECT_EQ(saved(style, through), whole) << "buffer " << buffer;
            }
            EXPECT_EQ(saved(whole, options), whole) << "saving the saved style";
            const auto again = rig().render(whole, map);
            ASSERT_EQ(again.status, 0) << again.log;
            const auto notes = rig().notes(again.file), expected = atDivision(originalNotes, std::stoi(division));
            ASSERT_EQ(notes.size(), expected.size());
            for (std::size_t i = 0; i < notes.size(); ++i) {
                // The renderer ends a note that meets a bar line one output
                // tick after it: at 1920 that tick is a quarter of one at 480.
                render_test::Note n = notes[i];
                if (std::abs(n.end - expected[i].end) < std::stoi(division) / 480) n.end = expected[i].end;
                EXPECT_EQ(n, expected[i]) << "note " << i << ": " << notes[i].start << ".." << notes[i].end;
            }
            std::vector<std::string> events = rig().events(again.file);
            // The full save writes the revoice values as events at the
            // section start; the pattern save leaves them out.
            for (const char* revoice : pattern ? std::vector<const char*>{} : c.revoiceEvents) {
                const auto at = std::find(events.begin(), events.end(), std::string(revoice));
                EXPECT_NE(at, events.end()) << revoice;
                if (at != events.end()) events.erase(at);
            }
            EXPECT_EQ(events, atDivision(originalEvents, std::stoi(division)));
        }
    }
}

// mido's reading of the saved M at division 480: the setup at tick 0, the
// setup's delta of four beats (8F 00), each marker followed by its section
// text, the end after two sections of two bars.
TEST(NwStyleSave, MidoReadsTheSavedTrack) {
    NW_REQUIRE_PYTHON("mido");
    const Rig::Bytes file = saved(rig().fixtureStyle("M"), {"--division", "480"});
    ASSERT_FALSE(file.empty());
    const std::string path = rig().write(file, "saved-M.sty");
    const auto r = nw::testing::runPython(R"(
import sys, mido
f = mido.MidiFile(sys.argv[1])
print(f.type, f.ticks_per_beat, len(f.tracks))
now = 0
previous = None
for m in f.tracks[0]:
    now += m.time
    if m.type == 'time_signature': print(now, 'time_signature', m.numerator, m.denominator)
    elif m.type == 'set_tempo': print(now, 'tempo', m.tempo)
    elif m.type == 'marker': print(now, 'marker', m.text)
    elif m.type == 'track_name': print(now, 'name', len(m.name))
    elif m.type == 'sysex' and list(m.data) == [0x7E, 0x7F, 9, 1]: print(now, 'gm on')
    elif m.type == 'text': print(now, 'text after', previous, m.text.startswith('fn') and ':' in m.text[2:4])
    elif m.type == 'end_of_track': print(now, 'end')
    previous = m.type
)", {path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "0 480 1\n"
              "0 time_signature 4 4\n"
              "0 tempo 500000\n"
              "0 marker DVN2\n"
              "0 name 32\n"
              "0 marker SInt\n"
              "0 gm on\n"
              "1920 marker Main A\n"
              "1920 text after marker True\n"
              "5760 marker Main B\n"
              "5760 text after marker True\n"
              "9600 end\n");
    // The delta before the first marker, at this division.
    const Rig::Bytes marker = nw::testing::hexBytes("8F 00 FF 06 06");
    EXPECT_NE(std::search(file.begin(), file.end(), marker.begin(), marker.end()), file.end());
}

// An independent reader of the saved chunks: MThd, one MTrk, CASM with its
// CSEG, Sdec and Ctb2 / Ctab / Cntt records; every length matches what its
// chunk holds and the file ends with the last chunk.
TEST(NwStyleSave, EveryChunkLengthMatchesItsChunk) {
    NW_REQUIRE_PYTHON("mido");
    const char* kReader = R"(
import sys, struct
data = open(sys.argv[1], 'rb').read()
def chunks(body, at=0):
    out = []
    while at < len(body):
        cid, n = body[at:at+4].decode('latin-1'), struct.unpack('>I', body[at+4:at+8])[0]
        assert at + 8 + n <= len(body), (cid, at, n, len(body))
        out.append((cid, body[at+8:at+8+n]))
        at += 8 + n
    return out
top = chunks(data)
print(' '.join(c for c, _ in top))
for cid, body in top:
    if cid != 'CASM': continue
    for sid, seg in chunks(body):
        parts = chunks(seg)
        names = parts[0][1].decode() if parts and parts[0][0] == 'Sdec' else '?'
        print(sid, names, ' '.join('%s:%d:%d' % (c, len(b), b[0]) for c, b in parts[1:]))
)";
    struct Saved {
        const char* fixture;
        const char* expected;
    } cases[] = {
        {"M", "MThd MTrk CASM\nCSEG Main A,Main B Ctb2:57:8 Ctb2:57:10\n"},
        {"dvn1", "MThd MTrk CASM\nCSEG Main A Ctab:27:9 Cntt:2:9\n"},
        {"multi", "MThd MTrk CASM\nCSEG Main A,Main B Ctb2:57:8 Ctb2:57:10 Ctb2:57:11 Ctb2:57:14\n"
                  "CSEG Fill In AA Ctb2:57:8\n"},
    };
    for (const Saved& c : cases) {
        SCOPED_TRACE(c.fixture);
        const Rig::Bytes file = saved(rig().fixtureStyle(c.fixture), {"--buffer", "7"});
        ASSERT_FALSE(file.empty());
        const auto r = nw::testing::runPython(kReader, {rig().write(file, "chunks.sty")});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
    }
}

TEST(NwStyleSave, RefusalsWriteNothing) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write(rig().fixtureStyle("M"), "refused.sty");
    const std::string broken = rig().write(rig().fixtureStyle("only_mthd"), "broken.sty");
    const std::string out = style + ".out.sty";
    struct Refusal {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"save", style, out, "--division", "0"}, 1, "division 0"},
        {{"save", broken, out}, 1, "load refused, status 0x"},
        {{"save", style + ".missing", out}, 1, "cannot read"},
        {{"save", style, out, "--buffer", "0"}, 2, "--buffer"},
        {{"save", style, out, "--division"}, 2, "unknown save option"},
        {{"save", style}, 2, "save needs"},
        {{"save", style, out, "--pattern", "20"}, 2, "--pattern"},
        {{"save", style, out, "--pattern", "0,,6"}, 2, "--pattern"},
        {{"save", style, out, "--pattern", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,0"}, 2, "--pattern"},
        {{"save", style, out, "--buffer", "x"}, 2, "--buffer"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.says);
        const auto r = tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// --ffs: the stored image, the same through every buffer size, led by the
// signature and the WEX data's length.
TEST(NwStyleSave, StoredImageThroughEveryBufferSize) {
    NW_REQUIRE_PYTHON("mido");
    for (const char* fixture : {"M", "M_ext"}) {
        SCOPED_TRACE(fixture);
        const Rig::Bytes style = rig().fixtureStyle(fixture);
        const Rig::Bytes whole = saved(style, {"--ffs"});
        ASSERT_GT(whole.size(), 16u + 3172u);
        EXPECT_EQ(Rig::Bytes(whole.begin(), whole.begin() + 16),
                  nw::testing::hexBytes("00 00 94 BA 91 74 00 02 00 00 00 00 00 00 00 00"));
        for (const char* buffer : {"1", "7", "16", "64"}) EXPECT_EQ(saved(style, {"--ffs", "--buffer", buffer}), whole) << buffer;
    }
}

// The landed style model reads a saved style as its source: the same
// division, version, segments and channel tables; the section markers one
// setup bar (1920 ticks at 480 in 4/4) later.
TEST(NwStyleSave, TheStyleModelReadsTheSavedStyleAsItsSource) {
    NW_REQUIRE_PYTHON("mido");
    const auto dumpLines = [](const Rig::Bytes& style) {
        const auto r = tool({"dump", rig().write(style, "dump.sty")});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::vector<std::string> lines;
        std::string line;
        for (char ch : r.out) {
            if (ch != '\n') {
                line += ch;
                continue;
            }
            lines.push_back(line);
            line.clear();
        }
        return lines;
    };
    for (const char* fixture : {"M", "dvn1", "multi", "ext_base", "meter_3_4"}) {
        SCOPED_TRACE(fixture);
        const Rig::Bytes style = rig().fixtureStyle(fixture);
        std::vector<std::string> expected = dumpLines(style);
        for (std::string& l : expected) {
            if (l.rfind("marker ", 0) != 0) continue;
            const std::size_t space = l.find(' ', 7);
            const std::string name = l.substr(space + 1);
            if (name == "DVN1" || name == "DVN2" || name == "SInt") continue;
            l = "marker " + std::to_string(std::stol(l.substr(7, space - 7)) + 1920) + " " + name;
        }
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(dumpLines(saved(style, {"--division", "480"})), expected);
    }
}

// --spread: styles that hold parts of M as references to the stored style
// "M.sty" (the catalogue on the command line gives its file ID, the preset
// table its bytes), saved with their references expanded, render as M does;
// without spreading the references play as absent.
namespace {

// M's file ID: style number 8 in bits 1..13.
const std::vector<std::string> kProviders = {"--catalogue", "M.sty=16", "--preset", "8=@M"};

// The saved bytes of fixture `name` with `options` ("@M" stands for M's
// file), or empty with a test failure.
Rig::Bytes savedFixture(const std::string& name, std::vector<std::string> options) {
    const std::string in = rig().write(rig().fixtureStyle(name), name + ".sty");
    const std::string m = rig().write(rig().fixtureStyle("M"), "M.sty");
    const std::string out = in + ".saved.sty";
    std::vector<std::string> args = {"save", in, out, "--division", "480"};
    for (std::string o : options) {
        if (const std::size_t at = o.find("@M"); at != std::string::npos) o.replace(at, 2, m);
        args.push_back(o);
    }
    const auto r = tool(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    if (r.exitCode != 0) return {};
    return nw::testing::readFile(out);
}

}  // namespace

TEST(NwStyleSaveSpread, ReferencedSectionsAndTracksRenderAsTheStyleTheyReferTo) {
    NW_REQUIRE_PYTHON("mido");
    const std::string map = mapFor(Case{"M", nullptr, true});
    const auto original = rig().render(savedFixture("M", {}), map);
    ASSERT_EQ(original.status, 0) << original.log;
    const auto expected = rig().events(original.file);
    const auto expectedNotes = rig().notes(original.file);
    struct Case {
        const char* fixture;
        int channel;  // the channel whose notes the references give
        int from, to;  // in these render ticks
        bool plainRenders;  // without spreading: the map's sections still play
    };
    // The map plays Main A from measure 0 and Main B from measure 2 (1920
    // ticks each at 480).
    for (const Case& c : {Case{"W_main_b", -1, 3840, 7680, false}, Case{"W_tr10", 10, 0, 3840, true}}) {
        SCOPED_TRACE(c.fixture);
        std::vector<std::string> options = kProviders;
        options.push_back("--spread");
        const auto spread = rig().render(savedFixture(c.fixture, options), map);
        ASSERT_EQ(spread.status, 0) << spread.log;
        EXPECT_EQ(rig().events(spread.file), expected);
        EXPECT_EQ(rig().notes(spread.file), expectedNotes);
        // Without spreading the references read as absent: a section held
        // only by references does not play, a referenced track is silent.
        const auto plain = rig().render(rig().fixtureStyle(c.fixture), map);
        ASSERT_EQ(plain.status == 0, c.plainRenders) << plain.log;
        const auto given = [&](const std::vector<render_test::Note>& notes) {
            std::vector<render_test::Note> out;
            for (const auto& n : notes)
                if (n.start >= c.from && n.start < c.to && (c.channel < 0 || n.channel == c.channel)) out.push_back(n);
            return out;
        };
        ASSERT_FALSE(given(expectedNotes).empty());
        EXPECT_EQ(given(rig().notes(spread.file)), given(expectedNotes));
        if (c.plainRenders) {
            EXPECT_TRUE(given(rig().notes(plain.file)).empty());
        }
    }
}

// Bad options exit 2, a preset file that cannot be read 1; neither writes.
TEST(NwStyleSaveSpread, BadProvidersAreRefusedAndWriteNothing) {
    NW_REQUIRE_PYTHON("mido");
    const std::string in = rig().write(rig().fixtureStyle("W_main_b"), "bad.sty");
    const std::string out = in + ".out.sty";
    struct Case {
        std::vector<std::string> options;
        int exitCode;
    };
    const Case cases[] = {
        {{"--preset", "8"}, 2},           {{"--preset", "8192=" + in}, 2}, {{"--preset", "=x"}, 2},
        {{"--preset", "x=" + in}, 2},     {{"--catalogue", "M.sty"}, 2},   {{"--catalogue", "M.sty=65535"}, 2},
        {{"--catalogue", "M.sty=-1"}, 2}, {{"--catalogue", "=16"}, 2},     {{"--preset"}, 2},
        {{"--preset", "8=" + in + ".missing", "--spread"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"save", in, out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = tool(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.options[0] << " " << (c.options.size() > 1 ? c.options[1] : "");
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}
