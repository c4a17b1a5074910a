// Part objects: start-up, velocity and volume, and the senders.
#include "Arrangio/accomp/tracks/PartObject.h"

#include <cstring>

#include "Arrangio/accomp/frame/Mixer.h"
#include "Arrangio/accomp/play/PlayControl.h"

namespace Arrangio::accomp {

// Keeps the state of each accompaniment part and turns its settings, velocities and volumes into
// packed MIDI codes for the mixer. A setter first looks in the part's revoice record: a byte fixed
// there blocks the change, otherwise the value is stored in the part's sent record and goes out
// through the channel or QV helpers. Function pointers in the part choose how velocity, volume,
// voice and pitch bend are treated, and the all-part setters swap them. The parts must have been
// through acc_VInitPartObject before anything else here is called, since the senders follow its
// pointers unchecked.
const std::uint8_t acc_stDefaultNormalTrkData[kPartRecordBytes] = {
    100, 0, 64, 127, 40, 0, 0, 127, 64, 64, 64, 64, 0, 0, 0, 2, 64, 64, 64, 64,
    64, 64, 64, 0, 64, 64, 54, 12, 0, 0, 10, 0, 0, 0, 0, 0, 127, 127, 127, 127};
// Differs from the normal record in byte 12 only, the bank MSB, which is 127 here instead of 0.
// acc_VInitPartObject picks this one for part 9.
const std::uint8_t acc_stDefaultRhythmTrkData[kPartRecordBytes] = {
    100, 0, 64, 127, 40, 0, 0, 127, 64, 64, 64, 64, 127, 0, 0, 2, 64, 64, 64, 64,
    64, 64, 64, 0, 64, 64, 54, 12, 0, 0, 10, 0, 0, 0, 0, 0, 127, 127, 127, 127};
const std::uint8_t acc_stDefaultRevoiceTrkData[kPartRecordBytes] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// Indexed by part number minus kFirstPart, so go through acc_PartObjOf when you hold a part
// number.
PartObject acc_sPartObject[kPartObjectCount];
// One private row per part number, all 0xFF while nothing is fixed. A part points here unless
// acc_VPartObjAllPartSetRvceDataPtr has given it an outside record.
std::uint8_t acc_RevoiceTrkData[16][kPartRecordBytes];

namespace {

// Status bytes with an empty low nibble; the part's channel is ORed in.
constexpr std::uint8_t kControl = 0xB0, kProgram = 0xC0, kBend = 0xE0;

// 0xFF means the byte is left free. MIDI data bytes end at 127, so the mark cannot be mistaken for
// a value.
bool fixed(const PartObject* p, int byte) { return p->revoice[byte] != 0xFF; }

// Status, data 1, data 2 and a low byte go from bit 24 down. Volume 90 on channel 10 is BA 07 5A,
// packed as 0xBA075A10. The widening to 64 bits comes before the shift, because a status of 0x80
// or more shifted by 24 would not fit a signed int.
std::uint64_t channelCode(std::uint8_t status, std::uint8_t d1, std::uint8_t d2, std::uint8_t low = 0x10) {
    return (std::uint64_t{status} << 24) | (std::uint64_t{d1} << 16) | (std::uint64_t{d2} << 8) | low;
}
// Same layout with 0x08 on top and the part in place of data 1. Part 10, parameter 0x11, value 80
// gives 0x080A1150, which the track tests read back as F0 43 10 4C 08 0A 11 50 F7.
std::uint64_t qvCode(int part, std::uint8_t param, std::uint8_t value) {
    return (std::uint64_t{0x08} << 24) | (std::uint64_t(part & 0xFF) << 16) | (std::uint64_t{param} << 8) | value;
}
// Hands codes that belong together to the mixer in one call, in the order they must arrive.
void sendList(const std::uint64_t* codes, std::uint64_t n) {
    mix_LSndPrmMultiCode(codes, n, kMixDestination, kMixSource);
}

// Neither checks the revoice record nor stores the value. Callers use it directly when the sent
// record has to stay as it is.
void control(const PartObject* p, std::uint8_t cc, std::uint8_t v) {
    acc_VSendData(std::uint8_t(kControl | p->channel), cc, v, 0x10);
}

// Stores and sends one controller, unless the revoice record fixes it.
void sendControl(PartObject* p, int byte, std::uint8_t cc, std::uint8_t v) {
    // A refused value is not stored either, so the sent record keeps what it held before.
    if (fixed(p, byte)) return;
    p->sent[byte] = v;
    control(p, cc, v);
}
void sendQv(PartObject* p, int byte, std::uint8_t param, std::uint8_t v) {
    if (fixed(p, byte)) return;
    p->sent[byte] = v;
    acc_VSendQvData(p->channel, param, v);
}

void numberedValue(std::uint8_t status, std::uint8_t ccMsb, std::uint8_t ccLsb, std::uint8_t msb, std::uint8_t lsb,
                   std::uint8_t value) {
    // The two number bytes must come before data entry (controller 6), which acts on the parameter
    // selected last.
    const std::uint64_t codes[3] = {channelCode(status, ccMsb, msb), channelCode(status, ccLsb, lsb),
                                    channelCode(status, 6, value)};
    sendList(codes, 3);
}

// Takes an array index, not a part number.
PartObject* each(int i) { return &acc_sPartObject[i]; }

}  // namespace

// Gives null outside the part range. The one-part setters rely on that to ignore a bad part
// number, while the fixed loops over existing parts skip the check.
PartObject* acc_PartObjOf(int part) {
    return part >= kFirstPart && part < kFirstPart + kPartObjectCount ? &acc_sPartObject[part - kFirstPart] : nullptr;
}

void acc_VInitPartObject(PartObject* p, int part) {
    std::memcpy(p->sent, part == 9 ? acc_stDefaultRhythmTrkData : acc_stDefaultNormalTrkData, kPartRecordBytes);
    std::memset(acc_RevoiceTrkData[part & 15], 0xFF, kPartRecordBytes);
    // The row was just filled with 0xFF, so a fresh part has nothing fixed.
    p->revoice = acc_RevoiceTrkData[part & 15];
    p->channel = std::uint8_t(part);
    p->muteFlags = 0;
    p->pitchShift = 127;
    p->dynTemplate = acc_stDynamics[0];
    p->dynTemplateNum = 0;
    // 656 is about 0.01 in 16-bit fixed point, so a template value of 110 raises a velocity by
    // about 10 percent. Expand and boost of 32 are neutral: 32 x 32 is the 1024 that the final
    // shift by 10 divides out.
    p->dynStrength = 656;
    p->dynExpand = 32;
    p->dynBoost = 32;
    p->velOffsetTable = acc_btVelocityOffset[4];
    p->velocityFn = acc_BDynamicsAcmpTouchOff;
    p->volumeFn = acc_BChVolumeAcmpTouchOff;
    // Parts above 9 get the sender that adds a QV message ahead of bank MSB 127.
    p->voiceFn = part <= 9 ? acc_VSendVceData : acc_VSendVceDataWithPartMode;
    p->pitchBendFn = acc_VPartObjSendPitchBend_Normal;
    p->setupEnabled = true;
    p->expressionOnStop = false;
    p->revoiceCheckOn = true;
}

std::uint8_t acc_BDynamicsAcmpTouchOff(PartObject* p, std::int64_t position, std::uint8_t v) {
    std::int64_t pos = position % 15360;
    // The remainder of a negative position is negative in C++ and would index before the template.
    if (pos < 0) pos += 15360;
    // The template is 32 rows of 480 entries, and 32 x 480 is the 15360 of the wrap.
    const std::int64_t f = p->dynTemplate[pos / 480][pos % 480];
    // A template value of 100 leaves the velocity alone. With 110, strength 656 and velocity 100
    // this is (6560 + 65536) x 100 >> 16 = 110.
    const std::int64_t x = (((f - 100) * p->dynStrength + 65536) * v) >> 16;
    // Expand scales the distance from 64, then boost scales the whole. With expand 16 and boost
    // 32, velocity 100 gives (36 x 16 + 2048) x 32 = 83968, and the shift by 10 makes that 82.
    const std::int64_t y = ((x - 64) * p->dynExpand + 2048) * p->dynBoost;
    // 131072 is 128 x 1024, the first value that would shift to 128 and leave the MIDI range.
    if (y >= 131072) return 127;
    // Anything lower would shift to 0 or below, and a note on with velocity 0 is a note off. The
    // result therefore stays within 1 to 127.
    if (y < 1024) return 1;
    return std::uint8_t(y >> 10);
}

// Maps the velocity through the part's offset table, then shapes it as with touch off. The mask
// keeps the index within 128 entries.
std::uint8_t acc_BDynamicsAcmpTouchOn(PartObject* p, std::int64_t position, std::uint8_t v) {
    return acc_BDynamicsAcmpTouchOff(p, position, p->velOffsetTable[v & 0x7F]);
}

std::uint8_t acc_BChVolumeAcmpTouchOff(PartObject*, std::uint8_t v) {
    v &= 0x7F;
    const StyleHeader* h = loadedHeader();
    // Without a loaded style the offset is 0 and the volume passes unchanged.
    const int s = h ? h->bStyleVolume : 0;
    if (s == 0) return v;
    // The style volume is added on the scale of the first table, and the second table leads back
    // to a controller value. The sum is held at 255 to stay inside that second table.
    const int steps = acc_btVolChgGmtoDb[v] + s;
    return acc_btVolChgDbtoGm[steps > 255 ? 255 : steps];
}

std::uint8_t acc_BChVolumeAcmpTouchOn(PartObject* p, std::uint8_t v) {
    return acc_BChVolumeAcmpTouchOff(p, p->velOffsetTable[v & 0x7F]);
}

void acc_VSendData(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, std::uint8_t low) {
    mix_LSndPrmInCode(channelCode(status, data1, data2, low), kMixDestination, kMixSource);
}

void acc_VSendQvData(int part, std::uint8_t param, std::uint8_t value) {
    mix_LSndPrmInCode(qvCode(part, param, value), kMixDestination, kMixSource);
}

void acc_VSendVceData(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program) {
    const std::uint8_t st = std::uint8_t(kControl | p->channel);
    // Bank select only takes effect with the program change after it, so the program goes last.
    const std::uint64_t codes[3] = {channelCode(st, 0, msb), channelCode(st, 32, lsb),
                                    channelCode(std::uint8_t(kProgram | p->channel), program, 0)};
    sendList(codes, 3);
}

void acc_VSendVceDataWithPartMode(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program) {
    // The QV message has to precede the bank and program it prepares for. Other bank MSBs send
    // nothing extra.
    if (msb == 127) acc_VSendQvData(p->channel, 0x07, 1);
    acc_VSendVceData(p, msb, lsb, program);
}

void acc_VSendPrtmData(std::uint8_t status, std::uint8_t oldNote, std::uint8_t newNote, std::uint8_t velocity) {
    const std::uint8_t ch = status & 0x0F;
    // Controller 84 names the note to glide from and must come before the new note on. The old
    // note is released last, by a note on with velocity 0, so it still sounds when the new one
    // starts.
    const std::uint64_t codes[3] = {channelCode(std::uint8_t(kControl | ch), 84, oldNote),
                                    channelCode(std::uint8_t(0x90 | ch), newNote, velocity),
                                    channelCode(std::uint8_t(0x90 | ch), oldNote, 0, 0x40)};
    sendList(codes, 3);
}

void acc_VSendNrpnData(std::uint8_t status, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value) {
    // Only the low nibble of status counts, so a bare channel number works as well as a full
    // status byte.
    numberedValue(std::uint8_t(kControl | (status & 0x0F)), 99, 98, msb, lsb, value);
}
void acc_VSendRpnData(std::uint8_t status, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value) {
    numberedValue(std::uint8_t(kControl | (status & 0x0F)), 101, 100, msb, lsb, value);
}

void acc_VPartObjSendVol(PartObject* p, std::uint8_t v) {
    if (fixed(p, kPbVolume)) return;
    // The unshaped value is stored and the shaped one sent, so the volume can be worked out again
    // after the volume function or its table changes.
    p->sent[kPbVolume] = v;
    control(p, 7, p->volumeFn(p, v));
}
void acc_VPartObjSendMod(PartObject* p, std::uint8_t v) { sendControl(p, kPbModulation, 1, v); }
void acc_VPartObjSendPan(PartObject* p, std::uint8_t v) { sendControl(p, kPbPan, 10, v); }
void acc_VPartObjSendExp(PartObject* p, std::uint8_t v) { sendControl(p, kPbExpression, 11, v); }
void acc_VPartObjSendRev(PartObject* p, std::uint8_t v) { sendControl(p, kPbReverb, 91, v); }
void acc_VPartObjSendCho(PartObject* p, std::uint8_t v) { sendControl(p, kPbChorus, 93, v); }
void acc_VPartObjSendDsp(PartObject* p, std::uint8_t v) { sendControl(p, kPbVariation, 94, v); }
void acc_VPartObjSendHrmContent(PartObject* p, std::uint8_t v) { sendControl(p, kPbHarmonic, 71, v); }
void acc_VPartObjSendReleaseTime(PartObject* p, std::uint8_t v) { sendControl(p, kPbRelease, 72, v); }
void acc_VPartObjSendAttackTime(PartObject* p, std::uint8_t v) { sendControl(p, kPbAttack, 73, v); }
void acc_VPartObjSendBrightness(PartObject* p, std::uint8_t v) { sendControl(p, kPbBrightness, 74, v); }
void acc_VPartObjSendCC80(PartObject* p, std::uint8_t v) { sendControl(p, kPbCC80, 80, v); }
void acc_VPartObjSendCC81(PartObject* p, std::uint8_t v) { sendControl(p, kPbCC81, 81, v); }
void acc_VPartObjSendDryLevel(PartObject* p, std::uint8_t v) { sendQv(p, kPbDryLevel, 0x11, v); }
void acc_VPartObjSendEqBassGain(PartObject* p, std::uint8_t v) { sendQv(p, kPbEqBassGain, 0x72, v); }
void acc_VPartObjSendEqTrebGain(PartObject* p, std::uint8_t v) { sendQv(p, kPbEqTrebleGain, 0x73, v); }
void acc_VPartObjSendEqBassFreq(PartObject* p, std::uint8_t v) { sendQv(p, kPbEqBassFreq, 0x76, v); }
void acc_VPartObjSendEqTrebFreq(PartObject* p, std::uint8_t v) { sendQv(p, kPbEqTrebleFreq, 0x77, v); }
void acc_VPartObjSendMWPMOD(PartObject* p, std::uint8_t v) { sendQv(p, kPbMwPitch, 0x20, v); }
void acc_VPartObjSendMWFMOD(PartObject* p, std::uint8_t v) { sendQv(p, kPbMwFilter, 0x21, v); }
void acc_VPartObjSendMWAMOD(PartObject* p, std::uint8_t v) { sendQv(p, kPbMwAmplitude, 0x22, v); }

void acc_VPartObjSendPrgChg(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t program) {
    // The voice is refused only when all three bytes are fixed. With one or two fixed, the
    // caller's values are stored and sent whole.
    if (fixed(p, kPbBankMsb) && fixed(p, kPbBankLsb) && fixed(p, kPbProgram)) return;
    p->sent[kPbBankMsb] = msb;
    p->sent[kPbBankLsb] = lsb;
    p->sent[kPbProgram] = program;
    p->voiceFn(p, msb, lsb, program);
    // Repeats the stored modulation after each voice change, without asking the revoice record.
    control(p, 1, p->sent[kPbModulation]);
}

void acc_VPartObjSendPitchBend(PartObject* p, std::uint8_t first, std::uint8_t second) {
    if (fixed(p, kPbBendMsb) && fixed(p, kPbBendLsb)) return;
    // The bend message carries its low byte first, so first is the LSB.
    p->sent[kPbBendLsb] = first;
    p->sent[kPbBendMsb] = second;
    p->pitchBendFn(p, first, second);
}
void acc_VPartObjSendPitchBend_Normal(PartObject* p, std::uint8_t first, std::uint8_t second) {
    acc_VSendData(std::uint8_t(kBend | p->channel), first, second, 0x10);
}
void acc_VPartObjSendPitchBend_Always(PartObject* p, std::uint8_t first, std::uint8_t second) {
    // Works for one bend only: it puts the normal sender back before sending.
    p->pitchBendFn = acc_VPartObjSendPitchBend_Normal;
    acc_VPartObjSendPitchBend_Normal(p, first, second);
}

// Looks the code up in the table and sends the full parameter number with the value, so the result
// does not depend on which number was selected before. Code 13 with value 12 on channel 10 sends
// BA 65 00, BA 64 00, BA 06 0C. A code not in the table stores and sends nothing.
void acc_VPartObjSendDataEntryMsb(PartObject* p, std::uint8_t value, int code) {
    struct Entry {
        int code, byte;
        bool nrpn;
        std::uint8_t msb, lsb;
    };
    static constexpr Entry kEntries[] = {
        {13, kPbBendRange, false, 0, 0},   {21, kPbFineTune, false, 0, 1},     {14, kPbCoarseTune, false, 0, 2},
        {110, kPbVibratoRate, true, 1, 8}, {111, kPbVibratoDepth, true, 1, 9}, {112, kPbVibratoDelay, true, 1, 10},
        {113, kPbBrightness, true, 1, 32}, {114, kPbHarmonic, true, 1, 33},    {115, kPbAttack, true, 1, 99},
        {116, kPbDecay, true, 1, 100},     {117, kPbRelease, true, 1, 102},
    };
    for (const Entry& e : kEntries) {
        if (e.code != code) continue;
        if (fixed(p, e.byte)) return;
        p->sent[e.byte] = value;
        // A new bend range arms the one-time sender for the next pitch bend.
        if (code == 13) p->pitchBendFn = acc_VPartObjSendPitchBend_Always;
        (e.nrpn ? acc_VSendNrpnData : acc_VSendRpnData)(p->channel, e.msb, e.lsb, value);
        return;
    }
}

// Sends straight through: no revoice check, and the sent record is not updated.
void acc_VPartObjSendChkRpn(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value) {
    acc_VSendRpnData(p->channel, msb, lsb, value);
}
void acc_VPartObjSendChkNrpn(PartObject* p, std::uint8_t msb, std::uint8_t lsb, std::uint8_t value) {
    acc_VSendNrpnData(p->channel, msb, lsb, value);
}

// Sends the revoice voice if the record fixes all of it, and notes the part in one of the two
// masks. Bits are only ever added, so the masks gather the parts over several calls and the caller
// must clear them beforehand.
void acc_VChkOutputRevoice(PartObject* p, std::uint16_t& revoiceMask, std::uint16_t& normalMask) {
    const int part = p->channel;
    acc_VSendQvData(part, 0x07, std::uint8_t(11 - part));
    std::uint16_t* mask = &normalMask;
    if (fixed(p, kPbBankMsb) && fixed(p, kPbBankLsb) && fixed(p, kPbProgram)) {
        // Calls the voice sender directly, because acc_VPartObjSendPrgChg refuses a fully fixed
        // voice.
        p->voiceFn(p, p->revoice[kPbBankMsb], p->revoice[kPbBankLsb], p->revoice[kPbProgram]);
        control(p, 1, p->sent[kPbModulation]);
        mask = &revoiceMask;
    }
    *mask = std::uint16_t(*mask | (1u << (part & 15)) | (1u << ((9 - part) & 15)));
}

void acc_VPartObjRevoiceCheck(PartObject* p, std::uint16_t& revoiceMask, std::uint16_t& normalMask) {
    // With the check switched off, both masks stay untouched.
    if (p->revoiceCheckOn) acc_VChkOutputRevoice(p, revoiceMask, normalMask);
}

// --- all-part setters ---------------------------------------------------

void acc_VPartObjAllPartSetRvceDataPtr(std::uint8_t* records) {
    // A pointer to the very start of the style header counts as no records, the same as null.
    const bool none = records == reinterpret_cast<std::uint8_t*>(acc_psHeader);
    for (int part = 15; part >= kFirstPart; --part) {
        PartObject* p = acc_PartObjOf(part);
        if (none || !records) {
            std::memset(acc_RevoiceTrkData[part], 0xFF, kPartRecordBytes);
            p->revoice = acc_RevoiceTrkData[part];
        } else {
            // Records are stored from part 15 downwards: part 15 uses record 0, part 10 record 5.
            // The part keeps a pointer and no copy, so the records must stay in memory while they
            // are in force.
            p->revoice = records + (15 - part) * kPartRecordBytes;
        }
    }
}

namespace {
// The mask says which channels are on, while a set flag means off, hence the inversion. With mask
// 0x0400 and bit 3, part 10 loses flag 8 and the other parts gain it.
void setMuteBit(std::uint16_t mask, int bit) {
    for (int i = 0; i < kPartObjectCount; ++i) {
        PartObject* p = each(i);
        const bool off = !((mask >> p->channel) & 1);
        p->muteFlags = std::uint8_t(off ? p->muteFlags | (1u << bit) : p->muteFlags & ~(1u << bit));
    }
}
// Sends part 13's volume again through the volume function now in force. A fixed volume is taken
// from the revoice record, since the sent record is not updated while it is fixed;
// acc_VPartObjSendVol would send nothing in that case.
void resendPart13Volume() {
    PartObject* p = acc_PartObjOf(13);
    const std::uint8_t v = fixed(p, kPbVolume) ? p->revoice[kPbVolume] : p->sent[kPbVolume];
    control(p, 7, p->volumeFn(p, v));
}
int clampSetting(int n, int max) { return n < 0 ? 0 : n > max ? max : n; }
}  // namespace

// Each of these switches owns one bit of muteFlags, so turning a part on in one does not undo
// another's off. Bit 2 belongs to acc_VPartObjAllPartSetAbcMdPartOn.
void acc_VPartObjAllPartSetRvcePartOn(std::uint16_t mask) { setMuteBit(mask, 0); }
void acc_VPartObjAllPartSetSmallPartOn(std::uint16_t mask) { setMuteBit(mask, 1); }
void acc_VPartObjAllPartSetPanelPartOn(std::uint16_t mask) { setMuteBit(mask, 3); }
void acc_VPartObjAllPartSetInsEffectPartOn(std::uint16_t mask) { setMuteBit(mask, 4); }

void acc_VPartObjAllPartSetAbcMdPartOn(std::uint8_t mode) {
    // Modes 0, 13 and 15 set the flag on parts 10 to 15 and other modes clear it. Lower parts are
    // not touched.
    const bool off = mode == 0 || mode == 13 || mode == 15;
    for (int part = 10; part <= 15; ++part) {
        PartObject* p = acc_PartObjOf(part);
        p->muteFlags = std::uint8_t(off ? p->muteFlags | 4u : p->muteFlags & ~4u);
    }
}

void acc_VPartObjAllPartSetPitchShiftOn(std::uint16_t mask) {
    // A set mask bit stores 0 and a clear one 127, the start-up value.
    for (int i = 0; i < kPartObjectCount; ++i) each(i)->pitchShift = (mask >> each(i)->channel) & 1 ? 0 : 127;
}

void acc_VPartObjOnePartSetDynamicsTemplate(int n, int part) {
    PartObject* p = acc_PartObjOf(part);
    if (!p) return;
    // The pointer and the number below must both come from the clamped value, so that they name
    // the same template.
    n = clampSetting(n, kDynamicsTemplates - 1);
    p->dynTemplate = acc_stDynamics[n];
    p->dynTemplateNum = std::uint16_t(n);
}
void acc_VPartObjOnePartSetDynamicsStrength(int n, int part) {
    // Settings run from 0 to 100 and are clamped first, so the table needs 101 entries.
    if (PartObject* p = acc_PartObjOf(part)) p->dynStrength = acc_htStrengthConvert[clampSetting(n, 100)];
}
void acc_VPartObjOnePartSetDynamicsExpand(int n, int part) {
    // Setting 50 becomes 16, half the neutral 32, which pulls velocities towards 64.
    if (PartObject* p = acc_PartObjOf(part)) p->dynExpand = acc_htBoostExpandConvert[clampSetting(n, 100)];
}
void acc_VPartObjOnePartSetDynamicsBoost(int n, int part) {
    if (PartObject* p = acc_PartObjOf(part)) p->dynBoost = acc_htBoostExpandConvert[clampSetting(n, 100)];
}
void acc_VPartObjAllPartSetDynamicsTemplate(int n) {
    for (int part = 8; part <= 15; ++part) acc_VPartObjOnePartSetDynamicsTemplate(n, part);
}
void acc_VPartObjAllPartSetDynamicsStrength(int n) {
    for (int part = 8; part <= 15; ++part) acc_VPartObjOnePartSetDynamicsStrength(n, part);
}
void acc_VPartObjAllPartSetDynamicsExpand(int n) {
    for (int part = 8; part <= 15; ++part) acc_VPartObjOnePartSetDynamicsExpand(n, part);
}
void acc_VPartObjAllPartSetDynamicsBoost(int n) {
    for (int part = 8; part <= 15; ++part) acc_VPartObjOnePartSetDynamicsBoost(n, part);
}

void acc_VPartObjAllPartSetOffsetVolume(int n) {
    // The settings table has 16 entries; a larger setting takes the last.
    const std::uint8_t* table = acc_pbtVelocityOffsetTable[clampSetting(n, 15)];
    for (int i = 0; i < kPartObjectCount; ++i) each(i)->velOffsetTable = table;
    // With touch on, part 13's volume depends on the table just changed. For velocities the new
    // table simply applies from the next key.
    resendPart13Volume();
}

void acc_VPartObjAllPartSetAcmpTouchOn() {
    for (int i = 0; i < kPartObjectCount; ++i) {
        PartObject* p = each(i);
        // Part 13 takes the offset on its volume and keeps its velocity function, the others the
        // reverse. Nothing is sent here, so part 13 follows from its next volume message.
        if (p->channel == 13)
            p->volumeFn = acc_BChVolumeAcmpTouchOn;
        else
            p->velocityFn = acc_BDynamicsAcmpTouchOn;
    }
}
void acc_VPartObjAllPartSetAcmpTouchOff() {
    for (int i = 0; i < kPartObjectCount; ++i) {
        each(i)->velocityFn = acc_BDynamicsAcmpTouchOff;
        each(i)->volumeFn = acc_BChVolumeAcmpTouchOff;
    }
    // Touch on may have shifted part 13's volume, so it is sent again without the offset.
    resendPart13Volume();
}

void acc_VPartObjAllPartSetSendExp() {
    for (int i = 0; i < kPartObjectCount; ++i) each(i)->expressionOnStop = true;
}
void acc_VPartObjAllPartClrSendExp() {
    for (int i = 0; i < kPartObjectCount; ++i) each(i)->expressionOnStop = false;
}
// Switches both flags together; revoiceCheckOn is the one acc_VPartObjRevoiceCheck obeys.
void acc_VPartObjEnableSendSetupData(PartObject* p) { p->setupEnabled = p->revoiceCheckOn = true; }
void acc_VPartObjDisableSendSetupData(PartObject* p) { p->setupEnabled = p->revoiceCheckOn = false; }

void acc_VPartObjAllPartDspSendOff() {
    for (int part = 15; part >= kFirstPart; --part) {
        PartObject* p = acc_PartObjOf(part);
        // Goes round acc_VPartObjSendDsp, which would store the 0 and leave
        // acc_VPartObjAllPartDspSendRestore nothing to bring back.
        if (p->sent[kPbVariation] != 0) control(p, 94, 0);
    }
}
void acc_VPartObjAllPartDspSendRestore() {
    for (int part = 15; part >= kFirstPart; --part) {
        PartObject* p = acc_PartObjOf(part);
        // Relies on the sent record having kept its level while the send was off. Parts at 0 were
        // not changed and need no message.
        if (p->sent[kPbVariation] != 0) control(p, 94, p->sent[kPbVariation]);
    }
}

}  // namespace Arrangio::accomp
