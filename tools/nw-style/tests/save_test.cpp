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
// CSEG, Sdec and Ctb2 / Ctab / Cntt records, WEXc and its four MTrks; every
// length matches what its chunk holds, the file ends with the last chunk,
// every track event has its status byte (the one-touch tracks all at delta
// 0, ending in their end of track), and each chunk length record names the
// length field of a chunk and the length standing there. The records' fields
// it reads agree with the style model's reading of the same file.
TEST(NwStyleSave, EveryChunkLengthMatchesItsChunk) {
    NW_REQUIRE_PYTHON("mido");
    const char* kReader = R"(
import sys, struct
data = open(sys.argv[1], 'rb').read()
records = [tuple(int(x) for x in r.split(':')) for r in sys.argv[2:]]
fields = []
lengths = {}
def chunks(body, base):
    out, at = [], 0
    while at < len(body):
        cid, n = body[at:at+4].decode('latin-1'), struct.unpack('>I', body[at+4:at+8])[0]
        assert at + 8 + n <= len(body), (cid, at, n, len(body))
        lengths[base + at + 4] = (cid, n)
        out.append((cid, body[at+8:at+8+n], base + at + 8))
        at += 8 + n
    return out
def quantity(b, at):
    v = 0
    while True:
        v, at = v << 7 | b[at] & 0x7F, at + 1
        if b[at - 1] < 0x80: return v, at
def events(body, at_zero):
    at, n = 0, 0
    while True:
        delta, at = quantity(body, at)
        assert not at_zero or delta == 0, at
        status, at = body[at], at + 1
        assert status >= 0x80, 'an event without its status at %d' % at
        if status == 0xFF:
            kind, at = body[at], at + 1
            size, at = quantity(body, at)
            at += size
            if kind == 0x2F:
                assert at == len(body), (at, len(body))
                return n
        elif status == 0xF0:
            size, at = quantity(body, at)
            at += size
            assert body[at - 1] == 0xF7
        else:
            at += 1 if status & 0xE0 == 0xC0 else 2
        n += 1
def zone(z):
    return ','.join(str(v) for v in z)
top = chunks(data, 0)
print(' '.join(c for c, _, _ in top))
for cid, body, at in top:
    if cid == 'MTrk': events(body, False)
    if cid == 'WEXc':
        print('WEXc', ' '.join('%s:%d' % (c, events(b, True)) for c, b, _ in chunks(body, at)))
    if cid != 'CASM': continue
    for sid, seg, seg_at in chunks(body, at):
        parts = chunks(seg, seg_at)
        names = parts[0][1].decode() if parts and parts[0][0] == 'Sdec' else '?'
        print(sid, names, ' '.join('%s:%d:%d' % (c, len(b), b[0]) for c, b, _ in parts[1:]))
        fields.append('segment: ' + ' '.join('[%s]' % n for n in names.split(',')))
        for c, b, _ in parts[1:]:
            if c == 'Ctb2':
                fields.append('  Ctb2 channel %d part %d source %d/%d ngen %d %s' % (b[0], b[9], b[18], b[19], b[46],
                              ' '.join('zone%d %s' % (z, zone(b[22 + 6 * z:28 + 6 * z])) for z in range(3))))
            elif c == 'Ctab':
                fields.append('  Ctab channel %d part %d source %d/%d ngen %d %s' % (b[0], b[9], b[18], b[19], b[26],
                              ' '.join('zone%d %s' % (z, zone(b[20:26])) for z in range(3))))
            elif c == 'Cntt':
                fields.append('  Cntt channel %d table %d' % (b[0], b[1]))
for offset, length in records:
    assert offset in lengths, ('no length field at', offset)
    assert struct.unpack('>I', data[offset:offset + 4])[0] == length == lengths[offset][1], offset
print('records', ' '.join(lengths[o][0] for o, _ in sorted(records)))
print('\n'.join(fields), file=sys.stderr)
)";
    struct Saved {
        const char* fixture;
        const char* expected;
    } cases[] = {
        {"M", "MThd MTrk CASM\nCSEG Main A,Main B Ctb2:57:8 Ctb2:57:10\nrecords MTrk CASM\n"},
        {"dvn1", "MThd MTrk CASM\nCSEG Main A Ctab:27:9 Cntt:2:9\nrecords MTrk CASM\n"},
        {"multi", "MThd MTrk CASM\nCSEG Main A,Main B Ctb2:57:8 Ctb2:57:10 Ctb2:57:11 Ctb2:57:14\n"
                  "CSEG Fill In AA Ctb2:57:8\nrecords MTrk CASM\n"},
        // One valid setting: 2 accompaniment, 4 x 54 voice, 25 effect, 6
        // harmony and 3 pad events; the other three tracks hold their end.
        {"M_ext", "MThd MTrk CASM WEXc\nCSEG Main A Ctb2:57:8 Ctb2:57:10 Ctb2:57:11\nCSEG Main B Ctb2:57:8\n"
                  "WEXc MTrk:252 MTrk:0 MTrk:0 MTrk:0\nrecords MTrk CASM WEXc MTrk MTrk MTrk MTrk\n"},
        {"ext_wex", "MThd MTrk CASM WEXc\nCSEG Main A,Main B,Main C Ctb2:57:8\n"
                    "WEXc MTrk:252 MTrk:252 MTrk:0 MTrk:0\nrecords MTrk CASM WEXc MTrk MTrk MTrk MTrk\n"},
        // Main B's tracks hold tables of their own with no record: its
        // segment holds its name alone.
        {"ext_rtrk", "MThd MTrk CASM\nCSEG Main A,Main C Ctb2:57:8\nCSEG Main B \nrecords MTrk CASM\n"},
    };
    for (const Saved& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string in = rig().write(rig().fixtureStyle(c.fixture), "chunks.sty"), out = in + ".saved.sty";
        const auto save = tool({"save", in, out, "--buffer", "7", "--records"});
        ASSERT_EQ(save.exitCode, 0) << save.err;
        std::vector<std::string> args = {out};
        for (std::size_t at = 0; (at = save.out.find("record ", at)) != std::string::npos; at += 7) {
            const std::size_t space = save.out.find(' ', at + 7), end = save.out.find('\n', at);
            args.push_back(save.out.substr(at + 7, space - at - 7) + ":" + save.out.substr(space + 1, end - space - 1));
        }
        const auto r = nw::testing::runPython(kReader, args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.expected);
        // The model's segments and records of the same file, numbering left out.
        const auto dump = tool({"dump", out});
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        std::string model;
        for (std::size_t at = 0, end; at < dump.out.size(); at = end + 1) {
            end = dump.out.find('\n', at);
            std::string line = dump.out.substr(at, end - at);
            if (line.rfind("segment ", 0) == 0) line = "segment:" + line.substr(line.find(':') + 1);
            else if (line.rfind("  ", 0) != 0) continue;
            model += line + "\n";
        }
        EXPECT_NE(model.find("  Ct"), std::string::npos) << dump.out;
        EXPECT_EQ(r.err, model);
    }
}

// A section that takes part keeps its channel-table segment when none of its
// records is written: the bouncer finds a map's section by that segment's
// name, so a map that plays the original plays the saved style alike.
TEST(NwStyleSave, ASectionWhoseSegmentHoldsNoRecordStillPlays) {
    NW_REQUIRE_PYTHON("mido");
    const Rig::Bytes style = rig().fixtureStyle("ext_rtrk");
    const std::string map = mapFor(Case{"ext_rtrk", nullptr, true});
    const auto original = rig().render(style, map);
    ASSERT_EQ(original.status, 0) << original.log;
    const auto expected = rig().events(original.file);
    ASSERT_NE(std::find(expected.begin(), expected.end(), "3840 marker Main B"), expected.end());
    for (const char* buffer : {"7", "100000"}) {
        SCOPED_TRACE(buffer);
        const auto again = rig().render(saved(style, {"--division", "480", "--buffer", buffer}), map);
        ASSERT_EQ(again.status, 0) << again.log;
        EXPECT_EQ(rig().events(again.file), expected);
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
