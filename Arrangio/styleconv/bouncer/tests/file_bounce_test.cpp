// The bouncer's file forms: `nw-style bounce` gives the bytes of the memory
// render, `nw-style bounce-sections` plays each section once under one chord,
// and every refusal leaves no file. Rendered files are read back by mido.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "Arrangio/styleconv/BounceObject.h"
#include "Arrangio/styleconv/EngineSinks.h"
#include "Arrangio/styleconv/bouncer/StyleBounceMap.h"
#include "RenderRig.h"
#include "platform/testing/Process.h"

using render_test::Note;
using render_test::Rig;
namespace fs = std::filesystem;
namespace sc = Arrangio::styleconv;

namespace {

Rig& rig() {
    static Rig r;
    return r;
}

nw::testing::ProcessResult tool(const std::vector<std::string>& args) { return Rig::run(NW_STYLE_BIN, args); }

Rig::Bytes bytesOf(const std::string& text) { return Rig::Bytes(text.begin(), text.end()); }

// A file under its own name in a folder of the test's home.
std::string put(const std::string& folder, const std::string& name, const Rig::Bytes& bytes) {
    const fs::path dir = fs::path(rig().write({}, "home")).parent_path() / folder;
    fs::create_directories(dir);
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// The notes from `from` on, moved back by `from`.
std::vector<Note> notesFrom(const std::vector<Note>& notes, int from) {
    std::vector<Note> out;
    for (Note n : notes) {
        if (n.start < from) continue;
        n.start -= from;
        if (n.end >= 0) n.end -= from;
        out.push_back(n);
    }
    return out;
}

std::vector<Note> onChannel(const std::vector<Note>& notes, int channel) {
    std::vector<Note> out;
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(out), [&](const Note& n) { return n.channel == channel; });
    return out;
}

// Main A at measure 0, Main B at 2, the end at 4 (division 480).
const std::vector<std::pair<int, int>> kMainAThenB = {{0, 0}, {6, 2}, {24, 4}};

}  // namespace

TEST(FileBounce, BounceGivesTheBytesOfTheRender) {
    NW_REQUIRE_PYTHON("mido");
    const std::string map = rig().map(480, kMainAThenB, {{9, 8, -1, 0}, {2, 10, 7, 1920}, {5, 0, -1, 3840}});
    const std::string style = put("same", "M.sty", rig().fixtureStyle("M"));
    const std::string dir = fs::path(style).parent_path().string();
    const std::string sbm = put("same", "M.sbm", bytesOf(map));
    const std::string kf = put("same", "X.MiD", rig().kfMap());
    const std::string rendered = dir + "/render.mid", renderedKf = dir + "/render-kf.mid";
    ASSERT_EQ(tool({"render", style, sbm, rendered}).exitCode, 0);
    ASSERT_EQ(tool({"render", style, kf, renderedKf, "--kf"}).exitCode, 0);
    const auto reference = nw::testing::readFile(rendered);
    ASSERT_FALSE(rig().notes(reference).empty());
    const struct {
        const char* name;
        std::vector<std::string> map;  // the optional MAP argument
        std::string expected;
    } cases[] = {
        {"map given", {sbm}, rendered},
        {"map left out: M.sbm", {}, rendered},
        {"X.MiD is a KF map", {kf}, renderedKf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir + "/bounce.mid";
        fs::remove(out);
        std::vector<std::string> args = {"bounce", style, out};
        args.insert(args.end(), c.map.begin(), c.map.end());
        const auto r = tool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(nw::testing::readFile(out), nw::testing::readFile(c.expected));
    }
    EXPECT_NE(nw::testing::readFile(renderedKf), reference) << "the KF map is a different song";
}

TEST(FileBounce, SectionsPlayOnceUnderOneChord) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write(rig().fixtureStyle("M"), "M.sty");
    const struct {
        const char* name;
        std::vector<std::string> bass;  // --bass option
        std::vector<int> mapChord;      // root, type, bass or -1, tick
    } cases[] = {
        {"F", {}, {5, 0, -1, 0}},
        {"F/C", {"--bass", "0"}, {5, 0, 0, 0}},
    };
    std::vector<Note> plain;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = rig().write({}, "sections.mid");
        fs::remove(out);
        std::vector<std::string> args = {"bounce-sections", style, out, "5", "0"};
        args.insert(args.end(), c.bass.begin(), c.bass.end());
        const auto r = tool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto file = nw::testing::readFile(out);
        EXPECT_NE(rig().head(file).find(" 1 480"), std::string::npos) << rig().head(file);
        const auto events = rig().events(file);
        const auto has = [&](const std::string& line) {
            return std::find(events.begin(), events.end(), line) != events.end();
        };
        EXPECT_TRUE(has("1920 marker Main A"));
        EXPECT_TRUE(has("5760 marker Main B"));
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back(), "9600 end_of_track");
        const auto notes = rig().notes(file);
        // The bass on channel 10: 29 on every beat of both sections.
        const auto bass = onChannel(notes, 10);
        ASSERT_EQ(bass.size(), 16u);
        for (std::size_t i = 0; i < bass.size(); ++i) {
            EXPECT_EQ(bass[i].start, 1920 + int(i) * 480);
            // F, or the slash chord's bass C.
            if (c.bass.empty()) EXPECT_EQ(bass[i].pitch, 29);
            else EXPECT_EQ(bass[i].pitch % 12, 0) << bass[i].pitch;
        }
        // The drums: Main A's pattern (36 and 38), then Main B's (42 on eighths).
        const auto drums = onChannel(notes, 8);
        ASSERT_EQ(drums.size(), 8u + 16u);
        EXPECT_EQ(drums[0].pitch, 36);
        EXPECT_EQ(drums[1].pitch, 38);
        EXPECT_EQ(drums[8].start, 5760);
        EXPECT_EQ(drums[8].pitch, 42);
        EXPECT_EQ(drums[9].start, 5760 + 240);
        // The map render of Main A and Main B under the same chord, moved by one measure.
        const auto map = rig().render(rig().fixtureStyle("M"), rig().map(480, kMainAThenB, {c.mapChord}));
        ASSERT_EQ(map.status, 0) << std::hex << map.status;
        EXPECT_EQ(notesFrom(notes, 1920), rig().notes(map.file));
        if (c.bass.empty()) plain = notes;
        else EXPECT_NE(notes, plain) << "the slash chord changes the bass";
    }
}

