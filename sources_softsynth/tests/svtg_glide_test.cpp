// Portamento and the pitch function: a glide of one octave takes table D's
// time for its rate index at 44 100 and 48 000 Hz and doubles the
// oscillator's step on the way, a glide whose target is its start is reached
// at once, no glide reports reached 2, and the pitch function clamps or folds
// by whole octaves into +-8 octaves.
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/renderer/SvtgUnitOsc.h"
#include "sources_softsynth/SvtgTables.h"
#include "sources_softsynth/tests/support/KeyOnStandIn.h"
#include "sources_softsynth/tests/support/ModelRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

using namespace ksyn::spcm::svtg;
using ksyn::spcm::svtg::SQV048::CSvtgModel;

struct Voice : nwtest::ModelRig {
    std::vector<int16_t> data = std::vector<int16_t>(4098, 1000);
    VtgChnl* rec = nullptr;
    Voice(float rate, int on, int offset, int target, int glideRate) : ModelRig(rate) {
        rec = m->GetRecord(0);
        nwtest::LoopRecordStandIn(rec, data.data(), 4096);
        rec->glide.on = static_cast<uint8_t>(on);
        rec->glide.offset = static_cast<int16_t>(offset);
        rec->glide.target = static_cast<int16_t>(target);
        rec->glide.rate = static_cast<int16_t>(glideRate);
        play(rec);
    }
    CSvtgCh& ch() { return ModelRig::ch(rec); }
};

TEST(SvtgGlide, AnOctaveTakesTheRateTableTime) {
    struct Case {
        float rate;
        int index;
        int offset, target;
    } const cases[] = {
        {44100.0f, 40, -1200, 0}, {44100.0f, 80, 1200, 0}, {48000.0f, 60, -1200, 0},
        {48000.0f, 200, -1200, 0},  // a damaged rate index glides as 127
    };
    for (const Case& c : cases) {
        Voice v(c.rate, 1, c.offset, c.target, c.index);
        CSvtgCh& ch = v.ch();
        ASSERT_TRUE(ch.glideActive);
        ASSERT_EQ(ch.glideReached, 0);
        v.block();
        const double firstStep = ch.curOsc->step;
        int blocks = 1;
        while (!ch.glideReached && blocks < 1000000) {
            v.block();
            ++blocks;
        }
        // The step a block is whole units of 1/65536 octave, truncated from
        // an octave in table D's time.
        const double seconds = kSvtgTables.D[std::min(c.index, 127)];
        const double step = std::max(1.0, std::floor(kBlock * 65536.0 / c.rate / seconds));
        EXPECT_EQ(blocks, std::ceil(65536.0 / step)) << "rate " << c.rate << " index " << c.index;
        EXPECT_NEAR(blocks, seconds * c.rate / kBlock, seconds * c.rate / kBlock * 0.05 + 1.5);
        EXPECT_EQ(ch.glideOffset, 0);
        // One octave up (from below) or down (from above) on the way.
        if (blocks < 100) continue;
        const double ratio = ch.curOsc->step / firstStep;
        EXPECT_NEAR(ratio, c.offset < 0 ? 2.0 : 0.5, c.offset < 0 ? 0.02 : 0.005)
            << "rate " << c.rate << " index " << c.index;
    }
}

TEST(SvtgGlide, TargetAtTheStartAndNoGlide) {
    Voice same(44100.0f, 1, 300, 300, 40);
    EXPECT_EQ(same.ch().glideReached, 1);
    Voice off(44100.0f, 0, 300, 0, 40);
    EXPECT_FALSE(off.ch().glideActive);
    EXPECT_EQ(off.ch().glideReached, 2);
    EXPECT_EQ(off.ch().glideOffset, 0);
    // Offsets beyond 13200 cents start at 13200.
    Voice far(44100.0f, 1, 30000, 0, 40);
    EXPECT_EQ(far.ch().glideOffset, 13200 * 4096 / 75);
}

TEST(SvtgGlide, PitchFunctionClampsOrFoldsByOctaves) {
    struct Case {
        int32_t in, clamped, folded;
    } const cases[] = {
        {0x12345, 0x12345, 0x12345},      {0x80000, 0x80000, 0x80000},   {0x80001, 0x80000, 0x70001},
        {0x95000, 0x80000, 0x75000},      {0xA0000, 0x80000, 0x80000},   {-0x80000, -0x80000, -0x80000},
        {-0x80001, -0x80000, -0x70001},   {-0xA0000, -0x80000, -0x80000}, {-0xB8000, -0x80000, -0x78000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CSvtgCh::PitchFunction(c.in, false), c.clamped) << std::hex << c.in;
        EXPECT_EQ(CSvtgCh::PitchFunction(c.in, true), c.folded) << std::hex << c.in;
    }
}

}  // namespace
