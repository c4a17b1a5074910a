// Note transposition: the tables built from the chord-type descriptions, the
// root-transposition and root-fixed rules with to-root mode, the added root
// note, the note limits and the guitar lookup.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "Arrangio/accomp/chord/ChordTypes.h"
#include "Arrangio/accomp/chord/NoteTranspose.h"
#include "Arrangio/accomp/Tables.h"

using namespace Arrangio::accomp;

namespace {

using Row = std::vector<int>;

Row nttRow(int role, int type) {
    Row r;
    for (int d = 0; d < 12; ++d) r.push_back(acc_btNTT[role * kNttRow + type * 12 + d]);
    return r;
}

// A channel-table record with one zone in all three places, no split.
struct Record {
    std::array<std::uint8_t, 65> b{};
    Record(int sourceRoot, int sourceType, std::array<std::uint8_t, 6> zone, int appendRoot = 0) {
        b[kCtabSourceChordRoot] = std::uint8_t(sourceRoot);
        b[kCtabSourceChordType] = std::uint8_t(sourceType);
        b[kCtabLowerSplitPoint] = 0;
        b[kCtabUpperSplitPoint] = 127;
        for (int z = 0; z < 3; ++z)
            for (int i = 0; i < 6; ++i) b[kCtabZones + 6 * z + i] = zone[i];
        b[kCtabAppendRoot] = std::uint8_t(appendRoot);
    }
    const std::uint8_t* zone(int z) const { return b.data() + kCtabZones + 6 * z; }
};

// The zone bytes ntr, nttOnBass, rtr from a pattern 0xNNTTRR with the given
// highest key and limits.
std::array<std::uint8_t, 6> zoneOf(unsigned pattern, int highestKey = 7, int low = 0, int high = 127) {
    return {std::uint8_t(pattern >> 16), std::uint8_t(pattern >> 8), std::uint8_t(highestKey), std::uint8_t(low),
            std::uint8_t(high), std::uint8_t(pattern)};
}

TransposeContext against(const Record& r, TrackChord chord, bool toRootWindow = false) {
    TransposeContext t;
    t.ctab = r.b.data();
    t.chord = chord;
    t.chordRefused = 0;
    t.toRootWindow = toRootWindow;
    return t;
}

Row play(const TransposeContext& t, const Row& notes) {
    Row out;
    for (int n : notes) {
        std::uint8_t s = 0, a = 0;
        out.push_back(acc_BTrkObjNoteTranspose(t, n, s, a));
    }
    return out;
}

const TrackChord kF{5, 0, 5, 0}, kG7{7, 19, 7, 19}, kAm{9, 8, 9, 8}, kDbMaj7OverF{1, 2, 5, 30}, kC{0, 0, 0, 0};
const Row kPhrase{60, 62, 64, 65, 67, 69, 71, 72};

}  // namespace

