// The byte ring: its capacity, all-or-nothing writes, wrap-around, peeking
// and the refusals at creation.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "sequencer/audio/MidiByteRing.h"

namespace nw::sequencer {
namespace {

// Follows one ring from empty to full and back, with the free count checked along the way. The
// last argument of a write selects whole-or-nothing, and that of a read selects peeking. Each step
// depends on the fill left by the one before, so the calls can't be reordered.
TEST(MidiByteRing, HoldsOneElementLessThanItsSlotsAndWritesAllOrNothing) {
    std::vector<std::uint8_t> storage(16384);
    MidiByteRing ring;
    ASSERT_EQ(MidiByteRingInit(&ring, storage.data(), 16384, 1), 1);
    EXPECT_EQ(MidiByteRingFreeCount(&ring), 16383u);
    std::vector<std::uint8_t> data(16384);
    std::iota(data.begin(), data.end(), 0);
    EXPECT_EQ(MidiByteRingWrite(&ring, data.data(), 16384, true), 0u);
    EXPECT_EQ(MidiByteRingFreeCount(&ring), 16383u);  // nothing stored
    EXPECT_EQ(MidiByteRingWrite(&ring, data.data(), 16000, true), 16000u);
    EXPECT_EQ(MidiByteRingWrite(&ring, data.data(), 384, true), 0u);
    // 16383 - 16000 leaves 383 free: the strict write of 384 stored nothing, while this one takes
    // what fits.
    EXPECT_EQ(MidiByteRingWrite(&ring, data.data(), 384, false), 383u);
    EXPECT_EQ(MidiByteRingPutValue(&ring, 1), 0);
    EXPECT_EQ(MidiByteRingFreeCount(&ring), 0u);
    EXPECT_EQ(MidiByteRingWrite(&ring, data.data(), 0, false), 0u);

    // Peek restores the read index; a read consumes; data wraps intact.
    std::vector<std::uint8_t> out(16383);
    EXPECT_EQ(MidiByteRingRead(&ring, out.data(), 10, true), 10u);
    EXPECT_EQ(MidiByteRingFreeCount(&ring), 0u);
    EXPECT_EQ(MidiByteRingRead(&ring, out.data(), 16000, false), 16000u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16000, data.begin()));
    // With these, 17383 bytes have gone through 16384 slots, so some slots must be used again.
    EXPECT_EQ(MidiByteRingWrite(&ring, data.data() + 100, 1000, true), 1000u);  // wraps around
    // Asking for more than is stored gives what there is: the 383 left from the first data plus
    // these 1000. The two comparisons below check that they come out in that order.
    EXPECT_EQ(MidiByteRingRead(&ring, out.data(), 16383, false), 1383u);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 383, data.begin()));
    EXPECT_TRUE(std::equal(out.begin() + 383, out.begin() + 1383, data.begin() + 100));
    std::uint8_t b = 0;
    EXPECT_EQ(MidiByteRingGet(&ring, &b), 0);
    EXPECT_EQ(MidiByteRingPutValue(&ring, 0x42), 1);
    EXPECT_EQ(MidiByteRingGet(&ring, &b), 1);
    EXPECT_EQ(b, 0x42);
}

// Every refusal must leave the ring as it was, which the null buffer and the failed put confirm
// before a valid init is tried.
TEST(MidiByteRing, RefusesWhatCannotBeARing) {
    std::uint8_t storage[8];
    MidiByteRing ring;
    EXPECT_EQ(MidiByteRingInit(nullptr, storage, 8, 1), 0);
    EXPECT_EQ(MidiByteRingInit(&ring, nullptr, 8, 1), 0);
    // One slot is always kept free, so a ring of one could hold nothing. Two is the smallest size
    // accepted, and it holds a single element.
    EXPECT_EQ(MidiByteRingInit(&ring, storage, 1, 1), 0);
    EXPECT_EQ(MidiByteRingInit(&ring, storage, 8, 0), 0);
    EXPECT_EQ(ring.buf, nullptr);  // unchanged
    EXPECT_EQ(MidiByteRingPutValue(&ring, 1), 0);
    EXPECT_EQ(MidiByteRingInit(&ring, storage, 2, 1), 1);
    EXPECT_EQ(MidiByteRingPutValue(&ring, 1), 1);
    EXPECT_EQ(MidiByteRingPutValue(&ring, 2), 0);
    // Elements of four bytes move whole.
    std::uint8_t wide[4 * 4];
    ASSERT_EQ(MidiByteRingInit(&ring, wide, 4, 4), 1);
    const std::uint32_t in[3] = {0x01020304, 0x05060708, 0x090A0B0C};
    // Counts are in elements, not bytes: four slots of four bytes hold three values, and the read
    // of 5 below returns 3.
    EXPECT_EQ(MidiByteRingWrite(&ring, in, 3, true), 3u);
    std::uint32_t out[3] = {};
    EXPECT_EQ(MidiByteRingRead(&ring, out, 5, false), 3u);
    EXPECT_EQ(out[2], 0x090A0B0Cu);
}

}  // namespace
}  // namespace nw::sequencer
