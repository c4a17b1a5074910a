/*
 * Checks delivery order and thread, filtering by name and sender, removal, and posting during
 * process exit. Observers capture the test's locals by reference and record their calls there, so
 * the expectations read plain variables once post has returned. The exit test uses the
 * process-wide centre, the others build their own.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/foundation/NotificationCenter.h"

using nw::foundation::Notification;
using nw::foundation::NotificationCenter;

TEST(NotificationCenter, DeliversOnPostingThreadInRegistrationOrderBeforePostReturns) {
    NotificationCenter centre;
    std::vector<std::pair<int, std::thread::id>> calls;
    centre.addObserver("ping", [&](const Notification&) { calls.emplace_back(1, std::this_thread::get_id()); });
    centre.addObserver("ping", [&](const Notification&) { calls.emplace_back(2, std::this_thread::get_id()); });
    centre.addObserver("other", [&](const Notification&) { calls.emplace_back(3, std::this_thread::get_id()); });

    std::thread::id poster;
    // Taken on the posting thread right after post, so calls queued for later would leave it below
    // 2.
    size_t seenWhenPostReturned = 0;
    std::thread t([&] {
        poster = std::this_thread::get_id();
        centre.post("ping");
        seenWhenPostReturned = calls.size();
    });
    t.join();
    ASSERT_EQ(seenWhenPostReturned, 2u);
    EXPECT_EQ(calls[0], std::make_pair(1, poster));
    EXPECT_EQ(calls[1], std::make_pair(2, poster));
}

TEST(NotificationCenter, ObjectFilterUserInfoAndRemoval) {
    NotificationCenter centre;
    int a = 0, b = 0;
    int senderA = 0, senderB = 0;
    std::string kind;
    const int any = centre.addObserver("status", [&](const Notification& n) {
        ++a;
        if (auto s = n.userInfo.at("kind").asString()) kind = *s;
    });
    // Filtered by the sender's address: the post from senderB raises a to 1 and leaves b at 0.
    centre.addObserver("status", [&](const Notification&) { ++b; }, &senderA);

    centre.post("status", &senderB, {{"kind", "cable"}});
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(kind, "cable");
    centre.post("status", &senderA, {{"kind", "network"}});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
    centre.removeObserver(any);
    centre.post("status", &senderA, {{"kind", "x"}});
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 2);
}

TEST(NotificationCenter, ObserverRemovedByEarlierObserverIsSkipped) {
    NotificationCenter centre;
    int second = 0, token2 = 0;
    // token2 is captured by reference because it is assigned only after this observer registers. A
    // post that walked a copy of the list without checking for removals would still run the second
    // observer.
    centre.addObserver("n", [&](const Notification&) { centre.removeObserver(token2); });
    token2 = centre.addObserver("n", [&](const Notification&) { ++second; });
    centre.post("n");
    EXPECT_EQ(second, 0);
}

TEST(NotificationCenterDeathTest, DefaultCentreTakesPostsWhileTheProcessExits) {
    // A fresh process, so the handler is registered before the centre exists:
    // it then runs after everything made later was torn down, as an input
    // thread still posting at exit would.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A crash inside the late post would end the child with a signal, and the status would not be
    // 0.
    EXPECT_EXIT(
        {
            std::atexit([] { NotificationCenter::defaultCenter().post("late", nullptr, {{"k", "v"}}); });
            NotificationCenter::defaultCenter().addObserver("late", [](const Notification&) {});
            NotificationCenter::defaultCenter().post("late");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
