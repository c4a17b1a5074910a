// Track objects' controller values.
#include "Arrangio/accomp/tracks/TrackControllers.h"

#include <cstring>

#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::accomp {
namespace {

using PartSender = void (*)(PartObject*, std::uint8_t);

// Asked anew on each call, so a change of mode takes effect from the next setter on.
bool setupModeOne() { return Arrangio::styleconv::_getOutInitSetupMode() == 1; }

// Steps 2-4 of a controller setter, once the value is stored.
template <class Send>
void passOn(TrackObject* t, Send send) {
    // A silent or muted track stops here. Its new value is not lost: the callers have already put
    // it in trkData, the record the track's settings are kept in.
    if (!acc_BTrkObjSounds(t)) return;
    // In mode one a pending full send replaces the single one, since the value just stored is
    // already part of the track's record. The flag is cleared first, so the settings go out once.
    // In other modes it stays set and the next acc_VTrkObjSendKeyOn that sounds uses it up.
    if (setupModeOne() && t->sendAllPending) {
        t->sendAllPending = 0;
        acc_VPartObjSendAllData(t->part, t);
        return;
    }
    send(t->part);
}

// The store has to come before passOn, which may hand over the whole track instead of this one
// value.
void setAndPass(TrackObject* t, int byte, std::uint8_t v, PartSender send) {
    t->trkData[byte] = v;
    passOn(t, [&](PartObject* p) { send(p, v); });
}

// Part-record setters use the part of index trkNo & 7 and only its mute flags.
void setRecord(TrackObject* t, int byte, std::uint8_t v, PartSender send) {
    // Tracks 3, 11, 19 and 27 all reach part 3 here. Neither trkOff nor t->part is looked at.
    t->trkData[byte] = v;
    PartObject* p = &acc_sPartObject[t->trkNo & 7];
    if (p->muteFlags == 0) send(p, v);
}

// Channels count from 0, so 8 and 9 are MIDI channels 9 and 10. The part's channel decides, not
// the track's number, and a track without a part is left out.
bool isRhythmLinked(const TrackObject& t) { return t.part && (t.part->channel == 8 || t.part->channel == 9); }

void resetTrack(TrackObject& t) {
    // Held keys are dropped by the count alone: no note-offs are sent, and findKey no longer
    // reaches the old entries.
    t.keyCount = 0;
    std::memcpy(t.trkData, t.initData, kPartRecordBytes);
}

}  // namespace

// Each one-byte setter down to acc_VTrkObjSetCC81 pairs a record byte with the part sender of the
// same controller. The two must match, or the record and the part would hold different values.
void acc_VTrkObjSetVol(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbVolume, v, acc_VPartObjSendVol); }
void acc_VTrkObjSetMod(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbModulation, v, acc_VPartObjSendMod); }
void acc_VTrkObjSetPan(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbPan, v, acc_VPartObjSendPan); }
void acc_VTrkObjSetExp(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbExpression, v, acc_VPartObjSendExp); }
void acc_VTrkObjSetRev(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbReverb, v, acc_VPartObjSendRev); }
void acc_VTrkObjSetCho(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbChorus, v, acc_VPartObjSendCho); }
void acc_VTrkObjSetDsp(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbVariation, v, acc_VPartObjSendDsp); }
void acc_VTrkObjSetHrmContent(TrackObject* t, std::uint8_t v) {
    setAndPass(t, kPbHarmonic, v, acc_VPartObjSendHrmContent);
}
void acc_VTrkObjSetReleaseTime(TrackObject* t, std::uint8_t v) {
    setAndPass(t, kPbRelease, v, acc_VPartObjSendReleaseTime);
}
void acc_VTrkObjSetAttackTime(TrackObject* t, std::uint8_t v) {
    setAndPass(t, kPbAttack, v, acc_VPartObjSendAttackTime);
}
void acc_VTrkObjSetBrightness(TrackObject* t, std::uint8_t v) {
    setAndPass(t, kPbBrightness, v, acc_VPartObjSendBrightness);
}
void acc_VTrkObjSetCC80(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbCC80, v, acc_VPartObjSendCC80); }
void acc_VTrkObjSetCC81(TrackObject* t, std::uint8_t v) { setAndPass(t, kPbCC81, v, acc_VPartObjSendCC81); }