TEST(NoteTransposeTables, PrintedRowsAndRules) {
    EXPECT_EQ(nttRow(1, 0), (Row{0, -1, -2, 1, 0, -1, 1, 0, -1, -2, 2, 1}));
    EXPECT_EQ(nttRow(4, 0), (Row{0, -1, -2, -3, -4, 7, 6, 5, 4, 3, 2, 1}));
    Row shuffle4, shuffle7;
    for (int i = 0; i < 12; ++i) {
        shuffle4.push_back(acc_btShuffle[4 * 12 + i]);
        shuffle7.push_back(acc_btShuffle[7 * 12 + i]);
        for (int role : {0, 3, 9, 12}) EXPECT_EQ(acc_btShuffle[role * 12 + i], role);
    }
    EXPECT_EQ(shuffle4, (Row{4, 4, 4, 6, 6, 6, 6, 5, 5, 5, 5, 4}));
    EXPECT_EQ(shuffle7, (Row{7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 7, 7}));
    EXPECT_EQ(acc_btScale[7 * 128 + 40], 9);
    EXPECT_EQ(acc_btScale[11 * 128 + 0], 1);
    // Table 2 of C major: V1 root 4, V2 third 5, V3 fifth 6, scale 2, other 3.
    const std::uint8_t* t2 = acc_btAttribute + 2 * kNttRow;
    EXPECT_EQ((Row{t2[0], t2[2], t2[4], t2[5], t2[7]}), (Row{4, 2, 5, 3, 6}));
    // Table 8 (all four roles) of type 58 reads its seventh as 11 as a source
    // and fits to 9 as a target.
    EXPECT_EQ(acc_btAttribute[8 * kNttRow + 58 * 12 + 11], 12);
    EXPECT_EQ(acc_btNTT[12 * kNttRow + 58 * 12 + 11], -2);
    // A voice the type lacks goes to the nearest of its others (type 43: V3).
    EXPECT_EQ(nttRow(6, 43), nttRow(1, 43));
    for (int d = 0; d < 12; ++d) {
        SCOPED_TRACE(d);
        EXPECT_EQ(acc_btAttribute[1 * kNttRow + 34 * 12 + d], 3);
        EXPECT_EQ(acc_btAttribute[5 * kNttRow + 34 * 12 + d], 0);
        for (int role = 0; role < kRoleCount; ++role) EXPECT_EQ(acc_btNTT[role * kNttRow + 34 * 12 + d], 0);
    }
    // Every role fits every degree onto the type's chord notes (roles 1, 4-12)
    // or keeps it within a tritone.
    for (int type = 0; type < kChordTypeRows; ++type) {
        if (type == kChordTypeNone) continue;
        for (int d = 0; d < 12; ++d) {
            const int to = (d + acc_btNTT[1 * kNttRow + type * 12 + d] + 12) % 12;
            EXPECT_TRUE((kChordTypeInfo[type].chordNotes >> to) & 1) << "type " << type << " degree " << d;
        }
    }
}

// The phrase 60 62 ... 72 written in C major with highest key 7, by
// pattern (ntr, table, rtr) and chord.
TEST(NoteTranspose, PhraseFollowsTheChords) {
    struct Case {
        unsigned pattern;
        TrackChord chord;
        Row expected;
    };
    const Case cases[] = {
        {0x000101, kF, {65, 67, 69, 70, 72, 74, 76, 77}},
        {0x000101, kG7, {67, 67, 71, 72, 74, 77, 78, 79}},
        {0x000101, kAm, {57, 59, 60, 62, 64, 64, 68, 69}},
        {0x000101, kDbMaj7OverF, {61, 63, 65, 66, 68, 70, 71, 73}},
        {0x010101, kF, {60, 62, 65, 64, 65, 69, 71, 72}},
        {0x010101, kG7, {59, 62, 65, 64, 67, 67, 70, 71}},
        {0x010101, kAm, {60, 62, 64, 65, 69, 69, 71, 72}},
        {0x010101, kDbMaj7OverF, {60, 61, 65, 64, 68, 68, 71, 72}},
        {0x010001, kF, kPhrase},
        {0x010001, kG7, kPhrase},
        {0x010001, kAm, kPhrase},
        {0x010001, kDbMaj7OverF, kPhrase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pattern) + " root " + std::to_string(c.chord.root));
        const Record r(0, 0, zoneOf(c.pattern));
        EXPECT_EQ(play(against(r, c.chord), kPhrase), c.expected);
    }
}

