// Removing an observer while another thread posts to it: once removeObserver
// returns, the observer is neither called nor still running, so its owner may
// go at once. AddressSanitizer sees a late call as a use of the freed owner.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/foundation/NotificationCenter.h"

using nw::foundation::Notification;
using nw::foundation::NotificationCenter;

namespace {

// What an observer's owner holds; freed right after the removal.
struct Owner {
    std::atomic<int> calls{0};
    std::atomic<bool>* removed;  // set by the remover once removeObserver returned
};

TEST(NotificationCenterConcurrency, NoCallAfterRemoveObserverReturns) {
    constexpr int kRounds = 2000;
    NotificationCenter centre;
    std::atomic<bool> stop{false};
    std::atomic<int> late{0};
    std::thread poster([&] {
        while (!stop.load(std::memory_order_acquire)) centre.post("tick");
    });
    for (int round = 0; round < kRounds; ++round) {
        auto removed = std::make_unique<std::atomic<bool>>(false);
        auto* owner = new Owner{{0}, removed.get()};
        const int token = centre.addObserver("tick", [owner, &late](const Notification&) {
            if (owner->removed->load()) late.fetch_add(1);
            owner->calls.fetch_add(1);
            // Long enough for the remover to come in while the call runs.
            std::this_thread::sleep_for(std::chrono::microseconds(20));
            if (owner->removed->load()) late.fetch_add(1);
            owner->calls.fetch_add(1);
        });
        while (owner->calls.load() == 0) std::this_thread::yield();  // a call is under way or done
        centre.removeObserver(token);
        owner->removed->store(true);
        delete owner;  // the owner goes right after removing its observer
        std::this_thread::yield();
        removed.reset();
    }
    stop.store(true, std::memory_order_release);
    poster.join();
    EXPECT_EQ(late.load(), 0);
}

// An observer that removes itself, or that another observer of the same post
// removes, does not wait for its own call on this thread.
TEST(NotificationCenterConcurrency, RemovalFromInsideTheCallDoesNotWaitForItself) {
    NotificationCenter centre;
    int calls = 0, token = 0, nestedToken = 0;
    token = centre.addObserver("n", [&](const Notification&) {
        ++calls;
        centre.post("nested");  // a call of another observer inside this one
        centre.removeObserver(token);
    });
    nestedToken = centre.addObserver("nested", [&](const Notification&) {
        ++calls;
        centre.removeObserver(nestedToken);
        centre.removeObserver(token);  // the outer call runs on this thread too
    });
    std::thread([&] { centre.post("n"); }).join();
    EXPECT_EQ(calls, 2);
    centre.post("n");
    centre.post("nested");
    EXPECT_EQ(calls, 2);
}

}  // namespace
