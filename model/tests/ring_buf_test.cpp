/*
 * Checks on a single thread how many entries a ring takes, in which order it gives them back and
 * when it lets go of them. The entries are shared pointers, so use counts show whether the ring
 * still holds one.
 */
#include "model/RingBuf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using nw::model::RingBuf;
using Obj = std::shared_ptr<int>;

Obj make(int v) { return std::make_shared<int>(v); }

TEST(RingBuf, RingOfEightTakesSevenAndAnotherAfterAPop) {
    RingBuf<Obj> ring(8);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(ring.push(make(i))) << i;
    Obj refused = make(7);
    // One slot stays free to tell a full ring from an empty one, so a size of 8 holds 7.
    EXPECT_FALSE(ring.push(refused));
    EXPECT_EQ(refused.use_count(), 1) << "a refused object is not kept";
    EXPECT_EQ(*ring.pop(), 0);
    EXPECT_TRUE(ring.push(refused));
    EXPECT_EQ(ring.count(), 7u);
}

TEST(RingBuf, KeepsPushOrderAcrossTheWrap) {
    RingBuf<Obj> ring(8);
    int next = 0, expected = 0;
    // These rounds move 5 + 7 + 3 + 7 = 22 objects through 8 slots, so the positions wrap more
    // than once.
    for (int round : {5, 7, 3, 7}) {
        for (int i = 0; i < round; ++i) ASSERT_TRUE(ring.push(make(next++)));
        for (int i = 0; i < round; ++i) {
            Obj o = ring.pop();
            ASSERT_TRUE(o);
            EXPECT_EQ(*o, expected++);
        }
        EXPECT_FALSE(ring.pop());
    }
}

TEST(RingBuf, SizeOneHoldsNothingAndClearReleasesEachEntryOnce) {
    Obj probe = make(1);
    {
        RingBuf<Obj> one(1);
        EXPECT_FALSE(one.push(probe));
        EXPECT_FALSE(one.pop());
        one.clear();
    }
    EXPECT_EQ(probe.use_count(), 1);
    {
        RingBuf<Obj> ring(4);
        ring.clear();  // empty: nothing happens
        ASSERT_TRUE(ring.push(probe));
        ASSERT_TRUE(ring.push(probe));
        // The probe itself and two entries.
        EXPECT_EQ(probe.use_count(), 3);
        ring.clear();
        EXPECT_EQ(probe.use_count(), 1);
        ASSERT_TRUE(ring.push(probe));
    }  // destruction releases what is still held
    EXPECT_EQ(probe.use_count(), 1);
}

}  // namespace
