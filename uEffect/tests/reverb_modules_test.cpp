// The two reverb modules on the recording host: the delay-memory map, the
// regions the addresses fall in, and the words of taps, diffusers and entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/families/up_reverb.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

using test::coef;
// Takes a signed slot so that callers can pass sums such as 4 * k + n; the cast happens here once.
uint32_t addr(const RecordingHost& h, int s) { return h.addresses()[static_cast<std::size_t>(s)]; }

// The flag a picks which module's delay map is looked up or laid out, and also which outcome the
// brightness test expects.
struct Module {
    const char* name;
    const EffectTypeModule* module;
    bool a;
};
constexpr Module kModules[2] = {{"A", &ReverbModuleA, true}, {"B", &ReverbModuleB, false}};
// Map row for each variant 0 to 11. Variants 0-1, 2-4 and 5-6 share rows 0, 1 and 2, variant 7 has
// row 3, and the room variants 8 to 11 have a row each.
constexpr int kMapRow[12] = {0, 0, 1, 1, 1, 2, 2, 3, 4, 5, 6, 7};

// The stored maps hold for 44.1 kHz, so laying out a map at that rate must reproduce them field by
// field. A changed rule or a changed table row breaks the match.
TEST(ReverbModules, TheLayoutRuleGivesEveryStoredMapRow) {
    for (const Module& m : kModules)
        for (int row = 0; row < 8; ++row) {
            const ReverbMap stored = up_StoredReverbMap(m.a, row), laid = up_LayOutReverbMap(m.a, row, 44100);
            for (int f = 0; f < 6; ++f) EXPECT_EQ(laid.field[f], stored.field[f]) << m.name << " row " << row << " field " << f;
        }
    // For 48 kHz the expected field starts are written out here, since the stored rows serve 44.1
    // kHz.
    const uint32_t want48[6] = {0, 5757, 10732, 15000, 18588, 21739};
    const ReverbMap at48 = up_LayOutReverbMap(true, 0, 48000);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(at48.field[f], want48[f]) << f;
}

// Every address of a region lies inside it: diffusers below field 1, the
// entry line from field 5 to the end of memory. Room axis n lies in
// [field n + 1, field n + 2); the all-pass sections chain from field 1, each
// after the one before it, and end below field 5 (below 44.1 kHz they are
// shorter than the map and sit earlier than fields 2-4).
void checkRegions(const RecordingHost& host, const ReverbMap& map, bool room, const std::string& where) {
    // Slots 16 to 21 hold the six diffuser starts and 22 to 27 the matching ends. ASSERT leaves
    // only this helper, so a caller that loops has to test HasFatalFailure itself.
    for (int i = 0; i < 6; ++i) {
        ASSERT_LE(addr(host, 16 + i), addr(host, 22 + i)) << where;
        ASSERT_LT(addr(host, 22 + i), map.field[1]) << where << " diffuser " << i;
    }
    // One word below field 1, because the strict comparison further down must still let the first
    // section begin exactly on field 1.
    uint32_t previousEnd = map.field[1] - 1;
    for (int n = 0; n < 4; ++n) {
        uint32_t lo = UINT32_MAX, hi = 0;
        // The sixteen addresses are interleaved: axis or section 1 owns slots 1, 5, 9 and 13. The
        // lowest and highest of the four bound the memory it uses.
        for (int k = 0; k < 4; ++k) lo = std::min(lo, addr(host, 4 * k + n)), hi = std::max(hi, addr(host, 4 * k + n));
        if (room) {
            ASSERT_GE(lo, map.field[1 + n]) << where << " axis " << n;
            ASSERT_LT(hi, map.field[2 + n]) << where << " axis " << n;
        } else {
            ASSERT_GT(lo, previousEnd) << where << " section " << n;
            ASSERT_LT(hi, map.field[5]) << where << " section " << n;
        }
        // Carries the end of this section to the next pass, where the all-pass branch requires a
        // higher start.
        previousEnd = hi;
    }
    for (int k = 0; k < 4; ++k) {
        ASSERT_GE(addr(host, 28 + k), map.field[5]) << where;
        ASSERT_LT(addr(host, 28 + k), 65536u) << where;
    }
}

