// The receive buffer: classes, limits, the wrap of the data ring.
#include <gtest/gtest.h>

#include "instrument/oxa/OxaRcvBuf.h"
#include "platform/testing/Bytes.h"

namespace nw::instrument::oxa {
namespace {

using nw::testing::Bytes;
using nw::testing::hexBytes;

int store(CMidiRcvDtModule& r, const Bytes& b) { return oxaRcvBufStore(&r, b.data(), static_cast<std::uint32_t>(b.size())); }

// Copies the message out, because the pointer refers to storage of the buffer. An empty buffer
// gives an empty result.
Bytes pop(CMidiRcvDtModule& r) {
    std::uint32_t n = 0;
    const std::uint8_t* p = oxaRcvBufPop(&r, &n);
    return p ? Bytes(p, p + n) : Bytes{};
}

// An abort is not stored but raises the cancel mark, and it is recognised from its first seven
// bytes, even without the closing F7. The third byte has to be in the range 50 to 5F for the
// special classes, so the same message with 60 is stored as ordinary data.
TEST(OxaRcvBuf, ClassesDecideWhatIsStored) {
    struct Case {
        const char* hex;
        int cls;
        bool stored, cancel;
    };
    const Case cases[] = {
        {"F0 43 51 00 00 04 02 F7", kRcvClassAbort, false, true},
        {"F0 43 5F 00 00 04 02", kRcvClassAbort, false, true},
        {"F0 43 50 00 00 03 02 F7", kRcvClassModeDropped, false, false},
        {"F0 43 52 04 00 00 42 F7", kRcvClassSystemDropped, false, false},
        {"F0 43 50 04 00 05 7F F7", kRcvClassStatusDropped, false, false},
        {"F0 41 10 42 12 F7", kRcvClassForeign, false, false},
        {"90 3C 40", kRcvClassForeign, false, false},
        {"F0", kRcvClassForeign, false, false},
        {"F0 7E 7F 06 02 43 00 00 F7", kRcvClassStored, true, false},
        {"F0 43 60 00 00 04 02 F7", kRcvClassStored, true, false},  // not a 5x device byte
        {"F0 43 50 F7", kRcvClassStored, true, false},
        {"F0 43 50 00 05 7F 01 00 F7", kRcvClassStored, true, false},
    };
    for (const Case& c : cases) {
        // A new record for each case, since the cancel mark would otherwise carry over.
        CMidiRcvDtModule r;
        oxaRcvBufInit(&r);
        EXPECT_EQ(store(r, hexBytes(c.hex)), c.cls) << c.hex;
        EXPECT_EQ(oxaRcvBufHasData(&r), c.stored) << c.hex;
        EXPECT_EQ(oxaRcvBufIsCancel(&r), c.cancel) << c.hex;
    }
}

// The messages have 6 bytes, 24570 in all, so the count is the limit reached here and not the
// bytes.
TEST(OxaRcvBuf, HoldsAtMost4095MessagesAndMakesRoomWhenOneIsTaken) {
    CMidiRcvDtModule r;
    oxaRcvBufInit(&r);
    for (std::uint32_t i = 0; i < 4095; ++i) {
        store(r, {0xF0, 0x43, 0x50, static_cast<std::uint8_t>(i & 0x7F), static_cast<std::uint8_t>(i >> 7), 0xF7});
    }
    EXPECT_EQ(r.count, 4095u);
    store(r, hexBytes("F0 43 50 7F 7F F7"));
    EXPECT_EQ(r.count, 4095u);
    // The message that came too late was dropped and the oldest one is still first in line.
    EXPECT_EQ(pop(r), hexBytes("F0 43 50 00 00 F7"));
    store(r, hexBytes("F0 43 50 7F 7E F7"));
    EXPECT_EQ(r.count, 4095u);
    Bytes last;
    for (int i = 0; i < 4095; ++i) last = pop(r);
    EXPECT_EQ(last, hexBytes("F0 43 50 7F 7E F7"));
    EXPECT_FALSE(oxaRcvBufHasData(&r));
}

TEST(OxaRcvBuf, AMessageAcrossTheRingEndComesBackWholeAndInOrder) {
    CMidiRcvDtModule r;
    oxaRcvBufInit(&r);
    // Move the write position to 36 bytes before the end of the ring.
    Bytes filler(250, 0x11);
    filler[0] = 0xF0;
    filler[1] = 0x43;
    std::uint32_t moved = 0;
    // Taking each message at once keeps the buffer empty while the write position advances. The
    // loop stops at 65250, which leaves a last filler of 250 bytes to reach 65500.
    while (moved + 250 <= 65536 - 36 - 250) {
        store(r, filler);
        pop(r);
        moved += 250;
    }
    Bytes rest(65536 - 36 - moved, 0x22);
    rest[0] = 0xF0;
    rest[1] = 0x43;
    store(r, rest);
    pop(r);
    ASSERT_EQ(r.writePosition, 65536u - 36);
    Bytes msg(100);
    // Distinct values show up bytes that are lost or swapped at the wrap.
    for (std::size_t i = 0; i < msg.size(); ++i) msg[i] = static_cast<std::uint8_t>(i);
    msg[0] = 0xF0;
    msg[1] = 0x43;
    store(r, msg);
    // 36 bytes fit before the end and the other 64 go to the start.
    EXPECT_EQ(r.writePosition, 64u);
    EXPECT_EQ(pop(r), msg);
}

TEST(OxaRcvBuf, ByteLimitDropsAndClearKeepsTheCancelFlag) {
    CMidiRcvDtModule r;
    oxaRcvBufInit(&r);
    Bytes big(254, 0x01);
    big[0] = 0xF0;
    big[1] = 0x7E;
    while (r.totalBytes + 254 <= 65535) store(r, big);
    // 258 messages of 254 bytes make 65532, and one more would pass 65535.
    const std::uint32_t held = r.count;
    store(r, big);
    EXPECT_EQ(r.count, held);
    // An abort needs no room, so it takes effect even when the buffer is full.
    store(r, hexBytes("F0 43 50 00 00 04 02 F7"));
    oxaRcvBufClear(&r);
    EXPECT_FALSE(oxaRcvBufHasData(&r));
    EXPECT_EQ(r.totalBytes, 0u);
    EXPECT_TRUE(oxaRcvBufIsCancel(&r));
    oxaRcvBufClearCancel(&r);
    EXPECT_FALSE(oxaRcvBufIsCancel(&r));
}

}  // namespace
}  // namespace nw::instrument::oxa