// The bank bytes are read from trkData at this moment, so a bank select has to be stored before
// the program change it belongs to.
void acc_VTrkObjSetPrgChg(TrackObject* t, std::uint8_t program) {
    t->trkData[kPbProgram] = program;
    passOn(t, [&](PartObject* p) {
        acc_VPartObjSendPrgChg(p, t->trkData[kPbBankMsb], t->trkData[kPbBankLsb], program);
    });
}

void acc_VTrkObjSetPitchBend(TrackObject* t, std::uint8_t first, std::uint8_t second) {
    // The low seven bits come first, as in the MIDI pitch bend message; both bytes are stored
    // before either is sent.
    t->trkData[kPbBendLsb] = first;
    t->trkData[kPbBendMsb] = second;
    passOn(t, [&](PartObject* p) { acc_VPartObjSendPitchBend(p, first, second); });
}

// Turns the number selected in trkData into a record byte and a sender code. With RPN 0/1 in
// force, value 64 goes to kPbFineTune and is sent with code 21; with NRPN 1/32 it goes to
// kPbBrightness with code 113.
void acc_VTrkObjSetDataEntryMsb(TrackObject* t, std::uint8_t value) {
    struct Number {
        std::uint8_t msb, lsb;
        int byte, code;
    };
    static constexpr Number kRpn[] = {{0, 0, kPbBendRange, 13}, {0, 1, kPbFineTune, 21}, {0, 2, kPbCoarseTune, 14}};
    static constexpr Number kNrpn[] = {{1, 8, kPbVibratoRate, 110},  {1, 9, kPbVibratoDepth, 111},
                                       {1, 10, kPbVibratoDelay, 112}, {1, 32, kPbBrightness, 113},
                                       {1, 33, kPbHarmonic, 114},     {1, 99, kPbAttack, 115},
                                       {1, 100, kPbDecay, 116},       {1, 102, kPbRelease, 117}};
    const Number* found = nullptr;
    for (const Number& n : kRpn)
        if (t->trkData[38] == n.msb && t->trkData[39] == n.lsb) found = &n;
    // RPN wins if both pairs match. After a select setter only one can, because it fills the other
    // pair with 127, which no row holds.
    for (const Number& n : kNrpn)
        if (!found && t->trkData[36] == n.msb && t->trkData[37] == n.lsb) found = &n;
    // A data entry for a number outside the tables is dropped: nothing is stored or sent.
    if (!found) return;
    t->trkData[found->byte] = value;
    passOn(t, [&](PartObject* p) { acc_VPartObjSendDataEntryMsb(p, value, found->code); });
}

// This group, down to acc_VTrkObjSetMWAMOD, bypasses passOn and so leaves sendAllPending as it is.
void acc_VTrkObjSetDryLevel(TrackObject* t, std::uint8_t v) { setRecord(t, kPbDryLevel, v, acc_VPartObjSendDryLevel); }
void acc_VTrkObjSetEqBassGain(TrackObject* t, std::uint8_t v) {
    setRecord(t, kPbEqBassGain, v, acc_VPartObjSendEqBassGain);
}
void acc_VTrkObjSetEqTrebGain(TrackObject* t, std::uint8_t v) {
    setRecord(t, kPbEqTrebleGain, v, acc_VPartObjSendEqTrebGain);
}
void acc_VTrkObjSetEqBassFreq(TrackObject* t, std::uint8_t v) {
    setRecord(t, kPbEqBassFreq, v, acc_VPartObjSendEqBassFreq);
}
void acc_VTrkObjSetEqTrebFreq(TrackObject* t, std::uint8_t v) {
    setRecord(t, kPbEqTrebleFreq, v, acc_VPartObjSendEqTrebFreq);
}
void acc_VTrkObjSetMWPMOD(TrackObject* t, std::uint8_t v) { setRecord(t, kPbMwPitch, v, acc_VPartObjSendMWPMOD); }
void acc_VTrkObjSetMWFMOD(TrackObject* t, std::uint8_t v) { setRecord(t, kPbMwFilter, v, acc_VPartObjSendMWFMOD); }
void acc_VTrkObjSetMWAMOD(TrackObject* t, std::uint8_t v) {
    setRecord(t, kPbMwAmplitude, v, acc_VPartObjSendMWAMOD);
}