TEST(FileBounce, SectionMaskAndFixedMeasures) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write(rig().fixtureStyle("M"), "M.sty");
    const std::string out = rig().write({}, "mask.mid");
    // Main B alone (map section 6), for one measure.
    const auto r = tool({"bounce-sections", style, out, "5", "0", "--sections", "0x40", "--measures", "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto file = nw::testing::readFile(out);
    const auto events = rig().events(file);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.find("marker Main") != std::string::npos; }),
              1);
    EXPECT_NE(std::find(events.begin(), events.end(), "1920 marker Main B"), events.end());
    EXPECT_EQ(events.back(), "3840 end_of_track");
    EXPECT_EQ(onChannel(rig().notes(file), 8).size(), 8u);
}

// A delta time of more than four bytes is not style data (its value would
// wrap and put Main B 7e16 ticks on): the engine's load and the style model
// both refuse it, and the section render ends in one line. Four bytes are
// still read, leading zero groups and all; a four-byte delta that puts Main
// B past the longest render is refused by the section render, naming the
// section, unless a fixed measure count keeps the render short.
TEST(FileBounce, LongDeltaTimesAndSectionsPastTheLongestRender) {
    NW_REQUIRE_PYTHON("mido");
    const Rig::Bytes m = rig().fixtureStyle("M");
    const Rig::Bytes marker = {0xFF, 0x06, 0x06, 'M', 'a', 'i', 'n', ' ', 'B'};
    const auto at = std::search(m.begin(), m.end(), marker.begin(), marker.end());
    ASSERT_NE(at, m.end());
    ASSERT_EQ(Rig::Bytes(at - 2, at), (Rig::Bytes{0x81, 0x70})) << "the delta of 240 before Main B";
    // M with that delta written as `delta`, the track length to match.
    const auto withDelta = [&](const Rig::Bytes& delta) {
        Rig::Bytes b(m.begin(), at - 2);
        b.insert(b.end(), delta.begin(), delta.end());
        b.insert(b.end(), at, m.end());
        const std::uint32_t length = (std::uint32_t(m[18]) << 24 | std::uint32_t(m[19]) << 16 |
                                      std::uint32_t(m[20]) << 8 | m[21]) + std::uint32_t(delta.size()) - 2;
        for (int i = 0; i < 4; ++i) b[std::size_t(18 + i)] = std::uint8_t(length >> (24 - 8 * i));
        return b;
    };
    const std::string original = rig().write(m, "delta-M.sty"), plain = rig().write({}, "delta-M.mid");
    ASSERT_EQ(tool({"bounce-sections", original, plain, "5", "0"}).exitCode, 0);
    const struct {
        const char* name;
        Rig::Bytes delta;
        std::vector<std::string> options;
        int exitCode;      // of bounce-sections
        const char* says;  // in its one line (the engine's load refused: 0x80000241)
        bool modelReads;  // nw-style dump
    } cases[] = {
        {"nine bytes", {0x81, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x70}, {}, 1, "bounce refused, status 0x80000241", false},
        {"five bytes", {0x80, 0x80, 0x80, 0x81, 0x70}, {}, 1, "bounce refused, status 0x80000241", false},
        {"four bytes", {0x80, 0x80, 0x81, 0x70}, {}, 0, "", true},
        {"0x0FFFFFFF", {0xFF, 0xFF, 0xFF, 0x7F}, {}, 1, "Main A is longer than 9999 measures.", true},
        {"0x0FFFFFFF for two measures each", {0xFF, 0xFF, 0xFF, 0x7F}, {"--measures", "2"}, 0, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string style = rig().write(withDelta(c.delta), "delta.sty");
        const std::string out = style + ".mid";
        std::vector<std::string> args = {"timeout", "60", NW_STYLE_BIN, "bounce-sections", style, out, "5", "0"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto r = nw::testing::runProcess(args);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        if (c.exitCode != 0) {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_FALSE(fs::exists(out));
        } else if (c.options.empty()) {
            EXPECT_EQ(nw::testing::readFile(out), nw::testing::readFile(plain));
        }
        const auto dump = tool({"dump", style});
        EXPECT_EQ(dump.exitCode, c.modelReads ? 0 : 1) << dump.err;
        if (!c.modelReads) {
            EXPECT_NE(dump.err.find("not style data"), std::string::npos) << dump.err;
        }
    }
}

// A pipe (or a device such as /dev/null) named as the output gets the file
// and is still a pipe afterwards, not replaced by a plain file.
TEST(FileBounce, APipeAsTheOutputGetsTheFileAndStaysAPipe) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write(rig().fixtureStyle("M"), "P.sty");
    const std::string map = rig().write(bytesOf(rig().map(480, kMainAThenB, {{5, 0, -1, 0}})), "P.map");
    const std::string pipe = (fs::path(style).parent_path() / "out.fifo").string();
    fs::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The reader is open first, so the bouncer's open does not wait.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    // The same bounce to a plain file: the bytes the pipe must carry, whole.
    const std::string plain = (fs::path(style).parent_path() / "out.mid").string();
    for (const std::string& out : {pipe, plain}) {
        std::lock_guard lock(sc::bounce::renderMutex());
        sc::CStyleBounceMap bouncer;
        EXPECT_EQ(bouncer.execute2(style.c_str(), out.c_str(), map.c_str()), 0u) << out;
        sc::removeAllEventRcv();
    }
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced by a file";
    // The bouncer has closed its end: the reader meets the end of the data.
    Rig::Bytes carried;
    std::uint8_t buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) carried.insert(carried.end(), buffer, buffer + n);
    ::close(reader);
    const auto expected = nw::testing::readFile(plain);
    ASSERT_FALSE(rig().notes(expected).empty());
    EXPECT_EQ(carried.size(), expected.size());
    EXPECT_TRUE(carried == expected) << "the pipe carried other bytes";
}

