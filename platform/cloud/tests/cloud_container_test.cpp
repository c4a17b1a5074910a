// The account and the container address: fetched on a global queue,
// cleared and overridden.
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
    // The promise carries the id of the thread that ran `done`, so one wait shows both that the
    // callback ran and where it ran.
    std::promise<std::thread::id> ran;
    auto future = ran.get_future();
    container.fetchContainerAddress([&] { ran.set_value(std::this_thread::get_id()); });
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // A `done` called inline by fetchContainerAddress would carry the caller's own id and fail
    // here.
    EXPECT_NE(future.get(), std::this_thread::get_id());
}

TEST(CloudContainer, FetchPublishesTheRootAddressAndMakesDocuments) {
    testing::TestHome home;
    std::filesystem::path root = home.root() / "cloud root";
    std::string setting = root.string();
    // The setting is captured by reference, so the container asks for the root through a callback
    // instead of holding a fixed path.
    CloudContainer container([&] { return setting; });
    EXPECT_TRUE(container.hasAccount());
    EXPECT_FALSE(container.containerAddress());
    fetchAndWait(container);
    ASSERT_TRUE(container.containerAddress());
    // The published address is the encoded root plus a closing slash: a root ending in "cloud
    // root" gives an address ending in "cloud%20root/".
    EXPECT_EQ(*container.containerAddress(), fileUrlForPath(root) + "/");
    EXPECT_NE(container.containerAddress()->find("cloud%20root/"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(root / "Documents"));

    container.clearContainerAddress();
    EXPECT_FALSE(container.containerAddress());
    container.setContainerAddressForTesting(std::string("file:///elsewhere/"));
    EXPECT_EQ(container.containerAddress(), std::optional<std::string>("file:///elsewhere/"));
}

TEST(CloudContainer, NoAccountOrAnUncreatableRootPublishesNone) {
    testing::TestHome home;
    std::filesystem::path file = home.root() / "plain file";
    { std::ofstream(file) << "x"; }
    // An empty setting is what counts as having no account.
    std::string setting;
    CloudContainer container([&] { return setting; });
    EXPECT_FALSE(container.hasAccount());
    // A stale address is planted first, so that finding none after the fetch proves the fetch
    // withdrew it. Without it the check would pass even if the fetch did nothing.
    container.setContainerAddressForTesting(std::string("file:///stale/"));
    fetchAndWait(container);
    EXPECT_FALSE(container.containerAddress());

    // The container's callback reads this same string, so assigning it changes the root without
    // building a new container. The account now exists because the setting is not empty, yet the
    // fetch must still publish nothing, as the folder cannot be created.
    setting = (file / "root").string();  // below a plain file: cannot be made
    EXPECT_TRUE(container.hasAccount());
    container.setContainerAddressForTesting(std::string("file:///stale/"));
    fetchAndWait(container);
    EXPECT_FALSE(container.containerAddress());
}

}  // namespace
}  // namespace nw::cloud
