// The tone generator's messages as its core receives them, through the real
// hub's main-thread output and one render cycle: part controllers and part
// parameters on the part's display channel, the effect blocks' types, resets
// and 14-bit parameters, the tempo delay's times, the system parameters, the
// local-MIDI switch and the write-back gate on control changes.
#include "ScreenOnHub.h"
#include "model/CommonModel.h"
#include "model/EffectModel.h"
#include "model/TrackModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace nw::mainscreen {
namespace {

using testing::Bytes;
using testing::ScreenOnHub;
using Messages = std::vector<Bytes>;

Bytes sysEx(std::initializer_list<std::uint8_t> body) {
    Bytes m;
    m.reserve(body.size() + 5);
    for (std::uint8_t b : {0xF0, 0x43, 0x10, 0x4C}) m.push_back(b);
    for (std::uint8_t b : body) m.push_back(b);
    m.push_back(0xF7);
    return m;
}

// Part 2 sits on display row 5 (and so on channel 5) for these checks.
void movePartTwoToRowFive(ScreenOnHub& f) {
    plist::Array rows;
    for (long long r : {0, 1, 5, 3, 4, 2, 6, 7}) rows.emplace_back(r);
    f.mm.commonModel().setTrackPositions(rows);
    f.received();
}

TEST(ToneGeneratorMessages, EveryPartKeySendsItsMessageOnThePartsDisplayChannel) {
    ScreenOnHub f;
    movePartTwoToRowFive(f);
    model::TrackModel& part = *f.mm.trackModelAtIndex(2);
    struct Case {
        const char* key;
        std::function<void()> set;
        Messages expected;
    };
    const std::vector<Case> cases = {
        {"volume", [&] { part.setVolume(200); }, {{0xB5, 7, 0x48}}},  // 200 & 7F
        {"pan", [&] { part.setPan(10); }, {{0xB5, 10, 10}}},
        {"revSend", [&] { part.setRevSend(91); }, {{0xB5, 91, 91}}},
        {"choSend", [&] { part.setChoSend(1); }, {{0xB5, 93, 1}}},
        {"varSend", [&] { part.setVarSend(2); }, {{0xB5, 94, 2}}},
        {"filterCutoff", [&] { part.setFilterCutoff(3); }, {{0xB5, 74, 3}}},
        {"filterReso", [&] { part.setFilterReso(4); }, {{0xB5, 71, 4}}},
        {"aegAttack", [&] { part.setAegAttack(5); }, {{0xB5, 73, 5}}},
        {"aegDecay", [&] { part.setAegDecay(6); }, {{0xB5, 75, 6}}},
        {"aegRelease", [&] { part.setAegRelease(7); }, {{0xB5, 72, 7}}},
        {"vibratoRate", [&] { part.setVibratoRate(8); }, {{0xB5, 76, 8}}},
        {"vibratoDepth", [&] { part.setVibratoDepth(9); }, {{0xB5, 77, 9}}},
        {"vibratoDelay", [&] { part.setVibratoDelay(11); }, {{0xB5, 78, 11}}},
        {"portamentTime", [&] { part.setPortamentTime(12); }, {{0xB5, 5, 12}}},
        {"portamentSwitch on", [&] { part.setPortamentSwitch(true); }, {{0xB5, 0x41, 0x7F}}},
        {"portamentSwitch off", [&] { part.setPortamentSwitch(false); }, {{0xB5, 0x41, 0x00}}},
        {"varDry", [&] { part.setVarDry(99); }, {sysEx({0x08, 5, 0x11, 99})}},
        {"monoPoly on", [&] { part.setMonoPoly(true); }, {sysEx({0x08, 5, 0x05, 0x7F})}},
        {"monoPoly off", [&] { part.setMonoPoly(false); }, {sysEx({0x08, 5, 0x05, 0x00})}},
        {"pitchBendRange -24", [&] { part.setPitchBendRange(-24); }, {sysEx({0x08, 5, 0x23, 0x28})}},
        {"pitchBendRange 0", [&] { part.setPitchBendRange(0); }, {sysEx({0x08, 5, 0x23, 0x40})}},
        {"pitchBendRange +24", [&] { part.setPitchBendRange(24); }, {sysEx({0x08, 5, 0x23, 0x58})}},
        // Keys that do not sound send nothing.
        {"trackColor", [&] { part.setTrackColor(3); }, {}},
        {"muteSwitch", [&] { part.setMuteSwitch(true); }, {}},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(f.received(), c.expected) << c.key;
    }
}

TEST(ToneGeneratorMessages, NonZeroSwitchValuesSendTheirFullOnValue) {
    // The model's switches are bools; a record carrying another number (an
    // old archive's integer) still means on.
    for (const std::int64_t v : {1, 3, 5, -1}) {
        EXPECT_EQ(ToneGeneratorMessages::controlChange(0, 65, v), (Bytes{0xB0, 0x41, 0x7F})) << v;
        EXPECT_EQ(ToneGeneratorMessages::partParameter(4, 0x05, v), sysEx({0x08, 4, 0x05, 0x7F})) << v;
    }
    EXPECT_EQ(ToneGeneratorMessages::controlChange(15, 65, 0), (Bytes{0xBF, 0x41, 0x00}));
}

TEST(ToneGeneratorMessages, SystemParametersCarryTuneNibblesCentredShiftAndVolume) {
    ScreenOnHub f;
    model::CommonModel& common = f.mm.commonModel();
    f.mm.appModel().setLocalMidi(true);
    f.received();
    struct Case {
        const char* name;
        std::function<void()> set;
        Messages expected;
    };
    const std::vector<Case> cases = {
        {"noteShift -12", [&] { common.setNoteShift(-12); }, {sysEx({0x00, 0x00, 0x06, 0x34})}},
        {"noteShift +24", [&] { common.setNoteShift(24); }, {sysEx({0x00, 0x00, 0x06, 0x58})}},
        {"masterTune 1024", [&] { common.setMasterTune(1024); }, {sysEx({0x00, 0x00, 0x00, 0, 4, 0, 0})}},
        {"masterTune 2047", [&] { common.setMasterTune(2047); }, {sysEx({0x00, 0x00, 0x00, 0, 7, 0xF, 0xF})}},
        {"masterTune 4096", [&] { common.setMasterTune(4096); }, {sysEx({0x00, 0x00, 0x00, 0, 0, 0, 0})}},
        {"masterVolume", [&] { common.setMasterVolume(100); }, {sysEx({0x00, 0x00, 0x04, 100})}},
    };
    for (const Case& c : cases) {
        c.set();
        const Messages got = f.received();
        EXPECT_EQ(got, c.expected) << c.name;
    }
    EXPECT_EQ(sysEx({0x00, 0x00, 0x00, 0, 4, 0, 0}).size(), 12u);
}

TEST(ToneGeneratorMessages, MasterVolumeSoundsOnlyWhileLocalMidiIsOn) {
    ScreenOnHub f;
    f.mm.appModel().setLocalMidi(false);
    f.received();
    f.mm.commonModel().setMasterVolume(90);
    EXPECT_EQ(f.received(), Messages{}) << "local MIDI off: the volume is kept, not sent";
    f.mm.appModel().setLocalMidi(true);
    EXPECT_EQ(f.received(), Messages{sysEx({0x00, 0x00, 0x04, 90})}) << "on again: the project's volume returns";
    f.mm.appModel().setLocalMidi(false);
    EXPECT_EQ(f.received(), Messages{sysEx({0x00, 0x00, 0x04, 0})}) << "off: the built-in sound is silenced";
}

// The low addresses of the 16 variation parameters, in parameter order.
std::vector<std::uint8_t> variationAddresses() {
    std::vector<std::uint8_t> a;
    for (std::uint8_t n = 0; n < 10; ++n) a.push_back(static_cast<std::uint8_t>(0x42 + 2 * n));
    for (std::uint8_t n = 0; n < 6; ++n) a.push_back(static_cast<std::uint8_t>(0x70 + n));
    return a;
}

TEST(ToneGeneratorMessages, ATypeChangeSendsTheTypeThenTheBlocksSixteenDefaultsUnderTheNewType) {
    ScreenOnHub f;
    f.mm.commonModel().setTempo(120);
    model::EffectModel& effect = f.mm.effectModel();
    f.received();
    effect.setEfxVarTypeIndex(9);
    const Messages got = f.received();
    ASSERT_EQ(got.size(), 17u);
    EXPECT_EQ(got[0], sysEx({0x02, 0x01, 0x40, 0x06, 0x00}));
    const std::vector<std::uint8_t> addresses = variationAddresses();
    for (std::size_t i = 0; i < 16; ++i) {
        const Bytes& m = got[i + 1];
        ASSERT_GE(m.size(), 9u) << i;
        EXPECT_EQ(m[6], addresses[i]) << "parameter " << i + 1;
        EXPECT_EQ(m.size(), i < 10 ? 10u : 9u) << "parameter " << i + 1;
        EXPECT_EQ(effect.valueOfParameterAtIndex(static_cast<std::int64_t>(i), kEffectBlockVariation),
                  model::EffectModel::defaultValueFromEffectBlock(kEffectBlockVariation, 9, static_cast<std::int64_t>(i)))
            << "the model holds the type's default";
    }
    // Under the tempo delay parameter 1 is a note length: an eighth at 120
    // bpm is 250 ms, sent in 0.1 ms units as 2500 (13 44).
    effect.setEfxVarParam1(7);
    EXPECT_EQ(f.received(), Messages{sysEx({0x02, 0x01, 0x42, 0x13, 0x44})});
}

TEST(ToneGeneratorMessages, EffectKeysSendAtTheirAddressesWithOneOrTwoDataBytes) {
    ScreenOnHub f;
    model::EffectModel& effect = f.mm.effectModel();
    struct Case {
        const char* key;
        std::function<void()> set;
        Bytes expected;
    };
    const std::vector<Case> cases = {
        {"efxRevParam1", [&] { effect.setEfxRevParam1(1); }, sysEx({0x02, 0x01, 0x02, 1})},
        {"efxRevParam10", [&] { effect.setEfxRevParam10(2); }, sysEx({0x02, 0x01, 0x0B, 2})},
        {"efxReturnRev", [&] { effect.setEfxReturnRev(3); }, sysEx({0x02, 0x01, 0x0C, 3})},
        {"efxRevPan", [&] { effect.setEfxRevPan(4); }, sysEx({0x02, 0x01, 0x0D, 4})},
        {"efxRevParam11", [&] { effect.setEfxRevParam11(5); }, sysEx({0x02, 0x01, 0x10, 5})},
        {"efxRevParam16", [&] { effect.setEfxRevParam16(6); }, sysEx({0x02, 0x01, 0x15, 6})},
        {"efxChoParam1", [&] { effect.setEfxChoParam1(7); }, sysEx({0x02, 0x01, 0x22, 7})},
        {"efxReturnCho", [&] { effect.setEfxReturnCho(8); }, sysEx({0x02, 0x01, 0x2C, 8})},
        {"efxChoPan", [&] { effect.setEfxChoPan(9); }, sysEx({0x02, 0x01, 0x2D, 9})},
        {"efxChoToRev", [&] { effect.setEfxChoToRev(10); }, sysEx({0x02, 0x01, 0x2E, 10})},
        {"efxChoParam16", [&] { effect.setEfxChoParam16(11); }, sysEx({0x02, 0x01, 0x35, 11})},
        {"efxVarParam10 (two bytes)", [&] { effect.setEfxVarParam10(300); }, sysEx({0x02, 0x01, 0x54, 0x02, 0x2C})},
        {"efxVarParam11 (one byte)", [&] { effect.setEfxVarParam11(100); }, sysEx({0x02, 0x01, 0x70, 100})},
        {"efxVarParam16", [&] { effect.setEfxVarParam16(12); }, sysEx({0x02, 0x01, 0x75, 12})},
        {"efxReturnVar", [&] { effect.setEfxReturnVar(13); }, sysEx({0x02, 0x01, 0x56, 13})},
        {"efxVarPan", [&] { effect.setEfxVarPan(14); }, sysEx({0x02, 0x01, 0x57, 14})},
        {"efxVarToRev", [&] { effect.setEfxVarToRev(15); }, sysEx({0x02, 0x01, 0x58, 15})},
        {"efxVarToCho", [&] { effect.setEfxVarToCho(16); }, sysEx({0x02, 0x01, 0x59, 16})},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(f.received(), Messages{c.expected}) << c.key;
    }
}

TEST(ToneGeneratorMessages, ATempoChangeResendsTheTempoDelaysFourTimesAndNothingElse) {
    ScreenOnHub f;
    model::EffectModel& effect = f.mm.effectModel();
    f.mm.commonModel().setTempo(120);
    effect.setEfxVarTypeIndex(9);
    for (std::int64_t i = 0; i < 4; ++i) effect.setValue(7, i, kEffectBlockVariation);  // eighths
    effect.setEfxVarParam5(20);
    f.received();
    f.mm.commonModel().setTempo(90);
    // An eighth at 90 bpm: 333.3 ms, 3333 in 0.1 ms units (1A 05).
    const Messages expected = {sysEx({0x02, 0x01, 0x42, 0x1A, 0x05}), sysEx({0x02, 0x01, 0x44, 0x1A, 0x05}),
                               sysEx({0x02, 0x01, 0x46, 0x1A, 0x05}), sysEx({0x02, 0x01, 0x48, 0x1A, 0x05})};
    EXPECT_EQ(f.received(), expected);
    EXPECT_EQ(effect.efxVarParam1(), 7) << "the model keeps the note length";
    // Another variation type: a tempo change resends nothing.
    effect.setEfxVarTypeIndex(0);
    f.received();
    f.mm.commonModel().setTempo(100);
    EXPECT_EQ(f.received(), Messages{});
}

TEST(ToneGeneratorMessages, AClosedGateHoldsBackControlChangesOnlyWhilePartParametersStillGo) {
    ScreenOnHub f;
    model::TrackModel& part = *f.mm.trackModelAtIndex(1);
    f.messages.setCcMessageSendable(false);
    part.setVolume(50);
    part.setPortamentSwitch(true);
    part.setPitchBendRange(2);
    EXPECT_EQ(f.received(), Messages{sysEx({0x08, 1, 0x23, 0x42})});
    EXPECT_EQ(part.volume(), 50) << "the write-back itself is kept";
    f.messages.setCcMessageSendable(true);
    part.setVolume(51);
    EXPECT_EQ(f.received(), (Messages{{0xB1, 7, 51}}));
}

TEST(ToneGeneratorMessages, BadTypeIndexesAndPartsWithoutAChannelSendNothing) {
    ScreenOnHub f;
    model::ModelChange change;
    change.newValue = model::toValue(std::int64_t{100});
    f.messages.sendSysExMessageForEffectWithLowAddress(0x40, change);  // no variation type 100
    f.messages.sendControlChangeMessageWithNumber(7, 8, change);       // no part 8
    f.messages.sendSysExMessageForTrackWithLowAddress(0x11, -1, change);
    EXPECT_EQ(f.received(), Messages{});
}

}  // namespace
}  // namespace nw::mainscreen