// The bass line 36 40 43 38 45 on the on-bass chord (table 1, to-root
// retrigger): rule 0 outside the chord-change window, the root inside it.
TEST(NoteTranspose, BassFollowsTheOnBassChordAndTheRootAfterAChange) {
    const Record r(0, 0, zoneOf(0x008102));
    const Row bass{36, 40, 43, 38, 45};
    EXPECT_EQ(play(against(r, kF), bass), (Row{41, 45, 48, 43, 50}));
    EXPECT_EQ(play(against(r, kG7), bass), (Row{43, 47, 50, 43, 53}));
    EXPECT_EQ(play(against(r, kAm), bass), (Row{33, 36, 40, 35, 40}));
    EXPECT_EQ(play(against(r, kDbMaj7OverF), bass), (Row{41, 41, 53, 41, 53}));
    EXPECT_EQ(play(against(r, kG7, true), {40, 43}), (Row{43, 55}));
    EXPECT_EQ(play(against(r, kAm, true), {40}), (Row{33}));
    EXPECT_EQ(play(against(r, kDbMaj7OverF, true), {40}), (Row{41}));
    // Only rtr 2 and 4 slide to the root; rule 1 takes the nearest root, a
    // tritone above one going up.
    EXPECT_EQ(play(against(Record(0, 0, zoneOf(0x008103)), kG7, true), {40}), (Row{47}));
    EXPECT_EQ(play(against(Record(0, 0, zoneOf(0x018104)), kG7, true), {40, 36, 37}), (Row{43, 31, 43}));
}

TEST(NoteTranspose, RulesTablesAndHighestKey) {
    struct Case {
        const char* what;
        int sourceRoot, sourceType;
        unsigned pattern;
        int highestKey;
        TrackChord chord;
        int note, expected;
    };
    const Case cases[] = {
        {"rule 0 up 7, an octave down above the highest key", 0, 0, 0x000000, 5, {7, 0, 7, 0}, 60, 55},
        {"rule 0 up 7 within the highest key", 0, 0, 0x000000, 7, {7, 0, 7, 0}, 60, 67},
        {"rule 0 down from F to C", 5, 0, 0x000000, 11, {0, 0, 0, 0}, 65, 60},
        {"table 2, V2 of C to A minor", 0, 0, 0x000200, 11, {9, 8, 9, 8}, 64, 72},
        {"table 2, V2 of C to A minor, highest key 5", 0, 0, 0x000200, 5, {9, 8, 9, 8}, 64, 60},
        {"rule 1 table 1, kept role, degree 11", 0, 0, 0x010100, 11, {5, 0, 5, 0}, 64, 65},
        {"rule 1 table 1, a tie goes down", 0, 0, 0x010100, 11, {5, 0, 5, 0}, 67, 65},
        {"rule 3 sounds nothing", 0, 0, 0x030000, 11, kC, 60, kNoNote},
        {"table 11 sounds nothing", 0, 0, 0x000B00, 11, kC, 60, kNoNote},
        {"a chord root past B", 0, 0, 0x000100, 11, {12, 0, 12, 0}, 60, kNoNote},
        {"a chord type past 58", 0, 0, 0x000100, 11, {0, 59, 0, 59}, 60, kNoNote},
        {"a source root past B", 0x7F, 0, 0x000100, 11, kC, 60, kNoNote},
        {"a source type past 58", 0, 0x80, 0x000100, 11, kC, 60, kNoNote},
        {"a source type past 58 in to-root mode", 0, 0xFF, 0x000002, 11, kC, 60, kNoNote},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Record r(c.sourceRoot, c.sourceType, zoneOf(c.pattern, c.highestKey));
        std::uint8_t s = 0, a = 0;
        EXPECT_EQ(acc_BTrkObjNoteTranspose(against(r, c.chord, true), c.note, s, a), c.expected);
    }
    // A refused chord silences the zones that follow it, and only those.
    const Record plain(0, 0, zoneOf(0x000100)), onBass(0, 0, zoneOf(0x008100));
    TransposeContext t = against(plain, kF);
    t.chordRefused = 1;
    EXPECT_EQ(play(t, {60}), (Row{kNoNote}));
    t.chordRefused = 2;
    EXPECT_EQ(play(t, {60}), (Row{65}));
    t.ctab = onBass.b.data();
    EXPECT_EQ(play(t, {60}), (Row{kNoNote}));
}

