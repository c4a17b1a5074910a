// The note-transposition tables, computed at compile time from one
// description per chord type (chord notes, scale notes, three voices, the
// target of the "fifth-ish" role and the third, sixth, fifth and seventh
// degrees), and the guitar voicing tables, our own voicing data built from
// one open-position voicing per table type.
#include "Arrangio/accomp/chord/ChordTypes.h"
#include "Arrangio/accomp/Tables.h"

namespace Arrangio::accomp {
namespace {

// The first of the nearest degrees of the set, as an offset -6..+6 from d;
// the way down wins a tie. A set without notes leaves d where it is.
constexpr int nearestIn(int d, unsigned set) {
    for (int k = 0; k <= 6; ++k) {
        if (set & (1u << ((d - k + 12) % 12))) return -k;
        if (set & (1u << ((d + k) % 12))) return k;
    }
    return 0;
}

// The offset from degree d to the target degree, within lo..lo+11.
constexpr int towards(int d, int target, int lo) {
    int o = ((target - d) % 12 + 12) % 12;
    return o > lo + 11 ? o - 12 : o;
}

struct ScaleTable { std::int8_t v[12 * 128]; };
struct AttributeTable { std::uint8_t v[kNttTableCount * kNttRow]; };
struct ShuffleTable { std::uint8_t v[kRoleCount * 12]; };
struct NttTable { std::int8_t v[kRoleCount * kNttRow]; };
struct GuitarTable { std::uint8_t v[4 * kGuitarRange]; };

constexpr ScaleTable makeScale() {
    ScaleTable t{};
    for (int r = 0; r < 12; ++r)
        for (int n = 0; n < 128; ++n) t.v[r * 128 + n] = std::int8_t(((n - r) % 12 + 12) % 12);
    return t;
}

constexpr std::uint8_t attributeOf(int table, int type, int d) {
    if (type == kChordTypeNone) return table == 1 || table == 2 ? 3 : 0;
    const ChordTypeInfo& c = kChordTypeInfo[type];
    const bool chord = (c.chordNotes >> d) & 1, scale = (c.scaleNotes >> d) & 1;
    switch (table) {
        case 0: return 0;
        case 1: return chord ? 1 : scale ? 2 : 3;
        case 2:
            if (!chord) return scale ? 2 : 3;
            return d == c.voice[0] ? 4 : d == c.voice[1] ? 5 : d == c.voice[2] ? 6 : d == 0 ? 7 : 8;
        default: break;
    }
    // Tables 3-10: which of the roles 9 (third), 10 (sixth), 11 (fifth) and
    // 12 (seventh) each one has, as bits 0-3.
    constexpr unsigned kRoles[11] = {0, 0, 0, 0x1, 0x5, 0x3, 0x7, 0xB, 0xF, 0x9, 0xD};
    const int degrees[4] = {c.third, c.sixth, c.fifth, c.sourceSeventh};
    for (int k = 0; k < 4; ++k)
        if ((kRoles[table] >> k & 1) && degrees[k] == d) return std::uint8_t(9 + k);
    return 0;
}

constexpr AttributeTable makeAttribute() {
    AttributeTable t{};
    for (int table = 0; table < kNttTableCount; ++table)
        for (int type = 0; type < kChordTypeRows; ++type)
            for (int d = 0; d < 12; ++d) t.v[table * kNttRow + type * 12 + d] = attributeOf(table, type, d);
    return t;
}

constexpr ShuffleTable makeShuffle() {
    ShuffleTable t{};
    constexpr std::uint8_t moved[5][12] = {
        {4, 4, 4, 6, 6, 6, 6, 5, 5, 5, 5, 4}, {5, 5, 5, 4, 4, 4, 4, 6, 6, 6, 6, 5},
        {6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 4, 6}, {7, 7, 7, 7, 8, 8, 8, 8, 8, 8, 7, 7},
        {8, 8, 8, 8, 7, 7, 7, 7, 7, 7, 8, 8}};
    for (int role = 0; role < kRoleCount; ++role)
        for (int i = 0; i < 12; ++i)
            t.v[role * 12 + i] = role >= 4 && role <= 8 ? moved[role - 4][i] : std::uint8_t(role);
    return t;
}

constexpr int nttOf(int role, int type, int d) {
    if (type == kChordTypeNone) return 0;
    const ChordTypeInfo& c = kChordTypeInfo[type];
    switch (role) {
        case 0: return 0;
        case 1: return nearestIn(d, c.chordNotes);
        case 2: return nearestIn(d, c.chordNotes | c.scaleNotes);
        case 3: {
            const bool in = (c.chordNotes >> d) & 1, below = (c.chordNotes >> ((d + 11) % 12)) & 1;
            return !in ? 0 : below ? 1 : -1;
        }
        case 4: case 5: case 6: {
            const int v = c.voice[role - 4];
            if (v >= 0) return towards(d, v, -4);
            unsigned others = 0;
            for (int k = 0; k < 3; ++k)
                if (c.voice[k] >= 0) others |= 1u << c.voice[k];
            return nearestIn(d, others);
        }
        case 7: return towards(d, 0, -6);
        case 8: return towards(d, c.f, -6);
        case 9: return towards(d, c.third, -6);
        case 10: return towards(d, c.sixth, -6);
        case 11: return towards(d, c.fifth, -6);
        default: return towards(d, c.seventh, -6);
    }
}

constexpr NttTable makeNtt() {
    NttTable t{};
    for (int role = 0; role < kRoleCount; ++role)
        for (int type = 0; type < kChordTypeRows; ++type)
            for (int d = 0; d < 12; ++d) t.v[role * kNttRow + type * 12 + d] = std::int8_t(nttOf(role, type, d));
    return t;
}

// The open C voicing of the middle range (60-71), by source-note position;
// 255 where the voicing plays nothing. Table type 1 strums the upper strings
// only, type 2 the lower ones.
constexpr std::uint8_t kOpenVoicing[3][12] = {
    {48, 43, 255, 255, 48, 55, 255, 60, 255, 64, 255, 67},
    {255, 255, 255, 255, 48, 55, 255, 60, 255, 64, 255, 67},
    {48, 43, 255, 255, 48, 55, 255, 60, 255, 255, 255, 255}};

// The rows every table type holds as they stand: range 1, root C, chord
// types 0-2.
constexpr std::uint8_t kFixedRows[3][12] = {
    {48, 43, 255, 255, 48, 55, 255, 60, 255, 64, 255, 67},
    {48, 43, 255, 255, 48, 55, 255, 60, 255, 64, 255, 69},
    {48, 43, 255, 255, 255, 55, 255, 60, 255, 64, 255, 69}};

// Each sounding string of the voicing moves to the nearest chord note of the
// chord (down on a tie), one octave per range.
constexpr GuitarTable makeGuitar(int kind) {
    GuitarTable t{};
    for (int range = 0; range < 4; ++range)
        for (int root = 0; root < 12; ++root)
            for (int type = 0; type < kChordTypeRows; ++type)
                for (int p = 0; p < 12; ++p) {
                    std::uint8_t e = kOpenVoicing[kind][p];
                    if (range == 1 && root == 0 && type <= 2) {
                        e = kFixedRows[type][p];
                    } else if (e != 255) {
                        const unsigned notes = type == kChordTypeNone ? 1u : kChordTypeInfo[type].chordNotes;
                        const int n = e + 12 * (range - 1) + root;
                        e = std::uint8_t(n + nearestIn(((n - root) % 12 + 12) % 12, notes));
                    }
                    t.v[range * kGuitarRange + root * kNttRow + type * 12 + p] = e;
                }
    return t;
}

constexpr ScaleTable kScale = makeScale();
constexpr AttributeTable kAttribute = makeAttribute();
constexpr ShuffleTable kShuffle = makeShuffle();
constexpr NttTable kNtt = makeNtt();
constexpr GuitarTable kGuitar0 = makeGuitar(0);
constexpr GuitarTable kGuitar1 = makeGuitar(1);
constexpr GuitarTable kGuitar2 = makeGuitar(2);

}  // namespace

const std::int8_t (&acc_btScale)[12 * 128] = kScale.v;
const std::uint8_t (&acc_btAttribute)[kNttTableCount * kNttRow] = kAttribute.v;
const std::uint8_t (&acc_btShuffle)[kRoleCount * 12] = kShuffle.v;
const std::int8_t (&acc_btNTT)[kRoleCount * kNttRow] = kNtt.v;
const std::uint8_t (&acc_btGuitarNTT_type0)[4 * kGuitarRange] = kGuitar0.v;
const std::uint8_t (&acc_btGuitarNTT_type1)[4 * kGuitarRange] = kGuitar1.v;
const std::uint8_t (&acc_btGuitarNTT_type2)[4 * kGuitarRange] = kGuitar2.v;

}  // namespace Arrangio::accomp
