// Track objects at a chord change.
#include "Arrangio/accomp/chord/ChordChange.h"

#include "Arrangio/accomp/play/PlayObject.h"
#include "Arrangio/accomp/Tables.h"

namespace Arrangio::accomp {
namespace {

// kNone stands for no note and kEmptySlot for an unused generated-note slot; noteOff sends
// neither.
constexpr std::uint8_t kNone = 0xFF, kEmptySlot = 0x80;
// Byte offsets into a channel-table record, counted from its tag. The root switches take two bytes
// and the type switches five.
constexpr int kPartEdit = 18, kSwByRoot = 19, kSwByType = 21, kNgenCC = 49, kNgenCCLength = 50, kNgenCCNote = 52,
              kNgenCCVelo = 53, kNgen = 54, kNgenLength = 55, kNgenPairs = 57;

// Each entry packs a byte index in its high half and a bit mask in its low half.
struct RootBits {
    std::uint16_t v[12];
};
constexpr RootBits makeRootBits() {
    RootBits t{};
    // Roots 0..7 lie in the second switch byte and 8..11 in the first: root 3 gives 0x0108, root 9
    // gives 0x0002.
    for (int r = 0; r < 12; ++r) t.v[r] = std::uint16_t(r < 8 ? (1 << 8) | (1 << r) : (1 << (r - 8)));
    return t;
}
// The type whose switch bit a chord type tests.
constexpr int switchTypeOf(int t) {
    // The switch field has no bits of its own for types 35..58, so each borrows the bit of a lower
    // type: 45 tests the bit of 32.
    switch (t) {
        case 35: case 36: return 3;
        case 37: return 17;
        case 38: case 43: case 53: return 8;
        case 39: case 41: return 25;
        case 40: return 7;
        case 42: case 44: case 46: case 47: case 48: case 50: case 55: case 58: return 0;
        case 45: return 32;
        case 49: case 54: case 57: return 19;
        case 51: return 33;
        case 52: return 10;
        case 56: return 21;
        default: return t;
    }
}
struct TypeBits {
    std::uint16_t v[59];
};
constexpr TypeBits makeTypeBits() {
    TypeBits t{};
    for (int type = 0; type < 59; ++type) {
        const int s = switchTypeOf(type);
        // The last of the five bytes holds types 0..7, so the index counts down: type 10 gives
        // byte 3, bit 2, or 0x0304.
        t.v[type] = std::uint16_t(((4 - s / 8) << 8) | (1 << (s % 8)));
    }
    return t;
}
struct DrumNotes {
    std::uint8_t v[128];
};
constexpr DrumNotes makeDrumNotes() {
    DrumNotes t{};
    // The drum notes that acc_VTrkObjChdChgOffTrkOnRhythm strikes again when a track comes back.
    for (int n : {26, 28, 29, 71, 72, 74}) t.v[n] = 1;
    return t;
}
struct RetriggerDelta {
    std::uint64_t v[960];
};
constexpr RetriggerDelta makeRetriggerDelta() {
    RetriggerDelta t{};
    for (int i = 0; i < 960; ++i) {
        // Ticks to the next grid point among 0, 320, 480, 640 and 960. The points are tried
        // downwards, so the last match is the nearest: 100 gives 220, 480 gives 0 and 700 gives
        // 260.
        int next = 960;
        for (int p : {640, 480, 320, 0})
            if (i <= p) next = p;
        t.v[i] = std::uint64_t(next - i);
    }
    return t;
}
struct RetriggerOnOff {
    std::uint8_t v[960];
};
constexpr RetriggerOnOff makeRetriggerOnOff() {
    RetriggerOnOff t{};
    for (int i = 0; i < 960; ++i) {
        // On in the second half of the gap before each grid point.
        const bool on = (i >= 160 && i <= 319) || (i >= 400 && i <= 479) || (i >= 560 && i <= 639) || i >= 800;
        t.v[i] = on ? 127 : 0;
    }
    return t;
}
constexpr RootBits kRootBits = makeRootBits();
constexpr TypeBits kTypeBits = makeTypeBits();
constexpr DrumNotes kDrumNotes = makeDrumNotes();
constexpr RetriggerDelta kRetriggerDelta = makeRetriggerDelta();
constexpr RetriggerOnOff kRetriggerOnOff = makeRetriggerOnOff();

std::uint16_t be16(const std::uint8_t* p) { return std::uint16_t((p[0] << 8) | p[1]); }
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void noteOn(const TrackObject* t, std::uint8_t note, std::uint8_t v) {
    acc_VSendData(std::uint8_t(0x90 | t->part->channel), note, v, 0x10);
}
void noteOff(const TrackObject* t, std::uint8_t note) {
    // Sent as a note-on with velocity 0, which MIDI treats as a note-off.
    if (note != kNone && note != kEmptySlot) noteOn(t, note, 0);
}
std::uint8_t shaped(const TrackObject* t, std::uint8_t v) {
    return t->part->velocityFn(t->part, std::int64_t(t->play->nowTime), v);
}
std::uint8_t transposed(TrackObject* t, std::uint8_t note, std::uint8_t* added = nullptr) {
    // Both results start as kNone, so whatever the transposition leaves unwritten reads as no
    // note.
    std::uint8_t s = kNone, a = kNone;
    acc_BTrkObjNoteTranspose(t, note, s, a);
    if (added) *added = a;
    return s;
}
void removeKey(TrackObject* t, int i) {
    // Keeps the order of the other keys. Afterwards a reference to slot i names the next key, or a
    // cleared slot if i was the last.
    for (int j = i; j + 1 < t->keyCount; ++j) t->keyBuf[j] = t->keyBuf[j + 1];
    t->keyBuf[t->keyCount - 1] = HeldKey{};
    --t->keyCount;
}
void keysOff(TrackObject* t) {
    // Only sends; the keys stay in the buffer, so a caller that is done with them must reset
    // keyCount itself.
    for (int i = 0; i < t->keyCount; ++i) {
        noteOff(t, t->keyBuf[i].sounding);
        noteOff(t, t->keyBuf[i].added);
    }
}
void sendSettings(TrackObject* t) {
    t->sendAllPending = 0;
    acc_VPartObjSendAllData(t->part, t);
}
void startGenerated(TrackObject* t, bool endPrevious) {
    // Restarts the countdown and plays up to four note and velocity pairs from the record, each
    // transposed to the chord in force.
    t->ngenRemain = t->ngenTicks;
    for (int i = 0; i < t->ngenCount; ++i) {
        const std::uint8_t note = t->ctab[kNgenPairs + 2 * i];
        if (note == kEmptySlot) continue;
        // The old note ends before its slot is overwritten and before the new one starts; the
        // other way round, an equal pitch would be cut at once.
        if (endPrevious) noteOff(t, t->ngenNotes[i]);
        t->ngenNotes[i] = transposed(t, note);
        const std::uint8_t v = shaped(t, t->ctab[kNgenPairs + 2 * i + 1]);
        if (t->ngenNotes[i] != kNone) noteOn(t, t->ngenNotes[i], v);
    }
}

// Chord-level jobs, by track state s (bit 1 sounded before, bit 0 sounds now).
void jobDummy(TrackObject*) {}
// Defers the part's settings: the flag makes a later note start send them first.
void jobOffTrkRsvOn(TrackObject* t) { t->sendAllPending = 127; }
// Ends every generated note still sounding.
void generatedOff(TrackObject* t) {
    for (std::uint8_t& n : t->ngenNotes) {
        noteOff(t, n);
        // An unused slot keeps its own mark instead of turning into "no note".
        if (n != kEmptySlot) n = kNone;
    }
    t->ngenRemain = 0;
}
void jobOnTrkOff(TrackObject* t) {
    keysOff(t);
    generatedOff(t);
}
void jobOffTrkNgen(TrackObject* t) {
    // The track was silent, so its held keys are dropped without note-offs.
    t->keyCount = 0;
    if (t->ngenCount == 0) {
        t->sendAllPending = 127;
        return;
    }
    // Settings go out before the notes that depend on them.
    sendSettings(t);
    startGenerated(t, false);
}
void jobOnTrkNgen(TrackObject* t) {
    // Generated notes take over from the played ones, so the held keys end and are forgotten.
    keysOff(t);
    t->keyCount = 0;
    if (t->ngenCount == 0) return;
    if (t->sendAllPending) sendSettings(t);
    startGenerated(t, true);
}
using ChordJob = void (*)(TrackObject*);
// With no chord change a track that comes on only reserves its settings, and one that goes on
// sounding is left alone.
constexpr ChordJob kNoChdChgJob[4] = {jobDummy, jobOffTrkRsvOn, jobOnTrkOff, jobDummy};
constexpr ChordJob kChdChgJobForNgen[4] = {jobDummy, jobOffTrkNgen, jobOnTrkOff, jobOnTrkNgen};

// Per-note jobs, by (job kind x 4) + s.
void noteDummy(TrackObject*, HeldKey&) {}
void noteOnTrkOff(TrackObject* t, HeldKey& k) {
    noteOff(t, k.sounding);
    noteOff(t, k.added);
}
void noteOnTrkOffSlide(TrackObject* t, HeldKey& k) {
    if (k.sounding != kNone) {
        // For the first key, controller 84 (portamento control) names the old note as the start of
        // the next one, and that note is left sounding. acc_VTrkObjChdChgAllTrkRsvOff ends it
        // later. Further keys simply go off, as one track remembers one slide note.
        if (t->slideNote == kNone) {
            acc_VSendData(std::uint8_t(0xB0 | t->part->channel), 84, k.sounding, 0x10);
            t->slideNote = k.sounding;
        } else {
            noteOff(t, k.sounding);
        }
    }
    noteOff(t, k.added);
}
// Moves a sounding note from old to now: a slide when both exist.
void slide(TrackObject* t, std::uint8_t old, std::uint8_t now, std::uint8_t velocity) {
    // An unchanged pitch sends nothing, so a held note is not struck again.
    if (old == now) return;
    if (old == kNone)
        noteOn(t, now, velocity);
    else if (now == kNone)
        noteOff(t, old);
    else
        acc_VSendPrtmData(std::uint8_t(0x90 | t->part->channel), old, now, velocity);
}
void noteOnTrkSlide(TrackObject* t, HeldKey& k) {
    std::uint8_t added = kNone;
    const std::uint8_t sounding = transposed(t, k.source, &added);
    slide(t, k.sounding, sounding, k.velocity);
    if (added != k.added) {
        if (k.added == kNone) {
            // A second voice that appears only now has no velocity yet, so it is derived from the
            // key's own.
            k.addedVelocity = acc_BGetSubNoteVel(k.velocity, t->ctab);
            noteOn(t, added, k.addedVelocity);
        } else {
            slide(t, k.added, added, k.addedVelocity);
        }
    }
    // Stored last, because the slides above need the old notes.
    k.sounding = sounding;
    k.added = added;
}
using NoteJob = void (*)(TrackObject*, HeldKey&);
// Rows are the job kinds, columns the state s. Row 0 holds the note, row 1 ends it, and rows 2 and
// 3 slide it while the track goes on; row 2 also prepares a slide when the track goes off.
constexpr NoteJob kNoteJobs[16] = {noteDummy,    noteDummy,    noteOnTrkOff,      noteDummy,
                                   noteDummy,    noteDummy,    noteOnTrkOff,      noteOnTrkOff,
                                   noteDummy,    noteDummy,    noteOnTrkOffSlide, noteOnTrkSlide,
                                   noteDummy,    noteDummy,    noteOnTrkOff,      noteOnTrkSlide};

// Turns a zone's retrigger rule into a row of kNoteJobs. Rule 1 slides only if the part allows
// pitch shift and otherwise holds; rule 0 and unknown rules stop the note.
int jobKind(const TrackObject* t, std::uint8_t rtr) {
    switch (rtr) {
        case 3: case 4: return 3;
        case 2: return 2;
        case 1: return t->part->pitchShift ? 2 : 0;
        default: return 1;
    }
}

bool partUnmuted(const TrackObject* t) { return t->part && t->part->muteFlags == 0; }

}  // namespace

const std::uint16_t (&acc_htRootSwNumBit)[12] = kRootBits.v;
const std::uint16_t (&acc_htTypeSwNumBit)[59] = kTypeBits.v;
const std::uint8_t (&acc_btKeyOffDrumNote)[128] = kDrumNotes.v;
const std::uint64_t (&acc_ltRetriggerDeltaTime)[960] = kRetriggerDelta.v;
const std::uint8_t (&acc_btRetriggerOnOff)[960] = kRetriggerOnOff.v;

// True only if both the root's and the type's switch bits are set; a root or type out of range
// fails before any table is read.
bool acc_BTrkObjChordPasses(const std::uint8_t* ctab, int root, int type) {
    if (root < 0 || root > 11 || type < 0 || type >= kChordTypeRows) return false;
    const std::uint16_t r = acc_htRootSwNumBit[root], ty = acc_htTypeSwNumBit[type];
    return (ctab[kSwByRoot + (r >> 8)] & (r & 0xFF)) && (ctab[kSwByType + (ty >> 8)] & (ty & 0xFF));
}

bool acc_BTrkObjSwitchTest(TrackObject* t) {
    // Works out which halves of the chord the record refuses: bit 0 of chordRefused for the chord,
    // bit 1 for the bass, 3 for silence.
    if (!t->ctab) {
        t->chordRefused = 3;
        return false;
    }
    const bool chordFails = !acc_BTrkObjChordPasses(t->ctab, t->chord.root, t->chord.type);
    const bool bassFails = !acc_BTrkObjChordPasses(t->ctab, t->chord.bassRoot, t->chord.bassType);
    // With no zone on the bass, or all three, the unused half counts as refused and the other
    // decides alone. With mixed zones one accepted half is enough to play.
    if (t->onBassZones == 0)
        t->chordRefused = chordFails ? 3 : 2;
    else if (t->onBassZones == 7)
        t->chordRefused = bassFails ? 3 : 1;
    else
        t->chordRefused = std::uint8_t((chordFails ? 1 : 0) | (bassFails ? 2 : 0));
    // Bit 7 of the edit byte must be set too. chordRefused is already stored by then, so it can
    // differ from 3 while the answer is false.
    return t->chordRefused != 3 && (t->ctab[kPartEdit] & 0x80);
}

void acc_VTrkObjSetCtabDataPtrSub(TrackObject* t, const std::uint8_t* record, std::uint16_t& partMask) {
    // The low four bits mark the mask and the low three pick the part object: 10 sets bit 10 and
    // uses part 2.
    const int part = record[17];
    partMask = std::uint16_t(partMask | (1u << (part & 15)));
    t->ctab = record;
    t->part = &acc_sPartObject[part & 7];
    // The track starts off and refused until a switch test decides for a real chord.
    t->trkOff = 127;
    t->chordRefused = 3;
    t->onBassZones = 0;
    // One bit per zone that follows the bass, so 0 means none and 7 means all three.
    for (int z = 0; z < 3; ++z)
        if (record[kCtabZones + 6 * z + kZoneNttOnBass] & 0x80) t->onBassZones |= std::uint8_t(1u << z);
    t->sendAllPending = 0;
    t->retriggerWait = 0;
    const std::uint32_t length = be32(record + 4);
    if (record[kNgen] != 0 && length >= 51) {
        // Each pair takes two bytes after the first 49 of the body: length 51 holds one pair, and
        // from 57 on the count stays at four, as many as are read.
        t->ngenCount = std::uint8_t(((length > 57 ? 57 : length) - 49) / 2);
        // The stored length counts units of 80 ticks, so 12 means 960.
        t->ngenTicks = std::int64_t(be16(record + kNgenLength)) * 80;
    } else {
        t->ngenCount = 0;
        t->ngenTicks = 0;
    }
    t->ngenCCOn = record[kNgenCC] ? 1 : 0;
    t->ngenCCTicks = t->ngenCCOn ? std::int64_t(be16(record + kNgenCCLength)) * 80 : 0;
}

// Sends no note-offs, and with the part gone none can be sent for this track afterwards, so
// sounding notes must be ended first.
void acc_VTrkObjClrCtabDataPtrSub(TrackObject* t) {
    t->ctab = nullptr;
    t->part = nullptr;
    t->trkOff = 127;
    t->chordRefused = 3;
    t->onBassZones = t->sendAllPending = t->retriggerWait = t->ngenCount = 0;
    t->ngenTicks = 0;
    t->ngenCCOn = 0;
    t->ngenCCTicks = 0;
}

void acc_VTrkObjChdChgNgenOnForCC(TrackObject* t) {
    if (!t->ngenCCOn) return;
    if (t->sendAllPending) sendSettings(t);
    // A second start ends the note of the first, which nothing else would.
    noteOff(t, t->ngenCCNote);
    // The countdown restarts even if the transposition yields no note.
    t->ngenCCRemain = t->ngenCCTicks;
    const std::uint8_t note = transposed(t, t->ctab[kNgenCCNote]);
    const std::uint8_t v = shaped(t, t->ctab[kNgenCCVelo]);
    if (note != kNone) noteOn(t, note, v);
    t->ngenCCNote = note;
}

void acc_VTrkObjChdChgNgenOffForCC(TrackObject* t) {
    noteOff(t, t->ngenCCNote);
    t->ngenCCNote = kNone;
    t->ngenCCRemain = 0;
}

// Applies a new chord to one track: store what changed, decide whether the track sounded before
// and sounds now, then run either one job for the whole track or one job per held key.
void acc_VTrkObjChgChord(TrackObject* t, std::uint32_t chord) {
    if (!t->ctab || !t->part) return;
    // Packed from the low byte up: 0x0A070305 is root 5, type 3, bass root 7, bass type 10.
    const std::uint8_t root = std::uint8_t(chord), type = std::uint8_t(chord >> 8),
                       bassRoot = std::uint8_t(chord >> 16), bassType = std::uint8_t(chord >> 24);
    bool chordChanged = false, bassChanged = false, rootMoved = false;
    if (root != t->chord.root) {
        t->chord.root = root;
        t->play->chordChgTimer = -960;
        chordChanged = rootMoved = true;
    } else if (t->chord.type == kChordTypeNone) {
        // Leaving "no chord" on the same root also restarts the timer. The old type is tested
        // here, before it is replaced below.
        t->play->chordChgTimer = -960;
    }
    if (bassRoot != t->chord.bassRoot) {
        t->chord.bassRoot = bassRoot;
        t->play->chordChgTimer = -960;
        bassChanged = rootMoved = true;
    }
    if (type != t->chord.type) {
        t->chord.type = type;
        chordChanged = true;
    }
    if (bassType != t->chord.bassType) {
        t->chord.bassType = bassType;
        bassChanged = true;
    }

    int s = 0;
    // During a break s stays 0, which selects the jobs that send nothing.
    if (t->play->breakOn) {
        t->trkOff = 127;
        t->chordRefused = 3;
    } else {
        // Read before the switch test result overwrites trkOff. A muted part counts as silent both
        // before and now.
        if (t->trkOff == 0 && partUnmuted(t)) s |= 2;
        if (acc_BTrkObjSwitchTest(t)) {
            t->trkOff = 0;
            if (partUnmuted(t)) s |= 1;
        } else {
            t->trkOff = 127;
        }
    }

    if (t->ngenCCOn && t->ngenCCTicks > 0) {
        // This note starts when the chord changes to "no chord" on a sounding track. A track that
        // has just come on gets its settings marked first, so that the start sends them.
        if ((s & 1) && chordChanged && type == kChordTypeNone) {
            if (!(s & 2)) t->sendAllPending = 127;
            acc_VTrkObjChdChgNgenOnForCC(t);
        } else if ((s & 2) && !(s & 1)) {
            acc_VTrkObjChdChgNgenOffForCC(t);
        }
    }

    if (!chordChanged && !bassChanged) return kNoChdChgJob[s](t);
    const std::uint8_t ngen = t->ctab[kNgen];
    // Mode 2 generates on any chord or bass change, mode 1 only when a root moved; for mode 1 a
    // mere type change is handled as no change.
    if (ngen == 2 && t->ngenTicks > 0) return kChdChgJobForNgen[s](t);
    if (ngen == 1 && t->ngenTicks > 0) return (rootMoved ? kChdChgJobForNgen : kNoChdChgJob)[s](t);

    if (s == 1) t->sendAllPending = 127;
    t->retriggerWait = 0;
    for (int i = 0; i < t->keyCount;) {
        HeldKey& k = t->keyBuf[i];
        // The zone is found from the source note, not the transposed one, so it stays the same
        // across chords.
        const std::uint8_t* zone = t->ctab + kCtabZones + 6 * acc_ITrkObjZoneOf(t->ctab, k.source);
        k.retrigger = 0;
        const int kind = jobKind(t, zone[kZoneRtr]);
        // Only marks the key; acc_VTrkObjAllTrkRetrigger strikes it again later.
        if (kind == 3 && s == 3) k.retrigger = t->retriggerWait = 127;
        // A zone on the bass ignores chord changes, and the other zones ignore bass changes.
        const bool mattered = (zone[kZoneNttOnBass] & 0x80) ? bassChanged : chordChanged;
        // A change that does not matter to the zone uses row 0, which acts only when the track
        // goes off. Kind 2 with s = 3 gives 11 (slide) if it matters, else 3 (nothing).
        const int index = mattered ? kind * 4 + s : s;
        kNoteJobs[index](t, k);
        // Kind 1 drops the key in every state. The next key then moves into slot i, so i must not
        // advance.
        if (index >= 4 && index <= 7)
            removeKey(t, i);
        else
            ++i;
    }
}

// Sets the chord on every track with a record without sending a note. Outside a break only
// chordRefused is refreshed; trkOff keeps its value until a later decision.
void acc_VTrkObjAllTrkSetChord(std::uint32_t chord) {
    for (TrackObject& t : acc_sTrackObject) {
        if (!t.ctab) continue;
        t.chord = TrackChord{std::uint8_t(chord), std::uint8_t(chord >> 8), std::uint8_t(chord >> 16),
                             std::uint8_t(chord >> 24)};
        if (t.play->breakOn) {
            t.trkOff = 127;
            t.chordRefused = 3;
        } else {
            acc_BTrkObjSwitchTest(&t);
        }
    }
}

// Strikes the held keys again from their source notes, for a track that comes back on under what
// may be another chord.
void acc_VTrkObjChdChgOffTrkOnNormal(TrackObject* t) {
    if (t->keyCount == 0) return;
    sendSettings(t);
    for (int i = 0; i < t->keyCount; ++i) {
        HeldKey& k = t->keyBuf[i];
        // Read before the transposition overwrites the added note.
        const bool hadAdded = k.added != kNone;
        k.sounding = transposed(t, k.source, &k.added);
        if (k.sounding != kNone) noteOn(t, k.sounding, shaped(t, k.velocity));
        if (k.added == kNone) continue;
        if (!hadAdded) k.addedVelocity = acc_BGetSubNoteVel(k.velocity, t->ctab);
        noteOn(t, k.added, shaped(t, k.addedVelocity));
    }
}

// Only the marked drum notes sound again; other keys are dropped, while a key with no note under
// this chord stays held.
void acc_VTrkObjChdChgOffTrkOnRhythm(TrackObject* t) {
    if (t->keyCount == 0) return;
    sendSettings(t);
    for (int i = 0; i < t->keyCount;) {
        HeldKey& k = t->keyBuf[i];
        k.sounding = transposed(t, k.source);
        k.added = kNone;
        if (k.sounding == kNone) {
            ++i;
        } else if (acc_btKeyOffDrumNote[k.sounding & 0x7F]) {
            noteOn(t, k.sounding, shaped(t, k.velocity));
            ++i;
        } else {
            removeKey(t, i);
        }
    }
}

void acc_VTrkObjChdChgAllTrkRsvOff() {
    for (TrackObject& t : acc_sTrackObject) {
        if (t.slideNote != kNone && t.part) noteOff(&t, t.slideNote);
        t.slideNote = kNone;
    }
}

void acc_VTrkObjAllTrkRetrigger() {
    for (TrackObject& t : acc_sTrackObject) {
        if (!t.retriggerWait) continue;
        // Cleared before the silence test, so a track that is off or muted at this point loses its
        // retrigger for good.
        t.retriggerWait = 0;
        if (t.trkOff != 0 || !partUnmuted(&t)) continue;
        for (int i = 0; i < t.keyCount; ++i) {
            HeldKey& k = t.keyBuf[i];
            if (!k.retrigger) continue;
            k.retrigger = 0;
            if (k.sounding != kNone) {
                noteOff(&t, k.sounding);
                noteOn(&t, k.sounding, shaped(&t, k.velocity));
            }
            if (k.added != kNone) {
                noteOff(&t, k.added);
                noteOn(&t, k.added, shaped(&t, k.addedVelocity));
            }
        }
    }
}

// --- track switching ------------------------------------------------------

namespace {

// Guards the public senders below: without a play object, a run flag or a part, nothing is sent.
bool running(const TrackObject* t) { return t->play && t->play->runFlag != 0 && t->part; }
bool onRhythmPart(const TrackObject& t) { return t.part && (t.part->channel == 8 || t.part->channel == 9); }

// The switch test for the chord in force, or silence during a break.
bool decideOnOff(TrackObject* t) {
    bool sounds = false;
    if (t->play->breakOn)
        t->chordRefused = 3;
    else
        sounds = acc_BTrkObjSwitchTest(t);
    t->trkOff = sounds ? 0 : 127;
    return sounds;
}

template <class Pick>
void switchOn(Pick pick, bool strike) {
    // Every picked track with a record gets a fresh on/off decision; striking also needs an
    // unmuted part and the strike flag.
    for (TrackObject& t : acc_sTrackObject) {
        if (!t.ctab || !pick(t)) continue;
        if (decideOnOff(&t) && partUnmuted(&t) && strike) acc_VTrkObjSendTrkNoteOn(&t);
    }
}

template <class Pick>
void switchOff(Pick pick, bool withGenerated) {
    for (TrackObject& t : acc_sTrackObject) {
        if (!pick(t)) continue;
        // Note-offs go only to tracks that were on with an unmuted part; acc_VTrkObjAllTrkChgOnOff
        // handles notes of a part just muted.
        if (t.trkOff == 0) {
            t.trkOff = 127;
            t.chordRefused = 3;
            if (partUnmuted(&t)) {
                if (withGenerated)
                    acc_VTrkObjSendTrkNoteNgenOff(&t);
                else
                    acc_VTrkObjSendTrkNoteOff(&t);
            }
        }
        // Reset after the sending, which walks the keys by this count. A later switch-on then
        // finds no keys to strike.
        t.keyCount = 0;
    }
}

}  // namespace

void acc_VTrkObjSendTrkNoteOff(TrackObject* t) {
    if (running(t)) keysOff(t);
}

void acc_VTrkObjSendTrkNgenOff(TrackObject* t) {
    if (running(t)) generatedOff(t);
}

void acc_VTrkObjSendTrkNgenForCCOff(TrackObject* t) {
    if (running(t)) acc_VTrkObjChdChgNgenOffForCC(t);
}

void acc_VTrkObjSendTrkNoteNgenOff(TrackObject* t) {
    acc_VTrkObjSendTrkNoteOff(t);
    acc_VTrkObjSendTrkNgenOff(t);
    acc_VTrkObjSendTrkNgenForCCOff(t);
}

void acc_VTrkObjSendTrkNoteOn(TrackObject* t) {
    if (!running(t)) return;
    const int ch = t->part->channel;
    // Parts on channels 13 and up strike their held keys again at once. The others forget their
    // keys and wait for new notes, with settings reserved.
    if (ch >= 13 && t->keyCount > 0) {
        acc_VTrkObjChdChgOffTrkOnNormal(t);
        return;
    }
    t->sendAllPending = 127;
    t->keyCount = 0;
}

void acc_VTrkObjAllTrkOn() { switchOn([](const TrackObject&) { return true; }, true); }
void acc_VTrkObjAllTrkOn2(std::uint8_t flag) { switchOn([](const TrackObject&) { return true; }, flag == 127); }
void acc_VTrkObjRhmTrkOn() { switchOn(onRhythmPart, true); }
void acc_VTrkObjAllTrkOff() { switchOff([](const TrackObject&) { return true; }, true); }
void acc_VTrkObjAllTrkOffWithoutNgen() { switchOff([](const TrackObject&) { return true; }, false); }
void acc_VTrkObjRhmTrkOff() { switchOff(onRhythmPart, true); }

// One bit per track that has a record, is on and is unmuted: tracks 0 and 3 give 0x9.
std::uint32_t acc_LTrkObjGetOnTrk() {
    std::uint32_t mask = 0;
    for (int i = 0; i < kTrackObjectCount; ++i) {
        const TrackObject& t = acc_sTrackObject[i];
        if (t.ctab && t.trkOff == 0 && partUnmuted(&t)) mask |= 1u << i;
    }
    return mask;
}

// Takes the mask acc_LTrkObjGetOnTrk gave before a mute change and acts only on tracks whose state
// differs now.
void acc_VTrkObjAllTrkChgOnOff(std::uint32_t mask) {
    for (int i = 0; i < kTrackObjectCount; ++i) {
        TrackObject& t = acc_sTrackObject[i];
        if (!t.ctab) continue;
        const bool before = (mask >> i) & 1, now = t.trkOff == 0 && partUnmuted(&t);
        if (before && !now) {
            // The part is muted by now: its notes end all the same.
            if (running(&t)) {
                keysOff(&t);
                generatedOff(&t);
                acc_VTrkObjChdChgNgenOffForCC(&t);
            }
            t.retriggerWait = 0;
        } else if (!before && now) {
            acc_VTrkObjSendTrkNoteOn(&t);
        }
    }
}

}  // namespace Arrangio::accomp