TEST(NoteTranspose, Limits) {
    struct Case {
        int note, low, high, expected;
    };
    const Case cases[] = {
        {0, 0, 127, 0},     {127, 0, 127, 127}, {133, 0, 127, 121}, {30, 36, 127, 42},
        {30, 0xA4, 127, kNoNote}, {36, 0xA4, 127, 36}, {90, 0, 84, 78}, {90, 0, 0xD4, kNoNote},
        {50, 70, 60, 50},   {-5, 0, 127, 7},    {70, 0, 5, kNoNote}, {-200, 0x80, 127, kNoNote},
        {300, 0, 127, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.note) + " " + std::to_string(c.low) + " " + std::to_string(c.high));
        EXPECT_EQ(acc_BGetLimitedNoteNum(std::int16_t(c.note), std::uint8_t(c.low), std::uint8_t(c.high)),
                  c.expected);
    }
}

TEST(NoteTranspose, SplitPointsChooseTheZone) {
    Record r(0, 0, zoneOf(0x000000, 11));
    r.b[kCtabLowerSplitPoint] = 48;
    r.b[kCtabUpperSplitPoint] = 72;
    r.b[kCtabZones + 6 * 0 + kZoneNtr] = 3;  // zone 0 silent
    r.b[kCtabZones + 6 * 2 + kZoneNtr] = 1;  // zone 2 root fixed
    r.b[kCtabZones + 6 * 2 + kZoneNttOnBass] = 1;
    EXPECT_EQ(acc_ITrkObjZoneOf(r.b.data(), 47), 0);
    EXPECT_EQ(acc_ITrkObjZoneOf(r.b.data(), 48), 1);
    EXPECT_EQ(acc_ITrkObjZoneOf(r.b.data(), 72), 1);
    EXPECT_EQ(acc_ITrkObjZoneOf(r.b.data(), 73), 2);
    EXPECT_EQ(play(against(r, {2, 0, 2, 0}), {47, 48, 72, 76}), (Row{kNoNote, 50, 74, 74}));
    // Split points read as signed bytes: 0x80 puts every note above it.
    r.b[kCtabUpperSplitPoint] = 0x80;
    EXPECT_EQ(acc_ITrkObjZoneOf(r.b.data(), 60), 2);
}

TEST(NoteTranspose, AddedRootNote) {
    // Rule 1, table 2 (not on bass): the root voice of C under D minor 7th
    // gains the D below it; C major, a type with its root voiced, does not.
    const Record r(0, 0, zoneOf(0x010200, 11), 0x90);
    std::uint8_t s = 0, a = 0;
    acc_BTrkObjNoteTranspose(against(r, {2, 10, 2, 10}), 60, s, a);
    EXPECT_EQ(a, 62);
    acc_BTrkObjNoteTranspose(against(r, {2, 0, 2, 0}), 60, s, a);
    EXPECT_EQ(a, kNoNote);
    // Not the root voice (the third of C plays the seventh's role here).
    acc_BTrkObjNoteTranspose(against(r, {2, 10, 2, 10}), 64, s, a);
    EXPECT_EQ(a, kNoNote);
    // On bass, rule 0, or no appendRoot: none.
    for (auto zone : {zoneOf(0x018200, 11), zoneOf(0x000200, 11)}) {
        acc_BTrkObjNoteTranspose(against(Record(0, 0, zone, 0x90), {2, 10, 2, 10}), 60, s, a);
        EXPECT_EQ(a, kNoNote);
    }
    acc_BTrkObjNoteTranspose(against(Record(0, 0, zoneOf(0x010200, 11), 0), {2, 10, 2, 10}), 60, s, a);
    EXPECT_EQ(a, kNoNote);

    struct Vel {
        int appendRoot, velocity, expected;
    };
    for (const Vel& v : {Vel{0, 100, 100}, Vel{0x80, 100, 100}, Vel{0x90, 100, 116}, Vel{0xFF, 128, 127},
                         Vel{0xFF, 100, 127}, Vel{1, 100, 1}, Vel{0x81, 0, 1}}) {
        const Record rv(0, 0, zoneOf(0), v.appendRoot);
        EXPECT_EQ(acc_BGetSubNoteVel(std::uint8_t(v.velocity), rv.b.data()), v.expected) << v.appendRoot;
    }
}

