// The resonator bank on the recording host.
#include <gtest/gtest.h>

#include "support/ModuleChecks.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

TEST(ResonatorBank, CoefficientSetsGiveTheirWords) {
    // One row per set, laid out as four sections of three words and held in coefficient slots 2 to
    // 13.
    constexpr int16_t kWords[5][12] = {
        {3860, 18635, 4681, 5298, 18635, 4681, 12950, 20576, 8191, 15868, 20576, 8191},
        {1400, 26027, 3276, 11904, 17269, 5461, 15676, 16461, 6553, 19607, 18382, 16383},
        {1769, 28919, 3640, 6746, 25904, 8191, 10952, 18514, 13106, 15891, 20625, 16383},
        {2035, 26027, 3276, 8963, 20723, 6553, 12053, 20522, 7281, 15616, 20625, 16383},
        {2301, 26027, 3276, 3468, 25843, 4095, 13361, 23087, 8191, 15891, 16500, 13106},
    };
    RecordingHost host(ResonatorBankModule, 0);
    host.start();
    for (int set = 0; set < 5; ++set) {
        // Drops the writes made by start or by the previous set, so the count of four below
        // belongs to this change alone.
        host.clearLog();
        host.set(0, static_cast<uint16_t>(set));
        const auto calls = test::callsOf(host, HostCall::Kind::Coefficients);
        ASSERT_EQ(calls.size(), 4u);  // one write per section
        for (int i = 0; i < 12; ++i) EXPECT_EQ(host.coefficients()[2 + i], kWords[set][i]) << set << " " << i;
    }
}

// The expected words fit value * 16384 / 127 for the drive and value * 8192 / 127 for the level,
// both truncated: 64 gives 8256.5, kept as 8256, and 4128.25, kept as 4128.
TEST(ResonatorBank, DriveLevelAndHostControl) {
    struct Case {
        uint16_t value;
        int16_t drive, level;
    } cases[] = {{0, 0, 0}, {127, 16384, 8192}, {64, 8256, 4128}, {1, 129, 64}};
    for (const Case& c : cases) {
        RecordingHost host(ResonatorBankModule, 0);
        host.start();
        host.set(2, c.value);
        host.set(3, c.value);
        EXPECT_EQ(host.coefficients()[14], c.drive) << c.value;
        EXPECT_EQ(host.coefficients()[15], c.level) << c.value;
    }
    // Parameter 1 goes to the host as a Hold call carrying the raw value. Start must issue exactly
    // one, and so must each later change.
    RecordingHost host(ResonatorBankModule, 0);
    host.setStartParam(1, 17);
    host.start();
    auto holds = test::callsOf(host, HostCall::Kind::Hold);
    ASSERT_EQ(holds.size(), 1u);
    EXPECT_EQ(holds[0]->a, 17);
    for (uint16_t v : {1, 33, 62}) {
        host.clearLog();
        host.set(1, v);
        // The list is fetched again because clearLog has dropped the calls found before.
        holds = test::callsOf(host, HostCall::Kind::Hold);
        ASSERT_EQ(holds.size(), 1u);
        EXPECT_EQ(holds[0]->a, v);
    }
}

TEST(ResonatorBank, InitialisationWritesTheEnvelopeWordsAndTableStart) {
    struct Case {
        uint32_t rate;
        // Attack and release depend on the rate, but not in proportion to it: 32000 shares the
        // words of 44100, and 48000 has its own pair. The words 128 and 1463 and both addresses
        // stay the same at all three rates.
        int16_t attack, release;
    } cases[] = {{44100, 12053, 475}, {32000, 12053, 475}, {48000, 11179, 437}};
    for (const Case& c : cases) {
        HostOptions o;
        o.sampleRate = c.rate;
        // With this connection setting, start must also leave wetForced at 1, which is checked
        // last.
        o.connection = 1;
        RecordingHost host(ResonatorBankModule, 0, o);
        host.start();
        EXPECT_EQ(host.coefficients()[22], 128);
        EXPECT_EQ(host.coefficients()[23], c.attack);
        EXPECT_EQ(host.coefficients()[24], c.release);
        EXPECT_EQ(host.coefficients()[25], 1463);
        EXPECT_EQ(host.addresses()[0], 2048u);
        EXPECT_EQ(host.addresses()[1], 2048u);
        EXPECT_EQ(host.prm().wetForced, 1);
    }
}

}  // namespace
}  // namespace keff::up
