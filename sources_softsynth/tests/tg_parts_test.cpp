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

struct Tg : nwtest::TgMidiFixture {};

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

    // Control change 7 goes to the volume row while receive volume is on;
    // part 4 on the variation input shows each level it applies.
    t.word(0x02, 0x01, 0x5B, 4);
    t.clearRecords();
    t.cc(4, 7, 90);
    EXPECT_EQ(t.partRead(4, kVolume), 90);
    auto levelForwards = [&] {
        int n = 0;
        for (const auto& c : t.host.calls) n += c.what == 'L';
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

TEST(TgVoices, BankFallbacksKeepTheRequestedLsb) {
    Tg t;
    const VCE_LIB& lib = t.main->voices;
    ASSERT_NE(lib.FindVce(64, 0, 10), nullptr);
    ASSERT_EQ(lib.FindVce(64, 5, 10), nullptr);
    ASSERT_EQ(lib.FindVce(121, 3, 0), nullptr);
    struct Case {
        const char* what;
        int msb, lsb, program;
        int playsMsb, playsLsb;
    };
    const Case cases[] = {
        {"bank 64 always plays LSB 0", 64, 5, 10, 64, 0},
        {"a missing GM2 variation plays the capital", 121, 3, 0, 121, 0},
        {"a present voice plays itself", 0, 0, 2, 0, 0},
    };
    for (const Case& c : cases) {
        t.cc(0, 0, c.msb);
        t.cc(0, 32, c.lsb);
        t.send({0xC0, static_cast<uint8_t>(c.program)});
        PART_C& p = t.part(0);
        EXPECT_EQ(p.currentKeyIndex(), 0) << c.what;
        EXPECT_EQ(p.currentKey()->voice, lib.FindVce(c.playsMsb, c.playsLsb, c.program)) << c.what;
        EXPECT_EQ(p.pprg.lsbMemory(c.msb), c.lsb) << c.what;
        EXPECT_EQ(t.partRead(0, kBankMsb), c.msb) << c.what;
        EXPECT_EQ(t.partRead(0, 0x02), c.playsLsb) << c.what;  // the rows name what plays
    }
    // A program change alone keeps the bank and its remembered LSB.
    t.cc(0, 0, 64);
    t.cc(0, 32, 5);
    t.send({0xC0, 10});
    t.send({0xC0, 1});
    EXPECT_EQ(t.partRead(0, kBankMsb), 64);
    EXPECT_EQ(t.part(0).currentKey()->voice, nullptr);  // (64, 0, 1) does not exist: nothing to play
    EXPECT_EQ(t.part(0).pprg.lsbMemory(64), 5);
}

TEST(TgVoices, DrumBankOnGroupZeroLoadsTheSetupAndOnGroupOnePlaysThePlainKit) {
    Tg t;
    const VCE_LIB& lib = t.main->voices;
    const uint8_t* kit = lib.FindVce(127, 0, 0);
    ASSERT_NE(kit, nullptr);
    const uint8_t level[4] = {0x31, 36, 0x02, 0};
    const int kitLevel = t.main->GetTgParameter(level);
    ASSERT_EQ(kitLevel, 100);
    t.word(0x31, 36, 0x02, 0x10);  // drum setup 2, note 36: level
    ASSERT_EQ(t.main->GetTgParameter(level), 0x10);

    t.cc(0, 0, 127);
    t.send({0xC0, 0});
    PART_C& p = t.part(0);
    EXPECT_EQ(t.partRead(0, kPartMode), 3);  // the group's drum mode: setup 2
    EXPECT_EQ(p.currentKeyIndex(), 1);
    EXPECT_EQ(p.currentKey()->voice, kit);
    EXPECT_EQ(t.main->GetTgParameter(level), kitLevel);  // the setup took the kit again

    t.word(0xB0, 0, 127, 64);
    t.word(0xC0, 0, 0, 64);
    PART_C& g1 = t.part(16);
    EXPECT_EQ(t.read(0x08, kPartMode, 0, 64), 0);
    EXPECT_EQ(g1.currentKeyIndex(), 1);
    EXPECT_EQ(g1.currentKey()->voice, kit);
    EXPECT_EQ(g1.DrumSetup(), nullptr);  // mode 0: no setup behind it
}

TEST(TgVoices, PartModeOneAfterGm2SelectsTheGm2Kit) {
    Tg t;
    t.send({0xF0, 0x7E, 0x7F, 0x09, 0x03, 0xF7});
    EXPECT_EQ(t.part(2).currentKey()->voice, t.main->voices.FindVce(121, 0, 0));
    t.partParam(2, kPartMode, 1);
    EXPECT_EQ(t.partRead(2, kBankMsb), 120);
    EXPECT_EQ(t.part(2).currentKeyIndex(), 1);
    EXPECT_EQ(t.part(2).currentKey()->voice, t.main->voices.FindVce(120, 0, 0));
    t.partParam(2, kPartMode, 0);  // back to the normal memo
    EXPECT_EQ(t.partRead(2, kBankMsb), 121);
    EXPECT_EQ(t.part(2).currentKeyIndex(), 0);
}

TEST(TgVoices, SearchFallsBackByBankType) {
    Tg t;
    const VCE_LIB& lib = t.main->voices;
    struct Case {
        const char* what;
        int msb, lsb, program;
        int foundMsb, foundLsb;
        bool found;
    };
    const Case cases[] = {
        {"present", 0, 0, 1, 0, 0, true},
        {"bank 64 to LSB 0", 64, 5, 10, 64, 0, true},
        {"GM2 to its capital", 121, 3, 0, 121, 0, true},
        {"bank 0 variation to its capital", 0, 9, 2, 0, 0, true},
        {"bank 100 to the GM bank", 100, 2, 1, 0, 0, true},
        {"bank 105 to the capital", 105, 7, 2, 0, 0, true},
        {"bank 8 to its class's first LSB", 8, 40, 0, 8, 32, false},
        {"an unlisted bank has no fallback", 1, 0, 0, 1, 0, false},
        {"nor has a drum bank", 126, 0, 0, 126, 0, false},
    };
    PPRG_C& pprg = t.part(3).pprg;
    for (const Case& c : cases) {
        const uint8_t* v = pprg.SearchVce(c.msb, c.lsb, c.program);
        EXPECT_EQ(v != nullptr, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(v, lib.FindVce(c.foundMsb, c.foundLsb, c.program)) << c.what;
        }
        EXPECT_EQ(pprg.foundMsb(), c.foundMsb) << c.what;
        EXPECT_EQ(pprg.foundLsb(), c.foundLsb) << c.what;
    }
}

TEST(TgVoices, BankTypes) {
    struct Case {
        int msb, type;
    };
    const Case cases[] = {{0, 0},   {8, 1},    {63, 2},   {64, 3},   {96, 4},   {103, 11},  {104, 12}, {111, 19},
                          {118, 20}, {119, 21}, {120, 22}, {121, 23}, {126, 24}, {127, 25}, {1, 255},  {112, 255}};
    for (const Case& c : cases) EXPECT_EQ(BankType(c.msb), c.type) << c.msb;
}

TEST(TgVoices, LibrarySetAnswersFromItsLibraryAndCachesTheOwner) {
    Tg t;
    const VCE_LIB& lib = t.main->voices;
    EXPECT_EQ(lib.libraryCount(), 1);
    const uint8_t* sine = lib.FindVce(0, 0, 0);
    const uint8_t* kit = lib.FindVce(127, 0, 0);
    ASSERT_NE(sine, nullptr);
    ASSERT_NE(kit, nullptr);
    const uint8_t stray[32] = {};
    EXPECT_EQ(lib.OwnerOfVce(sine), &lib.pvd);
    EXPECT_EQ(lib.OwnerOfVce(stray), nullptr);  // not the last answer again
    EXPECT_EQ(lib.VceKind(stray), 0);
    EXPECT_EQ(lib.VceKind(kit) & 1, 1);
    EXPECT_EQ(lib.OwnerOfVce(sine), &lib.pvd);
    EXPECT_TRUE(lib.VceExists(64, 0, 255));
    EXPECT_FALSE(lib.VceExists(64, 1, 255));
    EXPECT_NE(lib.DrumNoteData(127, 0, 0, 36), nullptr);
    EXPECT_EQ(lib.DrumNoteData(0, 0, 0, 36), nullptr);
}

TEST(TgAdPart, ParametersRoutingAndAttenuation) {
    Tg t;
    ADP_C& ad = t.main->adPart;
    auto adRead = [&](int ll) { return t.read(0x10, static_cast<uint8_t>(ll), 0, 0xE0); };
    EXPECT_EQ(adRead(0x04), 127);  // receive channel: none
    EXPECT_EQ(ad.GetPrm(0), kAdpPartNumber);
    // Volume 0 with the output level at 255: Att(0) is 257, held at 255.
    t.word(0x11, 128, 255, 0xE0);
    EXPECT_EQ(ad.attenuation(), 255);
    t.send({0xF0, 0x43, 0x10, 0x4C, 0x10, 0x00, 0x0B, 100, 0xF7});
    EXPECT_EQ(adRead(0x0B), 100);
    EXPECT_EQ(ad.attenuation(), 11);  // Lin(100) x Lin(127) / 256 = 200: 20 log10(256 / 201) / 0.1875
    t.word(0x11, 128, 200, 0xE0);
    EXPECT_EQ(ad.attenuation(), 55 + 11);

    // Until its receive channel is written, channel messages never reach it.
    t.cc(5, 7, 40);
    EXPECT_EQ(adRead(0x0B), 100);
    t.send({0xF0, 0x43, 0x10, 0x4C, 0x10, 0x00, 0x04, 0x05, 0xF7});
    EXPECT_EQ(adRead(0x04), 5);
    EXPECT_EQ(t.main->groups[0].receiveFlags & 2, 2);
    EXPECT_EQ(t.main->groups[1].receiveFlags & 2, 2);
    t.cc(5, 7, 40);
    EXPECT_EQ(adRead(0x0B), 40);
    EXPECT_EQ(t.partRead(5, kVolume), 40);  // part 5 still takes its own channel
    // Program changes only with its program switch (10 00 32) on.
    t.send({0xC5, 9});
    EXPECT_EQ(adRead(0x03), 0);
    t.send({0xF0, 0x43, 0x10, 0x4C, 0x10, 0x00, 0x32, 0x01, 0xF7});
    t.send({0xC5, 9});
    EXPECT_EQ(adRead(0x03), 9);
    // The read-only part number refuses writes.
    EXPECT_EQ(ad.SetAdpPrm(0, 3), -1);
    EXPECT_EQ(ad.GetPrm(0), kAdpPartNumber);
}

TEST(TgResources, VariationInputTakesTheConnectedPartsSendsAsLevelCodes) {
    Tg t;
    t.word(0x02, 0x01, 0x5B, 2);  // part 2 on the variation input (insertion)
    ASSERT_EQ(t.main->resources.variation().connected, 2);
    struct Case {
        int value, code;
    };
    const Case cases[] = {{1, 112}, {32, 32}, {64, 16}, {127, 0}, {0, 255}};
    auto lastSend = [&](int send) {
        for (auto it = t.host.calls.rbegin(); it != t.host.calls.rend(); ++it)
            if (it->what == 'S' && it->b == send) return it->c;
        return -1;
    };
    for (const Case& c : cases) {
        t.partParam(2, 0x13, c.value);  // reverb send
        EXPECT_EQ(lastSend(1), c.code) << "reverb " << c.value;
        t.partParam(2, 0x12, c.value);  // chorus send
        EXPECT_EQ(lastSend(2), c.code) << "chorus " << c.value;
    }
    // In insertion mode the dry send is full whatever the part's row says.
    t.partParam(2, 0x11, 10);
    EXPECT_EQ(lastSend(0), 8);
    struct Dry {
        int value, code;
    };
    for (Dry d : {Dry {127, 8}, Dry {64, 24}, Dry {1, 120}, Dry {0, 255}, Dry {120, SendLevelCode(120) + 8}})
        EXPECT_EQ(DrySendCode(d.value), d.code) << d.value;
    // Another part's sends do not reach the variation input.
    const size_t before = t.host.calls.size();
    t.partParam(3, 0x13, 50);
    for (size_t i = before; i < t.host.calls.size(); ++i) EXPECT_NE(t.host.calls[i].what, 'S');
    // 7F names no part: the input is shut.
    t.word(0x02, 0x01, 0x5B, 0x7F);
    EXPECT_EQ(t.main->resources.variation().connected, kNoPart);
    int lastLevel = -1;
    for (const auto& c : t.host.calls)
        if (c.what == 'L') lastLevel = c.b;
    EXPECT_EQ(lastLevel, 255);
}

TEST(TgResources, ConnectionKindsAndResets) {
    Tg t;
    TgResources& r = t.main->resources;
    t.word(0x02, 0x01, 0x5B, 2);
    struct Case {
        int part, kind, value;
    };
    t.part(5).SetPrm(188, 1);
    for (Case c : {Case {2, 2, 1}, Case {3, 1, 0}, Case {5, 5, 127}}) {
        QvConnection q = r.GetQvPartCnct(c.part);
        EXPECT_EQ(q.kind, c.kind) << c.part;
        EXPECT_EQ(q.value, c.value) << c.part;
    }
    // The variation send by controller counts only while the variation
    // block is a system effect.
    t.cc(3, 94, 50);
    EXPECT_EQ(t.part(3).GetPrm(7), 0);
    // The system-effect mode remembers the part but connects none.
    t.word(0x02, 0x01, 0x5A, 1);
    t.cc(3, 94, 50);
    EXPECT_EQ(t.part(3).GetPrm(7), 50);
    EXPECT_TRUE(r.variationSystem());
    EXPECT_EQ(r.variation().connected, kNoPart);
    EXPECT_EQ(r.GetQvPartCnct(3).kind, 0);
    t.word(0x02, 0x01, 0x5A, 0);  // back to insertion: the remembered part again
    EXPECT_EQ(r.variation().connected, 2);
    // QV system on: an insertion effect with no part.
    t.send({0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7});
    EXPECT_FALSE(r.variationSystem());
    EXPECT_EQ(r.variation().connected, kNoPart);
    EXPECT_EQ(r.GetQvPartCnct(2).kind, 1);
}

TEST(TgParts, NotesReachTheCurrentVoiceKey) {
    Tg t;
    PART_C& p = t.part(1);
    t.send({0xC1, 0});  // (0, 0, 0): the normal key plays
    ASSERT_EQ(p.currentKeyIndex(), 0);
    VKEY_C& key = p.key(0);
    KeyNote held[8];
    auto notes = [&] { return key.HoldNotes(held, 8); };
    t.send({0x91, 60, 100});
    ASSERT_EQ(notes(), 1);
    EXPECT_EQ(held[0].note, 60);
    EXPECT_EQ(held[0].velocity, 100);
    t.send({0x91, 60, 0});  // velocity 0 releases
    EXPECT_EQ(notes(), 0);
    t.send({0x91, 61, 100});
    t.send({0x91, 62, 100});
    EXPECT_EQ(notes(), 2);
    t.cc(1, 120, 0);
    EXPECT_FALSE(key.HasNotes());
    // Receive note messages off: the key is silenced and later notes dropped.
    t.send({0x91, 61, 100});
    ASSERT_EQ(notes(), 1);
    t.partParam(1, 0x35, 0);
    EXPECT_FALSE(key.HasNotes());
    t.send({0x91, 62, 100});
    EXPECT_FALSE(key.HasNotes());
}
