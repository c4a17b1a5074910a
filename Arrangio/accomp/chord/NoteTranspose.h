// Note transposition: how a track object moves a source note of its pattern
// to the chord in force, through the zone of its channel-table record (the
// 65-byte "Ctb2" layout): the root-transposition and root-fixed rules with
// their tables and to-root mode, the guitar voicing lookup, the added root
// note and the note limits. The track object passes what it holds in a
// TransposeContext; nothing here keeps state.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

constexpr std::uint8_t kNoNote = 0xFF;

// Offsets in a channel-table record.
constexpr int kCtabSourceChordRoot = 26;
constexpr int kCtabSourceChordType = 27;
constexpr int kCtabLowerSplitPoint = 28;
constexpr int kCtabUpperSplitPoint = 29;
constexpr int kCtabZones = 30;  // three zones of six bytes
constexpr int kCtabAppendRoot = 48;
// Offsets in a zone.
constexpr int kZoneNtr = 0, kZoneNttOnBass = 1, kZoneHighestKey = 2, kZoneLowLimit = 3, kZoneHighLimit = 4,
              kZoneRtr = 5;

// Root, chord type, bass root and bass chord type (the layout of acc_uChord).
struct TrackChord {
    std::uint8_t root = 0, type = 34, bassRoot = 0, bassType = 34;
};

// What note transposition reads of a track object.
struct TransposeContext {
    const std::uint8_t* ctab = nullptr;  // the channel-table record in force
    TrackChord chord;
    std::uint8_t chordRefused = 3;  // bit 0: the chord, bit 1: the on-bass chord fails the switches
    bool toRootWindow = false;      // the play object's chord-change timer is negative
};

// The note fitted to the limits (bit 7 set: drop outside, else move by
// octaves; the low limit first), kNoNote when dropped or below 0.
std::uint8_t acc_BGetLimitedNoteNum(std::int16_t note, std::uint8_t lowLimit, std::uint8_t highLimit);

// The zone (0-2) a source note falls in by the record's split points.
int acc_ITrkObjZoneOf(const std::uint8_t* ctab, int note);

// One note number each, kNoNote = no note. A chord or a source chord outside
// roots 0-11 and types 0-58 gives no note.
std::uint8_t acc_BTrkObjNoteTranspose_NTR0_1(const TransposeContext& t, int note, const std::uint8_t* zone);
std::uint8_t acc_BTrkObjNoteTranspose_NTR2(const TransposeContext& t, int note, const std::uint8_t* zone);
std::uint8_t acc_BTrkObjGetAppendRootNote(const TransposeContext& t, int note, const std::uint8_t* zone,
                                         std::uint8_t appendRoot);

// The sounding note and the added root note of a source note (kNoNote =
// none); returns the sounding note.
std::uint8_t acc_BTrkObjNoteTranspose(const TransposeContext& t, int note, std::uint8_t& sounding,
                                      std::uint8_t& added);

// The added root note's velocity: the note's own when the record's
// appendRoot is 0, else offset by appendRoot - 128 within 1-127.
std::uint8_t acc_BGetSubNoteVel(std::uint8_t velocity, const std::uint8_t* ctab);

// The guitar table's note for a source note: 255 below 48, the note itself
// from 96 up, 255 for a table type other than 0-2 or a chord outside the
// tables.
std::uint8_t acc_tbl_BNoteTransposeNTR3(int note, int tableType, int chordType, int root);

}  // namespace Arrangio::accomp
