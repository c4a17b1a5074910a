// Voice channels and their binding: delayed start, LFO delay and rate, level
// codes, Detach and the fast release, the one-shot end, Rebind with free and
// with busy channels, record indexes from a damaged table limited to their
// tables, and no allocation inside a render call (global operator new and
// delete are counted while the test marks its thread as rendering).
#include "sources_softsynth/renderer/LevelCode.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/tests/support/KeyOnStandIn.h"
#include "sources_softsynth/tests/support/ModelRig.h"
#include "sources_softsynth/tests/support/RenderAllocCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

namespace {
std::atomic<int>& gRenderAllocs = nwtest::gRenderAllocs;
}  // namespace

namespace {

using namespace ksyn::spcm::svtg;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

struct Voice : nwtest::ModelRig {
    std::vector<int16_t> data;
    Voice() {
        data.resize(4098);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<int16_t>(8000 * std::sin(0.05 * double(i)));
    }
    VtgChnl* record(int r, bool oneShot = false, int32_t len = 4096) {
        VtgChnl* rec = m->GetRecord(r);
        nwtest::LoopRecordStandIn(rec, data.data(), len, oneShot);
        return rec;
    }
    // One block: the energy of its mix.
    double block() {
        ModelRig::block();
        double e = 0;
        for (float v : mix) e += double(v) * v;
        return e;
    }
};

TEST(SvtgLevelCode, HalfGainIsOneOctaveOfAttenuation) {
    EXPECT_EQ(LevelGain(0x10000), 0.5f);
    EXPECT_EQ(GainLevel(0.5f), 0x10000);
    EXPECT_EQ(ParamLevel(16), 0x10000);
    EXPECT_EQ(ParamLevel(255), kLevelSilent);
    for (int32_t c : {1, 0x1234, 0x10000, 0x7ABCD, 0xFF000}) EXPECT_EQ(GainLevel(LevelGainExact(c)), c) << c;
}

// A gain that is not a number (a filter or envelope gone wrong) reads as
// silence; it must never hang the search for its octave.
TEST(SvtgLevelCode, ANanGainIsSilence) {
    EXPECT_EQ(GainLevel(std::nan("")), 0xFFFFF);
    EXPECT_EQ(GainLevel(-0.25), 0xFFFFF);
    EXPECT_EQ(GainLevel(1.0 / 0.0), 0);
}

TEST(SvtgChannel, DelayedStartSoundsInBlock1034) {
    Voice v;
    VtgChnl* rec = v.record(0);
    rec->delayTime = 150;
    v.play(rec);
    for (int b = 1; b <= 1033; ++b) {
        ASSERT_EQ(v.block(), 0.0) << b;
        ASSERT_EQ(v.m->channelState(0), kChWaiting) << b;
    }
    EXPECT_GT(v.block(), 0.0);
    EXPECT_EQ(v.m->channelState(0), kChRunning);
    EXPECT_EQ(v.m->CountRunning(), 1);
}

TEST(SvtgChannel, LfoDepthWaitsOutItsDelayAndRunsAtTheQuantisedRate) {
    Voice v;
    VtgChnl* rec = v.record(0);
    rec->lfoDelay = 10;
    rec->lfo.speed = 600;
    rec->lfo.voicePitch = 50;
    v.play(rec);
    CSvtgCh& ch = v.ch(rec);
    for (int b = 1; b <= 68; ++b) {
        v.block();
        ASSERT_EQ(ch.lfoDepth, 0.0f) << b;
    }
    v.block();
    EXPECT_EQ(ch.lfoDepth, 1.0f);
    // Period: count phase wraps over many blocks.
    const double r = LfoQuantisedRate(600);
    ASSERT_NEAR(r, 0.5546875, 1e-12);
    const double hz = LfoRateHz(r);
    int wraps = 0, first = -1, last = -1;
    uint32_t prev = ch.lfo.phase;
    for (int b = 0; b < 44100 / 64 * 10; ++b) {
        v.block();
        if (ch.lfo.phase < prev) {
            if (first < 0) first = b;
            last = b;
            ++wraps;
        }
        prev = ch.lfo.phase;
    }
    ASSERT_GT(wraps, 10);
    const double measured = (wraps - 1) / ((last - first) * 64.0 / 44100.0);
    EXPECT_NEAR(measured, hz, hz * 0.005);
    EXPECT_NEAR(hz, 5.972, 0.001);
}

TEST(SvtgChannel, DetachFadesASoundingVoiceAndFreesItWhenTheFadeEnds) {
    Voice v;
    VtgChnl* rec = v.record(0);
    v.play(rec);
    for (int b = 0; b < 20; ++b) v.block();
    CSvtgCh& ch = v.ch(rec);
    ASSERT_EQ(ch.state, 2u);
    EXPECT_EQ(ch.Detach(), kChFading);
    EXPECT_EQ(ch.egStage, 10);  // the linear fast release
    uint32_t r = kChFading;
    int blocks = 0;
    while (r == kChFading && blocks < 10000) {
        v.m->common().BeginBlock();
        r = ch.Render();
        v.m->common().Flush();
        ++blocks;
        if (r == kChFading) {
            ASSERT_NE(ch.egStage, 11);
        }
    }
    EXPECT_EQ(r, kChFree);
    EXPECT_EQ(ch.state, 0u);
    EXPECT_GT(blocks, 1);
    // Idle, waiting or ended channels are freed at once.
    EXPECT_EQ(ch.Detach(), kChFree);
}

TEST(SvtgChannel, OneShotEndForcesTheReleaseOnceAndStaysBound) {
    Voice v;
    VtgChnl* rec = v.record(3, true, 1000);
    v.play(rec);
    CSvtgCh& ch = v.ch(rec);
    int forced = 0;
    bool wasEnded = false;
    for (int b = 0; b < 400; ++b) {
        v.block();
        if (ch.oscEnded && !wasEnded) ++forced;
        wasEnded = ch.oscEnded;
        if (ch.oscEnded && ch.state == 2) {
            EXPECT_EQ(ch.egStage, 10);
        }
    }
    EXPECT_EQ(forced, 1);
    EXPECT_EQ(ch.state, 3u);
    EXPECT_EQ(v.m->boundChannel(rec), 3);
    EXPECT_EQ(v.m->channelState(3), kChWaiting);
    EXPECT_EQ(ch.GetStatus(), 1);
}

// The loop's tuning applies once the position is inside the loop, at a pitch
// that stands still, and a new key-on's wave brings its own tuning at the
// same pitch. Steps are 1/32768 sample a frame; 64 tuning units are 1/32
// octave (the pitch table's step rounds it down by at most 1/4096).
TEST(SvtgChannel, StepTakesTheLoopTuningOnEnteringTheLoopAndAtEachKeyOn) {
    const double kUp = 32768.0 * std::exp2(1.0 / 32), kDown = 32768.0 * std::exp2(-1.0 / 32);
    struct Case {
        int32_t loopStart;
        int8_t tune;
        double before, inside;  // the step ahead of the loop and in it
    } cases[] = {{1000, 64, 32768.0, kUp}, {0, -64, kDown, kDown}, {640, 0, 32768.0, 32768.0}, {0, 64, kUp, kUp}};
    Voice v;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tune);
        VtgChnl* rec = v.record(2, false, 2000);
        rec->wave.data = v.data.data() + c.loopStart;
        rec->wave.loopStart = c.loopStart;
        rec->wave.loopTune = c.tune;
        rec->pitch = 0;
        v.play(rec);
        CSvtgCh& ch = v.ch(rec);
        int before = 0, inside = 0;
        for (int b = 0; b < 40; ++b) {
            const bool looped = ch.curOsc->pos >= 0;  // the position this block starts from
            v.block();
            const double want = looped ? c.inside : c.before;
            EXPECT_NEAR(ch.curOsc->step, want, want / 4096) << "block " << b;
            ++(looped ? inside : before);
        }
        EXPECT_EQ(before, c.loopStart / kBlock + (c.loopStart % kBlock != 0));
        EXPECT_GT(inside, 20);
    }
}

