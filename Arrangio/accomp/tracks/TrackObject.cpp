// Track objects: start-up, key on and off, and the portamento control.
#include "Arrangio/accomp/tracks/TrackObject.h"

#include <cstring>

#include "Arrangio/accomp/frame/Apm.h"
#include "Arrangio/accomp/play/PlayObject.h"

namespace Arrangio::accomp {


// Until acc_VInitTrackObject has run on an entry its initData is null, so that call must come
// before anything that copies the record. An entry's position also tells its bank.
TrackObject acc_sTrackObject[kTrackObjectCount];

namespace {

constexpr std::uint8_t kNoteOn = 0x90;

// Velocity 0 ends the note, as MIDI defines it. The part is not checked here; callers test
// acc_BTrkObjSounds first.
void noteOn(const TrackObject* t, std::uint8_t note, std::uint8_t velocity) {
    acc_VSendData(std::uint8_t(kNoteOn | t->part->channel), note, velocity, 0x10);
}

// Negative values count too: countDown leaves them once the gate time has run out, so keys stay
// blocked until the field is back at 0.
bool ngenSounding(const TrackObject* t) { return t->ngenRemain != 0; }

// Takes entry i out of the held keys; later entries move up.
HeldKey takeKey(TrackObject* t, int i) {
    // Needs i below keyCount. Closing the gap keeps the keys in order of arrival, with the oldest
    // at index 0: taking entry 1 from 60, 64, 67 leaves 60, 67.
    const HeldKey k = t->keyBuf[i];
    for (int j = i; j + 1 < t->keyCount; ++j) t->keyBuf[j] = t->keyBuf[j + 1];
    t->keyBuf[t->keyCount - 1] = HeldKey{};
    --t->keyCount;
    return k;
}

int findKey(const TrackObject* t, std::uint8_t note) {
    // The oldest match wins, which matters because acc_VTrkObjSendKeyOn can hold the same source
    // note twice.
    for (int i = 0; i < t->keyCount; ++i)
        if (t->keyBuf[i].source == note) return i;
    return -1;
}

void recomputeOnBassZones(TrackObject* t) {
    t->onBassZones = 0;
    if (!t->ctab) return;
    // Bit 7 of each zone's byte becomes one bit of the mask: set in zones 0 and 2, it gives 5.
    for (int z = 0; z < 3; ++z)
        if (t->ctab[kCtabZones + 6 * z + kZoneNttOnBass] & 0x80) t->onBassZones |= std::uint8_t(1u << z);
}

}  // namespace

void acc_VInitTrackObject(TrackObject* t, int trkNo) {
    t->ctab = nullptr;
    t->part = nullptr;
    t->play = &acc_sPlayObject;
    t->trkNo = std::uint8_t(trkNo);
    // A new track is silent, and both chord refusal bits are set.
    t->trkOff = 127;
    t->chordRefused = 3;
    t->onBassZones = 0;
    t->sendAllPending = 0;
    t->keyCount = 0;
    t->chord = TrackChord{};
    t->slideNote = 0xFF;
    t->retriggerWait = 0;
    t->ngenCount = 0;
    t->ngenTicks = t->ngenRemain = 0;
    std::memset(t->ngenNotes, 0xFF, sizeof t->ngenNotes);
    t->ngenCCOn = 0;
    t->ngenCCTicks = t->ngenCCRemain = 0;
    t->ngenCCNote = 0xFF;
    t->initData = (trkNo & 15) == 9 ? acc_stDefaultRhythmTrkData : acc_stDefaultNormalTrkData;
    // The track works on its own copy, so the setters never change the shared default.
    std::memcpy(t->trkData, t->initData, kPartRecordBytes);
    for (HeldKey& k : t->keyBuf) k = HeldKey{};
}

TransposeContext acc_TrkObjTransposeContext(const TrackObject* t) {
    TransposeContext c;
    c.ctab = t->ctab;
    c.chord = t->chord;
    c.chordRefused = t->chordRefused;
    // The timer is negative while the window is open; acc_VTrkObjAllTrkUpdateDeltaTime brings it
    // up to 0.
    c.toRootWindow = t->play && t->play->chordChgTimer < 0;
    return c;
}

bool acc_BTrkObjSounds(const TrackObject* t) { return t->trkOff == 0 && t->part && t->part->muteFlags == 0; }

TrackObject* acc_TrkObjSameBank(const TrackObject* t, int channel) {
    // Worked out from the address, so t must point into acc_sTrackObject. Entry 20 with channel 3
    // gives entry 19.
    const int bank = (t - acc_sTrackObject) < 16 ? 0 : 16;
    return &acc_sTrackObject[bank + (channel & 15)];
}

std::uint8_t acc_BTrkObjNoteTranspose(TrackObject* t, std::uint8_t note, std::uint8_t& sounding,
                                      std::uint8_t& added) {
    // Set first, so callers can test both notes even when the track has no table.
    sounding = added = kNoNote;
    if (!t->ctab) return kNoNote;
    return acc_BTrkObjNoteTranspose(acc_TrkObjTransposeContext(t), note, sounding, added);
}

// A seventeenth key first ends the oldest one, note-offs included. That loop finishes because
// key-off is refused only while generated notes run, which is ruled out before it.
void acc_VTrkObjSendKeyOn(TrackObject* t, std::uint8_t note, std::uint8_t velocity) {
    if (ngenSounding(t)) return;
    while (t->keyCount >= kHeldKeys) acc_VTrkObjSendKeyOff(t, t->keyBuf[0].source);
    // The key is entered before the sounding test, so a silent track still knows what is held.
    HeldKey& k = t->keyBuf[t->keyCount++];
    k = HeldKey{};
    k.source = note;
    k.velocity = velocity;
    k.onTime = apm_LGetRealTiming();
    if (!acc_BTrkObjSounds(t)) return;
    // The settings must reach the part before the note that is to play with them.
    if (t->sendAllPending) {
        t->sendAllPending = 0;
        acc_VPartObjSendAllData(t->part, t);
    }
    // The results are kept in the key, so key-off ends exactly these notes even if the chord has
    // changed since.
    acc_BTrkObjNoteTranspose(t, note, k.sounding, k.added);
    const std::uint8_t v = t->part->velocityFn(t->part, std::int64_t(t->play->nowTime), velocity);
    if (k.sounding != kNoNote) noteOn(t, k.sounding, v);
    if (k.added != kNoNote) {
        // Derived from the velocity already adjusted by the part. The table is not null here,
        // since without one there is no added note.
        const std::uint8_t w = acc_BGetSubNoteVel(v, t->ctab);
        noteOn(t, k.added, w);
        k.addedVelocity = w;
    }
}

void acc_VTrkObjSendKeyOff(TrackObject* t, std::uint8_t note, std::uint8_t) {
    if (ngenSounding(t)) return;
    const int i = findKey(t, note);
    if (i < 0) return;
    // The key is released even if the track is silent and no note-off goes out.
    const HeldKey k = takeKey(t, i);
    if (!acc_BTrkObjSounds(t)) return;
    if (k.sounding != kNoNote) noteOn(t, k.sounding, 0);
    if (k.added != kNoNote) noteOn(t, k.added, 0);
}

void acc_VTrkObjSendPrtmCtrl(TrackObject* t, std::uint8_t note) {
    if (ngenSounding(t) || !acc_BTrkObjSounds(t)) return;
    const int i = findKey(t, note);
    if (i < 0) return;
    const std::uint8_t st = std::uint8_t(0xB0 | t->part->channel);
    // Controller 84 names the note a glide starts from, so the transposed notes are sent, not the
    // source note. The key stays held.
    if (t->keyBuf[i].sounding != kNoNote) acc_VSendData(st, 84, t->keyBuf[i].sounding, 0x10);
    if (t->keyBuf[i].added != kNoNote) acc_VSendData(st, 84, t->keyBuf[i].added, 0x10);
}

void my_acc_VTrkObjSendKeyOn(TrackObject* t, std::uint8_t note, std::uint8_t velocity, std::uint64_t time,
                             std::uint8_t& sounding, std::uint8_t& added) {
    while (t->keyCount >= kHeldKeys) takeKey(t, 0);
    int i = findKey(t, note);
    // A note already held reuses its entry instead of getting a second one. A full buffer has
    // dropped its oldest key without a note-off.
    if (i < 0) i = t->keyCount++;
    HeldKey& k = t->keyBuf[i];
    k.source = note;
    k.velocity = velocity;
    k.onTime = time;
    recomputeOnBassZones(t);
    acc_BTrkObjNoteTranspose(t, note, k.sounding, k.added);
    sounding = k.sounding;
    added = k.added;
}

// note goes in as the source note and comes back as the sounding one. If no key matches, or
// generated notes run, both arguments stay unchanged.
void my_acc_VTrkObjSendKeyOff(TrackObject* t, std::uint8_t& note, std::uint64_t& time) {
    if (ngenSounding(t)) return;
    const int i = findKey(t, note);
    if (i < 0) return;
    const HeldKey k = takeKey(t, i);
    note = k.sounding;
    time = k.onTime;
}

}  // namespace Arrangio::accomp
