#include "sources_softsynth/tests/support/PartTaps.h"
#include "sources_softsynth/CtrlState.h"
#include "sources_softsynth/SetupMemory.h"
#include "sources_softsynth/tests/support/TgMainFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

using nwtest::TgMainFixture;

TEST(SetupMemory, DrumSetupWordsStoreClampAndNotifyOnce) {
    TgMainFixture f;
    f.main->parts[9].SetPrm(17, 2);  // part 9 plays drum setup 1 (id 0)
    f.main->parts[10].SetPrm(17, 3);
    f.word(0x30, 36, 0x04, 80);
    EXPECT_EQ(GetNoteData(&f.main->setups[0], 36)[4], 80);
    ASSERT_EQ(f.notices[9].items.size(), 1u);
    EXPECT_EQ(f.notices[9].items[0].kind, 1);
    EXPECT_EQ(f.notices[9].items[0].note, 36);
    EXPECT_TRUE(f.notices[10].items.empty());
    f.word(0x30, 36, 0x04, 80);
    EXPECT_EQ(f.notices[9].items.size(), 1u);  // unchanged: no notice
    EXPECT_EQ(f.read(0x30, 36, 0x04, 0), 80);

    f.word(0x30, 40, 0x24, 2);
    EXPECT_EQ(GetNoteData(&f.main->setups[0], 40)[18], 4);
    f.word(0x30, 40, 0x24, 50);
    EXPECT_EQ(GetNoteData(&f.main->setups[0], 40)[18], 40);
    // Unmapped and high addresses, notes outside 13-91, missing setups.
    f.word(0x30, 40, 0x22, 9);
    EXPECT_EQ(f.read(0x30, 40, 0x22, 0), 0);
    f.word(0x31, 40, 0x84, 9);
    EXPECT_EQ(GetNoteData(&f.main->setups[1], 40)[4], 64);
    EXPECT_EQ(f.read(0x30, 12, 0x04, 0), 0);
    f.word(0x34, 40, 0x04, 9);  // group 1 has no drum setup
    EXPECT_EQ(f.read(0x34, 40, 0x04, 0), 255);
}

TEST(SetupMemory, InitialisationCopiesTheStandardKitOrTheFallback) {
    TgMainFixture f;
    SetupBlock& s = f.main->setups[0];
    EXPECT_EQ(GetNoteData(&s, 36)[2], 100);  // from the synthetic kit
    EXPECT_EQ(GetNoteData(&s, 42)[3], 1);
    EXPECT_EQ(std::memcmp(GetNoteData(&s, 36) + 4, kDrumFallbackPrm + 4, 20), 0);
    EXPECT_EQ(GetNoteData(&f.main->setups[2], 36), nullptr);  // a default block keeps no copy
    EXPECT_EQ(GetSetupVoice(&f.main->setups[2], 127), 0xFFFF);
    EXPECT_EQ(GetSetupVoice(&s, 5), 0);
    // Row 10 (receive note on) stays on.
    EXPECT_EQ(GetNoteData(&s, 60)[10], 1);
    f.main->parts[4].SetPrm(17, 2);
    ChangeSetupVoice(&s, &f.main->parts[9], 120, 3, 7);
    EXPECT_EQ(GetSetupVoice(&s, 120), (3 << 8) | 7);
    ASSERT_EQ(nwtest::ProgramChanges(f.main->parts[4]).size(), 1u);
    EXPECT_EQ(nwtest::ProgramChanges(f.main->parts[4])[0].family, 120);
    // (120, 3, 7) has no drum data: every note took the fallback bytes.
    EXPECT_EQ(GetNoteData(&s, 36)[2], kDrumFallbackPrm[2]);
    // The drum setup reset reloads the standard kit.
    InitSetupBlock(&s, s.owner, s.library, s.setupId, 0);
    EXPECT_EQ(GetNoteData(&s, 36)[2], 100);
    EXPECT_EQ(s.currentMsb, 127);
}

