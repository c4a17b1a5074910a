// Track objects' controller values: the setters the pattern readers call
// (stored in the track's part record, sent through its part while it
// sounds), the part-record setters, the store-only number selects, the port
// setters, and the records of the init-setup block.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/tracks/TrackObject.h"

namespace Arrangio::accomp {

void acc_VTrkObjSetVol(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetMod(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetPan(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetExp(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetRev(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetCho(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetDsp(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetHrmContent(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetReleaseTime(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetAttackTime(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetBrightness(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetCC80(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetCC81(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetPrgChg(TrackObject* t, std::uint8_t program);
void acc_VTrkObjSetPitchBend(TrackObject* t, std::uint8_t first, std::uint8_t second);
void acc_VTrkObjSetDataEntryMsb(TrackObject* t, std::uint8_t value);

void acc_VTrkObjSetDryLevel(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetEqBassGain(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetEqTrebGain(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetEqBassFreq(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetEqTrebFreq(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetMWPMOD(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetMWFMOD(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetMWAMOD(TrackObject* t, std::uint8_t v);

void acc_VTrkObjSetBankMSB(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetBankLSB(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetRpnMsb(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetRpnLsb(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetNrpnMsb(TrackObject* t, std::uint8_t v);
void acc_VTrkObjSetNrpnLsb(TrackObject* t, std::uint8_t v);

void my_acc_VTrkObjSetCC16(TrackObject* t, std::uint8_t v);
void my_acc_VTrkObjSetOtherCC(TrackObject* t, std::uint8_t controller, std::uint8_t v);

// records: the first of the init-setup block's 16 part records (channel 16
// first); track c of both banks takes record 15 - c.
void acc_VTrkObjAllTrkSetInitDataPtr(const std::uint8_t* records);
void acc_VTrkObjAllTrkInitTrkDatKonBuf();
void acc_VTrkObjRhmTrkInitTrkDatKonBuf();
void acc_VTrkObjAllTrkSendInitData();

}  // namespace Arrangio::accomp
