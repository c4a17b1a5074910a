// The render mark: held per thread, nested inside one thread, handed from one
// driver thread to the next, and one holder at a time.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/dispatch/Dispatch.h"

namespace nw::dispatch {
namespace {

TEST(RenderThreadMark, NestsOnOneThreadAndIsHeldOnlyWhereTaken) {
    EXPECT_FALSE(isRenderThread());
    {
        RenderThreadScope cycle;  // the audio driver's cycle
        EXPECT_TRUE(isRenderThread());
        bool elsewhere = true;
        std::thread([&] { elsewhere = isRenderThread(); }).join();
        EXPECT_FALSE(elsewhere) << "the mark belongs to the thread that took it";
        {
            RenderThreadScope tick;  // a tick inside the cycle
            EXPECT_TRUE(isRenderThread());
        }
        EXPECT_TRUE(isRenderThread()) << "the inner scope ends, the cycle still holds it";
    }
    EXPECT_FALSE(isRenderThread());
}

// A driver change: the old callback thread's cycles end, then the new
// driver's thread takes the mark for its own. Taking it over must not count
// as a second render thread.
TEST(RenderThreadMark, PassesFromOneDriverThreadToTheNext) {
    markMainThread();
    drainMainQueue();
    std::atomic<int> delivered{0};
    auto driver = [&delivered] {
        for (int cycle = 0; cycle < 100; ++cycle) {
            RenderThreadScope mark;
            RenderThreadScope nested;
            postFromRenderThread([&delivered] { delivered.fetch_add(1); });
        }
    };
    std::thread(driver).join();
    std::thread(driver).join();
    RenderThreadScope onThisThreadToo;
    postFromRenderThread([&delivered] { delivered.fetch_add(1); });
    drainMainQueue();
    EXPECT_EQ(delivered.load(), 201);
}

void postBesideARenderThread() {
    std::atomic<bool> holding{false}, done{false};
    std::thread render([&] {
        RenderThreadScope cycle;
        holding = true;
        while (!done) std::this_thread::yield();
    });
    while (!holding) std::this_thread::yield();
    postFromRenderThread([] {});  // a second producer on the ring
    done = true;
    render.join();
}

TEST(RenderThreadMarkDeathTest, ASecondThreadPostingBesideTheRenderThreadIsCaught) {
    if (!checksRenderThreadOverlap()) GTEST_SKIP() << "this build does not check for a second render thread";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(postBesideARenderThread(), "second thread took the render mark");
}

TEST(PreviewRenderThreadMark, CountsAsARenderThreadBesideTheRenderThread) {
    EXPECT_FALSE(isPreviewRenderThread());
    std::atomic<bool> holding{false}, done{false};
    std::thread engine([&] {
        RenderThreadScope cycle;
        holding = true;
        while (!done) std::this_thread::yield();
    });
    while (!holding) std::this_thread::yield();
    bool render = false, preview = false;
    std::thread([&] {
        PreviewRenderThreadScope cycle;  // no abort: the preview mark is not the ring's producer
        PreviewRenderThreadScope nested;
        render = isRenderThread();
        preview = isPreviewRenderThread();
    }).join();
    done = true;
    engine.join();
    EXPECT_TRUE(render);
    EXPECT_TRUE(preview);
    EXPECT_FALSE(isRenderThread());
}

void postFromAPreviewRenderThread(bool* accepted) {
    std::thread([accepted] {
        PreviewRenderThreadScope cycle;
        *accepted = postFromRenderThread([] {});
    }).join();
}

TEST(PreviewRenderThreadMarkDeathTest, APostFromAPreviewRenderThreadIsRefused) {
    if (!checksRenderThreadOverlap()) {
        bool accepted = true;
        const auto dropped = renderPostsDropped();
        postFromAPreviewRenderThread(&accepted);
        EXPECT_FALSE(accepted);
        EXPECT_EQ(renderPostsDropped(), dropped + 1);
        return;
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    bool accepted = false;
    EXPECT_DEATH(postFromAPreviewRenderThread(&accepted), "preview render thread posted");
}

}  // namespace
}  // namespace nw::dispatch
