// Parts and part groups reached the way a sender reaches them: MIDI bytes
// through the parser to the main object's parameter words, read back through
// the parameter reads.
#include "sources_softsynth/midiin/TgMidiParser.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct Tg : nwtest::TgMainFixture {
    std::unique_ptr<TgMidiParser> parser = std::make_unique<TgMidiParser>();
    Tg() { parser->SetMain(main.get()); }
    void send(const Bytes& m) { parser->Receive(m.data(), static_cast<int>(m.size())); }
    void cc(int channel, int controller, int value) {
        send({static_cast<uint8_t>(0xB0 | channel), static_cast<uint8_t>(controller), static_cast<uint8_t>(value)});
    }
    // QV multi-part parameter 08 part ll.
    void partParam(int part, int ll, int value) {
        send({0xF0, 0x43, 0x10, 0x4C, 0x08, static_cast<uint8_t>(part), static_cast<uint8_t>(ll),
              static_cast<uint8_t>(value), 0xF7});
    }
    int partRead(int part, int ll) { return read(0x08, static_cast<uint8_t>(ll), 0, static_cast<uint8_t>(part)); }
    PART_C& part(int i) { return main->parts[static_cast<size_t>(i)]; }
};

constexpr int kBankMsb = 0x01, kPartMode = 0x07, kElementReserve = 0x00, kMono = 0x05, kVolume = 0x0B,
              kSameNote = 0x06, kReceiveVolume = 0x39, kRpnSwitch = 0x36;

struct Step {
    int controller, value;
};

}  // namespace

TEST(TgParts, ModeMessagesResetBanksAndTheDrumPart) {
    Tg t;
    t.partParam(0, kVolume, 30);
    ASSERT_EQ(t.partRead(0, kVolume), 30);
    t.send({0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7});  // GM2 on
    EXPECT_EQ(t.partRead(0, kBankMsb), 121);
    EXPECT_EQ(t.partRead(9, kBankMsb), 120);
    EXPECT_EQ(t.partRead(9, kPartMode), 2);
    EXPECT_EQ(t.partRead(0, kVolume), 100);  // every row back at its default
    t.send({0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7});  // GM on
    EXPECT_EQ(t.partRead(0, kBankMsb), 0);
    EXPECT_EQ(t.partRead(9, kBankMsb), 127);
    EXPECT_EQ(t.partRead(9, kPartMode), 2);
    // A QV system on brings back the native column.
    t.partParam(3, kVolume, 40);
    t.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    EXPECT_EQ(t.partRead(3, kVolume), 100);
    EXPECT_EQ(t.partRead(9, kBankMsb), 127);
}

TEST(TgParts, MonoPolyAndReceiveSwitches) {
    Tg t;
    ASSERT_EQ(t.partRead(2, kMono), 1);
    t.cc(2, 126, 17);  // not a channel count: ignored
    EXPECT_EQ(t.partRead(2, kMono), 1);
    t.cc(2, 126, 16);
    EXPECT_EQ(t.partRead(2, kMono), 0);
    t.cc(2, 127, 5);  // poly on takes only 0
    EXPECT_EQ(t.partRead(2, kMono), 0);
    t.cc(2, 127, 0);
    EXPECT_EQ(t.partRead(2, kMono), 1);

    // Control change 7 goes to the volume row while receive volume is on.
    t.clearRecords();
    t.cc(4, 7, 90);
    EXPECT_EQ(t.partRead(4, kVolume), 90);
    auto levelForwards = [&] {
        int n = 0;
        for (const PartMsgCall& c : t.main->resources.calls.items) n += c.family == 'l' && c.number == 4;
        return n;
    };
    const int once = levelForwards();
    EXPECT_GT(once, 0);
    t.cc(4, 7, 90);  // the same value: stored already, nothing applied again
    EXPECT_EQ(levelForwards(), once);
    t.partParam(4, kReceiveVolume, 0);
    t.cc(4, 7, 20);
    EXPECT_EQ(t.partRead(4, kVolume), 90);
}

