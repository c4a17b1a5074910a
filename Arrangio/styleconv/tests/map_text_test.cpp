// The map text parser: names, chords, line errors and the sorted commands.
#include <gtest/gtest.h>

#include "Arrangio/styleconv/MapText.h"

using namespace Arrangio::styleconv;

namespace {

// Keeps a copy of each log line, so a test can compare the full list and notice extra messages
// too.
class CollectingLog : public StyleBouncer::IStyleBounceLog {
public:
    void write(const char* text) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// What one loadMapData call gives back. A faulty line sets error and leaves status at 0; a failed
// status means the map was refused.
struct Parse {
    ParsedMap map;
    bool error = false;
    CollectingLog log;
    Result status = 0;
};

Parse parse(const std::string& text) {
    Parse p;
    p.status = loadMapData(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), p.map, p.error, &p.log);
    return p;
}

// Apart from the division line, a $Name$ line gives the number of entries that follow, and each
// entry starts with a tab field. Times count in the declared division of 240; in the commands they
// are eight times as large, so 1920 here becomes 15360.
const char* kEightLineMap =
    "$TimeDivision$,240,\n$TimeSignature$,1,\n\t,0,4,2,\n$Section$,2,\n\t,0,MainA,\n"
    "\t,1920,EndOfSection,\n$Chord$,1,\n\t,0,CMaj,\n";

}  // namespace

TEST(MapText, SectionAndChordNames) {
    struct Case { const char* text; bool known; int number; };
    for (const Case& c : {Case{"Main A", true, 0}, {"MA", true, 0}, {"MainA", true, 0}, {"main a", false, 0},
                          {"End", true, 24}, {"Fill In DC", true, 20}, {"FDC", true, 20}, {"BD", true, 23},
                          {"Main", false, 0}}) {
        int n = -1;
        bool notRecognised = false;
        getSectionParam(c.text, n, notRecognised);
        EXPECT_EQ(!notRecognised, c.known) << c.text;
        if (c.known) {
            EXPECT_EQ(n, c.number) << c.text;
        }
    }
    // A chord is a letter from 1 for C to 7 for B, an accidental and a type number; a bass after
    // the slash gets 127 as its type. C alone is unknown because a type must follow the root, and
    // DCC is root D with type CC.
    struct ChordCase { const char* text; bool known; BounceChord chord, bass; };
    const BounceChord none{};
    for (const ChordCase& c : {
             ChordCase{"C#min7/E", true, {1, 1, 10}, {3, 0, 127}},
             {"CMaj", true, {1, 0, 0}, none},
             {"Bbmin7b5", true, {7, -1, 11}, none},
             {"F#7sus4", true, {4, 1, 20}, none},
             {"GMaj7#11/B", true, {5, 0, 3}, {7, 0, 127}},
             {"A1+2+5", true, {6, 0, 33}, none},
             {"DCC", true, {2, 0, 34}, none},
             {"Cm7", false, {}, {}},
             {"H7", false, {}, {}},
             {"C", false, {}, {}},
         }) {
        BounceChord chord, bass;
        bool notRecognised = false;
        // An unknown chord is no failed call: the result stays 0 and only the flag tells. A bad
        // bass after the slash, tested below, does fail.
        EXPECT_EQ(getChordParam(c.text, chord, bass, notRecognised), 0u) << c.text;
        EXPECT_EQ(!notRecognised, c.known) << c.text;
        if (!c.known) continue;
        EXPECT_EQ(chord, c.chord) << c.text;
        EXPECT_EQ(bass, c.bass) << c.text;
    }
    BounceChord chord, bass;
    bool notRecognised = false;
    EXPECT_TRUE(failed(getChordParam("CMaj/x", chord, bass, notRecognised))) << "a bass that is no root";
    int root = -1;
    // The twelve-tone result wraps at the octave: C flat is 11 and B sharp is 0.
    EXPECT_EQ(complexNoteTo12Note(1, -1, root), 0u);
    EXPECT_EQ(root, 11);
    EXPECT_EQ(complexNoteTo12Note(7, 1, root), 0u);
    EXPECT_EQ(root, 0);
    EXPECT_EQ(complexNoteTo12Note(9, 0, root), 0x80000001u);
    EXPECT_EQ(complexNoteTo12Note(1, 2, root), 0x80000001u);
}

