// DynaFlanger, DynaFilter and DynaPhaser on the recording host.
#include <gtest/gtest.h>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

TEST(LevelFollowers, DepthWords) {
    // The depth and mode parameters have different indexes in each module. The host option "mode"
    // selects the depth formula: the flanger's largest depth is 27917 in mode 0 but only 5570 in
    // mode 1. The casts cut the fraction, so DynaFilter's 9521.95 becomes 9521.
    struct Case {
        const EffectTypeModule* module;
        int depthIndex, modeIndex, mode, extra5;
        int16_t word;
    } cases[] = {
        {&DynaFlanger, 0, 6, 0, 127, 27917},  // the largest flanger depth
        {&DynaPhaser, 0, 6, 0, 66, 11240},    // LinearCurve[66] = 0.522
        {&DynaFlanger, 0, 6, 1, 127, static_cast<int16_t>(1.0f * 60.010002f * 127 * 0.7309005f)},
        {&DynaFilter, 1, 7, 0, 127, static_cast<int16_t>(74.976f * 127)},
    };
    for (const Case& c : cases) {
        HostOptions o;
        o.mode = static_cast<uint8_t>(c.mode);
        RecordingHost host(*c.module, 0, o);
        host.setStartParam(c.depthIndex, 127);
        host.setStartParam(c.modeIndex, 0);
        host.setStartExtra(5, static_cast<uint16_t>(c.extra5));
        host.start();
        // One depth word is written to four slots, which must all agree.
        for (int s : {16, 17, 18, 19}) EXPECT_EQ(host.coefficients()[s], c.word) << s;
    }
}

TEST(LevelFollowers, FilterTypeMatrixAndTypeWord) {
    for (int type = 0; type <= 5; ++type) {
        RecordingHost host(DynaFilter, 0);
        host.setStartParam(0, static_cast<uint16_t>(type));
        host.setStartParam(3, 127);
        host.start();
        // The word is compared unsigned because 62259 is above the int16_t maximum and would read
        // as negative.
        EXPECT_EQ(static_cast<uint16_t>(host.coefficients()[58]), type == 3 || type == 5 ? 0 : 62259) << type;
        // Each entry is the 1-based position of the first of two neighbouring matrix slots that
        // carry the wet word. Type 0 has 5, so i = 4 and 5 match, which are slots 49 and 62; the
        // other ten slots must be zero.
        const int pairs[6] = {5, 3, 1, 9, 7, 11};
        const uint16_t matrix[12] = {51, 64, 50, 63, 49, 62, 48, 61, 47, 60, 46, 59};
        const int16_t g = up_GetWetCoe(0, host.prm().param[9], 64, 2);
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(host.coefficients()[matrix[i]], i + 1 == pairs[type] || i == pairs[type] ? g : 0) << type << " " << i;
        EXPECT_EQ(host.coefficients()[66], 32633 + 1);  // within a unit of the quoted 32633
        EXPECT_EQ(host.coefficients()[39], type > 1 ? 16380 : 0);
    }
}

TEST(LevelFollowers, CurveLoadsOnlyBetweenTableAccessAndNeedsItsTableMemory) {
    HostOptions o;
    // This is the smallest table memory that holds a curve; the death test below uses one word
    // less.
    o.tableSize = 1025;
    RecordingHost host(DynaFilter, 0, o);
    host.setStartExtra(2, 0);
    host.setStartExtra(3, 100);
    host.setStartExtra(4, 20);
    host.start();
    EXPECT_EQ(host.coefficients()[56], 0);
    // Both limits scale by 258 a step: 100 gives 25800 and 20 gives 5160. Slot 29 holds the lower
    // limit and slot 57 the span of 20640. With curve 0 the span goes to slot 57 and slot 56 stays
    // zero; choosing a curve puts it into slot 56.
    EXPECT_EQ(host.coefficients()[57], static_cast<int16_t>(25800 - 5160));
    EXPECT_EQ(host.coefficients()[29], 5160);
    host.clearLog();
    host.setExtra(2, 2);
    ASSERT_TRUE(host.fault().empty()) << host.fault();
    const auto& log = host.log();
    // The order is the point here: table access is opened, the 1025 words are loaded, and access
    // is closed again as the last call.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[1].kind, HostCall::Kind::TableAccess);
    EXPECT_EQ(log[1].a, 1);
    EXPECT_EQ(log[2].kind, HostCall::Kind::LoadTable);
    EXPECT_EQ(log[2].b, 1025);
    EXPECT_EQ(log[3].a, 0);
    // Curve setting 2 loads DynaSweepCurves[1], since setting 0 means no table; index 512 is the
    // middle of the 1025 words.
    EXPECT_EQ(host.tableMemory()[512], DynaSweepCurves[1][512]);
    EXPECT_EQ(host.coefficients()[56], static_cast<int16_t>(25800 - 5160));
    EXPECT_FALSE(host.tableAccess());
}