TEST(TgParts, RowWritersRefuseWhatTheirPartCannotTake) {
    Tg t;
    // Element reserve: fifteen parts of 2 and the drum part's 0 make 30.
    int sum = 0;
    for (int p = 0; p < 16; ++p) sum += t.partRead(p, kElementReserve);
    ASSERT_EQ(sum, 30);
    EXPECT_EQ(t.partRead(9, kElementReserve), 0);
    t.partParam(0, kElementReserve, 3);
    EXPECT_EQ(t.partRead(0, kElementReserve), 3);
    t.partParam(0, kElementReserve, 4);  // would make 32
    EXPECT_EQ(t.partRead(0, kElementReserve), 3);
    // Group 1's part counts alone.
    t.partParam(64, kElementReserve, 31);
    EXPECT_EQ(t.read(0x08, kElementReserve, 0, 64), 31);

    struct Case {
        const char* what;
        int part, ll, value, reads;
    };
    const Case cases[] = {
        {"part mode 5 with two drum setups is the last", 0, kPartMode, 5, 3},
        {"part mode 3 is drum setup 2", 1, kPartMode, 3, 3},
        {"part mode 1 stays", 2, kPartMode, 1, 1},
        {"any drum mode on group 1 becomes 1", 64, kPartMode, 2, 1},
        {"same-note mode 2 on a normal part is refused", 3, kSameNote, 2, 1},
        {"same-note mode 2 on a drum part is taken", 9, kSameNote, 2, 2},
        {"volume clamps", 5, kVolume, 127, 127},
        {"note shift clamps to 40-88", 5, 0x08, 0, 40},
    };
    for (const Case& c : cases) {
        t.partParam(c.part, c.ll, c.value);
        EXPECT_EQ(t.read(0x08, static_cast<uint8_t>(c.ll), 0, static_cast<uint8_t>(c.part)), c.reads) << c.what;
    }
}

TEST(TgParts, FamilyMapsStopAtTheirEnds) {
    struct Case {
        int family, number, row;
    };
    const Case cases[] = {
        {kFamilyControl, 7, 129},   {kFamilyControl, 0x5E, 153}, {kFamilyControl, 0x42, kNoRow},
        {kFamilyControl, 200, kNoRow}, {kFamilyNrpn, 0x08, 154}, {kFamilyNrpn, 0x66, 166},
        {kFamilyNrpn, 0x65, kNoRow}, {kFamilyRpn, 0, 167},       {kFamilyRpn, 2, 170},
        {kFamilyRpn, 3, kNoRow},     {kFamilyRpn, 5, 171},       {kFamilyQv08, 0x00, 10},
        {kFamilyQv08, 0x28, 50},     {kFamilyQv08, 0x29, kNoRow}, {kFamilyQv08, 0x30, 51},
        {kFamilyQv08, 0x6E, 113},    {kFamilyQv08, 0x77, 117},   {kFamilyQv08, 128, kNoRow},
        {kFamilyQv08, 0xFF, kNoRow}, {kFamilyQv0A, 0x45, 127},   {kFamilyQv0A, 0x46, kNoRow},
        {kFamilyRow, 188, 188},      {kFamilyRow, 189, kNoRow},  {kFamilyRow, -1, kNoRow},
        {kFamilyVoice, 5, kNoRow},   {kFamilySpecial, 5, kNoRow},
    };
    for (const Case& c : cases) EXPECT_EQ(PartPrmRowOf(c.family, c.number), c.row) << c.family << "/" << c.number;

    // A long QV message carries parameters past 127: none of them lands on a
    // row (128 + 0x0B would otherwise alias the volume).
    Tg t;
    t.word(0x08, 0x80 + kVolume, 5, 0);
    EXPECT_EQ(t.partRead(0, kVolume), 100);
    EXPECT_EQ(t.read(0x08, 0x80 + kVolume, 0, 0), 0);
    // Rows 128-188 stay reachable by number.
    t.word(0x58, 1, 70, 0);  // row 177
    EXPECT_EQ(t.part(0).GetPrm(177), 70);
}

