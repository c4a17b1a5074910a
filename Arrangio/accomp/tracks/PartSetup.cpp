// A part's complete settings, sent from a track when it starts to sound:
// the send-all hook and the set-up sequence. Each value is the revoice
// record's when it fixes it, else the track's.
#include <initializer_list>

#include "Arrangio/accomp/tracks/TrackObject.h"
#include "Arrangio/styleconv/HostCallbacks.h"

namespace Arrangio::accomp {
namespace {

// Brings a part's channel to a track's complete settings. acc_VPartObjRunSendAll picks a form by
// setupEnabled; the stop form may send expression first, then acc_VPartObjSendSetupData goes
// through the rest in a fixed order. Each value is chosen between p->revoice and the track's
// record, stored in p->sent and passed on as an output code. p->revoice is read without a null
// test, so it must already point to a record, one full of 0xFF when nothing is fixed.
std::uint8_t valueOf(const PartObject* p, const std::uint8_t* trkData, int byte) {
    return p->revoice[byte] != 0xFF ? p->revoice[byte] : trkData[byte];
}

// Stores and sends controller cc from byte, through the volume function for
// the volume.
void setupControl(PartObject* p, const TrackObject* t, int byte, std::uint8_t cc) {
    std::uint8_t v = valueOf(p, t->trkData, byte);
    // sent keeps the value from before volumeFn shapes it: a track volume of 100 is stored as 100
    // even when the message carries a scaled figure.
    p->sent[byte] = v;
    if (cc == 7) v = p->volumeFn(p, v);
    acc_VSendData(std::uint8_t(0xB0 | p->channel), cc, v, 0x10);
}

// A QV parameter from the same-bank track on the part's channel, sent only
// when it changed.
void setupQv(PartObject* p, const TrackObject* source, int byte, std::uint8_t param) {
    const std::uint8_t v = valueOf(p, source->trkData, byte);
    // Relies on sent matching what the channel really holds, as a stale byte would hold back a
    // needed message. setupControl and setupNumbered send every time instead.
    if (v == p->sent[byte]) return;
    p->sent[byte] = v;
    acc_VSendQvData(p->channel, param, v);
}

void setupNumbered(PartObject* p, const TrackObject* t, int byte, bool nrpn, std::uint8_t msb, std::uint8_t lsb) {
    const std::uint8_t v = valueOf(p, t->trkData, byte);
    p->sent[byte] = v;
    (nrpn ? acc_VSendNrpnData : acc_VSendRpnData)(p->channel, msb, lsb, v);
}

struct ByteCode {
    int byte, code;
};

bool setupOn() { return Arrangio::styleconv::_getOutInitSetupMode() != 0; }

}  // namespace

void acc_VPartObjSendSetupData(PartObject* p, TrackObject* t) {
    if (!acc_BTrkObjSounds(t) || !setupOn()) return;
    static constexpr ByteCode kMixing[] = {{kPbVolume, 7}, {kPbPan, 10},    {kPbExpression, 11},
                                           {kPbReverb, 91}, {kPbChorus, 93}, {kPbVariation, 94}};
    static constexpr ByteCode kLevels[] = {{kPbDryLevel, 0x11},     {kPbEqTrebleGain, 0x73}, {kPbEqBassGain, 0x72},
                                           {kPbEqTrebleFreq, 0x77}, {kPbEqBassFreq, 0x76}};
    static constexpr ByteCode kWheel[] = {{kPbMwPitch, 0x20}, {kPbMwFilter, 0x21}, {kPbMwAmplitude, 0x22}};
    static constexpr ByteCode kTone[] = {{kPbModulation, 1}, {kPbHarmonic, 71}, {kPbRelease, 72}, {kPbAttack, 73},
                                         {kPbBrightness, 74}, {kPbCC80, 80},    {kPbCC81, 81}};
    const TrackObject* qvSource = acc_TrkObjSameBank(t, p->channel);
    for (const ByteCode& c : kMixing) setupControl(p, t, c.byte, std::uint8_t(c.code));
    for (const ByteCode& c : kLevels) setupQv(p, qvSource, c.byte, std::uint8_t(c.code));
    // The three voice bytes are taken together or not at all, since a bank and program from
    // different records could name a voice that neither asked for. With revoice bytes 0, 0xFF, 5
    // the track's own three are used.
    const bool voiceFixed = p->revoice[kPbBankMsb] != 0xFF && p->revoice[kPbBankLsb] != 0xFF &&
                            p->revoice[kPbProgram] != 0xFF;
    const std::uint8_t* voice = voiceFixed ? p->revoice : t->trkData;
    for (int b : {kPbBankMsb, kPbBankLsb, kPbProgram}) p->sent[b] = voice[b];
    p->voiceFn(p, voice[kPbBankMsb], voice[kPbBankLsb], voice[kPbProgram]);
    for (const ByteCode& c : kWheel) setupQv(p, qvSource, c.byte, std::uint8_t(c.code));
    for (const ByteCode& c : kTone) setupControl(p, t, c.byte, std::uint8_t(c.code));
    setupNumbered(p, t, kPbFineTune, false, 0, 1);
    setupNumbered(p, t, kPbCoarseTune, false, 0, 2);
    setupNumbered(p, t, kPbVibratoRate, true, 1, 8);
    setupNumbered(p, t, kPbVibratoDepth, true, 1, 9);
    setupNumbered(p, t, kPbVibratoDelay, true, 1, 10);
    setupNumbered(p, t, kPbDecay, true, 1, 100);
    // Goes out before the bend below, because a receiver scales a bend by the range in force.
    setupNumbered(p, t, kPbBendRange, false, 0, 0);
    const bool bendFixed = p->revoice[kPbBendMsb] != 0xFF && p->revoice[kPbBendLsb] != 0xFF;
    const std::uint8_t* bend = bendFixed ? p->revoice : t->trkData;
    p->sent[kPbBendLsb] = bend[kPbBendLsb];
    p->sent[kPbBendMsb] = bend[kPbBendMsb];
    acc_VPartObjSendPitchBend_Always(p, bend[kPbBendLsb], bend[kPbBendMsb]);
}

void acc_VPartObjSendAllData(PartObject* p, TrackObject* t) {
    if (!setupOn()) return;
    // Expression leaves ahead of the track test in acc_VPartObjSendSetupData, so it is sent even
    // for a track that does not sound.
    const std::uint8_t v = valueOf(p, t->trkData, kPbExpression);
    p->sent[kPbExpression] = v;
    acc_VSendData(std::uint8_t(0xB0 | p->channel), 11, v, 0x10);
    acc_VPartObjSendSetupData(p, t);
}

void acc_VPartObjSendExpData_Stop(PartObject* p, TrackObject* t) {
    const std::uint8_t v = valueOf(p, t->trkData, kPbExpression);
    p->sent[kPbExpression] = v;
    // Controller 120 is All Sound Off. It precedes expression so that ringing notes are cut before
    // the level can rise, and neither message depends on the host's set-up mode.
    acc_VSendData(std::uint8_t(0xB0 | p->channel), 120, 0, 0x10);
    acc_VSendData(std::uint8_t(0xB0 | p->channel), 11, v, 0x10);
}
void acc_VPartObjSendExpData_Dummy(PartObject*, TrackObject*) {}

void acc_VPartObjSendAllData_Stop(PartObject* p, TrackObject* t) {
    if (p->expressionOnStop)
        acc_VPartObjSendExpData_Stop(p, t);
    else
        acc_VPartObjSendExpData_Dummy(p, t);
    acc_VPartObjSendSetupData(p, t);
}
void acc_VPartObjSendAllData_Dummy(PartObject*, TrackObject*) {}

void acc_VPartObjRunSendAll(PartObject* p, TrackObject* t) {
    if (p->setupEnabled)
        acc_VPartObjSendAllData_Stop(p, t);
    else
        acc_VPartObjSendAllData_Dummy(p, t);
}

}  // namespace Arrangio::accomp
