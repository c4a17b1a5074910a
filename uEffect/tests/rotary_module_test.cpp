// The rotary speaker on the recording host.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostOptions;
using testing::RecordingHost;

TEST(RotaryModule, PresenceFollowsTheAmpTypeRule) {
    struct Case {
        // The type parameter sits at index 12 in variant 5 and at index 2 in variants 0 and 2.
        // Type 64 is a marker: that case sets no type and keeps the variant's own.
        int variant, typeIndex, type;
        double cornerDb;  // G * Q at the corner
    } cases[] = {
        {5, 12, 1, 20 * std::log10(std::pow(10, -8 / 20.0) * 1.5)},  // -4.48 dB
        {2, 2, 1, 20 * std::log10(std::pow(10, -8 / 20.0) * 1.5)},
        {2, 2, 2, 20 * std::log10(1.5)},
        {5, 12, 3, 20 * std::log10(0.7)},
        {0, 2, 0, 20 * std::log10(0.7)},
        {3, 2, 64, 20 * std::log10(0.8)},
    };
    // The expected level at the corner is gain times Q in dB: -8 dB with Q 1.5 gives -8 + 3.52 =
    // -4.48 dB, and 0 dB with Q 0.7 gives -3.1 dB.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant * 10 + c.type);
        RecordingHost host(RotaryModule, c.variant);
        if (c.type < 64) host.setStartParam(c.typeIndex, static_cast<uint16_t>(c.type));
        // Parameter 14 is the index of the presence frequency; the response is measured at that
        // same table entry.
        host.setStartParam(14, 40);
        host.start();
        const test::FilterGroup presence{23, 24, 25, 26, 27, 1, 1};
        EXPECT_NEAR(test::groupGainDb(host, presence, FrequencyList[40], 44100), c.cornerDb, 0.05);
    }
}

TEST(RotaryModule, FixedCabinetSetsReplaceTheirPresetRows) {
    // Variant 2 type 1 and variant 5 type 3 are fixed sets; the F4 peak shows which.
    struct Case {
        int variant, index, type;
        int f4Frequency;
        double f4Db;
    } cases[] = {{2, 2, 1, 34, 3}, {2, 2, 3, 43, 12}, {5, 12, 3, 40, 8}, {5, 12, 1, 38, 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant * 10 + c.type);
        RecordingHost host(RotaryModule, c.variant);
        host.setStartParam(c.index, static_cast<uint16_t>(c.type));
        host.start();
        const test::FilterGroup f4{39, 40, 41, 42, 43, 4, 4};
        // Variant 5 type 1 is measured at 20000 and does not use its table index; the other cases
        // are measured at their listed frequency.
        EXPECT_NEAR(test::groupGainDb(host, f4, c.type == 1 && c.variant == 5 ? 20000 : FrequencyList[c.f4Frequency],
                                      44100),
                    c.f4Db, 0.3);
    }
}

TEST(RotaryModule, DepthDryWetAndBalanceWords) {
    HostOptions o;
    o.connection = 1;
    RecordingHost single(RotaryModule, 0, o);
    single.setStartParam(1, 127);
    single.setStartParam(9, 10);
    single.start();
    // The cast turns 0x8000 into -32768, the value the signed word really holds.
    EXPECT_EQ(single.coefficients()[59], static_cast<int16_t>(0x8000));
    EXPECT_EQ(single.coefficients()[63], static_cast<int16_t>(up_CalWordB(3)));
    EXPECT_EQ(single.coefficients()[65], static_cast<int16_t>(up_CalWordB(8)));
    EXPECT_EQ(single.prm().wetForced, 1);
    // With the wet signal forced, the dry word is 0 and slot 68 carries the wet level.
    EXPECT_EQ(single.coefficients()[67], 0);
    EXPECT_EQ(single.coefficients()[68], up_GetWetCoe(0, 127, 64, 2));
    RecordingHost two(RotaryModule, 4);
    two.setStartParam(3, 64);
    two.start();
    // In variant 4 the words 67 and 69 must be equal, both taken from a level of 64.
    EXPECT_EQ(two.coefficients()[67], up_GetWetCoe(0, 64, 64, 1));
    EXPECT_EQ(two.coefficients()[69], up_GetWetCoe(0, 64, 64, 1));
    two.clearLog();
    two.set(4, 3);
    two.set(12, 3);
    // Parameters 4 and 12 cause no host call in this variant.
    EXPECT_TRUE(two.log().empty());
    two.set(11, 0);
    // Bits 8 to 11 hold the phase code. One parameter sets two oscillators, from table entries 4
    // and 64.
    EXPECT_EQ((two.oscillators()[3] >> 8) & 0xF, PhaseCodeTable[4]);
    EXPECT_EQ((two.oscillators()[5] >> 8) & 0xF, PhaseCodeTable[64]);
    two.set(0, 10);
    EXPECT_EQ(two.oscillators()[0] & 0x3FF, RateCodeTable[10]);
    // The low ten bits hold the rate code. Oscillator 2 runs 64 codes above oscillator 0, so both
    // have to be rewritten when the rate changes.
    EXPECT_EQ(two.oscillators()[2] & 0x3FF, RateCodeTable[10] + 64);
}

}  // namespace
}  // namespace keff::up
