// The LFO unit's thirteen wave types: the pitch, amplitude and filter wave
// values at chosen phases (worked out by hand from the saw, triangle, square
// and sine formulas with each type's offsets and scales), codes outside 0-12,
// and sample and hold: a value that changes only when the top two phase bits
// change, differs between channels and runs at half the rate of its speed.
#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/SvtgLfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>

namespace {

using namespace ksyn::spcm::svtg;

struct Unit {
    float mix[8 * kBlock] = {};
    std::unique_ptr<CSvtgCmn> cmn = std::make_unique<CSvtgCmn>(mix);
    VtgLfo block;
    CSvtgUnitLfo lfo;
    explicit Unit(int wave, int speed = 0, int index = 0) {
        cmn->SetSampleRate(44100.0f);
        block.wave = wave;
        block.speed = speed;
        lfo.Setup(cmn.get(), index);
        lfo.KeyOn(&block);
    }
};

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
            int32_t out[4] = {};
            u.lfo.Step(1.0f, out);  // moves the phase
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

}  // namespace