TEST(CtrlState, AttAndAmpTableShape) {
    const int attAt[] = {0, 1, 15, 63, 127, 253, 254, 255};
    const int attWant[] = {257, 225, 128, 64, 32, 0, 0, 0};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(CtrlAtt(attAt[k]), attWant[k]) << attAt[k];
    const int v[] = {16, 32, 48, 64, 80, 96, 112, 120, 124, 126, 127};
    const int row0[] = {6, 13, 22, 32, 45, 64, 96, 128, 161, 193, 257};
    const int row32[] = {6, 12, 20, 29, 41, 57, 80, 99, 112, 121, 128};
    const int row48[] = {5, 10, 15, 22, 29, 39, 50, 57, 61, 63, 64};
    for (int k = 0; k < 11; ++k) {
        EXPECT_EQ(CtrlAmp(0, v[k]), row0[k]) << v[k];
        EXPECT_EQ(CtrlAmp(32, v[k]), row32[k]) << v[k];
        EXPECT_EQ(CtrlAmp(48, v[k]), row48[k]) << v[k];
    }
    const int col127[64] = {257, 257, 257, 257, 257, 225, 225, 225, 225, 225, 225, 206, 206, 206, 206, 193,
                            193, 193, 182, 182, 174, 174, 167, 167, 161, 155, 150, 150, 146, 142, 135, 131,
                            128, 123, 120, 116, 112, 108, 104, 99,  96,  92,  88,  84,  80,  76,  72,  68,
                            64,  60,  56,  52,  48,  44,  40,  36,  32,  28,  24,  20,  16,  12,  8,   4};
    for (int r = 0; r < 64; ++r) {
        EXPECT_EQ(CtrlAmp(r, 127), col127[r]) << r;
        EXPECT_EQ(CtrlAmp(r, 0), 0) << r;
        for (int x = 1; x < 128; ++x) ASSERT_GE(CtrlAmp(r, x), CtrlAmp(r, x - 1)) << r << "," << x;
    }
    for (int x = 0; x < 128; ++x) {
        EXPECT_EQ(CtrlAmp(64, x), 0);
        EXPECT_EQ(CtrlAmp(0, x), CtrlAmp(1, x));
        for (int r = 1; r < 128; ++r) ASSERT_EQ(CtrlAmp(128 - r, x), -CtrlAmp(r, x)) << r << "," << x;
    }
    EXPECT_EQ(LevelCurve(0, 127), 257);
    EXPECT_EQ(LevelCurve(64, 127), 32);
    EXPECT_EQ(LevelCurve(127, 127), 0);
    EXPECT_EQ(LevelCurve(127, 0), 257);
    EXPECT_EQ(LevelCurve(50, 64), 0);
}

TEST(CtrlState, LevelTuningAndBend) {
    TgMainFixture f;
    PART_C& p = f.main->parts[0];
    p.SetPrm(21, 100);
    p.SetPrm(131, 127);
    p.ctrl.CtrlReeval(0);
    EXPECT_EQ(p.ctrl.levelAttenuation(), 11);
    p.SetPrm(21, 127);
    p.ctrl.CtrlReeval(0);
    EXPECT_EQ(p.ctrl.levelAttenuation(), 0);
    p.SetPrm(45, 66);
    p.ctrl.CtrlSrc(0, 8191, 255);
    EXPECT_EQ(p.ctrl.CtrlGet(2, 60), 200);
    p.ctrl.CtrlSrc(0, -8192, 255);
    EXPECT_EQ(p.ctrl.CtrlGet(2, 60), -200);
    // Values outside the controller range are limited before any table lookup.
    p.SetPrm(41, 40);
    p.ctrl.CtrlSrc(3, 300, 255);
    EXPECT_EQ(p.ctrl.CtrlSrcValue(3, 0), 127);
    p.ctrl.CtrlSrc(0, 20000, 255);
    EXPECT_EQ(p.ctrl.CtrlSrcValue(0, 0), 8191);
    EXPECT_EQ(p.ctrl.CtrlGet(100, 60), 0);  // kinds 6-251 answer 0
}

