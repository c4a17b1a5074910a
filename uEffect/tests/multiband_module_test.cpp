// The three-band dynamics module on the recording host.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

// A new preset zeroes the six band words at once, keeps them at zero for three ticks and loads the
// new words on the fourth. The end state must equal that of an instance started with preset 10.
TEST(MultibandModule, PresetChangeSilencesTheBandsAndReloadsFourTicksLater) {
    RecordingHost host(MultibandModule, 0);
    host.setStartParam(0, 0);
    host.start();
    // The word must be nonzero first, or the zeros checked below would prove nothing.
    ASSERT_NE(host.coefficients()[23], 0);
    host.set(0, 10);
    for (int s : {23, 24, 31, 32, 39, 40}) EXPECT_EQ(host.coefficients()[s], 0) << s;
    host.ticks(3);
    EXPECT_EQ(host.coefficients()[23], 0);
    host.tick();
    RecordingHost fresh(MultibandModule, 0);
    fresh.setStartParam(0, 10);
    fresh.start();
    for (int s = 0; s < RecordingHost::kSlots; ++s) ASSERT_EQ(host.coefficients()[s], fresh.coefficients()[s]) << s;
    for (int s = 0; s < 6; ++s) EXPECT_EQ(host.addresses()[s], fresh.addresses()[s]);
}

// A gain word of 2048 is 0 dB and belongs to index 37, so index 13 is 24 dB down, a word near 129,
// and index 55 is 18 dB up, near 16268. The tolerance leaves room for rounding, which weighs most
// on the small words.
TEST(MultibandModule, GainWordsStepOneDecibel) {
    RecordingHost host(MultibandModule, 1);
    host.start();
    for (int index = 13; index <= 55; ++index) {
        host.set(4, static_cast<uint16_t>(index));
        const int16_t w = host.coefficients()[23];
        EXPECT_NEAR(20 * std::log10(w / 2048.0), index - 37, 0.1) << index;
        EXPECT_EQ(host.coefficients()[24], w);
    }
    // Index 0 is silence and not a further step, and a zero word has no decibel value, so it is
    // checked apart from the loop.
    host.set(4, 0);
    EXPECT_EQ(host.coefficients()[23], 0);
}

TEST(MultibandModule, OffsetsAreClampedAndTheFreeCrossoverOrders) {
    RecordingHost host(MultibandModule, 0);
    host.setStartParam(0, 0);
    host.setStartParam(1, 32);  // 96 - 32 = 64 for the low band: clamped to 73
    host.start();
    uint16_t rec[5];
    // The expected word comes from the record for the clamped threshold 73; without the clamp the
    // host would use the one for 64.
    up_GetThresholdA(73, rec);
    EXPECT_EQ(static_cast<uint16_t>(host.coefficients()[22]), rec[2]);
    RecordingHost g(MultibandModule, 2);
    g.setStartParam(12, 80);
    g.setStartParam(13, 20);
    g.start();
    // With 80 in parameter 12 and 20 in parameter 13 the two are out of order and both crossovers
    // get the same word. Raising 13 to 100 puts them in order and the words part.
    EXPECT_EQ(g.coefficients()[44], g.coefficients()[46]);
    g.set(13, 100);
    EXPECT_LT(g.coefficients()[44], g.coefficients()[46]);
}

TEST(MultibandModule, MeterReadsFiveRegistersAndTrimWraps) {
    RecordingHost host(MultibandModule, 0);
    host.start();
    ASSERT_NE(host.prm().readoutHook, nullptr);
    const int registers[5] = {0x33, 0x3A, 0x40, 0x5E, 0x5F};
    // The reading sits in the high half and the low half is all ones, so a readout that rounded
    // instead of dropping the low half would give 101 for the first register, not 100.
    for (int i = 0; i < 5; ++i) host.setRegister(registers[i], static_cast<uint32_t>((100 + i) << 16) | 0xFFFF);
    host.clearLog();
    uint16_t out[5] = {};
    EXPECT_EQ(host.prm().readoutHook(&host.prm(), out), 0);
    const auto reads = test::callsOf(host, HostCall::Kind::Register);
    ASSERT_EQ(reads.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(reads[i]->a, registers[i]);
        EXPECT_EQ(out[i], 100 + i);
    }
    EXPECT_EQ(host.coefficients()[13], 2048);  // trim 64, level trim 64: 0 dB
    host.prm().levelTrim = 88;  // 152 + 82 + 88 = 322, 66 after the wrap: clamped to 48
    // Writing levelTrim in the Prm sends nothing by itself; this message makes the module work out
    // the gain again.
    host.setExtra(1, 82);
    // The clamped 48 stands for 24 dB: 2048 times 15.85 is 32458 after truncation, which still
    // fits a signed 16-bit word.
    EXPECT_EQ(host.coefficients()[13], static_cast<int16_t>(std::pow(10, 24 / 20.0) * 2048));
    host.setExtra(2, 1);
    EXPECT_EQ(host.coefficients()[0], 8192);
    EXPECT_EQ(host.coefficients()[2], 0);
}

}  // namespace
}  // namespace keff::up
