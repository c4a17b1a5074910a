/*
 * Moves the tracks' generated notes and the chord-change timer on by the ticks played, and puts
 * set-up records back to defaults. Gate times must be counted down before the check that ends
 * notes, or a note ends one check late.
 */
#include "Arrangio/accomp/tracks/TrackTiming.h"

#include <cstring>

#include "Arrangio/accomp/chord/ChordChange.h"
#include "Arrangio/accomp/play/PlayObject.h"

namespace Arrangio::accomp {
namespace {

bool sounding(const TrackObject& t) { return t.ctab && t.trkOff == 0; }

void countDown(std::int64_t& remain, std::uint64_t ticks) {
    if (remain <= 0) return;
    remain -= std::int64_t(ticks);
    // 0 means nothing is running, so a count that lands on it becomes -1: 10 less 10 gives -1, 10
    // less 12 gives -2.
    if (remain == 0) remain = -1;
}

bool isDefaultRecord(const std::uint8_t* r) {
    return r == acc_stDefaultNormalTrkData || r == acc_stDefaultRhythmTrkData;
}

}  // namespace

void acc_VTrkObjAllTrkNgenGateTime(std::uint64_t ticks) {
    for (TrackObject& t : acc_sTrackObject) {
        if (!sounding(t)) continue;
        countDown(t.ngenRemain, ticks);
        countDown(t.ngenCCRemain, ticks);
    }
}

void acc_VTrkObjAllTrkChkNgenOff() {
    for (TrackObject& t : acc_sTrackObject) {
        if (!sounding(t) || !t.part || t.part->muteFlags != 0) continue;
        if (t.ngenRemain <= 0) acc_VTrkObjSendTrkNgenOff(&t);
        if (t.ngenCCRemain <= 0) acc_VTrkObjSendTrkNgenForCCOff(&t);
    }
}

void acc_VTrkObjAllTrkUpdateDeltaTime(std::uint64_t ticks) {
    PlayObject& po = acc_sPlayObject;
    if (po.chordChgTimer >= 0) return;
    po.chordChgTimer += std::int64_t(ticks);
    // Held at 0: -5 plus 8 ticks would otherwise give 3.
    if (po.chordChgTimer > 0) po.chordChgTimer = 0;
}

void my_acc_VTrkObjResetSetupData() {
    for (int i = 0; i < kTrackObjectCount; ++i) {
        TrackObject& t = acc_sTrackObject[i];
        const std::uint8_t* def = (i & 15) == 9 ? acc_stDefaultRhythmTrkData : acc_stDefaultNormalTrkData;
        // Tracks 16 apart may share a record; both write the same default.
        if (!isDefaultRecord(t.initData)) std::memcpy(const_cast<std::uint8_t*>(t.initData), def, kPartRecordBytes);
        if (t.part) std::memcpy(t.part->sent, def, kPartRecordBytes);
        t.sendAllPending = 0;
    }
}

}  // namespace Arrangio::accomp
