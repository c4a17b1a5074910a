// What the drivers read back from the renderer and change on a sounding
// voice: the amplitude phase time, meter period, delayed-start time, the
// pitch- and filter-envelope stage, level and segment time, the glide state
// and offset; the envelope, glide, pitch-offset and filter-glide setters
// (applied while the voice sounds, ignored once it fades); RebindList, the
// 16-bit frame counter and the table lookups.
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/renderer/LevelCode.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/tests/support/KeyOnStandIn.h"
#include "sources_softsynth/tests/support/ModelRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace ksyn::spcm::svtg;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

struct Rig : nwtest::ModelRig {
    std::vector<int16_t> data = std::vector<int16_t>(4098, 1000);
    using ModelRig::ModelRig;
    VtgChnl* record(int r) {
        VtgChnl* rec = m->GetRecord(r);
        nwtest::LoopRecordStandIn(rec, data.data(), 4096);
        return rec;
    }
};

TEST(SvtgQueries, TimesAndPeriodsInHundredthsOfASecond) {
    for (float rate : {44100.0f, 48000.0f}) {
        Rig r(rate);
        VtgChnl* rec = r.record(0);
        EXPECT_EQ(r.m->GetAegPhaseTime(rec), 0u) << "idle";
        rec->aegAttackRate = 20;  // a slow attack: 200 blocks stay in one phase
        r.play(rec);
        EXPECT_EQ(r.m->GetMeterPeriod(rec), 9) << rate;  // 4096 frames at 44.1 kHz, as many seconds at 48
        r.blocks(200);
        ASSERT_EQ(r.m->GetAegPhase(rec), 0);
        EXPECT_EQ(r.m->GetAegPhaseTime(rec), static_cast<uint32_t>(std::floor(200 * 64 * 100.0 / rate))) << rate;
    }
    // A delayed start: 0 at key-on, then 64 frames a waiting block.
    Rig r;
    VtgChnl* rec = r.record(1);
    rec->delayTime = 150;
    r.play(rec);
    EXPECT_EQ(r.m->GetDelayTime(rec), 0);
    r.blocks(100);
    EXPECT_EQ(r.m->GetDelayTime(rec), 6400 * 100 / 44100);
    r.blocks(1000);
    EXPECT_EQ(r.m->GetDelayTime(rec), 150);  // sounding: the whole delay
    // A one-shot that ended with the key held (state 3) reports its phase
    // time as 4000000000.
    VtgChnl* shot = r.record(2);
    shot->wave.mode = 1;
    shot->wave.loopLen = 300;
    shot->aegReleaseRate = 127;
    r.play(shot);
    r.blocks(200);
    ASSERT_EQ(r.ch(shot).state, 3u);
    EXPECT_EQ(r.m->GetAegPhaseTime(shot), 4000000000u);
    EXPECT_EQ(r.m->GetPegStage(shot), 6);
}

TEST(SvtgQueries, EnvelopeAndGlideReadBack) {
    Rig r;
    VtgChnl* rec = r.record(0);
    rec->peg = {};
    rec->peg.on = 1;
    rec->peg.delay = 10;  // 4410 frames
    rec->peg.start = 1200;
    rec->peg.rate[0] = 100;
    rec->peg.level[0] = -300;
    rec->feg = rec->peg;
    rec->feg.delay = 0;
    rec->feg.start = 2400;
    rec->glide.on = 1;
    rec->glide.offset = -1200;
    rec->glide.target = 0;
    rec->glide.rate = 100;
    EXPECT_EQ(r.m->GetGlideState(rec), 2) << "idle";
    r.play(rec);
    EXPECT_EQ(r.m->GetPegStage(rec), 0);
    EXPECT_EQ(r.m->GetPegLevel(rec), 1200);
    EXPECT_EQ(r.m->GetFegStage(rec), 1);
    EXPECT_EQ(r.m->GetFegLevel(rec), 2400);
    EXPECT_EQ(r.m->GetGlideState(rec), 0);
    EXPECT_EQ(r.m->GetGlideOffset(rec), -1200);
    r.blocks(30);
    EXPECT_EQ(r.m->GetPegStage(rec), 0);
    EXPECT_EQ(r.m->GetPegTime(rec), 30 * 64 * 100 / 44100);
    EXPECT_GT(r.m->GetGlideOffset(rec), -1200);
    EXPECT_LT(r.m->GetFegLevel(rec), 2400);
    r.blocks(4000);
    EXPECT_EQ(r.m->GetPegStage(rec), 4);  // sustain at level 3
    EXPECT_EQ(r.m->GetPegLevel(rec), 0);
    EXPECT_EQ(r.m->GetGlideState(rec), 1);
    EXPECT_EQ(r.m->GetGlideOffset(rec), 0);
    r.m->KeyOff(rec);
    r.blocks(1);
    EXPECT_EQ(r.m->GetPegStage(rec), 5);
}