TEST(TgParts, RpnAndNrpnSequences) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int row, reads;
    };
    const Case cases[] = {
        {"RPN 0 MSB first", {{101, 0}, {100, 0}, {6, 12}}, 167, 12},
        {"RPN 0 LSB first", {{100, 0}, {101, 0}, {6, 12}}, 167, 12},
        {"null RPN deselects", {{101, 0}, {100, 0}, {101, 127}, {100, 127}, {6, 12}}, 167, 2},
        {"127 alone does not select", {{101, 0}, {100, 127}, {6, 12}}, 167, 2},
        {"NRPN selection wins the last", {{101, 0}, {100, 0}, {99, 1}, {98, 8}, {6, 80}}, 167, 2},
        {"NRPN 01 08", {{99, 1}, {98, 8}, {6, 80}, {38, 10}}, 154, 80},
        {"one NRPN half is no selection", {{98, 8}, {6, 80}}, 154, 64},
        {"increment", {{101, 0}, {100, 0}, {6, 12}, {96, 0}}, 167, 13},
        {"decrement of coarse tune", {{101, 0}, {100, 2}, {6, 70}, {97, 0}}, 170, 69},
        {"increment past 127 does nothing", {{101, 0}, {100, 1}, {6, 127}, {96, 0}}, 168, 127},
        {"modulation depth range", {{101, 0}, {100, 5}, {6, 1}, {38, 0}}, 42, 20},
        {"modulation depth range stops at 127", {{101, 0}, {100, 5}, {6, 7}}, 42, 127},
        {"reset all controllers ends the selection", {{101, 0}, {100, 0}, {121, 0}, {6, 12}}, 167, 2},
    };
    for (const Case& c : cases) {
        Tg t;
        for (const Step& s : c.steps) t.cc(6, s.controller, s.value);
        EXPECT_EQ(t.part(6).GetPrm(c.row), c.reads) << c.what;
    }
    // The null RPN forgets both halves: neither counts as seen afterwards.
    {
        Tg t;
        for (Step s : {Step {101, 0}, Step {100, 0}, Step {101, 127}, Step {100, 127}}) t.cc(6, s.controller, s.value);
        EXPECT_EQ(t.part(6).rpn.flags(), 0);
        EXPECT_EQ(t.part(6).rpn.rpnMsb(), 0x7F);
        EXPECT_EQ(t.part(6).rpn.rpnLsb(), 0x7F);
    }
    // The RPN receive switch off: nothing is selected.
    Tg t;
    t.partParam(6, kRpnSwitch, 0);
    for (Step s : {Step {101, 0}, Step {100, 0}, Step {6, 12}}) t.cc(6, s.controller, s.value);
    EXPECT_EQ(t.part(6).GetPrm(167), 2);
    EXPECT_EQ(t.part(6).rpn.flags(), 0);
}

TEST(TgParts, DrumNrpnWritesTheDrumSetup) {
    Tg t;
    SetupBlock* block = t.part(9).DrumSetup();
    ASSERT_NE(block, nullptr);
    for (Step s : {Step {99, 0x17}, Step {98, 36}, Step {6, 50}}) t.cc(9, s.controller, s.value);
    INT_SETUP* note = GetNoteRecord(block, 36);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->GetNotePrm(14), 50);
    EXPECT_EQ(note->GetNotePrm(15), 50);
    // A normal part has no drum setup to write.
    for (Step s : {Step {99, 0x18}, Step {98, 36}, Step {6, 51}}) t.cc(0, s.controller, s.value);
    EXPECT_NE(note->GetNotePrm(0), 51);
}

TEST(TgParts, SostenutoRestoresTheSustainRecordedWhileItHeld) {
    Tg t;
    auto sustain = [&] { return t.part(1).GetPrm(136); };
    t.cc(1, 64, 100);
    t.cc(1, 66, 127);  // sostenuto catches the held pedal
    EXPECT_EQ(sustain(), 127);
    t.cc(1, 64, 0);  // released while sostenuto holds: only remembered
    EXPECT_EQ(sustain(), 127);
    t.cc(1, 66, 0);
    EXPECT_EQ(sustain(), 0);
}

TEST(TgParts, HalfDamperReadOnBank108) {
    Tg t;
    PART_C& p = t.part(0);
    struct Case {
        int raw, reads;
    };
    const Case cases[] = {{55, 0}, {56, 5}, {68, 68}, {69, 73}, {80, 123}, {81, 127}};
    p.SetPrm(11, 108);
    for (const Case& c : cases) {
        p.SetPrm(136, c.raw);
        EXPECT_EQ(p.GetPrm(136), c.reads) << c.raw;
    }
    p.SetPrm(11, 0);
    EXPECT_EQ(p.GetPrm(136), 81);
}