TEST(GuitarLookup, RangesTellingRowsAndBounds) {
    Row c0, c1, c2;
    for (int n = 60; n < 72; ++n) {
        c0.push_back(acc_tbl_BNoteTransposeNTR3(n, 0, 0, 0));
        c1.push_back(acc_tbl_BNoteTransposeNTR3(n, 0, 1, 0));
        c2.push_back(acc_tbl_BNoteTransposeNTR3(n, 0, 2, 0));
    }
    EXPECT_EQ(c0, (Row{48, 43, 255, 255, 48, 55, 255, 60, 255, 64, 255, 67}));
    EXPECT_EQ(c1, (Row{48, 43, 255, 255, 48, 55, 255, 60, 255, 64, 255, 69}));
    EXPECT_EQ(c2, (Row{48, 43, 255, 255, 255, 55, 255, 60, 255, 64, 255, 69}));
    for (int kind = 0; kind < 4; ++kind)
        for (int type : {0, 19, 58}) {
            EXPECT_EQ(acc_tbl_BNoteTransposeNTR3(47, kind, type, 3), 255);
            EXPECT_EQ(acc_tbl_BNoteTransposeNTR3(96, kind, type, 3), 96);
        }
    for (int n = 48; n < 96; ++n) EXPECT_EQ(acc_tbl_BNoteTransposeNTR3(n, 3, 0, 0), 255);
    EXPECT_EQ(acc_tbl_BNoteTransposeNTR3(60, 0, 59, 0), 255);
    EXPECT_EQ(acc_tbl_BNoteTransposeNTR3(60, 0, 0, 12), 255);
    // Notes 59 and 60: range 0 position 11, range 1 position 0.
    EXPECT_EQ(acc_tbl_BNoteTransposeNTR3(59, 1, 0, 0), acc_btGuitarNTT_type1[0 * kGuitarRange + 11]);
    EXPECT_EQ(acc_tbl_BNoteTransposeNTR3(60, 1, 0, 0), acc_btGuitarNTT_type1[1 * kGuitarRange + 0]);
    // Outside the telling rows every entry is 255 or a chord note of its
    // root and type.
    for (const std::uint8_t* table : {acc_btGuitarNTT_type0, acc_btGuitarNTT_type1, acc_btGuitarNTT_type2})
        for (int range = 0; range < 4; ++range)
            for (int root = 0; root < 12; ++root)
                for (int type = 0; type < kChordTypeRows; ++type) {
                    if (range == 1 && root == 0 && type <= 2) continue;
                    const unsigned notes = type == kChordTypeNone ? 1u : kChordTypeInfo[type].chordNotes;
                    for (int p = 0; p < 12; ++p) {
                        const int e = table[range * kGuitarRange + root * kNttRow + type * 12 + p];
                        if (e == 255) continue;
                        ASSERT_LT(e, 128);
                        ASSERT_TRUE((notes >> ((e - root + 12) % 12)) & 1) << range << " " << root << " " << type;
                    }
                }
}

TEST(GuitarLookup, GuitarRule) {
    const Record r(0, 0, zoneOf(0x020002));
    // The chord's voicing, no limits; to-root mode takes the octave's C.
    EXPECT_EQ(play(against(r, kC), {61, 60, 100}), (Row{43, 48, 100}));
    EXPECT_EQ(play(against(r, kC, true), {61, 100}), (Row{48, 100}));
    // On bass, C and C# of each octave take the bass chord's voicing.
    const Record bass(0, 0, zoneOf(0x028000));
    const TrackChord cOverE{0, 0, 4, 30};
    EXPECT_EQ(play(against(bass, cOverE), {61}), Row{acc_tbl_BNoteTransposeNTR3(60, 0, 30, 4)});
    EXPECT_EQ(play(against(bass, cOverE), {65}), Row{acc_tbl_BNoteTransposeNTR3(65, 0, 0, 0)});
    EXPECT_EQ(play(against(Record(0, 0, zoneOf(0x020300)), kC), {60}), (Row{kNoNote}));
}