TEST(SvtgRenderer, RebindMovesARecordOrReusesItsChannelWhenAllAreBusy) {
    Voice v;
    VtgChnl* rec = v.record(5);
    v.play(rec);
    v.block();
    ASSERT_EQ(v.m->boundChannel(rec), 5);
    v.m->Rebind(rec, 64);
    EXPECT_EQ(v.m->boundChannel(rec), 32);
    EXPECT_EQ(v.m->channelState(32), 2u);
    EXPECT_EQ(v.m->channelState(5), kChFading);  // the old note fades on its own

    Voice busy;
    VtgChnl* r = busy.record(7);
    busy.play(r);
    for (int c = 0; c < 64; ++c)
        if (busy.m->channelState(c) == 0) busy.m->channelState(c) = kChWaiting;
    busy.m->Rebind(r, 64);
    EXPECT_EQ(busy.m->boundChannel(r), 7);
    EXPECT_EQ(busy.m->channelState(7), 2u);
    EXPECT_EQ(busy.ch(r).state, 0u);
}

TEST(SvtgChannel, RecordIndexesFromADamagedTableStayInsideTheirTables) {
    Voice v;
    VtgChnl* rec = v.record(0);
    rec->aegAttackRate = 300;
    rec->aegDecay1Rate = -5;
    rec->aegDecay2Rate = 32000;
    rec->aegDecay3Rate = 999;
    rec->aegReleaseRate = 60000;
    rec->levelRate = -100;
    rec->filter.glide = 500;
    rec->filter.resonance = -30000;
    rec->lfo.speed = -7;
    rec->delayTime = 32767;
    rec->lfoDelay = -3;
    rec->lfoFade = 30000;
    v.play(rec);
    v.block();
    CSvtgCh& ch = v.ch(rec);
    const CSvtgCmn& c = v.m->common();
    EXPECT_EQ(ch.egAttackStep, c.attackStep[127]);
    EXPECT_EQ(ch.egDecay1Step, c.decayStep[1]);
    EXPECT_EQ(ch.egDecay2Step, c.decayStep[127]);
    EXPECT_EQ(ch.egDecay3Step, c.decayStep[127]);
    EXPECT_EQ(ch.outLevelRate, c.decayStep[0]);
    EXPECT_EQ(ch.delayLen, 20 * 44100);
    ch.KeyOff();
    EXPECT_EQ(ch.egReleaseParam, 127);
}

