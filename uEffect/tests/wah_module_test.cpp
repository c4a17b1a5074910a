// The wah module on the recording host.
#include <gtest/gtest.h>

#include <string>

#include "support/ModuleChecks.h"
#include "uEffect/com/up_com.h"
#include "uEffect/frame/up_modules.h"
#include "uEffect/testing/RecordingHost.h"

namespace keff::up {
namespace {

using testing::HostCall;
using testing::HostOptions;
using testing::RecordingHost;

using test::coef;

// Runs variants of WahModule on a recording host and checks the words, ranges and host calls that
// result. What a variant does depends on the mode flag in HostOptions, so many cases pair a
// variant with a flag and expect different handlers to answer. The usual course is options, start
// parameters, start, then single changes, with the log cleared first where calls are counted. This
// helper turns the six routing words into a short string, which lets the drive test compare whole
// routes at once.
std::string routing(const RecordingHost& h) {
    // The wet word sits in 0x12 or in 0x14, depending on the route, so the first of them that is
    // not zero is taken as the reference.
    const int16_t d = coef(h, 0x10), w = coef(h, 0x12) != 0 ? coef(h, 0x12) : coef(h, 0x14);
    std::string r;
    for (int s = 0x10; s < 0x16; ++s) {
        const int16_t v = coef(h, s);
        // Zero is tested first, and 'd' counts only in the first two slots. A word matching
        // neither reference becomes '?', which no expected route contains.
        r += v == 0 ? '0' : v == d && s < 0x12 ? 'd' : v == w ? 'w' : '?';
    }
    return r;
}

TEST(WahModule, DriveRoutesTheWetSignal) {
    struct Case {
        int variant;
        uint8_t flag;
        uint16_t drive;
        const char* route;
    } cases[] = {
        {0, 0, 0, "ddww00"},  {0, 0, 1, "dd00ww"},   {0, 0, 127, "dd00ww"}, {2, 0, 0, "ddww00"},
        {2, 0, 90, "dd00ww"}, {6, 1, 90, "dd00ww"},  {1, 0, 40, "dd00ww"},  {12, 0, 0, "ddww00"},
        // With the flag the A, C and E handlers run without drive; B, D and F keep it.
        {0, 1, 127, "ddww00"}, {10, 1, 127, "ddww00"}, {1, 1, 127, "ddww00"}, {2, 1, 127, "dd00ww"},
    };
    for (const Case& c : cases) {
        HostOptions o;
        o.mode = c.flag;
        RecordingHost host(WahModule, c.variant, o);
        host.setStartParam(9, 100);
        host.start();
        // A drive of 1 is already enough to move the wet signal from the middle pair to the last
        // pair; the amount does not change the route.
        host.set(10, c.drive);
        EXPECT_EQ(routing(host), c.route) << c.variant << " flag " << int{c.flag} << " drive " << c.drive;
        const int16_t d = up_GetWetCoe(0, 28, 64, 2), w = up_GetWetCoe(0, 100, host.prm().extra[0], 2);
        EXPECT_EQ(coef(host, 0x10), d);
        // One of the two slots is zero on either route, so the sum is the wet word wherever it
        // went.
        EXPECT_EQ(coef(host, 0x12) + coef(host, 0x14), w);
    }
}

TEST(WahModule, ResonanceAndCutoffWords) {
    struct Case {
        int variant;
        int index;
        uint16_t value;
        // The words are -32768 * 10 / value, cut towards zero: 11 gives -29789, 64 gives -5120 and
        // 120 gives -2730. Variant 1 takes the value at index 2, the other two at index 3.
        int16_t word;
    } cases[] = {{0, 3, 10, -32768}, {0, 3, 11, -29789}, {0, 3, 20, -16384}, {0, 3, 120, -2730},
                 {1, 2, 10, -32768}, {1, 2, 64, -5120},  {10, 3, 10, -32768}};
    for (const Case& c : cases) {
        RecordingHost host(WahModule, c.variant);
        host.start();
        host.set(c.index, c.value);
        EXPECT_EQ(coef(host, 0x3C), c.word) << c.variant << " " << c.value;
        EXPECT_EQ(coef(host, 0x3D), c.word);
    }
    struct Cutoff {
        uint8_t flag;
        uint16_t cutoff, depth;
        // d is the room left above c, scaled by depth: (32767 - c) * depth / 127. With c = 6731
        // and depth 64 that is 26036 * 64 / 127 = 13120; at full depth c and d add up to 32767,
        // and at depth 0 d is 0.
        int16_t c, d;
    } cutoffs[] = {{0, 0, 127, 8005, 24762}, {0, 127, 127, 32746, 21}, {1, 127, 127, 32742, 25},
                   {1, 0, 64, 6731, 13120},  {0, 64, 0, 20473, 0}};
    for (const Cutoff& c : cutoffs) {
        HostOptions o;
        o.mode = c.flag;
        RecordingHost host(WahModule, 0, o);
        host.start();
        host.set(1, c.depth);
        host.set(2, c.cutoff);
        EXPECT_EQ(coef(host, 0x3A), c.c) << c.cutoff;
        EXPECT_EQ(coef(host, 0x3B), c.d) << c.cutoff << " " << c.depth;
    }
}

TEST(WahModule, TheFlagMovesVariantFourToTheToneHandler) {
    for (uint8_t flag : {0, 1}) {
        HostOptions o;
        o.mode = flag;
        RecordingHost host(WahModule, 4, o);
        host.start();
        uint16_t n;
        const uint16_t* codes;
        WahModule.GetParamMap(&host.prm(), 0, &n, &codes);
        // Fatal, because entries 11 and 15 are read next.
        ASSERT_EQ(n, 16);
        EXPECT_EQ(codes[11], flag ? 23 : 163);
        EXPECT_EQ(codes[15], 163);  // no shape with the flag; kind 1 has none either
        host.clearLog();
        host.set(11, 70);
        // The parameter reaches a handler only with the flag; without it the change must write no
        // coefficients at all. The extra message below gives the opposite counts, so exactly one
        // of the two is answered for either flag.
        EXPECT_EQ(test::callsOf(host, HostCall::Kind::Coefficients).size(), flag ? 1u : 0u);
        // Only the level handler answers message 2/6 (its shape words).
        host.clearLog();
        host.setExtra(6, 0);
        EXPECT_EQ(test::callsOf(host, HostCall::Kind::Coefficients).size(), flag ? 0u : 1u);
    }
}

TEST(WahModule, ShapeWords) {
    // Slots 0x52 to 0x55 in order. The flag alone changes the result: variant 1 at shape 60 gives
    // {0, 32767, 0, 0} without it, and with it the same words as variant 6.
    struct Case {
        int variant;
        uint8_t flag;
        uint16_t shape;
        int16_t w[4];
    } cases[] = {{5, 0, 52, {32609, 32609, -32768, 0}}, {5, 0, 67, {32766, 32766, -32768, 0}},
                 {6, 1, 60, {32761, 32761, 14, 0}},     {1, 0, 60, {0, 32767, 0, 0}},
                 {4, 0, 60, {32767, 32759, 16, 0}},     {1, 1, 60, {32761, 32761, 14, 0}}};
    for (const Case& c : cases) {
        HostOptions o;
        o.mode = c.flag;
        RecordingHost host(WahModule, c.variant, o);
        host.setStartParam(15, c.shape);
        host.start();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(coef(host, 0x52 + i), c.w[i]) << c.variant << " " << c.shape << " " << i;
    }
}

TEST(WahModule, ReadoutHookGivesTheUpperHalves) {
    RecordingHost host(WahModule, 3);
    // The hook is empty until start installs it, so a reader has to check for null before that.
    EXPECT_EQ(host.prm().readoutHook, nullptr);
    host.start();
    ASSERT_NE(host.prm().readoutHook, nullptr);
    // The lower halves differ from the upper ones, so a hook that returned the wrong half would
    // fail: 0x1234ABCD must give 0x1234.
    host.setRegister(37, 0x1234ABCDu);
    host.setRegister(40, 0xFEDC0001u);
    uint16_t out[2] = {};
    host.prm().readoutHook(&host.prm(), out);
    EXPECT_EQ(out[0], 0x1234);
    EXPECT_EQ(out[1], 0xFEDC);
    // The pointers lead into the host's log, so the log must not be cleared while they are in use.
    // The order matters too: register 37 is read before 40.
    const auto reads = test::callsOf(host, HostCall::Kind::Register);
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0]->a, 37);
    EXPECT_EQ(reads[1]->a, 40);
}