TEST(CtrlState, ControllerBurstGivesOneNoticePerDestinationPerTick) {
    TgMainFixture f;
    PART_C& p = f.main->parts[1];
    p.SetPrm(39, 70);   // modulation to pitch
    p.SetPrm(40, 80);   // to filter
    p.SetPrm(42, 20);   // to PMD
    p.SetPrm(122, 0);   // to level
    f.clearRecords();
    for (int i = 0; i < 100; ++i) p.ctrl.CtrlSrc(3, i, 255);
    EXPECT_TRUE(f.notices[1].items.empty());  // nothing before the tick
    f.main->TgTick();
    std::map<int, int> perKind;
    for (const NoticeCall& n : f.notices[1].items) ++perKind[n.kind];
    EXPECT_EQ(perKind, (std::map<int, int> {{0, 1}, {7, 1}, {8, 1}, {10, 1}}));
    f.main->TgTick();
    EXPECT_EQ(f.notices[1].items.size(), 4u);  // nothing new without a change
    EXPECT_EQ(f.host.calls.size(), 100u);   // the variation control hears every change
}

TEST(CtrlState, GlideReachesItsTargetAndPitchCountsPendingBends) {
    TgMainFixture f;
    PART_C& p = f.main->parts[2];
    p.SetPrm(176, 1);
    p.SetPrm(177, 66);
    p.SetPrm(178, 0);  // whole target in one tick
    p.ctrl.CtrlGlide();
    f.main->TgTick();
    EXPECT_EQ(p.ctrl.glideOffset(), 20000);
    EXPECT_EQ(p.ctrl.CtrlGet(2, 60), 200);
    p.SetPrm(176, 0);
    p.SetPrm(179, 2);
    p.ctrl.CtrlGlide();
    for (int i = 0; i < 3; ++i) f.main->TgTick();
    EXPECT_EQ(p.ctrl.glideOffset(), 5000);
    for (int i = 0; i < 3; ++i) f.main->TgTick();
    EXPECT_EQ(p.ctrl.glideOffset(), 0);
    EXPECT_EQ(p.ctrl.flags() & kCtrlGlide, 0);
    // A bend between ticks already counts in the pitch query.
    p.SetPrm(45, 76);
    p.ctrl.CtrlSrc(0, 8191, 255);
    EXPECT_EQ(p.ctrl.CtrlGet(2, 60), 1200);
}

TEST(CtrlState, PolyPressureInsertionAndCutoffQueries) {
    TgMainFixture f;
    PART_C& p = f.main->parts[3];
    p.SetPrm(88, 0);  // poly pressure to amplitude: full fader
    p.ctrl.CtrlSrc(1, 100, 20);  // outside 36-97: stores nothing, raises no destination
    EXPECT_EQ(p.ctrl.flags() & ~kCtrlPoly, 0);
    p.ctrl.CtrlSrc(1, 127, 60);
    int quiet = p.ctrl.CtrlGet(254, 60);
    EXPECT_EQ(quiet, std::min(257, p.ctrl.levelAttenuation() + CtrlAmp(0, 127)));
    EXPECT_EQ(p.ctrl.CtrlGet(254, 61), p.ctrl.levelAttenuation());  // other notes keep their level
    p.ctrl.CtrlSrc(1, 0, 1);  // reset all controllers: every note's pressure is 0
    EXPECT_EQ(p.ctrl.CtrlSrcValue(1, 60), 0);

    // An insertion on the variation effect: channels of a normal part get
    // b = 0, the resources still the full part attenuation.
    p.SetPrm(21, 64);
    p.ctrl.CtrlReeval(0);
    ASSERT_GT(p.ctrl.CtrlGet(254, 60), 0);
    f.word(0x02, 0x01, 0x5B, 3);  // part 3 on the variation input
    EXPECT_EQ(p.ctrl.CtrlGet(0, 60), 0);
    EXPECT_GT(p.ctrl.CtrlGet(254, 60), 0);

    // Cutoff: a sum of 0 answers 0, large sums stop at 4800 cents.
    EXPECT_EQ(p.ctrl.CtrlGet(1, 60), 0);
    p.SetPrm(34, 127);
    p.ctrl.CtrlReeval(1);
    p.SetPrm(81, 127);  // channel pressure to filter
    p.ctrl.CtrlSrc(2, 127, 255);
    EXPECT_EQ(p.ctrl.CtrlGet(1, 60), 4800);
    EXPECT_EQ(p.ctrl.CtrlGet(200, 60), 0);
}
