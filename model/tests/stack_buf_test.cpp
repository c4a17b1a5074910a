/*
 * Checks a bounded stack through reference counts: the entries are shared pointers, so use_count()
 * tells whether the stack took a copy, still holds it or has let it go. The tests cover a forced
 * push into a full stack, counting after the indices have wrapped, and a stack of size one. In all
 * of them a stack of size n holds n - 1 entries.
 */
#include "model/StackBuf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using nw::model::StackBuf;
using Obj = std::shared_ptr<int>;

Obj make(int v) { return std::make_shared<int>(v); }

TEST(StackBuf, ForcedPushIntoFullStackDropsTheOldest) {
    StackBuf<Obj> stack(4);
    Obj a = make('A'), b = make('B'), c = make('C'), d = make('D');
    ASSERT_TRUE(stack.push(a, false));
    ASSERT_TRUE(stack.push(b, false));
    ASSERT_TRUE(stack.push(c, false));
    // Size 4 holds three entries, so this unforced push is refused, and a refused push must not
    // keep a reference to d.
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
        // Five held copies and probe itself make 6; destroying the filled stack has to bring the
        // count back to 1.
        EXPECT_EQ(probe.use_count(), 6);
    }
    EXPECT_EQ(probe.use_count(), 1);
}

}  // namespace
