// The LFO unit's thirteen wave types: the pitch, amplitude and filter wave
// values at chosen phases (worked out by hand from the saw, triangle, square
// and sine formulas with each type's offsets and scales), codes outside 0-12,
// and sample and hold: a value that changes only when the top two phase bits
// change, differs between channels and runs at half the rate of its speed;
// the start phase (key sync) and the per-channel phase offset, polarity
// flags, the depth sums with their limits, the amplitude depth glide (down to
// no depth too), and the renderer's LFO setters reaching a sounding channel.
#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/SvtgLfo.h"
#include "sources_softsynth/renderer/SvtgModel.h"
#include "sources_softsynth/tests/support/ModelRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

namespace {

using namespace ksyn::spcm::svtg;

struct Unit : nwtest::CommonRig {
    VtgLfo block;
    CSvtgUnitLfo lfo;
    explicit Unit(int wave, int speed = 0, int index = 0, bool configure = true) {
        block.wave = wave;
        block.speed = speed;
        lfo.Setup(cmn.get(), index);
        if (configure) lfo.Configure(&block);
    }
    // The 20-bit phase in degrees.
    double degrees() const { return (lfo.phase >> 12) * 360.0 / 1048576.0; }
};

constexpr double CentsOf(int32_t code) { return code * 75.0 / 4096.0; }

TEST(SvtgLfo, WaveTypesGiveTheirPitchAmplitudeAndFilterValues) {
    constexpr double e = 1.0 / 524288;  // one step of a triangle
    struct Case {
        int wave;
        uint32_t phase20;
        double pitch, amp, filter;
    } const cases[] = {
        // saw 0: offsets 0x80000 on all three; amplitude and filter fall
        {0, 0x00000, 0.0, 0.5, 0.5},
        {0, 0x40000, 0.25, 0.25, 0.25},
        {0, 0xC0000, -0.25, 0.75, 0.75},
        // saw 5 and 9: amplitude and filter rise from 0 at phase 0
        {5, 0x00000, 0.0, 0.0, 0.0},
        {5, 0x40000, 0.25, 0.25, 0.25},
        {9, 0xC0000, -0.25, 0.75, 0.75},
        // triangle 1: pitch from 0 up; amplitude and filter a quarter behind
        {1, 0x00000, 0.0, 0.5 - e, 0.5 - e},
        {1, 0x40000, 0.5 - e, 0.0, 0.0},
        {1, 0xC0000, -0.5, 1.0 - e, 1.0 - e},
        // triangle 6 and 10: amplitude and filter from 0 up
        {6, 0x00000, 0.0, 0.0, 0.0},
        {6, 0x40000, 0.5 - e, 0.5, 0.5},
        {10, 0x80000, -e, 1.0 - e, 1.0 - e},
        // square 2, 7, 11: pitch high in the first half, amplitude low
        {2, 0x00000, 0.5, 0.0, 0.0},
        {7, 0x7FFFF, 0.5, 0.0, 0.0},
        {11, 0x80000, -0.5, 1.0, 1.0},
        // sine 4: amplitude and filter inverted around 0.5
        {4, 0x00000, 0.0, 0.5, 0.5},
        {4, 0x40000, 0.5, 0.0, 0.0},
        {4, 0xC0000, -0.5, 1.0, 1.0},
        // codes outside 0-12 play saw 0
        {13, 0x40000, 0.25, 0.25, 0.25},
        {-1, 0xC0000, -0.25, 0.75, 0.75},
    };
    for (const Case& c : cases) {
        Unit u(c.wave);
        u.lfo.phase = c.phase20 << 12;
        float w[3];
        u.lfo.Values(w);
        EXPECT_NEAR(w[0], c.pitch, 1e-6) << "wave " << c.wave << " phase " << std::hex << c.phase20;
        EXPECT_NEAR(w[1], c.amp, 1e-6) << "wave " << c.wave << " phase " << std::hex << c.phase20;
        EXPECT_NEAR(w[2], c.filter, 1e-6) << "wave " << c.wave << " phase " << std::hex << c.phase20;
    }
}

TEST(SvtgLfo, SampleAndHoldChangesOnlyAtQuarterCycles) {
    for (int wave : {3, 8, 12}) {
        Unit u(wave, 2000);
        ASSERT_GT(u.lfo.increment, 0u);
        std::set<float> seen;
        float w[3];
        u.lfo.Values(w);
        float held = w[0];
        int changes = 0, quarters = 0;
        for (int b = 0; b < 4000; ++b) {
            const uint32_t before = u.lfo.phase;
            u.lfo.Tick(1.0f);  // moves the phase
            const bool quarter = ((before ^ u.lfo.phase) >> 30) != 0;
            u.lfo.Values(w);
            ASSERT_GE(w[0], -0.5f) << wave;
            ASSERT_LE(w[0], 0.5f) << wave;
            // Amplitude and filter hold the inverted value around 0.5.
            ASSERT_NEAR(w[1], 0.5 - w[0], 1e-6) << wave;
            ASSERT_NEAR(w[2], 0.5 - w[0], 1e-6) << wave;
            if (!quarter) {
                ASSERT_EQ(w[0], held) << "wave " << wave << " block " << b;
            } else {
                ++quarters;
                if (w[0] != held) ++changes;
            }
            held = w[0];
            seen.insert(w[0]);
        }
        EXPECT_GT(quarters, 20) << wave;
        EXPECT_GE(changes, quarters - 1) << wave;  // a new random value each time
        EXPECT_GT(seen.size(), 20u) << wave;
    }
    // Each channel has its own random source.
    Unit a(3, 2000, 0), b(3, 2000, 1);
    float wa[3], wb[3];
    a.lfo.Values(wa);
    b.lfo.Values(wb);
    EXPECT_NE(wa[0], wb[0]);
}

TEST(SvtgLfo, TypeThreeRunsAtHalfItsSpeed) {
    // Only type 3 halves the rate before quantising: (600 + 1) / 2 = 300.
    EXPECT_EQ(Unit(3, 600).lfo.increment, Unit(0, 300).lfo.increment);
    EXPECT_EQ(Unit(8, 600).lfo.increment, Unit(0, 600).lfo.increment);
    EXPECT_NE(Unit(3, 600).lfo.increment, Unit(0, 600).lfo.increment);
}

TEST(SvtgLfo, KeySyncStartsAtTheStartPhaseAndFreeRunningUnitsAtTheirOffset) {
    struct Case {
        int index;
        double degrees;
    } const cases[] = {{0, 0}, {2, 30}, {9, 90}, {17, 180}, {33, 330}, {35, 330}, {40, 330}, {255, 330}};
    for (const Case& c : cases) {
        Unit u(4, 600, 7, false);
        u.block.startPhase = static_cast<uint8_t>(c.index);
        u.lfo.phase = 0x12345678;  // whatever the last note left
        u.lfo.Configure(&u.block);
        EXPECT_NEAR(u.degrees(), c.degrees, 1e-3) << "start phase index " << c.index;
    }
    // Without key sync the phase runs on, each key-on adding the unit's
    // offset of 65 degrees per channel number: channel 2 starts 130 degrees
    // after channel 0, and moves 130 more at its next key-on.
    Unit a(4, 0, 0, false), b(4, 0, 2, false);
    a.block.keySync = b.block.keySync = 0;
    a.block.startPhase = b.block.startPhase = 17;  // not used
    a.lfo.phase = b.lfo.phase = 0;
    a.lfo.Configure(&a.block);
    b.lfo.Configure(&b.block);
    EXPECT_NEAR(a.degrees(), 0.0, 1e-3);
    EXPECT_NEAR(b.degrees(), 130.0, 1e-3);
    b.lfo.Configure(&b.block);
    EXPECT_NEAR(b.degrees(), 260.0, 1e-3);
}

TEST(SvtgLfo, PolarityFlagsInvertEachOutputAroundItsBias) {
    struct Case {
        int wave;
        uint32_t phase20;
    } const cases[] = {{0, 0x40000}, {1, 0x20000}, {2, 0x10000}, {4, 0x40000}, {5, 0xC0000}, {10, 0x60000}};
    for (const Case& c : cases) {
        Unit plain(c.wave);
        float w[3];
        plain.lfo.phase = c.phase20 << 12;
        plain.lfo.Values(w);
        for (int k = 0; k < 3; ++k) {
            Unit flipped(c.wave, 0, 0, false);
            flipped.block.invert[k] = 1;
            flipped.lfo.Configure(&flipped.block);
            flipped.lfo.phase = c.phase20 << 12;
            float f[3];
            flipped.lfo.Values(f);
            const double bias = k == 0 ? 0.0 : 0.5;
            for (int j = 0; j < 3; ++j) {
                const double want = j == k ? 2 * bias - w[j] : w[j];
                EXPECT_NEAR(f[j], want, 1e-6) << "wave " << c.wave << " flag " << k << " output " << j;
            }
            EXPECT_NE(f[k], w[k]) << "wave " << c.wave << " flag " << k;
        }
    }
}

TEST(SvtgLfo, DepthsAddTheControllerBaseAndTheScaledVoiceDepthWithinTheirLimits) {
    // Sine at a quarter cycle: the pitch wave is +0.5; at three quarters the
    // amplitude and filter waves are 1.0. So the pitch output is half its
    // depth, the other two their whole depth.
    struct Case {
        const char* what;
        int ctrl, voice, max;
        uint8_t scaled;
        float x;
        double pitchCents, ampUnits, filterCents;  // expected outputs
    } const cases[] = {
        {"voice depth at full scale", 0, 100, 4800, 1, 1.0f, 50, 100, 100},
        {"voice depth follows the fade-in", 0, 100, 4800, 1, 0.25f, 12.5, 25, 25},
        {"an unscaled voice depth ignores it", 0, 100, 4800, 0, 0.25f, 50, 100, 100},
        {"the controller depth is never scaled", 40, 100, 4800, 1, 0.0f, 20, 40, 40},
        {"the sum stops at the maximum", 120, 100, 200, 1, 1.0f, 100, 200, 200},
        {"a negative sum gives no depth", -200, 100, 4800, 1, 1.0f, 0, 0, 0},
        {"a negative voice depth counts as 0", 30, -100, 4800, 1, 1.0f, 15, 30, 30},
    };
    for (const Case& c : cases) {
        Unit u(4, 0, 0, false);
        u.block.ctrlPitch = u.block.ctrlFilter = static_cast<int16_t>(c.ctrl);
        u.block.ctrlAmp = static_cast<int16_t>(std::clamp(c.ctrl, -255, 255));
        u.block.voicePitch = u.block.voiceFilter = static_cast<int16_t>(c.voice);
        u.block.voiceAmp = static_cast<int16_t>(std::clamp(c.voice, -255, 255));
        u.block.maxPitch = u.block.maxFilter = static_cast<int16_t>(c.max);
        u.block.maxAmp = static_cast<int16_t>(std::min(c.max, 255));
        for (uint8_t& s : u.block.scaled) s = c.scaled;
        u.lfo.Configure(&u.block);
        u.lfo.phase = 0x40000u << 12;
        u.lfo.Tick(c.x);
        EXPECT_NEAR(CentsOf(u.lfo.outputs[0]), c.pitchCents, 0.05) << c.what;
        u.lfo.phase = 0xC0000u << 12;
        u.lfo.Tick(c.x);
        EXPECT_NEAR(u.lfo.outputs[1] / 4096.0, c.ampUnits, 0.01) << c.what;
        EXPECT_NEAR(CentsOf(u.lfo.outputs[2]), c.filterCents, 0.05) << c.what;
        EXPECT_NEAR(CentsOf(u.lfo.outputs[3]), c.filterCents / 2, 0.05) << c.what;
    }
    // The pitch limit is 2400 cents whatever the record asks.
    Unit u(4, 0, 0, false);
    u.block.ctrlPitch = 2400;
    u.block.voicePitch = 2400;
    u.block.maxPitch = 9000;
    u.lfo.Configure(&u.block);
    u.lfo.phase = 0x40000u << 12;
    u.lfo.Tick(1.0f);
    EXPECT_NEAR(CentsOf(u.lfo.outputs[0]), 1200, 0.05);
}

// Sample and hold draws on schedule while every depth is zero, so that a
// depth raised later plays the value a unit with depth all along plays.
TEST(SvtgLfo, SampleAndHoldKeepsDrawingAtZeroDepth) {
    for (int wave : {3, 8, 12}) {
        Unit silent(wave, 2000), deep(wave, 2000);
        deep.block.ctrlPitch = 1200;
        deep.block.maxPitch = 2400;
        deep.lfo.Configure(&deep.block);
        int changes = 0;
        float last = silent.lfo.held;
        for (int b = 0; b < 200; ++b) {
            silent.lfo.Tick(1.0f);
            deep.lfo.Tick(1.0f);
            ASSERT_EQ(silent.lfo.outputs[0], 0) << "wave " << wave << " block " << b;
            ASSERT_EQ(silent.lfo.held, deep.lfo.held) << "wave " << wave << " block " << b;
            changes += silent.lfo.held != last;
            last = silent.lfo.held;
        }
        EXPECT_GT(changes, 10) << wave;
        silent.lfo.pitchBase = deep.lfo.pitchBase;
        silent.lfo.pitchMax = deep.lfo.pitchMax;
        silent.lfo.Tick(1.0f);
        deep.lfo.Tick(1.0f);
        EXPECT_NE(deep.lfo.outputs[0], 0) << wave;
        EXPECT_EQ(silent.lfo.outputs[0], deep.lfo.outputs[0]) << wave;
    }
}

TEST(SvtgLfo, AmplitudeControllerDepthGlidesAtTheSmoothingRate) {
    Unit u(4, 0, 0, false);
    u.block.ctrlAmp = 100;
    u.block.maxAmp = 255;
    u.block.smoothing = 80;
    u.lfo.Configure(&u.block);
    EXPECT_EQ(u.lfo.ampDepth, 100 * 4096);  // a key-on starts at the target
    const int32_t step = static_cast<int32_t>(u.cmn->decayStep[80]);
    ASSERT_GT(step, 0);
    ASSERT_LT(step, 20 * 4096);
    u.block.ctrlAmp = 20;
    u.lfo.SetParam(2);
    int blocks = 0;
    int32_t last = u.lfo.ampDepth;
    while (u.lfo.ampDepth != 20 * 4096 && blocks < 100000) {
        u.lfo.Tick(1.0f);
        ++blocks;
        ASSERT_LE(last - u.lfo.ampDepth, step);
        ASSERT_GE(u.lfo.ampDepth, 20 * 4096);
        last = u.lfo.ampDepth;
    }
    EXPECT_EQ(blocks, (80 * 4096 + step - 1) / step);
    // A slower smoothing rate takes longer.
    u.block.smoothing = 40;
    u.lfo.SetParam(4);
    u.block.ctrlAmp = 100;
    u.lfo.SetParam(2);
    int slow = 0;
    while (u.lfo.ampDepth != 100 * 4096 && slow < 1000000) {
        u.lfo.Tick(1.0f);
        ++slow;
    }
    EXPECT_GT(slow, blocks);
    // Gliding down to no depth at all, with no voice depth, the amplitude
    // output follows the depth to its end (the wave stands near its 0.5).
    u.block.voiceAmp = 0;
    u.lfo.SetParam(6);
    u.block.ctrlAmp = 0;
    u.lfo.SetParam(2);
    int down = 0;
    while (u.lfo.ampDepth != 0 && down < 1000000) {
        u.lfo.Tick(1.0f);
        ++down;
        if (u.lfo.ampDepth >= 4) {
            EXPECT_NE(u.lfo.outputs[1], 0) << u.lfo.ampDepth;
        }
    }
    EXPECT_GT(down, slow);
    EXPECT_EQ(u.lfo.outputs[1], 0);
}

TEST(SvtgLfo, RendererSettersReachTheSoundingChannel) {
    float mix[8 * kBlock] = {};
    std::unique_ptr<SQV048::CSvtgModel> m(SQV048::CSvtgModel::Create(mix));
    ASSERT_TRUE(m);
    VtgChnl* rec = m->GetRecord(3);
    rec->lfo.wave = 4;
    rec->lfo.speed = 500;
    m->KeyOn(rec);
    m->StartPending();
    CSvtgUnitLfo& lfo = m->channel(m->boundChannel(rec)).lfo;
    const uint32_t slowIncrement = lfo.increment;
    struct Case {
        VtgField field;
        int16_t VtgLfo::*member;
        int value;
        int32_t CSvtgUnitLfo::*unit;
        int32_t want;
    } const cases[] = {
        {VtgField::LfoCtrlPitch, &VtgLfo::ctrlPitch, 75, &CSvtgUnitLfo::pitchBase, 4096},
        {VtgField::LfoCtrlAmp, &VtgLfo::ctrlAmp, 9, &CSvtgUnitLfo::ampTarget, 9 * 4096},
        {VtgField::LfoCtrlFilter, &VtgLfo::ctrlFilter, -150, &CSvtgUnitLfo::filterBase, -8192},
        {VtgField::LfoVoicePitch, &VtgLfo::voicePitch, 150, &CSvtgUnitLfo::pitchMod, 8192},
        {VtgField::LfoVoiceAmp, &VtgLfo::voiceAmp, 7, &CSvtgUnitLfo::ampMod, 7 * 4096},
        {VtgField::LfoVoiceFilter, &VtgLfo::voiceFilter, 300, &CSvtgUnitLfo::filterMod, 16384},
    };
    for (const Case& c : cases) {
        rec->lfo.*c.member = static_cast<int16_t>(c.value);
        EXPECT_NE(lfo.*c.unit, c.want) << int(c.field);
        m->Set(rec, c.field);
        EXPECT_EQ(lfo.*c.unit, c.want) << int(c.field);
    }
    rec->lfo.smoothing = 127;
    m->Set(rec, VtgField::LfoSmoothing);
    EXPECT_EQ(lfo.ampGlide, static_cast<int32_t>(m->common().decayStep[127]));
    rec->lfo.speed = 1000;
    m->Set(rec, VtgField::LfoSpeed);
    EXPECT_GT(lfo.increment, slowIncrement);
}

}  // namespace
