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

model::ModelChange record(std::int64_t value) {
    model::ModelChange change;
    change.newValue = model::toValue(value);
    return change;
}

// The low addresses of the 16 variation parameters, in parameter order.
std::vector<std::uint8_t> variationAddresses() {
    std::vector<std::uint8_t> a;
    for (std::uint8_t n = 0; n < 10; ++n) a.push_back(static_cast<std::uint8_t>(0x42 + 2 * n));
    for (std::uint8_t n = 0; n < 6; ++n) a.push_back(static_cast<std::uint8_t>(0x70 + n));
    return a;
}

Bytes variation(std::uint8_t low, std::int64_t value) {
    if (low >= 0x42 && low <= 0x55)
        return sysEx({0x02, 0x01, low, static_cast<std::uint8_t>((value >> 7) & 0x7F),
                      static_cast<std::uint8_t>(value & 0x7F)});
    return sysEx({0x02, 0x01, low, static_cast<std::uint8_t>(value & 0x7F)});
}

// What a switch to the tempo delay sends at 120 bpm: its type, then its 16
// defaults, parameters 1-4 as delay times (note lengths 7, 10, 7, 7). An
// eighth at 120 bpm is 250 ms, 2500 in 0.1 ms units (13 44); the unused
// parameters 7-12 carry whatever the type table keeps for them.
Messages tempoDelaySwitchAt120() {
    std::vector<std::int64_t> values = {2500, model::EffectModel::delayTimeFromIndex(10, 120), 2500, 2500, 87, 10};
    for (std::int64_t i = 6; i < 12; ++i) values.push_back(model::EffectModel::defaultValueFromEffectBlock(2, 9, i));
    for (std::int64_t v : {28, 64, 46, 64}) values.push_back(v);
    Messages m = {sysEx({0x02, 0x01, 0x40, 0x06, 0x00})};
    const std::vector<std::uint8_t> addresses = variationAddresses();
    for (std::size_t i = 0; i < 16; ++i) m.push_back(variation(addresses[i], values[i]));
    return m;
}

