#include "Arrangio/accomp/frame/Apm.h"

#include "Arrangio/accomp/frame/Kernel.h"
#include "Arrangio/accomp/load/Loader.h"
#include "Arrangio/accomp/frame/Mixer.h"
#include "Arrangio/accomp/play/PlayControl.h"
#include "Arrangio/accomp/load/StyleImage.h"
#include "Arrangio/accomp/frame/SystemStubs.h"

namespace Arrangio::accomp {
namespace {

constexpr std::uint64_t kTempoMin = 120000, kTempoMax = 12000000;

// Three codes per metronome voice; every voice has the same ones, so the
// voice number `apm_bMetroVoice` picks nothing different.
constexpr std::uint64_t apm_ltMetroPrgChg[3] = {0xBB007F00, 0xBB206F00, 0xCB000000};

}  // namespace

MsgBox msg_sMsgBoxApm;
std::uint64_t lMsgBoxBufApm[kApmBoxWords];
std::uint8_t apm_bMetroVoice = 0;
std::uint8_t apm_bMetroVolume = 0;
ApmCheckFn apm_BVirtChkMessageId = apm_BChkMassageIdTskOn;

const ApmMailJobFn ptApcMailJobJumpTbl[kApcMailJobCount] = {nullptr, apm_VAddMidiClock};

void apm_VMainApm() {
    msg_VMsgBoxConstruct(&msg_sMsgBoxApm, kApmBoxId, lMsgBoxBufApm, kApmBoxWords);
    msg_sMsgBoxApm.wakeUp = VWakeUp;
    msg_sMsgBoxApm.mailJob = LMailJob;
    msg_sMsgBoxApm.mailEnd = VMailEnd;
    msg_sMsgBoxApm.maxBodyWords = 4;
    apm_bMetroVoice = 0;
    apm_bMetroVolume = 0;
    acc_VLoadInitModule();
    acc_VSaveInitModule();
    acc_VInitSpreadStyle();
    acc_VInitModule();
    apm_BVirtChkMessageId = apm_BChkMassageIdTskOn;
    _kernel_intfc_slp_tsk_p_tr();
    apm_VApcPowerOnJob();
    msg_sMsgBoxApm.wait(&msg_sMsgBoxApm);
}

// Both lists go to destination 3 from source 0, which the mixer drops: the
// power-on job produces no output.
void apm_VApcPowerOnJob() {
    tmg_VSetTimerCntByTmp(500000);
    tmg_VTmpTimerStart();
    const std::uint64_t tempo[2] = {0xF0F50078, 500000};
    mix_LSndPrmMultiCode(tempo, 2, 3, 0);
    const std::uint64_t codes[6] = {0x4002007F | (std::uint64_t{acc_btChgToKmcsSect[acc_sPlayObject.curSect < 20 ? acc_sPlayObject.curSect : 0]} << 8),
                                    apm_ltMetroPrgChg[0],
                                    apm_ltMetroPrgChg[1],
                                    apm_ltMetroPrgChg[2],
                                    0xBB5B0000,
                                    0xBB070000 | (std::uint64_t{apm_bMetroVolume} << 8)};
    mix_LSndPrmMultiCode(codes, 6, 3, 0);
}

// Before the engine's start-up the box has no operations: nothing is stored.
std::int64_t apm_LSendMsgApm(const std::uint64_t* message) {
    if (!msg_sMsgBoxApm.send) return kMsgRingFull;
    return msg_sMsgBoxApm.send(&msg_sMsgBoxApm, message);
}

std::int64_t apm_LSendMsg4(std::uint8_t kind, std::uint64_t w1) {
    const std::uint64_t top = (w1 >> 28) & 0xF;
    if (top == 1 || top == 2) return 0;
    const std::uint64_t message[2] = {(std::uint64_t{kind} << 24) | (1u << 8), w1};
    return apm_LSendMsgApm(message);
}

std::int64_t apm_LSendMsg8(std::uint8_t kind, std::uint64_t w1, std::uint64_t w2) {
    if (((w1 >> 28) & 0xF) != 0) return 0;
    const std::uint64_t message[3] = {(std::uint64_t{kind} << 24) | (2u << 8), w1, w2};
    return apm_LSendMsgApm(message);
}

std::int64_t apm_LSendMsg16(std::uint8_t kind, std::uint64_t w1, std::uint64_t w2, std::uint64_t w3,
                            std::uint64_t w4) {
    if (((w1 >> 28) & 0xF) != 0) return 0;
    const std::uint64_t message[5] = {(std::uint64_t{kind} << 24) | (4u << 8), w1, w2, w3, w4};
    return apm_LSendMsgApm(message);
}

void apm_VSendMsg(std::uint64_t code, std::int64_t arg) { apm_VMainMessageJob(code, arg); }

void apm_VMainMessageJob(std::uint64_t code, std::int64_t arg) {
    if (((code >> 24) & 0xFF) == 5) apm_VApcMailJob(code, arg);
}

void apm_VApcMailJob(std::uint64_t code, std::int64_t arg) {
    const std::uint64_t job = (code >> 16) & 0xFF;
    if (job >= kApcMailJobCount || !ptApcMailJobJumpTbl[job]) return;
    ptApcMailJobJumpTbl[job](code, arg);
}

void apm_VExecApm() { msg_sMsgBoxApm.exec(&msg_sMsgBoxApm); }

std::uint8_t apm_BChkMassageIdTskOn(std::uint64_t b, std::uint8_t) {
    if (((b >> 24) & 0xFF) != 0xFF) return static_cast<std::uint8_t>((b >> 24) & 0xF0);
    if (((b >> 16) & 0xFF) == 1) {
        apm_VSendMsg(0x5C019, -1);
        msg_sMsgBoxApm.mailEnd = VMailEnd;
        apm_BVirtChkMessageId = apm_BChkMassageIdTskOff;
    }
    return 0xFF;
}

std::uint8_t apm_BChkMassageIdTskOff(std::uint64_t b, std::uint8_t kind) {
    if (((b >> 24) & 0xFF) != 0xFF) return kind == 0x16 ? static_cast<std::uint8_t>((b >> 24) & 0xF0) : 0xFF;
    if (((b >> 16) & 0xFF) != 1) {
        apm_BVirtChkMessageId = apm_BChkMassageIdTskOn;
        tmg_VTmpTimerReset();
    }
    return 0xFF;
}

void VWakeUp() {}

std::int64_t LMailJob() {
    std::uint64_t body[256] = {};
    std::uint64_t header = 0;
    msg_sMsgBoxApm.get(&msg_sMsgBoxApm, body, &header);
    if (apm_BVirtChkMessageId(body[0], static_cast<std::uint8_t>((header >> 24) & 0xFF))) return 0;
    if (((body[0] >> 24) & 0xFF) == 5) apm_VApcMailJob(body[0], static_cast<std::int64_t>(body[1]));
    return 0;
}

void VMailEnd() { _kernel_intfc_rot_rdq_p_tr(8); }

std::uint16_t apm_HGetAbsoluteTmp() { return 120; }
std::uint16_t apm_HGetSettingTmp() { return 120; }

std::uint64_t apm_LGetAcmpPstTmp() {
    const StyleHeader* h = loadedHeader();
    return h ? h->lTempo : 500000;
}

std::uint64_t apm_LGetAcmpMeter() { return 0x04040120; }

std::uint16_t apm_HGetDispTempo(std::uint64_t usec) {
    if (usec == 0) return 120;
    if (usec > kTempoMax) return 5;
    if (usec < 119881) return 500;
    return static_cast<std::uint16_t>((120000000 / usec + 1) / 2);
}

std::uint64_t apm_LGetAbsTempo(std::uint64_t tempo, std::uint64_t rel) {
    std::uint64_t t = tempo;
    if (rel != 0x10000) {
        const unsigned __int128 p = static_cast<unsigned __int128>(tempo & 0xFFFFFFFF) * (rel & 0xFFFFFFFF);
        t = static_cast<std::uint64_t>(p >> 16);
    }
    if (t < kTempoMin) return kTempoMin;
    if (t > kTempoMax) return kTempoMax;
    return t;
}

std::uint64_t apm_LGetRelTempo(std::uint64_t from, std::uint64_t to) {
    if (from == 0 || from == to) return 0x10000;
    const std::uint64_t whole = to / from;
    std::uint64_t r = to % from;
    const std::uint64_t f1 = (r << 8) / from;
    r = (r << 8) % from;
    const std::uint64_t f2 = (r << 8) / from;
    return (whole << 16) | (f1 << 8) | f2;
}

void apm_VSendTempoToMix(std::uint64_t usec, std::uint64_t bpm) {
    const std::uint64_t codes[2] = {0xF0F50000 | bpm, usec};
    mix_LSndPrmMultiCode(codes, 2, 4, 16);
}

void apm_VSendTempoNoMix() {}
void apm_VAddMidiClock(std::uint64_t, std::int64_t) {}
void apm_VEnablePstTmpFromAcmp() {}
void apm_VDisablePstTmpFromAcmp() {}
void apm_VEnableMeterFromAcmp() {}
void apm_VDisableMeterFromAcmp() {}
void ap_styed() {}
std::int8_t apm_SBGetPnlTranspose() { return 0; }
std::uint64_t apm_LGetChord() { return 0; }
std::uint64_t apm_LGetRealTiming() { return 0; }
std::uint64_t apm_LGetDeltaTime() { return 0; }
std::uint8_t apm_BGetSongRunStatus() { return 0; }
std::uint8_t apm_BGetRitardando() { return 0; }
std::uint8_t apm_BGetAbcMd() { return 0; }
std::uint64_t apm_LGetApmTiming() { return 1; }
std::uint8_t apm_BGetRunStatus() { return 1; }
std::uint64_t apm_LGetRunModule() { return 0x7F; }
std::uint8_t apm_BGetMetroVolume() { return apm_bMetroVolume; }
std::uint8_t apm_BChgVelAfterPrtmKeyOn(std::uint8_t, std::uint8_t, std::uint8_t velocity) { return velocity; }

}  // namespace Arrangio::accomp