TEST(MapText, EightLineMapGivesChordThenSectionThenEnd) {
    const auto p = parse(kEightLineMap);
    ASSERT_EQ(p.status, 0u);
    EXPECT_FALSE(p.error);
    EXPECT_EQ(p.map.division, 240u);
    ASSERT_EQ(p.map.commands.size(), 4u);  // the time signature, then the three below
    std::vector<BounceCommand> steps;
    for (const auto& c : p.map.commands) {
        // The time signature shares tick 0 with the chord and the section; taking it out lets the
        // rest be checked by position.
        if (c.kind != kCmdTimeSignature) {
            steps.push_back(c);
        } else {
            EXPECT_EQ(std::pair(c.value0, c.value1), std::pair(std::uint64_t(4), std::uint64_t(2)));
        }
    }
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].kind, std::uint64_t(kCmdChord));
    EXPECT_EQ(std::pair(steps[0].tick, steps[0].length), std::pair(std::uint64_t(0), std::uint64_t(0)));
    EXPECT_EQ(steps[1].kind, std::uint64_t(kCmdSection));
    EXPECT_EQ(steps[1].value0, 0u);
    // The section lasts until the EndOfSection entry, 1920 * 8 = 15360. That end becomes a section
    // command of its own with number 24 and length 0.
    EXPECT_EQ(std::pair(steps[1].tick, steps[1].length), std::pair(std::uint64_t(0), std::uint64_t(15360)));
    EXPECT_EQ(steps[2].value0, 24u);
    EXPECT_EQ(std::pair(steps[2].tick, steps[2].length), std::pair(std::uint64_t(15360), std::uint64_t(0)));
}

TEST(MapText, ChordInsideASectionSplitsIt) {
    std::string text = kEightLineMap;
    // The chord block is the last one in the map, so the line appended below joins it, and its
    // entry count has to rise to 2 to cover that line.
    text.replace(text.find("$Chord$,1,"), 10, "$Chord$,2,");
    text += "\t,960,GMaj/B,\n$Tempo$,1,\n\t,0,120,\n";
    const auto p = parse(text);
    ASSERT_FALSE(p.error);
    std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> got;  // kind, tick, length
    for (const auto& c : p.map.commands) got.emplace_back(c.kind, c.tick, c.length);
    // The chord at 960 * 8 = 7680 cuts the section of 15360 in two. The section command keeps the
    // first 7680 and the chord command carries the other 7680; there is no second section command.
    // Within tick 0 the order is chord, section, tempo, time signature.
    const std::vector<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>> want = {
        {kCmdChord, 0, 0}, {kCmdSection, 0, 7680}, {kCmdTempo, 0, 0}, {kCmdTimeSignature, 0, 0},
        {kCmdChord, 7680, 7680}, {kCmdSection, 15360, 0}};
    EXPECT_EQ(got, want);
}

TEST(MapText, FaultyMapsAreLoggedAndFlagged) {
    struct Case { std::string text; const char* line; };
    for (const Case& c : {
             Case{"$TimeDivision$,240,\n$Bogus$,1,\n", "error at line:2"},
             {"$TimeDivision$,240,\n# a comment\n$Section$,1,\n\t,0,main a,\n", "error at line:4"},
             {"$Chord$,1,\n\t,0,Cm7,\n", "error at line:2"},
             {"$Section$,3,\n\t,0,MainA,\n\t,10,End,\n", "reached EOF."},
             {"$Section$,1,\n,0,MainA,\n", "error at line:2"},  // fields shifted
         }) {
        const auto p = parse(c.text);
        EXPECT_EQ(p.status, 0u) << c.text;
        EXPECT_TRUE(p.error) << c.text;
        // The list must hold exactly one line, so nothing more may be reported after the first
        // fault.
        EXPECT_EQ(p.log.lines, std::vector<std::string>{c.line}) << c.text;
    }
    const auto bass = parse("$Chord$,1,\n\t,0,CMaj/Q,\n");
    EXPECT_TRUE(failed(bass.status)) << "a bass that is no root refuses the map";
    bool error = false;
    ParsedMap m;
    EXPECT_EQ(loadMapData(nullptr, 0, m, error, nullptr), 0x80000001u);
    const auto empty = parse("");
    EXPECT_EQ(empty.status, 0u);
    EXPECT_TRUE(empty.map.commands.empty());
    EXPECT_FALSE(empty.error);
}

TEST(MapText, LinesEndAtLineFeedCarriageReturnOrTheLastByte) {
    const std::string text = "a\r\nb\rc\nd!";
    std::size_t pos = 0;
    std::string line;
    std::vector<std::string> lines;
    while (getLineFromMem(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), pos, line))
        lines.push_back(line);
    // CR LF counts as one line end, so no empty line appears between a and b. The final byte is
    // taken as a terminator even when it is an exclamation mark, so that character is lost.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d"}));
    std::vector<std::string> fields;
    // Empty fields are skipped but the lone tab counts: the three are tab, 0 and MainA. A map line
    // without its tab therefore has its fields shifted.
    EXPECT_EQ(Split("\t,0,,MainA,", fields, ","), 3u);
    EXPECT_EQ(Trim(" \t x y\t "), "x y");
    EXPECT_EQ(Trim(" \t "), "");
    EXPECT_EQ(decimalValue("-12x"), -12);
    // Reading stops at the first character that is no digit, so the 12 after the x is not reached.
    EXPECT_EQ(decimalValue("x12"), 0);
    // Too many digits: the value stops growing instead of wrapping round.
    EXPECT_GE(decimalValue("99999999999999999999999"), 999999999999999999LL);
    EXPECT_LE(decimalValue("-99999999999999999999999"), -999999999999999999LL);
}
