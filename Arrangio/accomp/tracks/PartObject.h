// Part objects: the eight destination parts 8-15 of the accompaniment, each
// sending on its own channel. A part remembers what it last sent, lets the
// style's revoice record fix parameters (a byte other than 0xFF), mutes for
// the part switches, and shapes velocity and volume (dynamics template,
// strength, expand, boost, accompaniment touch, style volume). Every message
// leaves as an output code through the mixer (Mixer.h).
//
// Thread: the render thread that holds renderMutex() (see Kernel.h).
#pragma once

#include <cstdint>

namespace Arrangio::accomp {

constexpr int kPartRecordBytes = 40;
constexpr int kFirstPart = 8;
constexpr int kPartObjectCount = 8;

// Part records (the layout of a track's controller values): the normal and
// the rhythm defaults (they differ in byte 12, bank MSB) and the all-0xFF
// revoice default.
extern const std::uint8_t acc_stDefaultNormalTrkData[kPartRecordBytes];
extern const std::uint8_t acc_stDefaultRhythmTrkData[kPartRecordBytes];
extern const std::uint8_t acc_stDefaultRevoiceTrkData[kPartRecordBytes];

// Bytes of the part record.
enum PartByte : int {
    kPbVolume = 0, kPbModulation = 1, kPbPan = 2, kPbExpression = 3, kPbReverb = 4, kPbChorus = 5,
    kPbVariation = 6, kPbDryLevel = 7, kPbHarmonic = 8, kPbRelease = 9, kPbAttack = 10, kPbBrightness = 11,
    kPbBankMsb = 12, kPbBankLsb = 13, kPbProgram = 14, kPbBendRange = 15, kPbFineTune = 16, kPbCoarseTune = 17,
    kPbVibratoRate = 18, kPbVibratoDepth = 19, kPbVibratoDelay = 20, kPbDecay = 21, kPbBendMsb = 22,
    kPbBendLsb = 23, kPbEqTrebleGain = 24, kPbEqBassGain = 25, kPbEqTrebleFreq = 26, kPbEqBassFreq = 27,
    kPbCC80 = 28, kPbCC81 = 29, kPbMwPitch = 30, kPbMwFilter = 31, kPbMwAmplitude = 32,
};

struct PartObject;
using PartVelocityFn = std::uint8_t (*)(PartObject*, std::int64_t position, std::uint8_t velocity);
using PartVolumeFn = std::uint8_t (*)(PartObject*, std::uint8_t volume);
using PartVoiceFn = void (*)(PartObject*, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program);
using PartBendFn = void (*)(PartObject*, std::uint8_t first, std::uint8_t second);

struct PartObject {
    std::uint8_t sent[kPartRecordBytes];
    std::uint8_t* revoice;
    std::uint8_t channel;
    std::uint8_t muteFlags;   // bit 0 revoice, 1 small setting, 2 ABC mode, 3 panel, 4 insertion effect
    std::uint8_t pitchShift;  // 127: rtr 1 slides held notes at a chord change; 0: they hold
    const std::uint16_t* const* dynTemplate;  // 32 rows of 480 factors
    std::uint16_t dynTemplateNum, dynStrength, dynExpand, dynBoost;
    const std::uint8_t* velOffsetTable;
    PartVelocityFn velocityFn;
    PartVolumeFn volumeFn;
    PartVoiceFn voiceFn;
    PartBendFn pitchBendFn;
    bool setupEnabled;       // sendAllFn: the stop form (true) or the dummy form
    bool expressionOnStop;   // expressionFn: the stop form (true) or the dummy form
    bool revoiceCheckOn;     // revoiceCheckFn: acc_VChkOutputRevoice (true) or the dummy form
};

extern PartObject acc_sPartObject[kPartObjectCount];
extern std::uint8_t acc_RevoiceTrkData[16][kPartRecordBytes];

// Tables.
constexpr int kDynamicsRows = 22, kDynamicsTemplates = 18, kDynamicsRowTicks = 480;
extern const std::uint16_t (&acc_htDynamicsPartialTable)[kDynamicsRows][kDynamicsRowTicks];
extern const std::uint16_t* const (&acc_stDynamics)[kDynamicsTemplates][32];
extern const std::uint16_t (&acc_htStrengthConvert)[101];
extern const std::uint16_t (&acc_htBoostExpandConvert)[101];
extern const std::uint8_t (&acc_btVelocityOffset)[9][128];
extern const std::uint8_t* const (&acc_pbtVelocityOffsetTable)[16];
extern const std::uint8_t (&acc_btVolChgGmtoDb)[128];
extern const std::uint8_t (&acc_btVolChgDbtoGm)[256];

PartObject* acc_PartObjOf(int part);  // part 8-15, else null
void acc_VInitPartObject(PartObject* p, int part);

// Velocity and volume.
std::uint8_t acc_BDynamicsAcmpTouchOff(PartObject* p, std::int64_t position, std::uint8_t v);
std::uint8_t acc_BDynamicsAcmpTouchOn(PartObject* p, std::int64_t position, std::uint8_t v);
std::uint8_t acc_BChVolumeAcmpTouchOff(PartObject* p, std::uint8_t v);
std::uint8_t acc_BChVolumeAcmpTouchOn(PartObject* p, std::uint8_t v);

// Output codes.
void acc_VSendData(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint8_t low);
void acc_VSendQvData(int part, std::uint8_t param, std::uint8_t value);
void acc_VSendVceData(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program);
void acc_VSendVceDataWithPartMode(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program);
void acc_VSendPrtmData(std::uint8_t status, std::uint8_t oldNote, std::uint8_t newNote, std::uint8_t velocity);
void acc_VSendNrpnData(std::uint8_t status, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
void acc_VSendRpnData(std::uint8_t status, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);

// Single-parameter senders: nothing while the revoice record fixes the
// parameter, else the value is stored in `sent` and sent.
void acc_VPartObjSendVol(PartObject* p, std::uint8_t v);
void acc_VPartObjSendMod(PartObject* p, std::uint8_t v);
void acc_VPartObjSendPan(PartObject* p, std::uint8_t v);
void acc_VPartObjSendExp(PartObject* p, std::uint8_t v);
void acc_VPartObjSendRev(PartObject* p, std::uint8_t v);
void acc_VPartObjSendCho(PartObject* p, std::uint8_t v);
void acc_VPartObjSendDsp(PartObject* p, std::uint8_t v);
void acc_VPartObjSendHrmContent(PartObject* p, std::uint8_t v);
void acc_VPartObjSendReleaseTime(PartObject* p, std::uint8_t v);
void acc_VPartObjSendAttackTime(PartObject* p, std::uint8_t v);
void acc_VPartObjSendBrightness(PartObject* p, std::uint8_t v);
void acc_VPartObjSendCC80(PartObject* p, std::uint8_t v);
void acc_VPartObjSendCC81(PartObject* p, std::uint8_t v);
void acc_VPartObjSendDryLevel(PartObject* p, std::uint8_t v);
void acc_VPartObjSendEqBassGain(PartObject* p, std::uint8_t v);
void acc_VPartObjSendEqTrebGain(PartObject* p, std::uint8_t v);
void acc_VPartObjSendEqBassFreq(PartObject* p, std::uint8_t v);
void acc_VPartObjSendEqTrebFreq(PartObject* p, std::uint8_t v);
void acc_VPartObjSendMWPMOD(PartObject* p, std::uint8_t v);
void acc_VPartObjSendMWFMOD(PartObject* p, std::uint8_t v);
void acc_VPartObjSendMWAMOD(PartObject* p, std::uint8_t v);

void acc_VPartObjSendPrgChg(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program);
void acc_VPartObjSendPitchBend(PartObject* p, std::uint8_t first, std::uint8_t second);
void acc_VPartObjSendPitchBend_Normal(PartObject* p, std::uint8_t first, std::uint8_t second);
void acc_VPartObjSendPitchBend_Always(PartObject* p, std::uint8_t first, std::uint8_t second);
// One RPN or NRPN value by its data-entry code (13, 14, 21, 110-117).
void acc_VPartObjSendDataEntryMsb(PartObject* p, std::uint8_t value, int code);
void acc_VPartObjSendChkRpn(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
void acc_VPartObjSendChkNrpn(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value);
void acc_VChkOutputRevoice(PartObject* p, std::uint16_t& revoiceMask, std::uint16_t& normalMask);
// The revoice check in force for the part (the check or nothing).
void acc_VPartObjRevoiceCheck(PartObject* p, std::uint16_t& revoiceMask, std::uint16_t& normalMask);

// All-part setters (a mask bit p stands for part p).
// records: the style's revoice block (part 15's record first), or the style
// header itself when the style has none.
void acc_VPartObjAllPartSetRvceDataPtr(std::uint8_t* records);
void acc_VPartObjAllPartSetRvcePartOn(std::uint16_t mask);
void acc_VPartObjAllPartSetSmallPartOn(std::uint16_t mask);
void acc_VPartObjAllPartSetPanelPartOn(std::uint16_t mask);
void acc_VPartObjAllPartSetInsEffectPartOn(std::uint16_t mask);
void acc_VPartObjAllPartSetAbcMdPartOn(std::uint8_t mode);
void acc_VPartObjAllPartSetPitchShiftOn(std::uint16_t mask);
void acc_VPartObjOnePartSetDynamicsTemplate(int n, int part);
void acc_VPartObjAllPartSetDynamicsTemplate(int n);
void acc_VPartObjOnePartSetDynamicsStrength(int n, int part);
void acc_VPartObjAllPartSetDynamicsStrength(int n);
void acc_VPartObjOnePartSetDynamicsExpand(int n, int part);
void acc_VPartObjAllPartSetDynamicsExpand(int n);
void acc_VPartObjOnePartSetDynamicsBoost(int n, int part);
void acc_VPartObjAllPartSetDynamicsBoost(int n);
void acc_VPartObjAllPartSetOffsetVolume(int n);
void acc_VPartObjAllPartSetAcmpTouchOn();
void acc_VPartObjAllPartSetAcmpTouchOff();
void acc_VPartObjAllPartSetSendExp();
void acc_VPartObjAllPartClrSendExp();
void acc_VPartObjEnableSendSetupData(PartObject* p);
void acc_VPartObjDisableSendSetupData(PartObject* p);
void acc_VPartObjAllPartDspSendOff();
void acc_VPartObjAllPartDspSendRestore();

}  // namespace Arrangio::accomp