// The memory form gives nothing: the file form writes nothing and succeeds.
class EmptyRender : public sc::CStyleBounceMap {
public:
    using sc::CStyleBounceMap::execute2;
    sc::Result execute2(const std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t, sc::Bytes& output,
                        sc::bounce::MapType) override {
        output.clear();
        return 0;
    }
};

class Log : public StyleBouncer::IStyleBounceLog {
public:
    void write(const char* text) override { lines += std::string(text) + "\n"; }
    std::string lines;
};

TEST(FileBounce, RefusalsLeaveNoFile) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write(rig().fixtureStyle("M"), "S.sty");
    const fs::path dir = fs::path(style).parent_path();
    const std::string map = rig().write(bytesOf(rig().map(480, kMainAThenB, {{5, 0, -1, 0}})), "S.map");
    const std::string out = (dir / "refused.mid").string();
    const std::string folder = (dir / "folder.mid").string(), dirText = dir.string();
    fs::create_directories(folder);
    const struct {
        const char* name;
        const char* style;
        const char* out;
        const char* map;
        sc::Result status;
        const char* log;
    } cases[] = {
        {"null style", nullptr, out.c_str(), map.c_str(), 0x80000001, ""},
        {"null output", style.c_str(), nullptr, map.c_str(), 0x80000001, ""},
        {"missing style", "/nonexistent/S.sty", out.c_str(), map.c_str(), 0x80000003, "DVN File can't be opened.\n"},
        {"missing map", style.c_str(), out.c_str(), "/nonexistent/S.map", 0x80000005, "Map File can't be opened.\n"},
        {"no map derived from a short path", "ab", out.c_str(), nullptr, 0x80000005, "Map File can't be opened.\n"},
        {"style is a folder", dirText.c_str(), out.c_str(), map.c_str(), 0x80000002, ""},
        {"output folder missing", style.c_str(), "/nonexistent/dir/out.mid", map.c_str(), 0x80000008, ""},
        {"output is a folder", style.c_str(), folder.c_str(), map.c_str(), 0x80000008, ""},
    };
    std::lock_guard lock(sc::bounce::renderMutex());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Log log;
        sc::CStyleBounceMap bouncer;
        bouncer.setLogger(&log);
        EXPECT_EQ(bouncer.execute2(c.style, c.out, c.map), c.status);
        sc::removeAllEventRcv();
        EXPECT_EQ(log.lines, c.log);
        EXPECT_FALSE(fs::exists(out));
    }
    // A refused map fails inside the memory form (step 6) and keeps an older file as it was.
    const std::string older = rig().write(bytesOf("older"), "older.mid");
    const std::string notAMap = rig().write(bytesOf("not a map"), "bad.map");
    {
        sc::CStyleBounceMap bouncer;
        const sc::Result r = bouncer.execute2(style.c_str(), older.c_str(), notAMap.c_str());
        sc::removeAllEventRcv();
        EXPECT_EQ(r & 0x8000000Fu, 0x80000006u) << std::hex << r;
    }
    EXPECT_EQ(nw::testing::readFile(older), bytesOf("older"));
    {
        EmptyRender empty;
        EXPECT_EQ(empty.execute2(style.c_str(), out.c_str(), map.c_str()), 0u);
        EXPECT_FALSE(fs::exists(out));
    }
    // The section render: a missing style fails in the load (step 1 over step 3).
    {
        sc::CStyleBouncerParam param{};
        sc::CStyleBounceMap bouncer;
        EXPECT_EQ(bouncer.execute("/nonexistent/S.sty", out.c_str(), param), 0x80000031u);
        EXPECT_EQ(bouncer.execute(style.c_str(), nullptr, param) & 0xFu, 4u);
        sc::removeAllEventRcv();
        EXPECT_FALSE(fs::exists(out));
    }
    // The map file alone: a missing one is reported through the flags.
    {
        Log log;
        sc::CStyleBounceMap bouncer;
        bouncer.setLogger(&log);
        bool flag = false;
        EXPECT_EQ(bouncer.loadMapFile(nullptr, flag), 0x80000001u);
        EXPECT_EQ(bouncer.loadMapFile("/nonexistent/S.map", flag), 0u);
        EXPECT_TRUE(flag);
        EXPECT_TRUE(bouncer.getErrorOccured());
        EXPECT_EQ(log.lines, "Map File can't be opened.\n");
        EXPECT_EQ(bouncer.loadMapFile(dirText.c_str(), flag), 0x80000002u);
        flag = false;
        EXPECT_EQ(bouncer.loadMapFile(map.c_str(), flag), 0u);
        EXPECT_FALSE(flag);
        EXPECT_FALSE(bouncer.commands().empty());
        // Map text that does not parse raises the flag (the memory form then fails).
        EXPECT_EQ(bouncer.loadMapFile(notAMap.c_str(), flag), 0u);
        EXPECT_TRUE(flag);
    }
    // No temporary file is left beside the targets.
    for (const auto& e : fs::directory_iterator(dir))
        EXPECT_NE(e.path().filename().string().rfind(".refused", 0), 0u) << e.path();
}