TEST(TgGroups, TuneKeyShiftAndMasterVolume) {
    Tg t;
    struct Case {
        const char* what;
        Bytes message;
        int cents;
    };
    const Case cases[] = {
        {"centre nibbles", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0xF7}, 0},
        {"highest nibbles", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x07, 0x0F, 0x0F, 0xF7}, 102},
        {"lowest nibbles", {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7}, -102},
        {"key shift 7F folds once", {0xF0, 0x7F, 0x7F, 0x04, 0x04, 0x00, 0x7F, 0xF7}, -102 + 5100},
        {"key shift 28 folds up", {0xF0, 0x7F, 0x7F, 0x04, 0x04, 0x00, 0x28, 0xF7}, -102 - 1200},
        {"fine tuning at its centre", {0xF0, 0x7F, 0x7F, 0x04, 0x03, 0x00, 0x40, 0xF7}, -1200},
        {"fine tuning at its top", {0xF0, 0x7F, 0x7F, 0x04, 0x03, 0x7F, 0x7F, 0xF7}, 99 - 1200},
        {"maker master tuning", {0xF0, 0x43, 0x10, 0x27, 0x30, 0x00, 0x00, 0x08, 0x00, 0x00, 0xF7}, 0 - 1200},
    };
    for (const Case& c : cases) {
        t.send(c.message);
        EXPECT_EQ(t.part(0).ctrl.CtrlGet(2, 60), c.cents) << c.what;
    }
    // Fine tuning rewrites the nibbles it stands for.
    t.send({0xF0, 0x7F, 0x7F, 0x04, 0x03, 0x7F, 0x7F, 0xF7});
    EXPECT_EQ(t.read(0x00, 0x01, 0, 0), 7);
    EXPECT_EQ(t.read(0x00, 0x02, 0, 0), 15);
    EXPECT_EQ(t.read(0x00, 0x03, 0, 0), 15);
    // The key shift reaches the pitch only through the total tune: the raw
    // byte read as (3, 6) is the group's number 6, untouched.
    EXPECT_EQ(t.main->groups[0].GrpGet(kGroupRowNumber, 6), 64);
    t.word(0x00, 0x06, 70, 0);
    EXPECT_EQ(t.main->groups[0].GrpGet(kGroupRowNumber, 6), 70);
    EXPECT_EQ(t.part(0).ctrl.CtrlGet(2, 60), 99 - 1200);
    // Fine tuning reaches both groups, the key shift only the group it names.
    EXPECT_EQ(t.main->groups[1].GrpGet(kGroupRowNumber, 14), 99);

    // Master volume: group 0 only, and every part's level follows.
    PART_C& p = t.part(5);
    const int before = p.ctrl.levelAttenuation();
    t.send({0xF0, 0x7F, 0x7F, 0x04, 0x01, 0x00, 0x40, 0xF7});
    EXPECT_EQ(t.main->groups[0].GrpGet(kGroupRowNumber, 4), 64);
    EXPECT_GT(p.ctrl.levelAttenuation(), before);
}

TEST(TgGroups, AllParameterResetRestoresTheSavedTune) {
    Tg t;
    t.word(0x78, 0x01, 0x07, 0x00);  // saved tune nibble: both groups
    EXPECT_EQ(t.read(0x78, 0x01, 0, 0), 7);
    EXPECT_EQ(t.read(0x78, 0x01, 0, 0x40), 7);
    t.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});  // system on keeps it
    EXPECT_EQ(t.read(0x78, 0x01, 0, 0), 7);
    EXPECT_EQ(t.read(0x00, 0x01, 0, 0), 7);
    t.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7F, 0x00, 0xF7});  // all parameters: back to 0 4 0 0
    EXPECT_EQ(t.read(0x78, 0x01, 0, 0), 4);
    EXPECT_EQ(t.read(0x78, 0x01, 0, 0x40), 4);
    EXPECT_EQ(t.part(0).ctrl.CtrlGet(2, 60), 0);
}

TEST(TgGroups, GroupNumbersOutsideTheBuildNameNothing) {
    EXPECT_EQ(GetGrpFirstPtNum(0), 0);
    EXPECT_EQ(GetGrpFirstPtNum(1), 16);
    EXPECT_EQ(GetGrpFirstDrNum(1), 2);
    EXPECT_EQ(GetGrpFirstPtNum(2), -1);
    EXPECT_EQ(GetGrpFirstDrNum(-1), -1);
    Tg t;
    PartGroup stray;
    stray.InitGroup(t.main.get(), 2, 0x80);  // no such group: left alone
    EXPECT_EQ(stray.parts.size(), 0u);
}
