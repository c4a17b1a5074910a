// The common routines against the values they are defined to give.
#include <gtest/gtest.h>

#include <cmath>

#include "uEffect/com/up_com.h"
#include "uEffect/com/up_com_tables.h"

namespace keff::up {
namespace {

// Calls the shared conversion routines directly, without a host, and pins their results: delay
// times to sample counts, levels to 16-bit gain words, frequencies and tempi to oscillator rate
// codes, and several smaller conversions. Many inputs sit where a clamp, a halving or a saturation
// takes over. up_CalDly100 takes hundredths of a millisecond, so 1000 at 44100 Hz is 10 ms and
// gives 440. The oscillator word and deferred call tests build up state from one call to the next,
// so the order of their calls matters.
TEST(CommonRoutines, DelayLengthsByBand) {
    struct Case {
        uint32_t rate, d, samples;
    } dly100[] = {{44100, 1000, 440}, {48000, 1000, 479}, {96000, 1000, 500}, {44100, 148609, 65535},
                  {96000, 131072, 65536}, {11025, 0, 0}, {22050, 1000, 220}, {32000, 1000, 319}};
    for (const Case& c : dly100) EXPECT_EQ(up_CalDly100(c.rate, c.d), c.samples) << c.rate << " " << c.d;
    // Here the time counts tenths of a millisecond: 1000 is 100 ms, about 4410 samples.
    EXPECT_EQ(up_CalDly10(44100, 1000), 4409u);
    EXPECT_EQ(up_CalDly10(44100, 300000), 661486u);  // halved once to 150000
    EXPECT_EQ(up_CalDly10(44100, 150000), 661486u);
}

// The DeathTest suffix makes GoogleTest run this suite before the others. 148610 is one more than
// the largest delay accepted at 44100 Hz in the test above, and 2 is a curve number that the level
// routines do not take. The statements run in a child process, so the abort does not end the test
// run.
TEST(CommonRoutinesDeathTest, DelayAboveTheBandLimitStops) {
    EXPECT_DEATH(up_CalDly100(44100, 148610), "Assertion `0' failed|up_CalDly100");
    EXPECT_DEATH(up_GetWetCoe(2, 10, 64, 0), "up_GetWetCoe");
    EXPECT_DEATH(up_GetOutCoe(2, 10, 64, 0), "up_GetOutCoe");
}

TEST(CommonRoutines, LevelWords) {
    EXPECT_EQ(up_GetWetCoe(0, 127, 64, 2), 8191);
    EXPECT_EQ(up_GetWetCoe(0, 1, 64, 2), 0);
    EXPECT_EQ(up_GetWetCoe(0, 128, 64, 0), 32767);
    EXPECT_EQ(up_GetWetCoe(1, 128, 64, 0), 32767);  // the square fade's added last entry
    EXPECT_EQ(up_GetOutCoe(0, 127, 88, 0), 32767);  // saturates
    // Level 64 is 0 dB and the last argument shifts right, so full scale at shift 1 is 32768 / 2 =
    // 16384. Level 88 is 24 dB higher, which cannot fit 16 bits and is held at 32767.
    EXPECT_EQ(up_GetOutCoe(0, 127, 64, 1), 16384);
    EXPECT_EQ(up_GetLvlCoe(64, 2), 8192);
    EXPECT_EQ(up_GetLvlCoe(88, 0), 32767);
    EXPECT_EQ(up_GetLvlCoe(200, 2), 32767);  // clamped to 88, saturated
    // The second value is taken relative to 64: 100 * (0 - 64) = -6400.
    EXPECT_EQ(up_CalCentred(100, 0), -6400);
}

TEST(CommonRoutines, OscillatorRateCodes) {
    struct Case {
        float hz;
        uint16_t code;
    } cases[] = {{0.3338f, 126}, {0.34f, 128}, {6000.0f, 1023}, {0.0f, 0}, {1.0f, 223}, {2.0f, 287}};
    for (const Case& c : cases) EXPECT_EQ(up_LfoRateCode(c.hz), c.code) << c.hz;
    // 120 BPM makes a quarter note 0.5 s long, so the code must equal that of 2 Hz in the table
    // above; 60 BPM must match 1 Hz.
    EXPECT_EQ(up_SyncLfoRateCode(1200, 11), 287);
    EXPECT_EQ(up_SyncLfoRateCode(600, 11), 223);
    // Codes never fall as the rate rises.
    uint16_t last = 0;
    // The added 0.001 moves x off zero, where multiplying alone would stay for ever.
    for (float x = 0.0f; x < 6000.0f; x = x * 1.01f + 0.001f) {
        const uint16_t c = up_LfoRateCode(x);
        ASSERT_GE(c, last) << x;
        last = c;
    }
}

TEST(CommonRoutines, OscillatorWordFields) {
    // Starts with the on bit 0x0400 set, so that edits of the rate field can be seen to leave it
    // alone.
    uint16_t w[2] = {0x0400, 0};
    EditOscillatorWord(1, 200, 0, w);
    EXPECT_EQ(w[0], 0x0400 | 566);  // entry 127; the on bit stays
    EditOscillatorWord(1, 2, 3, w);  // 32 << 3 = 256: 0xC0 | (256 >> 2 & 0x3F)
    EXPECT_EQ(w[0] & 0x3FF, 0xC0);
    EditOscillatorWord(1, 10, 1, w);
    // One shift doubles the rate and adds 64 to the code, the same distance as between 1 Hz (223)
    // and 2 Hz (287).
    EXPECT_EQ(w[0] & 0x3FF, 144 + 64);
    EditOscillatorWord(0, 0, 0, w);
    EXPECT_EQ(w[0] & 0x400, 0);
    EditOscillatorWord(3, 9, 0, w);
    EXPECT_EQ((w[1] >> 12) & 7, 6);
    EditOscillatorWord(4, 84, 0, w);
    EXPECT_EQ((w[1] >> 8) & 0xF, 3);
    EditOscillatorWord(5, 300, 0, w);
    // The low byte is clamped: 300 cut to eight bits would give 44 and lose the setting.
    EXPECT_EQ(w[1] & 0xFF, 255);
    EditOscillatorWord(2, 1, 0, w);
    EXPECT_EQ(w[1] >> 15, 1);
    EXPECT_EQ((w[1] >> 12) & 7, 6);  // other fields untouched
}

TEST(CommonRoutines, TempoDelays) {
    uint32_t out[3];
    up_CalTempoDelays(44100, 1200, 65536, 11, 64, 64, out);  // a quarter note at 120 BPM
    // 500 ms at 44100 Hz is 22050 samples, and the routine gives one less. With a limit of 16384
    // that length does not fit, so it is halved to 11024.
    EXPECT_EQ(out[0], 22049u);
    EXPECT_EQ(out[1], 22049u);
    EXPECT_EQ(out[2], 22049u);
    EXPECT_NEAR(out[0] / 44.1, 500.0, 0.05);
    up_CalTempoDelays(44100, 1200, 16384, 11, 64, 64, out);
    EXPECT_EQ(out[0], 11024u);
    // The offsets alone pass the limit: the lengths are clamped, the loop ends.
    up_CalTempoDelays(44100, 1200, 100, 19, 127, 127, out);
    for (uint32_t l : out) {
        EXPECT_GE(l, 1u);
        EXPECT_LE(l, 99u);
    }
    up_CalTempoDelays(44100, 0, 65536, 19, 0, 0, out);  // tempo 0 counts as 1
    for (uint32_t l : out) EXPECT_LT(l, 65536u);
}

TEST(CommonRoutines, SmallConverters) {
    uint32_t start = 1;
    up_GetRomTableStart(17, &start);
    EXPECT_EQ(start, 24059u);
    up_GetRomTableStart(18, &start);
    // Number 18 gives start 0, and the 24059 left by the previous call must be overwritten.
    EXPECT_EQ(start, 0u);
    for (int n = 0; n < kWaveRomTables; ++n) {
        up_GetRomTableStart(n, &start);
        EXPECT_EQ(start, WaveRomTables[n].start) << n;
    }
    EXPECT_EQ(up_CalNegWord(-127), 32767);
    EXPECT_EQ(up_CalNegWord(127), static_cast<uint16_t>(-32768));
    EXPECT_EQ(up_CalWordB(127), 8192);
    uint16_t rec[5] = {};
    up_GetThresholdA(200, rec);
    EXPECT_EQ(rec[2], 130);
    EXPECT_EQ(rec[4], 0x03FF);
    up_GetThresholdB(0, rec);
    EXPECT_EQ(rec[2], 32767);
    EXPECT_EQ(rec[3], 0x2000);
    uint16_t a = 0;
    up_GetAttackWord(48000, 0, &a);
    EXPECT_EQ(a, 11179);
    int16_t d[3];
    up_CalDrive(0, 127, 0, 64, d);
    EXPECT_EQ(d[1], 704);
    up_CalDrive(127, 0, 0, 64, d);
    EXPECT_EQ(d[1], 32767);
    EXPECT_EQ(d[2], 0);
}

TEST(CommonRoutines, DescriptorCountsAreRecordsTruncated) {
    ProgramDescriptor d;
    static const uint8_t bytes[64] = {};
    // A part record at the end of a table is dropped: 50 bytes count as six address records, and 7
    // bytes in the last table count as none.
    SetProgramDescriptor(&d, 28, bytes, 50, bytes, 13, bytes, 7, bytes);
    EXPECT_EQ(d.coefficientCount, 7);
    EXPECT_EQ(d.addressCount, 6);
    EXPECT_EQ(d.oscillatorCount, 2);
    EXPECT_EQ(d.fourthCount, 0);
}

TEST(CommonRoutines, DeferredCallListLinksOnceAndUnlinks) {
    DeferredCall* head = nullptr;
    DeferredCall* tail = nullptr;
    DeferredCall a, b, c;
    // The entries hold pointers to the list's head and tail, so arming or cancelling one can
    // update both ends without being given the list.
    for (DeferredCall* e : {&a, &b, &c}) e->head = &head, e->tail = &tail;
    auto f = [](Prm*) {};
    ArmDeferredCall(&a, f, nullptr, 0, 0);  // count 0: nothing
    EXPECT_EQ(head, nullptr);
    ArmDeferredCall(&a, f, nullptr, 4, 0);
    ArmDeferredCall(&b, f, nullptr, 1, 127);
    ArmDeferredCall(&c, f, nullptr, 2, 0);
    // Arming a linked entry again changes its countdown but not its place; linking it a second
    // time would break the chain.
    ArmDeferredCall(&a, f, nullptr, 3, 0);  // re-armed in place
    EXPECT_EQ(head, &a);
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &c);
    EXPECT_EQ(tail, &c);
    EXPECT_EQ(a.countdown, 3);
    EXPECT_EQ(a.linked, 127u);
    // Removing the middle entry must join its neighbours in both directions.
    CancelDeferredCall(&b);
    EXPECT_EQ(a.next, &c);
    EXPECT_EQ(c.previous, &a);
    EXPECT_EQ(b.linked, 0u);
    CancelDeferredCall(&b);  // not linked: nothing
    CancelDeferredCall(&a);
    CancelDeferredCall(&c);
    EXPECT_EQ(head, nullptr);
    EXPECT_EQ(tail, nullptr);
}

}  // namespace
}  // namespace keff::up