TEST(SvtgSetters, EnvelopeGlideAndFilterFieldsReachTheSoundingVoice) {
    Rig r;
    VtgChnl* rec = r.record(0);
    rec->peg = {};
    rec->peg.on = 1;
    rec->feg = rec->peg;
    rec->glide.on = 1;
    rec->glide.offset = -600;
    rec->glide.rate = 10;
    r.play(rec);
    CSvtgCh& ch = r.ch(rec);
    CSvtgCmn& cmn = r.m->common();
    struct Case {
        const char* what;
        VtgField field;
        void (*write)(VtgChnl&);
        bool (*applied)(const CSvtgCh&, const CSvtgCmn&);
    } const cases[] = {
        {"pitch delay", VtgField::PegDelay, [](VtgChnl& c) { c.peg.delay = 10; },
         [](const CSvtgCh& h, const CSvtgCmn&) { return h.peg.delay == 4410; }},
        {"pitch rate 2", VtgField::PegRate2, [](VtgChnl& c) { c.peg.rate[1] = 40; },
         [](const CSvtgCh& h, const CSvtgCmn& m) { return h.peg.rate[1] == std::max(1, int(m.decayStep[40])); }},
        {"pitch release rate", VtgField::PegReleaseRate, [](VtgChnl& c) { c.peg.releaseRate = 33; },
         [](const CSvtgCh& h, const CSvtgCmn& m) { return h.peg.releaseRate == std::max(1, int(m.decayStep[33])); }},
        {"pitch level 1", VtgField::PegLevel1, [](VtgChnl& c) { c.peg.level[0] = 300; },
         [](const CSvtgCh& h, const CSvtgCmn&) { return h.peg.level[0] == 300 * 4096 / 75; }},
        {"pitch release level", VtgField::PegReleaseLevel, [](VtgChnl& c) { c.peg.releaseLevel = -300; },
         [](const CSvtgCh& h, const CSvtgCmn&) { return h.peg.releaseLevel == -300 * 4096 / 75; }},
        {"filter rate 3", VtgField::FegRate3, [](VtgChnl& c) { c.feg.rate[2] = 12; },
         [](const CSvtgCh& h, const CSvtgCmn& m) { return h.feg.rate[2] == std::max(1, int(m.decayStep[12])); }},
        {"filter level 3", VtgField::FegLevel3, [](VtgChnl& c) { c.feg.level[2] = 300; },
         [](const CSvtgCh& h, const CSvtgCmn&) { return h.feg.level[2] == 300 * 4096 / 75; }},
        {"pitch offset", VtgField::PegPitchOffset, [](VtgChnl& c) { c.peg.pitchOffset = 300; },
         [](const CSvtgCh& h, const CSvtgCmn&) { return h.pegPitchOffset == 300 * 4096 / 75; }},
        {"glide rate", VtgField::GlideRate, [](VtgChnl& c) { c.glide.rate = 90; },
         [](const CSvtgCh& h, const CSvtgCmn& m) { return h.glideRate == m.glideStep[90]; }},
        {"glide offset", VtgField::GlideOffset, [](VtgChnl& c) { c.glide.offset = -1200; },
         [](const CSvtgCh& h, const CSvtgCmn&) { return h.glideOffset == -1200 * 4096 / 75; }},
        {"filter glide", VtgField::FilterGlide, [](VtgChnl& c) { c.filter.glide = 5; },
         [](const CSvtgCh& h, const CSvtgCmn& m) { return h.dcf.glideStep == int32_t(m.decayStep[5] / 16); }},
    };
    for (const Case& c : cases) {
        c.write(*rec);
        ASSERT_FALSE(c.applied(ch, cmn)) << c.what << " before its setter";
        r.m->Set(rec, c.field);
        EXPECT_TRUE(c.applied(ch, cmn)) << c.what;
    }
    // The pitch offset moves the pitch the oscillator plays: 300 cents up.
    rec->glide.on = 0;
    rec->peg.pitchOffset = 0;
    rec->peg.on = 0;
    r.play(rec);
    r.blocks(1);
    const int32_t plain = r.ch(rec).curOsc->step;
    rec->peg.pitchOffset = 300;
    r.m->Set(rec, VtgField::PegPitchOffset);
    r.blocks(1);
    EXPECT_NEAR(double(r.ch(rec).curOsc->step) / plain, std::pow(2.0, 0.25), 1e-3);
    // Without a glide the glide setters change nothing.
    const int32_t rate = r.ch(rec).glideRate, offset = r.ch(rec).glideOffset;
    rec->glide.rate = 3;
    rec->glide.offset = 900;
    r.m->Set(rec, VtgField::GlideRate);
    r.m->Set(rec, VtgField::GlideOffset);
    EXPECT_EQ(r.ch(rec).glideRate, rate);
    EXPECT_EQ(r.ch(rec).glideOffset, offset);
    // A voice that fades after Detach takes no setter.
    CSvtgCh& old = r.ch(rec);
    r.m->Rebind(rec, 100);
    ASSERT_EQ(old.state, 6u);
    VtgChnl* fading = old.param;
    fading->peg.level[0] = 900;
    old.Apply(VtgField::PegLevel1);
    EXPECT_NE(old.peg.level[0], 900 * 4096 / 75);
}

