#include "model/RingBuf.h"
#include "model/StackBuf.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using nw::model::RingBuf;
using nw::model::StackBuf;
using Obj = std::shared_ptr<int>;

Obj make(int v) { return std::make_shared<int>(v); }

TEST(RingBuf, RingOfEightTakesSevenAndAnotherAfterAPop) {
    RingBuf<Obj> ring(8);
    for (int i = 0; i < 7; ++i) EXPECT_TRUE(ring.push(make(i))) << i;
    Obj refused = make(7);
    EXPECT_FALSE(ring.push(refused));
    EXPECT_EQ(refused.use_count(), 1) << "a refused object is not kept";
    EXPECT_EQ(*ring.pop(), 0);
    EXPECT_TRUE(ring.push(refused));
    EXPECT_EQ(ring.count(), 7u);
}

TEST(RingBuf, KeepsPushOrderAcrossTheWrap) {
    RingBuf<Obj> ring(8);
    int next = 0, expected = 0;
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
        EXPECT_EQ(probe.use_count(), 3);
        ring.clear();
        EXPECT_EQ(probe.use_count(), 1);
        ASSERT_TRUE(ring.push(probe));
    }  // destruction releases what is still held
    EXPECT_EQ(probe.use_count(), 1);
}

TEST(StackBuf, ForcedPushIntoFullStackDropsTheOldest) {
    StackBuf<Obj> stack(4);
    Obj a = make('A'), b = make('B'), c = make('C'), d = make('D');
    ASSERT_TRUE(stack.push(a, false));
    ASSERT_TRUE(stack.push(b, false));
    ASSERT_TRUE(stack.push(c, false));
    EXPECT_FALSE(stack.push(d, false));
    EXPECT_EQ(d.use_count(), 1);
    EXPECT_TRUE(stack.push(d, true));
    EXPECT_EQ(a.use_count(), 1) << "the oldest entry was released";
    EXPECT_EQ(stack.dataCount(), 3u);
    EXPECT_EQ(stack.pop(), d);
    EXPECT_EQ(stack.pop(), c);
    EXPECT_EQ(stack.pop(), b);
    EXPECT_FALSE(stack.pop());
    EXPECT_TRUE(stack.isEmpty());
}

TEST(StackBuf, CountsWhenTheTopHasWrappedBelowTheBottom) {
    StackBuf<Obj> stack(4);
    std::vector<Obj> objs;
    for (int i = 0; i < 6; ++i) {
        objs.push_back(make(i));
        ASSERT_TRUE(stack.push(objs.back(), true));
        EXPECT_EQ(stack.dataCount(), std::min(i + 1, 3)) << i;
    }
    // 6 forced pushes on 4 slots: the top index now lies below the bottom index.
    EXPECT_EQ(*stack.pop(), 5);
    EXPECT_EQ(stack.dataCount(), 2u);
    EXPECT_EQ(*stack.pop(), 4);
    EXPECT_EQ(*stack.pop(), 3);
    EXPECT_EQ(stack.dataCount(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(objs[i].use_count(), 1) << i;
}

TEST(StackBuf, SizeOneHoldsNothingAndLeaksNothing) {
    Obj probe = make(1);
    {
        StackBuf<Obj> one(1);
        EXPECT_FALSE(one.push(probe, false));
        EXPECT_TRUE(one.push(probe, true));
        EXPECT_TRUE(one.isEmpty());
        EXPECT_FALSE(one.pop());
        EXPECT_EQ(probe.use_count(), 1);
    }
    {
        StackBuf<Obj> stack(8);
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(stack.push(probe, false));
        EXPECT_EQ(probe.use_count(), 6);
    }
    EXPECT_EQ(probe.use_count(), 1);
}

}  // namespace