TEST(SvtgChannel, ConnectionPanAndSendsPickTheOutputLanes) {
    // connection, pan left, pan right, send 0, send 3: which of the eight lanes sound.
    struct Case {
        int32_t connection;
        int16_t panL, panR, send0, send3;
        bool lanes[8];
    } cases[] = {
        {0, 0, 0, 0, 0, {true, true, true, true, true, true, true, true}},
        {1, 0, 0, 0, 0, {true, true, true, true, true, true, false, false}},
        {2, 0, 0, 0, 0, {false, false, false, false, false, false, true, true}},
        {7, 0, 0, 0, 0, {false, false, false, false, false, false, false, false}},
        {0, 255, 0, 0, 0, {false, true, false, true, false, true, false, true}},
        {0, 0, 0, 255, 255, {false, false, true, true, true, true, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "connection " << c.connection << " pan " << c.panL << " sends " << c.send0);
        Voice v;
        VtgChnl* rec = v.record(0);
        rec->connection = c.connection;
        rec->panLeft = c.panL;
        rec->panRight = c.panR;
        rec->send[0] = c.send0;
        rec->send[3] = c.send3;
        v.play(rec);
        double energy[8] = {};
        for (int b = 0; b < 40; ++b) {
            v.block();
            for (int l = 0; l < 8; ++l)
                for (int f = 0; f < kBlock; ++f) energy[l] += double(v.mix[l * kBlock + f]) * v.mix[l * kBlock + f];
        }
        for (int l = 0; l < 8; ++l) EXPECT_EQ(energy[l] > 0.0, c.lanes[l]) << "lane " << l;
    }
}

TEST(SvtgRenderer, SixtyFourSoundingVoicesRenderWithoutAllocating) {
    Voice v;
    // Each record plays one note and, rebound, a second one: the first
    // fades while the second starts.
    for (int r = 0; r < 32; ++r) {
        VtgChnl* rec = v.record(r);
        rec->pitch = static_cast<int16_t>(r * 37);
        v.play(rec);
    }
    v.block();
    for (int r = 0; r < 32; ++r) {
        v.m->Rebind(v.m->GetRecord(r), 10);
        v.play(v.m->GetRecord(r));
    }
    v.block();
    EXPECT_EQ(v.m->CountRunning(), 32);
    int rendered = 0;
    for (int c = 0; c < 64; ++c) rendered += (v.m->channelState(c) & 0x80000000u) != 0;
    EXPECT_EQ(rendered, 64);
    gRenderAllocs = 0;
    nwtest::SetRendering(true);
    for (int b = 0; b < 200; ++b) v.m->Render();
    for (int r = 0; r < 32; ++r) v.m->KeyOff(v.m->GetRecord(r));
    for (int b = 0; b < 200; ++b) v.m->Render();
    nwtest::SetRendering(false);
    EXPECT_EQ(gRenderAllocs.load(), 0);
}

}  // namespace
