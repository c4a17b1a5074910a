// The change-date table is read from another thread (the user-content
// upload asks for dates from its queue) while the main thread's passes
// empty and refill it: every read sees either no date or the file's.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CloudManagerFixture.h"

namespace nw::content::testing {
namespace {

class CloudMirrorDates : public CloudManagerTest {};

TEST_F(CloudMirrorDates, ReadsFromAnotherThreadDuringPassesSeeNoneOrTheDate) {
    writeFile(documents() / "Riff.nwv2", "x");
    const auto knownTime = std::chrono::system_clock::time_point(std::chrono::seconds(1700000000));
    fs::last_write_time(documents() / "Riff.nwv2", std::chrono::file_clock::from_sys(knownTime));
    manager().setDelayTime(0.0);
    manager().startMonitoring();
    ASSERT_TRUE(waitForPasses(1));

    std::atomic<bool> stop{false};
    std::atomic<int> seen{0}, wrong{0};
    std::thread reader([&] {
        while (!stop.load()) {
            auto date = manager().contentChangeDate("Riff.nwv2");
            if (date && std::chrono::floor<std::chrono::seconds>(*date) != knownTime) ++wrong;
            if (date) ++seen;
        }
    });
    // Continuous monitoring restarts at once: many passes while the reader runs.
    EXPECT_TRUE(waitForPasses(50, 20.0));
    stop = true;
    reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(seen.load(), 0);
}

}  // namespace
}  // namespace nw::content::testing