// A map's time signature of no beats would reach the file as 0/4, whose
// reader divides by it: refused like a tempo of 0, in the map text and in a
// KF map alike, before anything is written; a numerator of 256 does not wrap
// round to 0.
TEST(FileBounce, ABarOfNoBeatsIsRefusedAsATempoOfZeroIs) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write(rig().fixtureStyle("M"), "beats.sty");
    const std::string text = rig().map(480, kMainAThenB, {{5, 0, -1, 0}});
    const std::string meter = "$TimeSignature$,1,\n\t,0,4,2,\n";
    ASSERT_NE(text.find(meter), std::string::npos) << text;
    const struct {
        const char* name;
        std::string from, to;
        const char* timeSignature;  // nullptr: refused
    } cases[] = {
        {"3/4", meter, "$TimeSignature$,1,\n\t,0,3,2,\n", "0 time_signature 3 4"},
        {"0/4", meter, "$TimeSignature$,1,\n\t,0,0,2,\n", nullptr},
        {"256/4", meter, "$TimeSignature$,1,\n\t,0,256,2,\n", nullptr},
        {"tempo 0", "$Chord$", "$Tempo$,1,\n\t,0,0,\n$Chord$", nullptr},
    };
    const std::string out = (fs::path(style).parent_path() / "beats.mid").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string map = text;
        map.replace(map.find(c.from), c.from.size(), c.to);
        const auto r = rig().render(rig().fixtureStyle("M"), map);
        const auto file = tool({"bounce", style, out, rig().write(bytesOf(map), "beats.map")});
        if (!c.timeSignature) {
            EXPECT_NE(r.status, 0);
            EXPECT_TRUE(r.file.empty());
            EXPECT_EQ(file.exitCode, 1);
            EXPECT_EQ(std::count(file.err.begin(), file.err.end(), '\n'), 1) << file.err;
            EXPECT_FALSE(fs::exists(out));
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.log;
        const auto events = rig().events(r.file);
        EXPECT_NE(std::find(events.begin(), events.end(), c.timeSignature), events.end());
        EXPECT_EQ(file.exitCode, 0) << file.err;
        fs::remove(out);
    }
    // The KF form: mido writes the time-signature event with numerator 0.
    const std::string kf = rig().write({}, "kf0.mid");
    ASSERT_EQ(nw::testing::runPython(R"(
import sys, mido
t = mido.MidiTrack([mido.MetaMessage('time_signature', numerator=0, denominator=4),
                    mido.MetaMessage('marker', text='Main A'),
                    mido.MetaMessage('sequencer_specific', data=[0x43, 0x7B, 0x01, 0x34, 0, 0x7F, 0x7F]),
                    mido.MetaMessage('marker', text='EndOfSection', time=1920)])
mido.MidiFile(type=0, ticks_per_beat=480, tracks=[t]).save(sys.argv[1])
)", {kf}).exitCode, 0);
    const auto r = rig().render(rig().fixtureStyle("M"), nw::testing::readFile(kf), true);
    EXPECT_NE(r.status, 0);
    EXPECT_TRUE(r.file.empty());
}