TEST(SvtgRenderer, RebindListRebindsEachEntryInOrder) {
    Rig r;
    VtgChnl* a = r.record(5);
    VtgChnl* b = r.record(6);
    r.play(a);
    r.play(b);
    const CSvtgModel::RebindEntry list[] = {{a, 30, 0}, {nullptr, 1, 0}, {b, 40, 7}};
    r.m->RebindList(list, 3);
    EXPECT_EQ(r.m->boundChannel(a), 32);
    EXPECT_EQ(r.m->boundChannel(b), 33);
    EXPECT_EQ(a->aegReleaseRate, 30);
    EXPECT_EQ(b->aegReleaseRate, 40);
    EXPECT_EQ(r.m->channelState(5), kChFading);
    EXPECT_EQ(r.m->channelState(32), 2u);
    r.m->RebindList(list, 1);
    EXPECT_EQ(r.m->boundChannel(a), 34);
    r.m->RebindList(nullptr, 3);  // nothing
}

TEST(SvtgRenderer, FrameCounterAndTableLookups) {
    Rig r;
    r.blocks(3);
    EXPECT_EQ(r.m->FrameCounter(0), 192);
    EXPECT_EQ(r.m->FrameCounter(1), 192);
    EXPECT_EQ(r.m->FrameCounter(0), 0);
    r.blocks(1025);  // 65600 frames: the counter keeps 16 bits
    EXPECT_EQ(r.m->FrameCounter(0), 64);

    const SvtgTableSet& t = kSvtgTables;
    auto v = [](float x) { return static_cast<int>(x); };           // a value as the lookup answers it
    auto up = [](float x) { return static_cast<int>(std::ceil(x)); };  // the least integer at or above
    struct Case {
        int slot, argument, want;
    } const cases[] = {
        {90, 0, 873373},          {90, 127, 129},              {90, 128, 0},  {90, -1, 0},
        {92, 0, 8388096},         {92, 1, 7456085},            {94, 1, 7456085}, {94, 9, v(t.C[9])},
        {96, 1, 7456085},         {98, 5, v(t.B[5])},
        {91, 873373, 0},          {91, 873372, 1},             {91, up(t.A[40]), 40}, {91, 1 << 30, 0},
        {93, up(t.B[100]), 100},   {95, up(t.C[60]), 60},
        {91, v(t.A[126]) - 1, 127},  // below entry 126: none
        {89, 1, 0},               {100, 1, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(r.m->TableLookup(k.slot, k.argument), k.want) << k.slot << " " << k.argument;
    // 97 and 99 answer as 93.
    for (int v : {0, 5, 1 << 20}) {
        EXPECT_EQ(r.m->TableLookup(97, v), r.m->TableLookup(93, v));
        EXPECT_EQ(r.m->TableLookup(99, v), r.m->TableLookup(93, v));
    }
}

}  // namespace

namespace {

TEST(SvtgSetters, EveryFieldStoresIntoItsOwnBytes) {
    constexpr int kFields = int(VtgField::FilterGlide) + 1;
    std::vector<std::vector<bool>> masks;
    for (int f = 0; f < kFields; ++f) {
        alignas(VtgChnl) unsigned char before[sizeof(VtgChnl)] = {}, after[sizeof(VtgChnl)];
        std::memcpy(after, before, sizeof before);
        auto* rec = reinterpret_cast<VtgChnl*>(after);
        ASSERT_TRUE(VtgStore(*rec, VtgField(f), 77)) << f;
        std::vector<bool> mask(sizeof(VtgChnl));
        bool any = false;
        for (size_t i = 0; i < sizeof(VtgChnl); ++i) any |= (mask[i] = before[i] != after[i]);
        EXPECT_TRUE(any) << "field " << f << " stores nothing";
        for (size_t g = 0; g < masks.size(); ++g)
            for (size_t i = 0; i < mask.size(); ++i)
                ASSERT_FALSE(mask[i] && masks[g][i]) << "fields " << g << " and " << f << " share byte " << i;
        masks.push_back(mask);
    }
    // A second filter element has its own fields; a second LFO block there is none.
    VtgChnl rec;
    EXPECT_TRUE(VtgStore(rec, VtgField::FilterCutoff, 3000, 1));
    EXPECT_EQ(rec.filter1.cutoff, 3000);
    EXPECT_NE(rec.filter.cutoff, 3000);
    EXPECT_FALSE(VtgStore(rec, VtgField::LfoVoicePitch, 10, 1));
    EXPECT_FALSE(VtgStore(rec, VtgField::Level, 10, 1));
    EXPECT_FALSE(VtgStore(rec, VtgField::FilterCutoff, 10, 2));
}

TEST(SvtgSetters, ValueSettersStoreThenApply) {
    Rig r;
    VtgChnl* rec = r.record(0);
    rec->feg.on = 1;
    r.play(rec);
    CSvtgCh& ch = r.ch(rec);
    r.m->SetValue(rec, VtgField::Level, 16);
    EXPECT_EQ(rec->level, 16);
    EXPECT_EQ(ch.outLevelTarget, float(0x10000));
    r.m->SetValue(rec, VtgField::LfoCtrlPitch, 75);
    EXPECT_EQ(ch.lfo.pitchBase, 4096);
    r.m->SetValue(rec, VtgField::FegLevel3, 300);
    EXPECT_EQ(ch.feg.level[2], 300 * 4096 / 75);
    const int32_t target = ch.dcf.target;
    r.m->SetValue(rec, VtgField::FilterCutoff, 6000, 1);
    EXPECT_EQ(rec->filter1.cutoff, 6000);
    EXPECT_EQ(ch.dcf.target, target);
    r.m->SetValue(rec, VtgField::FilterCutoff, 12000);
    EXPECT_EQ(ch.dcf.target, 12000 * 65536 / 1200);
}

}  // namespace
