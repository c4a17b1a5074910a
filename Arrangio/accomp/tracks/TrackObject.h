// Track objects: 32 records in two banks of 16, each playing one source
// channel of the style's patterns (the first bank the current section, the
// second a fill started in the middle of a measure). A track keeps the keys
// it holds, moves each to the chord in force (NoteTranspose.h) and sends the
// resulting notes on its part (PartObject.h); it keeps the channel's
// controller values in the part-record layout.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/chord/NoteTranspose.h"
#include "Arrangio/accomp/tracks/PartObject.h"

namespace Arrangio::accomp {

struct PlayObject;

constexpr int kTrackObjectCount = 32;
constexpr int kHeldKeys = 16;

struct HeldKey {
    std::uint8_t source = 0xFF;    // 0xFF: free
    std::uint8_t sounding = 0xFF;  // 0xFF: none
    std::uint8_t added = 0xFF;     // added root note, 0xFF: none
    std::uint8_t velocity = 0;
    std::uint8_t addedVelocity = 0;
    std::uint8_t retrigger = 0;    // 127: re-key at the next retrigger point
    std::uint8_t unused[2] = {0, 0};
    std::uint64_t onTime = 0;
};

struct TrackObject {
    const std::uint8_t* ctab;  // channel-table record in force, null while none
    PartObject* part;
    PlayObject* play;
    std::uint8_t trkNo;
    std::uint8_t trkOff;        // 0 sounds, 127 silent
    std::uint8_t chordRefused;  // bit 0 chord, bit 1 on-bass chord fails the switches
    std::uint8_t onBassZones;
    std::uint8_t sendAllPending;
    std::uint8_t keyCount;
    TrackChord chord;
    std::uint8_t slideNote;
    std::uint8_t retriggerWait;
    std::uint8_t ngenCount;
    std::int64_t ngenTicks, ngenRemain;
    std::uint8_t ngenNotes[4];
    std::uint8_t ngenCCOn;
    std::int64_t ngenCCTicks, ngenCCRemain;
    std::uint8_t ngenCCNote;
    const std::uint8_t* initData;
    std::uint8_t trkData[kPartRecordBytes];
    HeldKey keyBuf[kHeldKeys];
};

extern TrackObject acc_sTrackObject[kTrackObjectCount];

void acc_VInitTrackObject(TrackObject* t, int trkNo);
// The track's transposition context (its table, chord and refusals, and the
// play clock's to-root window).
TransposeContext acc_TrkObjTransposeContext(const TrackObject* t);
// The track sounds: switched on, with a part that is not muted.
bool acc_BTrkObjSounds(const TrackObject* t);
// The track of the same bank as t whose source channel is the given one.
TrackObject* acc_TrkObjSameBank(const TrackObject* t, int channel);

void acc_VTrkObjSendKeyOn(TrackObject* t, std::uint8_t note, std::uint8_t velocity);
void acc_VTrkObjSendKeyOff(TrackObject* t, std::uint8_t note, std::uint8_t unused = 0);
void acc_VTrkObjSendPrtmCtrl(TrackObject* t, std::uint8_t note);
std::uint8_t acc_BTrkObjNoteTranspose(TrackObject* t, std::uint8_t note, std::uint8_t& sounding,
                                      std::uint8_t& added);
// Key bookkeeping without sending anything.
void my_acc_VTrkObjSendKeyOn(TrackObject* t, std::uint8_t note, std::uint8_t velocity, std::uint64_t time,
                             std::uint8_t& sounding, std::uint8_t& added);
void my_acc_VTrkObjSendKeyOff(TrackObject* t, std::uint8_t& note, std::uint64_t& time);

// The part's complete settings from a track (PartSetup.cpp).
void acc_VPartObjSendAllData(PartObject* p, TrackObject* t);
void acc_VPartObjSendAllData_Stop(PartObject* p, TrackObject* t);
void acc_VPartObjSendAllData_Dummy(PartObject* p, TrackObject* t);
void acc_VPartObjSendSetupData(PartObject* p, TrackObject* t);
void acc_VPartObjSendExpData_Stop(PartObject* p, TrackObject* t);
void acc_VPartObjSendExpData_Dummy(PartObject* p, TrackObject* t);
// The part's send-all hook in force (the stop form or nothing).
void acc_VPartObjRunSendAll(PartObject* p, TrackObject* t);

}  // namespace Arrangio::accomp