TEST(ReverbModules, NoRegionOverlapsTheNext) {
    // A fixed seed, so that a failing combination comes up again on the next run with the same
    // standard library.
    std::mt19937 rng(7);
    for (uint32_t rate : {44100u, 48000u, 32000u})
        for (const Module& m : kModules)
            for (int v = 0; v < 12; ++v) {
                // Above 44.1 kHz the map is laid out for the rate. At 44.1 kHz and below the
                // stored map applies, so 32 kHz is checked against the 44.1 kHz bounds.
                const ReverbMap map = rate > 44100 ? up_LayOutReverbMap(m.a, kMapRow[v], rate)
                                                   : up_StoredReverbMap(m.a, kMapRow[v]);
                HostOptions o;
                o.sampleRate = rate;
                RecordingHost host(*m.module, v, o);
                // Each host takes 40 * 9 = 360 parameter changes and only the current addresses
                // are read, so no call log is kept.
                host.setLogging(false);
                host.start();
                const std::string where = std::string(m.name) + " v" + std::to_string(v) + " @" + std::to_string(rate);
                checkRegions(host, map, v >= 8, where);
                // Ends and random points of the parameters that move addresses.
                for (int round = 0; round < 40; ++round)
                    for (int index : {1, 2, 5, 6, 7, 8, 10, 11, 0}) {
                        // The first argument of range picks the end: 1 gives the lower limit and 0
                        // the upper.
                        const uint16_t lo = host.range(1, index), hi = host.range(0, index);
                        const uint16_t x = round == 0 ? hi : round == 1 ? lo
                                           : static_cast<uint16_t>(std::uniform_int_distribution<int>(lo, hi)(rng));
                        host.set(index, x);
                        checkRegions(host, map, v >= 8, where + " p" + std::to_string(index) + "=" + std::to_string(x));
                        // Stops at the first bad address; without this the remaining rounds would
                        // go on and report the same overlap again.
                        if (HasFatalFailure()) return;
                    }
            }
}

TEST(ReverbModules, VariantsSharingAPatternWriteTheSameWords) {
    // The groups are the variants that share a map row. Pairs are filled up to three by repeating
    // the last variant, which only compares it twice.
    const int groups[][3] = {{0, 1, 1}, {2, 3, 4}, {5, 6, 6}};
    for (const Module& m : kModules)
        for (const auto& g : groups) {
            RecordingHost first(*m.module, g[0]);
            // Parameters 0 and 1 get the same values in both hosts, so the variants' own settings
            // for these two cannot cause a difference.
            first.setStartParam(1, 3);
            first.setStartParam(0, 40);
            first.start();
            for (int i = 1; i < 3; ++i) {
                RecordingHost other(*m.module, g[i]);
                other.setStartParam(1, 3);
                other.setStartParam(0, 40);
                other.start();
                EXPECT_EQ(first.coefficients(), other.coefficients()) << m.name << " " << g[0] << "/" << g[i];
                EXPECT_EQ(first.addresses(), other.addresses()) << m.name << " " << g[0] << "/" << g[i];
            }
        }
}

TEST(ReverbModules, DensityEnablesTheDiffusers) {
    for (const Module& m : kModules)
        for (int v : {0, 7, 8}) {
            RecordingHost host(*m.module, v);
            host.start();
            host.set(11, 0);
            for (int i = 0; i < 6; ++i) {
                // Four words per diffuser from 0x30 on. The sixth uses 0x44 to 0x47, just below
                // the entry words at 0x48.
                const int s = 0x30 + 4 * i;
                EXPECT_EQ(coef(host, s), 16384) << m.name << v << " " << i;
                EXPECT_EQ(coef(host, s + 1), 0);
                EXPECT_EQ(coef(host, s + 2), 0);
                EXPECT_EQ(coef(host, s + 3), 0);
            }
            host.set(11, 4);
            for (int i = 0; i < 6; ++i) {
                const int s = 0x30 + 4 * i;
                // Same relation as in the diffusion generator: the last word is the gain and the
                // other three follow from it. The nonzero check matters because a zero gain would
                // not diffuse at all.
                const int16_t g = coef(host, s + 3);
                EXPECT_NE(g, 0) << m.name << v << " " << i;
                EXPECT_EQ(coef(host, s), -g);
                EXPECT_EQ(coef(host, s + 1), 16384 - g);
                EXPECT_EQ(coef(host, s + 2), 16384 + g);
            }
        }
}

