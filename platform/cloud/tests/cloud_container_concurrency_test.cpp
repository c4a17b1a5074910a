// The container address read on other threads while fetches publish it
// (for the ThreadSanitizer run of the concurrency tests).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "platform/cloud/CloudAddress.h"
#include "platform/cloud/CloudContainer.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/testing/TestHome.h"

namespace nw::cloud {
namespace {

// Runs a fetch and waits for its `done` (which runs on the global queue).
void fetchAndWait(CloudContainer& container) {
    std::promise<std::thread::id> ran;
    auto future = ran.get_future();
    container.fetchContainerAddress([&] { ran.set_value(std::this_thread::get_id()); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

// Readers on other threads while fetches and clears publish: every value
// read is whole (one of the two published texts).
TEST(CloudContainer, ReadersSeeWholeAddressesWhilePublishing) {
    testing::TestHome home;
    std::string setting = (home.root() / "a long enough root name to live on the heap").string();
    CloudContainer container([&] { return setting; });
    const std::string expected = fileUrlForPath(setting) + "/";
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!stop) {
            auto address = container.containerAddress();
            if (address && *address != expected) ++torn;
        }
    });
    for (int i = 0; i < 200; ++i) {
        fetchAndWait(container);
        container.clearContainerAddress();
    }
    stop = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace nw::cloud
