// Effect data and the play object's hooks: the 272-byte effect block of a
// style (reverb, chorus, variation and two insertion blocks, 0xFF = not set)
// and the values in force (acc_sEffectData); the senders the play object
// reaches through its hook slots; the drum set-up of a style; the WEX and
// style-change notices. Everything leaves as QV parameter codes through the
// mixer.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/play/PlayObject.h"

namespace Arrangio::accomp {

constexpr int kEffectDataSize = 272;
extern std::uint8_t acc_sEffectData[kEffectDataSize];

void acc_VSendDspSysExAll(const std::uint8_t* data, PlayObject* po);
void acc_VSendDspSysExDummy(const std::uint8_t* data, PlayObject* po);
void acc_VSetDspPrm(const std::uint8_t* data, PlayObject* po);
void acc_VSetDspPrmDummy(const std::uint8_t* data, PlayObject* po);
void acc_VPlayDspPrm(const std::uint8_t* data, PlayObject* po);
void acc_VPlayDspPrmDummy(const std::uint8_t* data, PlayObject* po);
void acc_VSendDspBarTrigger(const std::uint8_t* data, PlayObject* po);
void acc_VSendDspBarTriggerDummy(const std::uint8_t* data, PlayObject* po);
void acc_VSetMuteInsPart(const std::uint8_t* data, PlayObject* po);
void acc_VSetMuteInsPartDummy(const std::uint8_t* data, PlayObject* po);
void acc_VPlayObjClrMuteInsPart();
void acc_VPlayObjSendVarPrm(std::uint8_t offset, std::uint8_t value, std::uint8_t value2, PlayObject* po);
void acc_VPlayObjSendVarPrmMemOnly(std::uint8_t offset, std::uint8_t value, std::uint8_t value2, PlayObject* po);
void acc_VPlayObjSendInsPrm(std::uint8_t block, std::uint8_t offset, std::uint8_t value, std::uint8_t value2,
                            PlayObject* po);
void acc_VPlayObjSendInsPrmMemOnly(std::uint8_t block, std::uint8_t offset, std::uint8_t value,
                                   std::uint8_t value2, PlayObject* po);
void acc_VPlayObjSendAllDspPrm(const std::uint8_t* data, PlayObject* po);
void acc_VPlayObjRenewEffectData(const std::uint8_t* data);

void acc_VPlayObjSendDrumSetupData(const StyleHeader* h);
// Drum-setup events up to a 0xFF byte (or `end`), for the parts in partMask.
void acc_VPlayObjReadDrumSetupDataSub(const std::uint8_t* events, const std::uint8_t* end, std::uint16_t partMask);

void acc_VWEXTriggerDummy(PlayObject* po);
void acc_VWEXTriggerStyChg(PlayObject* po);
void acc_VWEXTriggerSectChg(PlayObject* po);
std::int64_t acc_LCancelPrmLockDummy(std::uint64_t);
void acc_VSendStyChgDummy(PlayObject* po);
void acc_VPlayPartAllOn(PlayObject* po);
void acc_VPlayPartAllOnDummy(PlayObject* po);

// Hook installers.
void acc_VPlayObjSetEffectOut(PlayObject* po);
void acc_VPlayObjClrEffectOut(PlayObject* po);
void acc_VPlayObjSetDspOut(PlayObject* po);
void acc_VPlayObjClrDspOut(PlayObject* po);
void acc_VPlayObjSetDspPrmOut(PlayObject* po);
void acc_VPlayObjClrDspPrmOut(PlayObject* po);

}  // namespace Arrangio::accomp