TEST(ReverbModules, DiffusionZeroRepeatsTheMiddleLengths) {
    for (const Module& m : kModules) {
        RecordingHost host(*m.module, 0);
        host.start();
        // Captures the host by reference, so each call measures the addresses as they stand after
        // the latest change.
        auto length = [&](int i) { return addr(host, 22 + i) - addr(host, 16 + i); };
        host.set(1, 10);
        // Proves that the lengths differ at diffusion 10; otherwise the equalities at 0 would say
        // nothing.
        ASSERT_NE(length(4), length(2));
        host.set(1, 0);
        EXPECT_EQ(length(4), length(2)) << m.name;
        EXPECT_EQ(length(5), length(3)) << m.name;
    }
}

TEST(ReverbModules, BalanceMovesLevelBetweenEarlyAndLate) {
    // Row 0's entry gain 9830, halved, from a short entry line.
    for (const Module& m : kModules) {
        RecordingHost host(*m.module, 0);
        host.setStartParam(2, 0);
        host.start();
        host.set(12, 1);
        EXPECT_EQ(coef(host, 0x4A), 0) << m.name;
        EXPECT_EQ(coef(host, 0x51), 0);
        // The product is truncated before it is doubled: 32767 / 32768 * 4915 = 4914.85 becomes
        // 4914, and the word is 9828. Doubling first would give 9829.
        EXPECT_EQ(coef(host, 0x48), 2 * static_cast<int>(32767 / 32768.0f * 4915)) << m.name;
        EXPECT_EQ(coef(host, 0x49), coef(host, 0x48));
        host.set(12, 100);  // between the ends early and late follow the fade table's two sides
        // At balance 100 this word reads entry 128 - 100 = 28 of the fade table, while slot 0x4A
        // reads entry 100.
        EXPECT_EQ(coef(host, 0x48), 2 * static_cast<int>(SquareFadeTable[28] / 32768.0f * 4915)) << m.name;
        EXPECT_EQ(coef(host, 0x4A), SquareFadeTable[100]);
        host.set(12, 127);
        EXPECT_EQ(coef(host, 0x48), 0);
        // At the top of the range the entry pair is silent and all eight words from 0x4A to 0x51
        // are at full scale.
        for (int s = 0x4A; s <= 0x51; ++s) EXPECT_EQ(coef(host, s), 32767) << m.name << " " << s;
    }
}

TEST(ReverbModules, RoomSearchTakesTheLowerEntryWhenHalfway) {
    // Entries 57 and 58 are 10.0 s and 11.0 s.
    EXPECT_EQ(up_NearestTimeIndex(104), 57);
    // Times are in tenths of a second. 105 is 5 away from both 100 and 110, and the tie goes to
    // the lower index; 106 is nearer to 110.
    EXPECT_EQ(up_NearestTimeIndex(105), 57);
    EXPECT_EQ(up_NearestTimeIndex(106), 58);
    EXPECT_EQ(up_NearestTimeIndex(110), 58);
    // Extreme requests must still give a usable index: 0.2 s gives 0 and 500 s gives 83.
    EXPECT_EQ(up_NearestTimeIndex(2), 0);
    EXPECT_EQ(up_NearestTimeIndex(5000), 83);
    // Axis factors: 1.2 x 5.0 s = 6.0 s lands on its own entry; 0.8 x 3.0 s
    // = 2.4 s on 2.4 s.
    EXPECT_EQ(up_RoomTimeIndex(47, 10), 47);
    // The second argument is the axis factor in tenths, so 12 stands for 1.2 and 10 leaves the
    // index unchanged.
    EXPECT_EQ(up_RoomTimeIndex(47, 12), 49);
    EXPECT_EQ(up_RoomTimeIndex(27, 8), 21);
}

