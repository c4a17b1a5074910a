// Track objects at a chord change: the root and chord-type switches of a
// channel, linking a track to its channel-table record, the chord change of
// one track with its chord-level and per-note jobs (stop, slide, retrigger),
// generated notes (NGEN and NGEN-CC), the finishing switch-on of reserved
// tracks, the slide-note release and the retrigger at the grid points.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/load/StyleImage.h"
#include "Arrangio/accomp/tracks/TrackObject.h"

namespace Arrangio::accomp {

// For root r: byte index within trkSwByRoot (high byte) and bit mask.
extern const std::uint16_t (&acc_htRootSwNumBit)[12];
// For chord type t: byte index within trkSwByChordType (high byte) and mask.
extern const std::uint16_t (&acc_htTypeSwNumBit)[59];
// Rhythm notes a rhythm track strikes again when a chord change switches it on.
extern const std::uint8_t (&acc_btKeyOffDrumNote)[128];
// Ticks from nowTime mod 960 to the next retrigger point (0, 320, 480, 640).
extern const std::uint64_t (&acc_ltRetriggerDeltaTime)[960];
// By (measPos + 959) mod 960: 127 where a chord change arms a retrigger.
extern const std::uint8_t (&acc_btRetriggerOnOff)[960];

// The chord passes the record's root and type switches (a chord outside
// roots 0-11 and types 0-58 never does).
bool acc_BTrkObjChordPasses(const std::uint8_t* ctab, int root, int type);
// Sets chordRefused from the chord and the on-bass chord; true when the
// track sounds (not refused both ways and the channel plays in the section).
bool acc_BTrkObjSwitchTest(TrackObject* t);

void acc_VTrkObjSetCtabDataPtrSub(TrackObject* t, const std::uint8_t* record, std::uint16_t& partMask);
void acc_VTrkObjClrCtabDataPtrSub(TrackObject* t);

// Chord: root in bits 0-7, type 8-15, bass root 16-23, bass type 24-31.
void acc_VTrkObjChgChord(TrackObject* t, std::uint32_t chord);
void acc_VTrkObjAllTrkSetChord(std::uint32_t chord);
void acc_VTrkObjChdChgOffTrkOnNormal(TrackObject* t);
void acc_VTrkObjChdChgOffTrkOnRhythm(TrackObject* t);
void acc_VTrkObjChdChgAllTrkRsvOff();
void acc_VTrkObjAllTrkRetrigger();
void acc_VTrkObjChdChgNgenOnForCC(TrackObject* t);
void acc_VTrkObjChdChgNgenOffForCC(TrackObject* t);

// Switching tracks at play start, section changes, breaks, stop and part
// changes. The note sends of one track act only while playback runs.
void acc_VTrkObjAllTrkOn();
void acc_VTrkObjAllTrkOn2(std::uint8_t flag);
void acc_VTrkObjRhmTrkOn();
void acc_VTrkObjAllTrkOff();
void acc_VTrkObjAllTrkOffWithoutNgen();
void acc_VTrkObjRhmTrkOff();
std::uint32_t acc_LTrkObjGetOnTrk();
void acc_VTrkObjAllTrkChgOnOff(std::uint32_t mask);
void acc_VTrkObjSendTrkNoteOff(TrackObject* t);
void acc_VTrkObjSendTrkNoteOn(TrackObject* t);
void acc_VTrkObjSendTrkNgenOff(TrackObject* t);
void acc_VTrkObjSendTrkNgenForCCOff(TrackObject* t);
void acc_VTrkObjSendTrkNoteNgenOff(TrackObject* t);

}  // namespace Arrangio::accomp

namespace Arrangio::accomp {

// The tracks' channel tables of section s (SectionTables.cpp): every
// first-bank track linked to its track table, its block record or nothing,
// the second bank emptied; partMask receives the parts present. A reference
// that is 0, -1 or a ghost (bit 31), or that leaves the image, reads as
// absent; a section without a block takes the default set.
void acc_VTrkObjAllTrkSetCtabDataPtr(const StyleHeader* h, int s, std::uint16_t& partMask);
// The same for the rhythm parts 8 and 9 of a fill, on the second bank.
void acc_VTrkObjRhmTrkSetCtabDataPtr(const StyleHeader* h, int s, std::uint16_t& partMask);

}  // namespace Arrangio::accomp
