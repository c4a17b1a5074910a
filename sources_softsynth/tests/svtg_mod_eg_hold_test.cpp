// The pitch and filter envelopes' hold states: the state a key-on starts in
// with and without hold mode, a level held for the time a move over 0xFF000
// takes at its segment's rate (the step measured while the envelope moved),
// rate index 127 (and a damaged 200) holding not at all, a changed level sending a
// hold back to moving, and the release hold after a key-off at the release
// level.
#include "sources_softsynth/renderer/SvtgCmn.h"
#include "sources_softsynth/renderer/SvtgModEg.h"
#include "sources_softsynth/tests/support/ModelRig.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

using namespace ksyn::spcm::svtg;

struct Eg : nwtest::CommonRig {
    SvtgModEg eg;
    explicit Eg(bool hold) { eg.Setup(cmn.get(), 80, hold); }
};

VtgModEg Block(int start, int l1, int l2, int l3, int r1, int r2, int r3) {
    VtgModEg b;
    b.on = 1;
    b.start = static_cast<int16_t>(start);
    b.level[0] = static_cast<int16_t>(l1);
    b.level[1] = static_cast<int16_t>(l2);
    b.level[2] = static_cast<int16_t>(l3);
    b.rate[0] = static_cast<int16_t>(r1);
    b.rate[1] = static_cast<int16_t>(r2);
    b.rate[2] = static_cast<int16_t>(r3);
    return b;
}

TEST(SvtgModEgHold, KeyOnStartsInTheStateItsLevelsAndRatesGive) {
    struct Case {
        bool hold;
        int start, l1, l2, l3, r1, r2, r3;
        int state;
    } const cases[] = {
        {true, 0, 100, 100, 100, 90, 90, 90, 1},
        {true, 100, 100, 200, 200, 90, 90, 90, 2},   // at level 1: hold it
        {true, 100, 100, 200, 200, 127, 90, 90, 3},  // 127 holds not at all
        {true, 100, 100, 200, 200, 200, 90, 90, 3},  // a damaged 200 is 127
        {true, 100, 100, 100, 200, 127, 90, 90, 4},
        {true, 100, 100, 100, 200, 127, 127, 90, 5},
        {true, 100, 100, 100, 100, 127, 127, 90, 6},
        {true, 100, 100, 100, 100, 127, 127, 127, 7},
        {false, 100, 100, 200, 200, 90, 90, 90, 3},  // no hold mode: no holds
        {false, 100, 100, 100, 200, 90, 90, 90, 5},
        {false, 100, 100, 100, 100, 90, 90, 90, 7},
    };
    for (const Case& c : cases) {
        Eg e(c.hold);
        e.eg.KeyOn(Block(c.start, c.l1, c.l2, c.l3, c.r1, c.r2, c.r3));
        EXPECT_EQ(e.eg.state, c.state) << "hold " << c.hold << " start " << c.start << " rates " << c.r1 << ","
                                       << c.r2 << "," << c.r3;
    }
}

// Ticks until the state leaves `from` (at most `limit`); the value change of
// the first tick goes to `step`.
int TicksIn(SvtgModEg& eg, int from, int32_t* step = nullptr, int limit = 200000) {
    int n = 0;
    while (eg.state == from && n < limit) {
        const int32_t before = eg.value;
        eg.Tick();
        if (step && n == 0) *step = std::abs(eg.value - before);
        ++n;
    }
    return n;
}

TEST(SvtgModEgHold, LevelsAreHeldForAFullRangeMoveAtTheirRate) {
    Eg e(true);
    // Start 0, up 4800 cents at rate 90, hold; down to 0 at rate 100, hold; level 3 = 0 with rate 127.
    e.eg.KeyOn(Block(0, 4800, 0, 0, 90, 100, 127));
    ASSERT_EQ(e.eg.state, 1);
    int32_t step1 = 0;
    const int moving = TicksIn(e.eg, 1, &step1);
    ASSERT_GT(moving, 1);
    ASSERT_GT(step1, 0);
    ASSERT_EQ(e.eg.state, 2);
    ASSERT_EQ(e.eg.value, 4800 * 65536 / 1200);
    const int64_t hold1 = int64_t(kBlock) * 0xFF000 / step1;
    EXPECT_EQ(TicksIn(e.eg, 2), (hold1 + kBlock - 1) / kBlock);
    ASSERT_EQ(e.eg.state, 3);
    int32_t step2 = 0;
    TicksIn(e.eg, 3, &step2);
    ASSERT_GT(step2, step1);  // rate 100 is the faster
    ASSERT_EQ(e.eg.state, 4);
    const int64_t hold2 = int64_t(kBlock) * 0xFF000 / step2;
    EXPECT_EQ(TicksIn(e.eg, 4), (hold2 + kBlock - 1) / kBlock);
    // Level 3 is already reached and rate 3 is 127: straight to sustain.
    EXPECT_EQ(e.eg.state, 7);
    EXPECT_EQ(e.eg.Stage(), 4);
}

TEST(SvtgModEgHold, AChangedLevelSendsAHoldBackToMoving) {
    Eg e(true);
    e.eg.KeyOn(Block(100, 100, 100, 0, 127, 90, 90));
    ASSERT_EQ(e.eg.state, 4);
    e.eg.Tick();
    ASSERT_EQ(e.eg.state, 4);
    e.eg.level[1] = 200 * 65536 / 1200;
    e.eg.Tick();
    EXPECT_EQ(e.eg.state, 3);
    EXPECT_EQ(e.eg.Stage(), 2);
}

TEST(SvtgModEgHold, AKeyOffAtTheReleaseLevelWaitsTheReleaseHold) {
    for (bool hold : {true, false}) {
        Eg e(hold);
        e.eg.KeyOn(Block(0, 0, 0, 0, 127, 127, 127));
        ASSERT_EQ(e.eg.state, 7) << hold;
        VtgModEg off = Block(0, 0, 0, 0, 127, 127, 127);
        off.releaseRate = 60;
        off.releaseLevel = 0;
        e.eg.KeyOff(off);
        if (!hold) {
            EXPECT_EQ(e.eg.state, 8);
            e.eg.Tick();
            EXPECT_EQ(e.eg.state, 10);
            continue;
        }
        ASSERT_EQ(e.eg.state, 9);
        EXPECT_EQ(e.eg.Stage(), 5);
        const int64_t frames = int64_t(kBlock) * 0xFF000 / e.eg.releaseRate;
        EXPECT_GT(frames, 10 * kBlock);
        EXPECT_EQ(TicksIn(e.eg, 9), (frames + kBlock - 1) / kBlock);
        EXPECT_EQ(e.eg.state, 10);
    }
    // A release level that moves away during the hold sends it back to the release move.
    Eg e(true);
    e.eg.KeyOn(Block(0, 0, 0, 0, 127, 127, 127));
    VtgModEg off = Block(0, 0, 0, 0, 127, 127, 127);
    off.releaseRate = 60;
    e.eg.KeyOff(off);
    ASSERT_EQ(e.eg.state, 9);
    e.eg.releaseLevel = 300 * 65536 / 1200;
    e.eg.Tick();
    EXPECT_EQ(e.eg.state, 8);
}

}  // namespace