// Each setting, set in turn on one project, and every message the tone
// generator's core received for it, in order. Part 2 sits on display row 5
// (and so on channel 5); the rows run in order and some set up the next.
TEST(ToneGeneratorMessages, EachSettingReachesTheToneGeneratorAsItsBytes) {
    ScreenOnHub f;
    plist::Array rows;
    for (long long r : {0, 1, 5, 3, 4, 2, 6, 7}) rows.emplace_back(r);
    f.mm.commonModel().setTrackPositions(rows);
    f.mm.commonModel().setTempo(120);
    f.mm.appModel().setLocalMidi(true);
    f.received();
    model::TrackModel& part = *f.mm.trackModelAtIndex(2);
    model::CommonModel& common = f.mm.commonModel();
    model::EffectModel& effect = f.mm.effectModel();
    model::AppModel& app = f.mm.appModel();
    struct Case {
        const char* name;
        std::function<void()> set;
        Messages expected;
    };
    const std::vector<Case> cases = {
        // Part controllers, on the part's display channel.
        {"volume 200", [&] { part.setVolume(200); }, {{0xB5, 7, 0x48}}},  // 200 & 7F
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
        // A record that carries another number than 0 or 1 (an old
        // archive's integer) still means on.
        {"portamentSwitch record 5", [&] { f.observer->observeValueForKeyOfTrackModel("portamentSwitch", part, 2, record(5)); },
         {{0xB5, 0x41, 0x7F}}},
        {"monoPoly record 3", [&] { f.observer->observeValueForKeyOfTrackModel("monoPoly", part, 2, record(3)); },
         {sysEx({0x08, 5, 0x05, 0x7F})}},
        // Part parameters, the part byte of the address its channel.
        {"varDry", [&] { part.setVarDry(99); }, {sysEx({0x08, 5, 0x11, 99})}},
        {"monoPoly on", [&] { part.setMonoPoly(true); }, {sysEx({0x08, 5, 0x05, 0x7F})}},
        {"monoPoly off", [&] { part.setMonoPoly(false); }, {sysEx({0x08, 5, 0x05, 0x00})}},
        {"pitchBendRange -24", [&] { part.setPitchBendRange(-24); }, {sysEx({0x08, 5, 0x23, 0x28})}},
        {"pitchBendRange 0", [&] { part.setPitchBendRange(0); }, {sysEx({0x08, 5, 0x23, 0x40})}},
        {"pitchBendRange +24", [&] { part.setPitchBendRange(24); }, {sysEx({0x08, 5, 0x23, 0x58})}},
        // Part keys that do not sound.
        {"trackColor", [&] { part.setTrackColor(3); }, {}},
        {"muteSwitch", [&] { part.setMuteSwitch(true); }, {}},
        // The write-back window: control changes held back, part parameters go.
        {"volume, gate closed", [&] { f.messages.setCcMessageSendable(false); part.setVolume(50); }, {}},
        {"portamentSwitch, gate closed", [&] { part.setPortamentSwitch(true); }, {}},
        {"pitchBendRange, gate closed", [&] { part.setPitchBendRange(2); }, {sysEx({0x08, 5, 0x23, 0x42})}},
        {"volume, gate open", [&] { f.messages.setCcMessageSendable(true); part.setVolume(51); }, {{0xB5, 7, 51}}},
        // System parameters.
        {"noteShift -12", [&] { common.setNoteShift(-12); }, {sysEx({0x00, 0x00, 0x06, 0x34})}},
        {"noteShift +24", [&] { common.setNoteShift(24); }, {sysEx({0x00, 0x00, 0x06, 0x58})}},
        {"masterTune 1024", [&] { common.setMasterTune(1024); }, {sysEx({0x00, 0x00, 0x00, 0, 4, 0, 0})}},
        {"masterTune 2047", [&] { common.setMasterTune(2047); }, {sysEx({0x00, 0x00, 0x00, 0, 7, 0xF, 0xF})}},
        {"masterTune 4096", [&] { common.setMasterTune(4096); }, {sysEx({0x00, 0x00, 0x00, 0, 0, 0, 0})}},
        {"masterVolume, local MIDI on", [&] { common.setMasterVolume(100); }, {sysEx({0x00, 0x00, 0x04, 100})}},
        {"local MIDI off silences", [&] { app.setLocalMidi(false); }, {sysEx({0x00, 0x00, 0x04, 0})}},
        {"masterVolume, local MIDI off", [&] { common.setMasterVolume(90); }, {}},
        {"local MIDI on restores", [&] { app.setLocalMidi(true); }, {sysEx({0x00, 0x00, 0x04, 90})}},
        // Effect parameters: one byte, or two 7-bit bytes for variation 1-10.
        {"efxRevParam1", [&] { effect.setEfxRevParam1(1); }, {sysEx({0x02, 0x01, 0x02, 1})}},
        {"efxRevParam10", [&] { effect.setEfxRevParam10(2); }, {sysEx({0x02, 0x01, 0x0B, 2})}},
        {"efxReturnRev", [&] { effect.setEfxReturnRev(3); }, {sysEx({0x02, 0x01, 0x0C, 3})}},
        {"efxRevPan", [&] { effect.setEfxRevPan(4); }, {sysEx({0x02, 0x01, 0x0D, 4})}},
        {"efxRevParam11", [&] { effect.setEfxRevParam11(5); }, {sysEx({0x02, 0x01, 0x10, 5})}},
        {"efxRevParam16", [&] { effect.setEfxRevParam16(6); }, {sysEx({0x02, 0x01, 0x15, 6})}},
        {"efxChoParam1", [&] { effect.setEfxChoParam1(7); }, {sysEx({0x02, 0x01, 0x22, 7})}},
        {"efxReturnCho", [&] { effect.setEfxReturnCho(8); }, {sysEx({0x02, 0x01, 0x2C, 8})}},
        {"efxChoPan", [&] { effect.setEfxChoPan(9); }, {sysEx({0x02, 0x01, 0x2D, 9})}},
        {"efxChoToRev", [&] { effect.setEfxChoToRev(10); }, {sysEx({0x02, 0x01, 0x2E, 10})}},
        {"efxChoParam16", [&] { effect.setEfxChoParam16(11); }, {sysEx({0x02, 0x01, 0x35, 11})}},
        {"efxVarParam10, two bytes", [&] { effect.setEfxVarParam10(300); }, {sysEx({0x02, 0x01, 0x54, 0x02, 0x2C})}},
        {"efxVarParam11, one byte", [&] { effect.setEfxVarParam11(100); }, {sysEx({0x02, 0x01, 0x70, 100})}},
        {"efxVarParam16", [&] { effect.setEfxVarParam16(12); }, {sysEx({0x02, 0x01, 0x75, 12})}},
        {"efxReturnVar", [&] { effect.setEfxReturnVar(13); }, {sysEx({0x02, 0x01, 0x56, 13})}},
        {"efxVarPan", [&] { effect.setEfxVarPan(14); }, {sysEx({0x02, 0x01, 0x57, 14})}},
        {"efxVarToRev", [&] { effect.setEfxVarToRev(15); }, {sysEx({0x02, 0x01, 0x58, 15})}},
        {"efxVarToCho", [&] { effect.setEfxVarToCho(16); }, {sysEx({0x02, 0x01, 0x59, 16})}},
        // A type change: the type, then the block's 16 defaults under it.
        {"efxVarTypeIndex 9 at 120 bpm", [&] { effect.setEfxVarTypeIndex(9); }, tempoDelaySwitchAt120()},
        {"efxVarParam1 under the tempo delay", [&] { effect.setEfxVarParam1(7); }, {variation(0x42, 2500)}},
        // The tempo delay follows the tempo: an eighth at 90 bpm is 3333.
        {"eighths on 2-4",
         [&] { for (std::int64_t i = 1; i < 4; ++i) effect.setValue(7, i, kEffectBlockVariation); },
         {variation(0x44, 2500), variation(0x46, 2500), variation(0x48, 2500)}},
        {"tempo 90",
         [&] { common.setTempo(90); },
         {variation(0x42, 3333), variation(0x44, 3333), variation(0x46, 3333), variation(0x48, 3333)}},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(f.received(), c.expected) << c.name;
    }
    EXPECT_EQ(part.volume(), 51) << "the write-back itself is kept";
    EXPECT_EQ(effect.efxVarParam1(), 7) << "the model keeps the note length";
    // Under another variation type a tempo change resends nothing.
    effect.setEfxVarTypeIndex(0);
    f.received();
    common.setTempo(100);
    EXPECT_EQ(f.received(), Messages{});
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
