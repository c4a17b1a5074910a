// The amplifier and cabinet module on the recording host.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostOptions;
using testing::RecordingHost;

using test::coef;

// Parameters 1, 0 and 4 are type, drive and level, and the three words land in slots 0x08 to 0x0A.
// The cases cover both ends: drive 100 takes the first word to 32767, and level 0 takes the third
// to 0. Type 0 keeps 1024 in the second word at drive 0 and 7, while type 2 goes from 2048 to
// 16384.
TEST(AmpCabinet, DriveWordsByType) {
    struct Case {
        uint16_t type, drive, level;
        int16_t a, u, l;
    } cases[] = {
        {1, 0, 100, 8, 2048, 8191},    {1, 1, 100, 9, 4096, 3326},     {4, 0, 50, 8, 2048, 2048},
        {4, 100, 100, 32767, 4096, 1024}, {0, 0, 100, 8, 1024, 8191},  {0, 7, 100, 72, 1024, 1024},
        {2, 0, 100, 8, 2048, 8191},    {3, 4, 100, 8, 16384, 1024},    {2, 5, 100, 10, 16384, 1024},
        {2, 100, 0, 32767, 16384, 0},
    };
    for (const Case& c : cases)
        for (int variant : {0, 3, 4}) {
            // A new host for each case and variant, with values set before start(), so the words
            // come from the start path and nothing carries over.
            RecordingHost host(AmpCabinetModule, variant);
            host.setStartParam(1, c.type);
            host.setStartParam(0, c.drive);
            host.setStartParam(4, c.level);
            host.start();
            EXPECT_EQ(coef(host, 0x08), c.a) << c.type << "/" << c.drive;
            EXPECT_EQ(coef(host, 0x09), c.u) << c.type << "/" << c.drive;
            EXPECT_EQ(coef(host, 0x0A), c.l) << c.type << "/" << c.drive << "/" << c.level;
        }
}

TEST(AmpCabinet, TypeWords) {
    const int16_t w[5] = {0, 0, 0, 0, 3328}, x[5] = {1, 128, 128, 128, 128}, y[5] = {0, 0x2000, 0x1000, 0x1000, 0x7FFF};
    RecordingHost host(AmpCabinetModule, 1);
    host.start();
    for (uint16_t t = 0; t < 5; ++t) {
        host.set(1, t);
        // The second and third words are equal, as are the fourth and fifth: type 4 expects 3328,
        // 128, 128, 32767, 32767 in slots 0x0B to 0x0F.
        const int16_t want[5] = {w[t], x[t], x[t], y[t], y[t]};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(coef(host, 0x0B + i), want[i]) << t << " " << i;
    }
}

TEST(AmpCabinet, BalanceWords) {
    for (int variant : {2, 5}) {
        RecordingHost host(AmpCabinetModule, variant);
        host.start();
        for (uint16_t b = 1; b <= 10; ++b) {
            host.set(11, b);
            // The two words share out 16384: balance 1 gives 8192 and 8192, balance 2 gives 9102
            // and 7282, and balance 10 gives 16384 and 0.
            EXPECT_EQ(coef(host, 0x43), std::lround(16384.0 * (b + 8) / 18)) << b;
            EXPECT_EQ(coef(host, 0x44), std::lround(16384.0 * (10 - b) / 18)) << b;
            EXPECT_EQ(coef(host, 0x45), 0);
        }
    }
}

TEST(AmpCabinet, CabinetWordSets) {
    RecordingHost host(AmpCabinetModule, 0);
    host.start();
    host.set(2, 0);
    host.set(3, 0);
    const int16_t quoted[8] = {32767, 0, 0, 0, 0, 402, 402, 19900};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(coef(host, 0x31 + i), quoted[i]) << i;
    std::set<std::pair<int, int>> seen;
    for (uint16_t c = 0; c < 6; ++c) {
        host.set(2, c);
        // One above the largest 16-bit word, so the first variation of each cabinet passes the
        // falling-pole check.
        int previousPole = 32768;
        for (uint16_t v = 0; v <= 20; ++v) {
            host.set(3, v);
            // Every word fits: no set leans on saturation.
            for (int s = (c == 0 && v == 0) ? 0x32 : 0x31; s <= 0x38; ++s)
                EXPECT_LT(std::abs(coef(host, s)), 32767) << c << "/" << v << " slot " << s;
            // The low-pass keeps its gain of 1/16 and opens with the variation.
            const int pole = coef(host, 0x38);
            // For the quoted set this is (402 + 402) / (32768 - 19900) = 0.0625.
            EXPECT_NEAR((coef(host, 0x36) + coef(host, 0x37)) / (32768.0 - pole), 1.0 / 16, 0.002) << c << "/" << v;
            EXPECT_LT(pole, previousPole) << c << "/" << v;
            previousPole = pole;
            seen.insert({coef(host, 0x33) * 65536 + coef(host, 0x31), pole});
        }
    }
    // Six cabinets times 21 variations: no two settings may share both the combined 0x33 and 0x31
    // words and the pole.
    EXPECT_EQ(seen.size(), 126u);
}

TEST(AmpCabinet, TempoDelayMutesTheOutputThenLands) {
    RecordingHost host(AmpCabinetModule, 4);
    host.start();
    const int16_t out = coef(host, 0x39);
    // With a zero output word, the mute check below would prove nothing.
    ASSERT_NE(out, 0);
    host.set(5, 19);
    EXPECT_EQ(coef(host, 0x39), 0);
    EXPECT_EQ(coef(host, 0x3B), 0);
    host.tick();
    EXPECT_EQ(coef(host, 0x39), out);
    uint32_t l[3];
    // The first three arguments repeat the HostOptions defaults. The results are not stored in
    // order: address slots 0, 1 and 3 take l[2], l[0] and l[1].
    up_CalTempoDelays(44100, 1200, 65536, 19, host.prm().param[7], host.prm().param[8], l);
    EXPECT_EQ(host.addresses()[0], l[2]);
    EXPECT_EQ(host.addresses()[1], l[0]);
    EXPECT_EQ(host.addresses()[3], l[1]);
    // The three free taps: delay 1 to two slots, 2 and 3 to one each.
    RecordingHost taps(AmpCabinetModule, 2);
    // Here the addresses are checked with no tick in between, so variant 2 must write them within
    // set() itself.
    taps.start();
    taps.set(5, 100);
    taps.set(6, 200);
    taps.set(7, 300);
    EXPECT_EQ(taps.addresses()[0], up_CalDly10(44100, 100));
    EXPECT_EQ(taps.addresses()[1], up_CalDly10(44100, 100));
    EXPECT_EQ(taps.addresses()[2], up_CalDly10(44100, 200));
    EXPECT_EQ(taps.addresses()[3], up_CalDly10(44100, 300));
    EXPECT_EQ(taps.range(0, 5), 14860);
}

}  // namespace
}  // namespace keff::up
