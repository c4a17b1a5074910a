// The ALSA driver's reader thread: stopped and joined from another thread, and
// detached when its owner's last reference drops on the reader thread itself
// (a backend replaced while an event is handled), without the thread touching
// its owner afterwards.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include "platform/coremidi/ReaderThread.h"

namespace nw::coremidi {
namespace {

// Shaped like the driver: it owns its reader and stops it when destroyed.
struct Owner {
    ReaderThread reader;
    std::vector<int> handled;  // the reader's own state, freed with the owner
    std::promise<void> wake;
    ~Owner() {
        reader.stop([this] { wake.set_value(); });
    }
};

TEST(ReaderThread, TheLastReferenceDroppedOnTheReaderThreadDetachesAndTheLoopLeaves) {
    auto owner = std::make_shared<Owner>();
    std::weak_ptr<Owner> weak = owner;
    std::promise<void> holding, released, left;
    auto releasedFuture = released.get_future().share();
    owner->reader.start([weak, releasedFuture, &holding, &left](const std::atomic<bool>& stopping) {
        while (!stopping.load()) {
            // Like handling an event: a strong reference for the event. The
            // test drops its own meanwhile, so this one is the last and the
            // owner is destroyed on this thread when it goes.
            auto strong = weak.lock();
            if (!strong) break;
            strong->handled.push_back(1);
            if (strong->handled.size() == 1) {
                holding.set_value();
                releasedFuture.wait();
            }
        }
        left.set_value();
    });
    holding.get_future().wait();
    auto leftFuture = left.get_future();
    owner.reset();
    released.set_value();
    ASSERT_EQ(leftFuture.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(weak.expired());
}

TEST(ReaderThread, StoppingFromAnotherThreadWakesTheLoopAndJoinsIt) {
    std::promise<void> woken;
    auto wokenFuture = woken.get_future().share();
    bool finished = false;
    {
        ReaderThread reader;
        reader.start([wokenFuture, &finished](const std::atomic<bool>& stopping) {
            while (!stopping.load()) wokenFuture.wait();  // plays the blocking poll
            finished = true;
        });
        reader.stop([&] { woken.set_value(); });
        EXPECT_TRUE(finished);  // joined: the loop is done when stop returns
    }
    EXPECT_EQ(wokenFuture.wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

}  // namespace
}  // namespace nw::coremidi