TEST(FileBounce, ToolRefusalsAreOneLineAndWriteNothing) {
    NW_REQUIRE_PYTHON("mido");
    const std::string style = rig().write(rig().fixtureStyle("M"), "T.sty");
    const std::string out = (fs::path(style).parent_path() / "tool-out.mid").string();
    const struct {
        std::vector<std::string> args;
        int exitCode;
        const char* says;
    } cases[] = {
        {{"bounce", style}, 2, "usage"},
        {{"bounce", style, out, "a", "b"}, 2, "usage"},
        {{"bounce-sections", style, out, "12", "0"}, 2, "ROOT"},
        {{"bounce-sections", style, out, "5", "35"}, 2, "TYPE"},
        {{"bounce-sections", style, out, "5", "0", "--bass"}, 2, "needs a value"},
        {{"bounce-sections", style, out, "5", "0", "--measures", "0"}, 2, "--measures"},
        {{"bounce-sections", style, out, "5", "0", "--sections", "0x1000000"}, 2, "--sections"},
        {{"bounce-sections", style, out, "5", "0", "--loud", "1"}, 2, "unknown option"},
        {{"bounce", "/nonexistent/T.sty", out, style}, 1, "status 0x80000003: DVN File can't be opened."},
        {{"bounce", style, out}, 1, "status 0x80000005: Map File can't be opened."},
        {{"bounce-sections", "/nonexistent/T.sty", out, "5", "0"}, 1, "status 0x80000031"},
    };
    for (const auto& c : cases) {
        const auto r = tool(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args.back() << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(out));
    }
}