TEST(ReverbModules, RoomDimensionsLeaveTheEntryAlone) {
    for (const Module& m : kModules)
        for (int v = 8; v < 12; ++v) {
            RecordingHost host(*m.module, v);
            host.start();
            for (int index : {5, 6, 7, 8}) {
                host.clearLog();
                host.set(index, host.range(0, index));
                // Set once a write to the axis words 0x10 to 0x2B is seen. Without it the test
                // would also pass if the change wrote nothing.
                bool axes = false;
                for (const HostCall& c : host.log())
                    for (const auto& [slot, word] : c.pairs) {
                        if (c.kind == HostCall::Kind::Coefficients) {
                            EXPECT_TRUE(slot < 0x48) << m.name << v << " p" << index << " slot " << slot;
                            axes = axes || (slot >= 0x10 && slot < 0x2C);
                        } else if (c.kind == HostCall::Kind::Addresses) {
                            // Address slots 28 to 31 belong to the entry line and must not be
                            // written by a room dimension.
                            EXPECT_LT(slot, 28u) << m.name << v << " p" << index;
                        }
                    }
                EXPECT_TRUE(axes) << m.name << v << " p" << index;
            }
            // A diffusion change does reach the entry.
            host.clearLog();
            host.set(1, 0);
            // INT32_MIN is outside the range of a 16-bit word, so it can stand for a slot that was
            // not written since the log was cleared.
            EXPECT_NE(test::lastCoefficient(host, 0x48), INT32_MIN);
        }
}

TEST(ReverbModules, BrightnessReachesOnlyModuleA) {
    for (const Module& m : kModules)
        for (int v : {0, 9}) {
            RecordingHost dull(*m.module, v), bright(*m.module, v);
            dull.setStartExtra(4, 1);
            bright.setStartExtra(4, 24);
            dull.start();
            bright.start();
            bool differ = false;
            for (int s = 0x1C; s < 0x28; ++s) differ = differ || coef(dull, s) != coef(bright, s);
            // Brightness 1 and 24 must give different words somewhere in 0x1C to 0x27 on module A
            // and identical ones on module B.
            EXPECT_EQ(differ, m.a) << m.name << " v" << v;
            bright.clearLog();
            bright.setExtra(4, 12);
            // The same rule for a change while running: module A writes something, module B makes
            // no host call.
            EXPECT_EQ(bright.log().empty(), !m.a) << m.name << " v" << v;
        }
}

TEST(ReverbModules, ModuleBTapsPassTheirSecondStage) {
    RecordingHost host(ReverbModuleB, 2);
    host.start();
    for (int tap = 0; tap < 4; ++tap) {
        // Each tap has three words from 0x1C. In module B they are fixed at 16384, 0, 0, the same
        // values as a switched-off diffuser, while the tap's own level sits in 0x28 to 0x2B.
        EXPECT_EQ(coef(host, 0x1C + 3 * tap), 16384);
        EXPECT_EQ(coef(host, 0x1D + 3 * tap), 0);
        EXPECT_EQ(coef(host, 0x1E + 3 * tap), 0);
        EXPECT_NE(coef(host, 0x28 + tap), 0);
    }
    EXPECT_EQ(host.range(0, 10), 63);
    HostOptions o;
    o.memoryMode = 1;
    // Never started: the parameter range is already limited by the memory mode given in the
    // options, here from 63 down to 25.
    RecordingHost reduced(ReverbModuleB, 2, o);
    EXPECT_EQ(reduced.range(0, 10), 25);
}

}  // namespace
}  // namespace keff::up
