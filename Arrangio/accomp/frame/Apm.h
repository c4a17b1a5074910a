// The accompaniment-play manager (apm): the engine's start-up, its message box
// and the fixed answers about tempo, meter and run state. Nothing executes the
// apm box during a render, so sent messages only fill its ring.
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

#include "Arrangio/accomp/frame/MessageBox.h"

namespace Arrangio::accomp {

constexpr std::int16_t kApmBoxId = 13;
constexpr std::uint64_t kApmBoxWords = 2048;

extern MsgBox msg_sMsgBoxApm;
extern std::uint64_t lMsgBoxBufApm[kApmBoxWords];
extern std::uint8_t apm_bMetroVoice;
extern std::uint8_t apm_bMetroVolume;

using ApmCheckFn = std::uint8_t (*)(std::uint64_t body0, std::uint8_t kind);
extern ApmCheckFn apm_BVirtChkMessageId;

using ApmMailJobFn = void (*)(std::uint64_t code, std::int64_t arg);
constexpr int kApcMailJobCount = 65;
extern const ApmMailJobFn ptApcMailJobJumpTbl[kApcMailJobCount];

void apm_VMainApm();
void apm_VApcPowerOnJob();
std::int64_t apm_LSendMsgApm(const std::uint64_t* message);
std::int64_t apm_LSendMsg4(std::uint8_t kind, std::uint64_t w1);
std::int64_t apm_LSendMsg8(std::uint8_t kind, std::uint64_t w1, std::uint64_t w2);
std::int64_t apm_LSendMsg16(std::uint8_t kind, std::uint64_t w1, std::uint64_t w2, std::uint64_t w3,
                            std::uint64_t w4);
void apm_VSendMsg(std::uint64_t code, std::int64_t arg);
void apm_VMainMessageJob(std::uint64_t code, std::int64_t arg);
void apm_VApcMailJob(std::uint64_t code, std::int64_t arg);
void apm_VExecApm();
std::uint8_t apm_BChkMassageIdTskOn(std::uint64_t body0, std::uint8_t kind);
std::uint8_t apm_BChkMassageIdTskOff(std::uint64_t body0, std::uint8_t kind);
void VWakeUp();
std::int64_t LMailJob();
void VMailEnd();

// Tempo and meter.
std::uint16_t apm_HGetAbsoluteTmp();
std::uint16_t apm_HGetSettingTmp();
std::uint64_t apm_LGetAcmpPstTmp();
std::uint64_t apm_LGetAcmpMeter();
std::uint16_t apm_HGetDispTempo(std::uint64_t usec);
std::uint64_t apm_LGetAbsTempo(std::uint64_t tempo, std::uint64_t rel);
std::uint64_t apm_LGetRelTempo(std::uint64_t from, std::uint64_t to);
void apm_VSendTempoToMix(std::uint64_t usec, std::uint64_t bpm);

// Run state.
void apm_VSendTempoNoMix();
void apm_VAddMidiClock(std::uint64_t code, std::int64_t arg);
void apm_VEnablePstTmpFromAcmp();
void apm_VDisablePstTmpFromAcmp();
void apm_VEnableMeterFromAcmp();
void apm_VDisableMeterFromAcmp();
void ap_styed();
std::int8_t apm_SBGetPnlTranspose();
std::uint64_t apm_LGetChord();
std::uint64_t apm_LGetRealTiming();
std::uint64_t apm_LGetDeltaTime();
std::uint8_t apm_BGetSongRunStatus();
std::uint8_t apm_BGetRitardando();
std::uint8_t apm_BGetAbcMd();
std::uint64_t apm_LGetApmTiming();
std::uint8_t apm_BGetRunStatus();
std::uint64_t apm_LGetRunModule();
std::uint8_t apm_BGetMetroVolume();
std::uint8_t apm_BChgVelAfterPrtmKeyOn(std::uint8_t a, std::uint8_t b, std::uint8_t velocity);

}  // namespace Arrangio::accomp
