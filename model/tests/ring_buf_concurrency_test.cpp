// One producer and one consumer pass 10^6 objects through a small ring; the
// run is meant for ThreadSanitizer as much as for the order check.
#include "model/RingBuf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>

namespace {

TEST(RingBufConcurrency, MillionObjectsArriveCompleteAndInOrder) {
    constexpr std::uint64_t kCount = 1'000'000;
    nw::model::RingBuf<std::unique_ptr<std::uint64_t>> ring(64);
    std::thread producer([&] {
        for (std::uint64_t i = 0; i < kCount; ++i) {
            auto obj = std::make_unique<std::uint64_t>(i);
            while (!ring.push(std::move(obj))) std::this_thread::yield();
        }
    });
    std::uint64_t expected = 0, sum = 0;
    bool ordered = true;
    while (expected < kCount) {
        auto obj = ring.pop();
        if (!obj) {
            std::this_thread::yield();
            continue;
        }
        ordered = ordered && *obj == expected;
        sum += *obj;
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(ordered);
    EXPECT_EQ(sum, kCount * (kCount - 1) / 2);
    EXPECT_TRUE(ring.isEmpty());
}

}  // namespace