TEST(WahModule, FixedLowPassSaturatesAt32kHz) {
    for (int variant : {1, 4, 5}) {
        HostOptions o;
        o.sampleRate = 32000;
        RecordingHost host(WahModule, variant, o);
        host.start();
        int16_t w[5];
        // Computes a filter directly at 32 kHz for comparison. Its first word comes out at the
        // 16-bit limit 32767, the value expected in slot 0x4F for variant 1.
        up_CalFilter(32000, 1, 0, 0, 0, 51, 73, 7, w);
        if (variant == 1) {
            EXPECT_EQ(coef(host, 0x4F), 32767);
            EXPECT_EQ(w[0], 32767);
        } else {
            EXPECT_GT(coef(host, 0x4F), 0) << variant;  // 54 and 64: in range
        }
    }
}

TEST(WahModule, TempoEventsRestartOnlyAMatchingTempoVariant) {
    struct Case {
        int variant;
        uint16_t sync;
        int event;
        // Event 12 goes with sync 1 and event 13 with sync 2. A restart needs the matching pair
        // and a variant from 7 to 9, so 7 with sync 1 and event 13 does nothing, and neither does
        // variant 0 with a matching pair.
        bool restarts;
    } cases[] = {{7, 1, 12, true},  {7, 2, 13, true},  {7, 1, 13, false}, {7, 2, 12, false}, {8, 1, 12, true},
                 {9, 2, 13, true},  {0, 1, 12, false}, {2, 2, 13, false}, {7, 0, 12, false}, {1, 1, 12, false}};
    for (const Case& c : cases) {
        HostOptions o;
        o.mode = 1;
        RecordingHost host(WahModule, c.variant, o);
        host.start();
        EXPECT_EQ(host.range(0, 15), c.variant >= 7 && c.variant <= 9 ? 2 : 0);
        host.set(15, c.sync);
        // Drops what start and the sync change logged, so that only calls caused by the event are
        // counted.
        host.clearLog();
        host.event(c.event);
        EXPECT_EQ(test::callsOf(host, HostCall::Kind::Restart).size(), c.restarts ? 1u : 0u)
            << c.variant << " sync " << c.sync << " event " << c.event;
    }
    RecordingHost plain(WahModule, 7);
    EXPECT_EQ(plain.range(0, 15), 0);
    // Event 11 re-reads the tempo into the rate field.
    RecordingHost host(WahModule, 7);
    host.setStartParam(0, 16);
    host.start();
    host.prm().tempo = 600;
    host.event(11);
    // The rate is the low ten bits of the oscillator word, so the mask keeps the other bits out of
    // the comparison. The tempo is written straight into the parameter block, and event 11 makes
    // the module read it.
    EXPECT_EQ(host.oscillators()[0] & 0x3FF, up_SyncLfoRateCode(600, 16));
}

TEST(WahModule, ExtraRangesFollowTheKind) {
    struct Case {
        int variant;
        uint16_t fifth, sixth;
    } cases[] = {{0, 19, 15}, {1, 19, 15}, {5, 19, 15}, {2, 19, 0}, {7, 0, 0}, {11, 0, 0}};
    for (const Case& c : cases) {
        RecordingHost host(WahModule, c.variant);
        // The count stays at 7 even where the fifth and sixth ranges are 0, so a variant without
        // these extras keeps the message numbering unchanged.
        EXPECT_EQ(host.extraCount(), 7);
        EXPECT_EQ(host.range(2, 5), c.fifth) << c.variant;
        EXPECT_EQ(host.range(2, 6), c.sixth) << c.variant;
        EXPECT_EQ(host.range(2, 0), 76);
        EXPECT_EQ(host.range(3, 4), 1);
    }
}

}  // namespace
}  // namespace keff::up