// Stored only; acc_VTrkObjSetPrgChg sends both bank bytes along with the program.
void acc_VTrkObjSetBankMSB(TrackObject* t, std::uint8_t v) { t->trkData[kPbBankMsb] = v; }
void acc_VTrkObjSetBankLSB(TrackObject* t, std::uint8_t v) { t->trkData[kPbBankLsb] = v; }
// Selecting either RPN half blanks the NRPN pair, so the next data entry cannot hit an earlier
// NRPN. MSB 0 and LSB 2 followed by a data entry set the coarse tuning.
void acc_VTrkObjSetRpnMsb(TrackObject* t, std::uint8_t v) {
    t->trkData[38] = v;
    t->trkData[36] = t->trkData[37] = 127;
}
void acc_VTrkObjSetRpnLsb(TrackObject* t, std::uint8_t v) {
    t->trkData[39] = v;
    t->trkData[36] = t->trkData[37] = 127;
}
// The mirror of the RPN selects: MSB 1 and LSB 99 lead the next data entry to kPbAttack.
void acc_VTrkObjSetNrpnMsb(TrackObject* t, std::uint8_t v) {
    t->trkData[36] = v;
    t->trkData[38] = t->trkData[39] = 127;
}
void acc_VTrkObjSetNrpnLsb(TrackObject* t, std::uint8_t v) {
    t->trkData[37] = v;
    t->trkData[38] = t->trkData[39] = 127;
}

// Goes straight out on the part's channel and is not kept in trkData. A part is the only
// condition; trkOff and the mute flags play no role.
void my_acc_VTrkObjSetCC16(TrackObject* t, std::uint8_t v) {
    if (t->part) acc_VSendData(std::uint8_t(0xB0 | t->part->channel), 16, v, 0x10);
}
void my_acc_VTrkObjSetOtherCC(TrackObject* t, std::uint8_t controller, std::uint8_t v) {
    // The mask keeps the controller number a valid MIDI data byte, so 200 would go out as 72.
    if (t->part && Arrangio::styleconv::_getOutAllCCMode() != 0)
        acc_VSendData(std::uint8_t(0xB0 | t->part->channel), controller & 0x7F, v, 0x10);
}

void acc_VTrkObjAllTrkSetInitDataPtr(const std::uint8_t* records) {
    for (int i = 0; i < kTrackObjectCount; ++i) {
        TrackObject& t = acc_sTrackObject[i];
        // Only the pointer is kept, so the records must stay in place as long as the tracks use
        // them. They must also be writable, because my_acc_VTrkObjResetSetupData writes through
        // it. Tracks 0 and 16 share record 15, tracks 9 and 25 record 6.
        t.initData = records + (15 - (i & 15)) * kPartRecordBytes;
        resetTrack(t);
    }
}

void acc_VTrkObjAllTrkInitTrkDatKonBuf() {
    for (TrackObject& t : acc_sTrackObject) resetTrack(t);
}

void acc_VTrkObjRhmTrkInitTrkDatKonBuf() {
    for (TrackObject& t : acc_sTrackObject)
        if (isRhythmLinked(t)) resetTrack(t);
}

// Serves the first bank only, and at most one track for each value of channel & 7. Going down from
// 15, the highest switched-on track wins: if tracks 12 and 10 both have parts on channel 9, track
// 12 takes bit 1 and track 10 is skipped.
void acc_VTrkObjAllTrkSendInitData() {
    unsigned served = 0;
    for (int c = 15; c >= 0 && served != 0xFF; --c) {
        TrackObject& t = acc_sTrackObject[c];
        // Checked before the bit is taken, so a switched-off track does not block a lower one on
        // the same part.
        if (t.trkOff != 0 || !t.part) continue;
        const unsigned bit = 1u << (t.part->channel & 7);
        if (served & bit) continue;
        served |= bit;
        // Outside mode one the loop sends nothing.
        if (setupModeOne()) acc_VPartObjRunSendAll(t.part, &t);
    }
}

}  // namespace Arrangio::accomp