TEST(LevelFollowersDeathTest, CurveWithTooLittleTableMemoryStops) {
    for (const EffectTypeModule* m : {&DynaFlanger, &DynaFilter, &DynaPhaser}) {
        HostOptions o;
        o.tableSize = 1024;
        RecordingHost host(*m, 0, o);
        // Any curve other than 0 needs the table, so start must stop when the memory is one word
        // short.
        host.setStartExtra(2, 1);
        EXPECT_DEATH(host.start(), "Prm->TableSize >= 1025");
    }
}

TEST(LevelFollowers, SweepModeFadesThenSwitchesATickLater) {
    struct Case {
        const EffectTypeModule* module;
        int modeIndex;
        uint16_t fade0, modeSlot0, modeSlot1;
        int16_t on0, on1;
    } cases[] = {{&DynaFlanger, 6, 91, 42, 41, 0, 0x7FFF},
                 {&DynaFilter, 7, 68, 42, 41, 0, 0x7FFF},
                 {&DynaPhaser, 6, 67, 44, 43, 0x7F9F, 0}};
    for (const Case& c : cases) {
        RecordingHost host(*c.module, 0);
        host.setStartParam(c.modeIndex, 0);
        host.start();
        const int16_t off0 = host.coefficients()[c.modeSlot0];
        host.set(c.modeIndex, 1);
        // The change happens in two stages. The set only drops the fade word to zero and leaves
        // the mode slots as they were; the next tick writes the new mode words and restores the
        // level. Changing the mode slots at once would switch the sweep while it is still audible.
        EXPECT_EQ(host.coefficients()[c.fade0], 0);
        EXPECT_EQ(host.coefficients()[c.modeSlot0], off0);
        host.tick();
        EXPECT_EQ(host.coefficients()[c.fade0], 0x2000);
        EXPECT_EQ(host.coefficients()[c.modeSlot0], c.on0);
        EXPECT_EQ(host.coefficients()[c.modeSlot1], c.on1);
    }
}

TEST(LevelFollowers, FlangerDelayAndPhaserStages) {
    HostOptions o;
    // With 8192 words the second delay memory starts at 4096, so the second three addresses are
    // the first three plus 4096.
    o.memoryWords = 8192;
    RecordingHost host(DynaFlanger, 0, o);
    host.setStartParam(1, 0);
    host.start();
    const uint32_t want[6] = {1, 2, 2, 4097, 4098, 4098};
    const int slots[6] = {54, 66, 69, 60, 78, 81};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(host.addresses()[slots[i]], want[i]);
    RecordingHost phaser(DynaPhaser, 0);
    // The same host is restarted for each stage count, so words left over from the previous count
    // would show up as nonzero. For v = 4 the two taps are i = 6 and 15, slots 78 and 87; the pair
    // is 9 slots apart for each count.
    for (int v : {4, 5, 6}) {
        phaser.setStartParam(10, static_cast<uint16_t>(v));
        phaser.start();
        for (int i = 0; i < 18; ++i)
            EXPECT_EQ(phaser.coefficients()[72 + i], i == 10 - v || i == 19 - v ? 0x4000 : 0) << v << " " << i;
    }
    HostOptions wet;
    wet.connection = 1;
    RecordingHost forced(DynaPhaser, 0, wet);
    forced.setStartParam(9, 10);
    forced.start();
    EXPECT_EQ(forced.prm().wetForced, 1);
    EXPECT_EQ(forced.coefficients()[66], 0);
    // Connection 1 forces full wet: the word is the one for 127 although the parameter is 10, and
    // the dry word in slot 66 is zero.
    EXPECT_EQ(forced.coefficients()[64], up_GetWetCoe(0, 127, 64, 2));
    forced.clearLog();
    // The loop entry 16 stands for parameter 15. Each parameter is set to the value it already
    // has, so the log shows which handlers still write; with wet forced, 8 and 11 write nothing.
    for (int index : {8, 11, 16}) forced.set(index < 16 ? index : 15, forced.prm().param[index < 16 ? index : 15]);
    EXPECT_EQ(forced.log().size(), 2u);  // only index 15, the EQ high pair
}

}  // namespace
}  // namespace keff::up
