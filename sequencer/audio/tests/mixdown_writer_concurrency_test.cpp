// The mixdown writer's failed write: under a 64 KiB file-size limit (SIGXFSZ
// ignored, so the write answers EFBIG) the writer thread reports the failure
// once, as "ExtAudioFileWriteAsync" on the main thread, while a render thread
// of its own keeps pushing cycles; the close then fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/TestHome.h"
#include "sequencer/audio/MixdownWriter.h"

namespace nw::sequencer {
namespace {

// Lowers this process's file-size limit and puts it back.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes) {
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &old_);
        rlimit lowered = old_;
        lowered.rlim_cur = bytes;
        ok_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~ScopedFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    bool ok() const { return ok_; }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
    bool ok_ = false;
};

TEST(MixdownWriter, AFailedWriteIsReportedOnceOnTheMainThread) {
    testing::TestHome home;
    dispatch::drainMainQueue();  // this thread is the main thread
    int heard = 0;
    bool onMain = true;
    const int token = foundation::NotificationCenter::defaultCenter().addObserver(
        "ExtAudioFileWriteAsync", [&](const foundation::Notification&) {
            ++heard;
            onMain = onMain && dispatch::isMainThread();
        });
    MixdownWriter writer;
    {
        ScopedFileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.ok());
        ASSERT_TRUE(writer.open(home.root() / "mix.wav", 44100));
        // A megabyte, twice what the ring holds: it all goes in only because
        // the writer keeps emptying the ring after its failure.
        std::atomic<int> pushed{0};
        std::thread render([&] {
            std::vector<std::int16_t> cycle(2 * 256, 1000);
            // A cycle that finds no room for 5 s ends the pushing.
            for (int tries = 0; pushed.load() < 1000 && tries < 5000;) {
                if (writer.push(cycle.data(), 256)) {
                    ++pushed;
                    tries = 0;
                } else {
                    ++tries;
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
        EXPECT_TRUE(dispatch::runMainQueueUntil([&] { return heard > 0; }, 20.0));
        render.join();
        EXPECT_EQ(pushed.load(), 1000);
        EXPECT_FALSE(writer.close());
        dispatch::drainMainQueue();
    }
    EXPECT_EQ(heard, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(writer.writeErrno(), EFBIG);
    foundation::NotificationCenter::defaultCenter().removeObserver(token);

    // A file that writes well has no failure to tell of.
    ASSERT_TRUE(writer.open(home.root() / "ok.wav", 44100));
    std::vector<std::int16_t> cycle(2 * 256, 1000);
    ASSERT_TRUE(writer.push(cycle.data(), 256));
    EXPECT_TRUE(writer.close());
    EXPECT_EQ(writer.writeErrno(), 0);
}

}  // namespace
}  // namespace nw::sequencer