// M with its bass channel's switch for major chords off: the bass plays only
// under a slash chord, and only when the bass type is one its switches let
// through (the map render's 30; 48 counts as major).
TEST(FileBounce, SlashChordBassTypeIsTheMapRenders) {
    NW_REQUIRE_PYTHON("mido");
    Rig::Bytes m = rig().fixtureStyle("M");
    bool patched = false;
    for (std::size_t i = 0; i + 26 < m.size(); ++i)
        if (std::equal(m.begin() + long(i), m.begin() + long(i) + 4, "Ctb2") && m[i + 8] == 10) {
            m[i + 8 + 17] = 0xFE;  // the last chord-type switch byte: bit 0 is major
            patched = true;
        }
    ASSERT_TRUE(patched);
    const std::string style = rig().write(m, "no-major-bass.sty");
    for (const bool slash : {false, true}) {
        SCOPED_TRACE(slash ? "F/C" : "F");
        const std::string out = rig().write({}, "slash.mid");
        std::vector<std::string> args = {"bounce-sections", style, out, "5", "0"};
        if (slash) args.insert(args.end(), {"--bass", "0"});
        const auto r = tool(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto notes = rig().notes(nw::testing::readFile(out));
        EXPECT_EQ(onChannel(notes, 10).size(), slash ? 16u : 0u);
        const auto map = rig().render(m, rig().map(480, kMainAThenB, {{5, 0, slash ? 0 : -1, 0}}));
        ASSERT_EQ(map.status, 0);
        EXPECT_EQ(notesFrom(notes, 1920), rig().notes(map.file));
    }
}

// The channel-to-part table shared by the used sections: a channel whose
// sections send it to different parts is a conflict.
TEST(FileBounce, CommonChannelConvertTable) {
    NW_REQUIRE_PYTHON("mido");
    const struct {
        const char* fixture;
        std::vector<int> sections;  // map section numbers marked used
        int channel8, channel10;
        bool conflict;
    } cases[] = {
        {"M", {0, 6}, 8, 10, false},
        {"multi", {0, 6}, 8, 10, false},
        {"multi", {1}, 9, 255, false},
        {"multi", {0, 1}, 8, 10, true},
    };
    std::lock_guard lock(sc::bounce::renderMutex());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture + std::to_string(c.sections.size()));
        const std::string style = rig().write(rig().fixtureStyle(c.fixture), "common.sty");
        sc::CStyleBounceMap bouncer;
        ASSERT_EQ(bouncer.loadDvn(style.c_str()), 0u);
        sc::removeAllEventRcv();
        sc::CStyleBouncerParam param{};
        for (int s : c.sections) param.usedSection[s] = 1;
        std::uint8_t table[16];
        bool conflict = !c.conflict;
        ASSERT_EQ(bouncer.getCommonChannelConvertTable(param, 0, 0, 16, table, conflict), 0u);
        EXPECT_EQ(table[8], c.channel8);
        EXPECT_EQ(table[10], c.channel10);
        EXPECT_EQ(table[0], 255);
        EXPECT_EQ(conflict, c.conflict);
        EXPECT_EQ(bouncer.getCommonChannelConvertTable(param, 0, 0, 15, table, conflict), 0x80000001u);
        // A used section the style does not hold.
        param.usedSection[12] = 1;
        EXPECT_EQ(bouncer.getCommonChannelConvertTable(param, 0, 0, 16, table, conflict) & 0xFu, 1u);
    }
}
