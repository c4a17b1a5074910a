// Note transposition over the tables of NoteTransposeTables.cpp.
#include "Arrangio/accomp/chord/NoteTranspose.h"

#include "Arrangio/accomp/Tables.h"

namespace Arrangio::accomp {
namespace {

// The bounds test made before a root and type index a table. The type rows are 59 long while a
// chord byte can hold up to 255.
bool inTables(int root, int type) { return root >= 0 && root < 12 && type >= 0 && type < kChordTypeRows; }

// Degree of the note above the root, 0-11: root 2 and note 60 give 10. The mask keeps the index
// inside the root's own 128 entries.
int scaleOf(int root, int note) { return acc_btScale[root * 128 + (note & 0x7F)]; }

// The target chord of a zone and its table number; false when the zone
// gives no note for it.
bool zoneTarget(const TransposeContext& t, const std::uint8_t* zone, int maxTable, int& root, int& type,
                int& table) {
    const std::uint8_t nob = zone[kZoneNttOnBass];
    const bool onBass = nob & 0x80;
    // The refusal bit tested belongs to the chord this zone follows, so a refused main chord does
    // not silence an on-bass zone, nor the reverse.
    if (t.chordRefused & (onBass ? 2 : 1)) return false;
    root = onBass ? t.chord.bassRoot : t.chord.root;
    type = onBass ? t.chord.bassType : t.chord.type;
    table = nob & 0x7F;
    return table <= maxTable && inTables(root, type);
}

bool toRoot(const TransposeContext& t, const std::uint8_t* zone) {
    return t.toRootWindow && (zone[kZoneRtr] == 2 || zone[kZoneRtr] == 4);
}

std::uint8_t limited(int n, const std::uint8_t* zone) {
    // Tested before the cast, which would otherwise wrap an out-of-range sum into a plausible
    // note.
    if (n < -32768 || n > 32767) return kNoNote;
    return acc_BGetLimitedNoteNum(std::int16_t(n), zone[kZoneLowLimit], zone[kZoneHighLimit]);
}

}  // namespace

std::uint8_t acc_BGetLimitedNoteNum(std::int16_t note, std::uint8_t lowLimit, std::uint8_t highLimit) {
    int n = note;
    if (lowLimit & 0x80) {
        if (n < (lowLimit & 0x7F)) return kNoNote;
    } else if (n < lowLimit) {
        // Rounds up to whole octaves: limit 40 lifts 30 to 42, and 28 to exactly 40.
        n += 12 * ((lowLimit - n + 11) / 12);
    }
    if (highLimit & 0x80) {
        if (n > (highLimit & 0x7F)) return kNoNote;
    } else if (n > highLimit) {
        // Runs last, so the high limit wins where the window is narrower than an octave: with
        // limits 60 and 65, note 58 rises to 70 and comes back to 58.
        n -= 12 * ((n - highLimit + 11) / 12);
    }
    // A high limit below 11 can push a note under 0: outside MIDI, dropped.
    if (n < 0) return kNoNote;
    return std::uint8_t(n);
}

int acc_ITrkObjZoneOf(const std::uint8_t* ctab, int note) {
    // The split points are signed, so bytes from 128 up count as negative. Both split notes
    // themselves belong to zone 1.
    if (note < std::int8_t(ctab[kCtabLowerSplitPoint])) return 0;
    if (note > std::int8_t(ctab[kCtabUpperSplitPoint])) return 2;
    return 1;
}

std::uint8_t acc_BTrkObjNoteTranspose_NTR0_1(const TransposeContext& t, int note, const std::uint8_t* zone) {
    int R = 0, T = 0, table = 0;
    if (!zoneTarget(t, zone, kNttTableCount - 1, R, T, table)) return kNoNote;
    const int s = t.ctab[kCtabSourceChordRoot], st = t.ctab[kCtabSourceChordType];
    if (!inTables(s, st)) return kNoNote;
    const bool rootFixed = zone[kZoneNtr] == 1;
    // Signed: a negative key lies below every root and therefore lowers each non-fixed result by
    // an octave.
    const int highestKey = std::int8_t(zone[kZoneHighestKey]);
    int result = 0;
    if (toRoot(t, zone)) {
        const int d = scaleOf(R, note);
        if (rootFixed) {
            // Takes the nearer root, down on degrees up to 5: for root 0, note 64 becomes 60 and
            // 67 becomes 72.
            result = d <= 5 ? note - d : note - d + 12;
        } else {
            // Goes to the root above when the chord root lies above the source root: source 0,
            // chord 7, note 60 has degree 5 and gives 67, or 55 if the highest key is 5.
            result = s < R ? note - d + 12 : note - d;
            if (highestKey < R) result -= 12;
        }
    } else {
        const int ds = scaleOf(s, note);
        // The role the note plays in the source chord, which selects the offset row for the target
        // chord.
        const int a = acc_btAttribute[table * kNttRow + st * 12 + ds];
        const int i = R - s;
        if (rootFixed) {
            // The root distance exchanges roles 4-8 so that the voices stay near their source
            // pitch: role 4 over a distance of 5 becomes role 6. Adding 12 keeps the index
            // positive for distances down to -11.
            const int a2 = acc_btShuffle[a * 12 + (i + 12) % 12];
            result = note + acc_btNTT[a2 * kNttRow + T * 12 + scaleOf(R, note)];
        } else {
            // After the shift by i the note has the same degree above R as it had above s, so ds
            // indexes the target row.
            result = note + i + acc_btNTT[a * kNttRow + T * 12 + ds];
            if (highestKey < R) result -= 12;
        }
    }
    return limited(result, zone);
}

std::uint8_t acc_BTrkObjNoteTranspose_NTR2(const TransposeContext& t, int note, const std::uint8_t* zone) {
    int R = 0, T = 0, table = 0;
    if (!zoneTarget(t, zone, 2, R, T, table)) return kNoNote;
    // Collapses the octave onto position 0 of its voicing row, 67 to 60. Notes outside 48-95 keep
    // their value because the lookup never reaches the table for them.
    if (toRoot(t, zone) && note >= 48 && note <= 95) note -= note % 12;
    const TrackChord& c = t.chord;
    const bool onBass = zone[kZoneNttOnBass] & 0x80;
    if (onBass && note % 12 <= 1 && (c.bassRoot != c.root || c.bassType != c.type))
        return acc_tbl_BNoteTransposeNTR3(note - note % 12, table, c.bassType, c.bassRoot);
    // For an on-bass zone only the bass chord has been checked so far. Without this test a note
    // above 95 would pass through the lookup despite a main chord outside the tables.
    if (!inTables(c.root, c.type)) return kNoNote;
    return acc_tbl_BNoteTransposeNTR3(note, table, c.type, c.root);
}

std::uint8_t acc_BTrkObjGetAppendRootNote(const TransposeContext& t, int note, const std::uint8_t* zone,
                                         std::uint8_t appendRoot) {
    // Chord types whose root is already a voice of the pattern get no added root.
    constexpr std::uint64_t kRootVoiced = (1ull << 0) | (1ull << 1) | (1ull << 2) | (1ull << 3) | (1ull << 5) |
                                          (1ull << 7) | (1ull << 8) | (1ull << 9) | (1ull << 15) | (1ull << 16) |
                                          (1ull << 17) | (1ull << 28) | (1ull << 30) | (1ull << 31) |
                                          (1ull << 32) | (1ull << 33) | (1ull << 34);
    if (appendRoot == 0 || zone[kZoneNtr] != 1 || zone[kZoneNttOnBass] != 2 || (t.chordRefused & 1)) return kNoNote;
    const int R = t.chord.root, T = t.chord.type;
    // The range test must come first: it keeps the shift count below 64.
    if (!inTables(R, T) || ((kRootVoiced >> T) & 1)) return kNoNote;
    const int s = t.ctab[kCtabSourceChordRoot], st = t.ctab[kCtabSourceChordType];
    if (!inTables(s, st)) return kNoNote;
    const int a = acc_btAttribute[2 * kNttRow + st * 12 + scaleOf(s, note)];
    // Only the voice that lands on role 4 after the exchange brings the extra note, so a chord
    // does not add one per voice: with a root distance of 5 that is the source's role 5.
    if (acc_btShuffle[a * 12 + ((R - s) % 12 + 12) % 12] != 4) return kNoNote;
    // The offset row is that of chord type 8 whatever the target type.
    return limited(note + acc_btNTT[4 * kNttRow + 8 * 12 + scaleOf(R, note)], zone);
}

std::uint8_t acc_BTrkObjNoteTranspose(const TransposeContext& t, int note, std::uint8_t& sounding,
                                      std::uint8_t& added) {
    sounding = added = kNoNote;
    // The zone follows from the source note, before any transposition.
    const std::uint8_t* zone = t.ctab + kCtabZones + 6 * acc_ITrkObjZoneOf(t.ctab, note);
    switch (zone[kZoneNtr]) {
        case 0:
        case 1:
            sounding = acc_BTrkObjNoteTranspose_NTR0_1(t, note, zone);
            added = acc_BTrkObjGetAppendRootNote(t, note, zone, t.ctab[kCtabAppendRoot]);
            break;
        case 2: sounding = acc_BTrkObjNoteTranspose_NTR2(t, note, zone); break;
        // Other rule numbers leave both notes at kNoNote.
        default: break;
    }
    return sounding;
}

std::uint8_t acc_BGetSubNoteVel(std::uint8_t velocity, const std::uint8_t* ctab) {
    const int appendRoot = ctab[kCtabAppendRoot];
    if (appendRoot == 0) return velocity;
    // 128 is neutral: velocity 100 with 108 gives 80. The floor is 1 because MIDI reads a note-on
    // of velocity 0 as a note-off.
    const int w = velocity + appendRoot - 128;
    return std::uint8_t(w < 1 ? 1 : w > 127 ? 127 : w);
}

std::uint8_t acc_tbl_BNoteTransposeNTR3(int note, int tableType, int chordType, int root) {
    if (note < 48) return kNoNote;
    // Returned before the chord is looked at, so these notes sound unchanged under any chord.
    if (note > 95) return std::uint8_t(note);
    if (tableType < 0 || tableType > 2 || !inTables(root, chordType)) return kNoNote;
    const std::uint8_t* table = tableType == 0 ? acc_btGuitarNTT_type0
                                : tableType == 1 ? acc_btGuitarNTT_type1
                                                 : acc_btGuitarNTT_type2;
    const int range = (note - 48) / 12;
    // Note 67 is range 1, position 7; for table type 0, root 0 and chord type 0 that entry is 60.
    // An entry of 255 equals kNoNote.
    return table[range * kGuitarRange + root * kNttRow + chordType * 12 + (note - 48 - 12 * range)];
}

}  // namespace Arrangio::accomp
