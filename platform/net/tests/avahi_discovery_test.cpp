// Without an Avahi daemon the search finds nothing and the log says why.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/net/AvahiDiscovery.h"

namespace nw::net {
namespace {

// Counts the finds, so the test can show that the delegate was not called.
struct Finder : NetServiceBrowserDelegate {
    int found = 0;
    void netServiceBrowserDidFindService(NetServiceBrowser&, const std::shared_ptr<NetService>&, bool) override { ++found; }
};

TEST(AvahiDiscovery, WithoutADaemonBrowsingFindsNothingAndTheLogSaysWhy) {
    dispatch::markMainThread();
    std::vector<std::string> logged;
    setLogHandler([&](const std::string& m) { logged.push_back(m); });
    auto backend = makeAvahiDiscovery();
    // The events are left empty because this first call only probes for a daemon; a handle other
    // than 0 means one answered, and the test is skipped.
    const int h = backend->startBrowse("_apple-midi._udp", "local", {});
    if (h != 0) {
        backend->stopBrowse(h);
        setLogHandler(nullptr);
        GTEST_SKIP() << "an Avahi daemon is running here";
    }
    // Checked before the browser below starts a second search, which may log again.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("_apple-midi._udp"), std::string::npos);
    EXPECT_NE(logged[0].find("Avahi"), std::string::npos);

    setDiscoveryBackend(backend);
    Finder finder;
    NetServiceBrowser browser;
    browser.setDelegate(&finder);
    browser.searchForServicesOfType("_apple-midi._udp", "local");
    // Finds are posted to the main queue, so a stray one would be counted only after this drain.
    dispatch::drainMainQueue();
    EXPECT_EQ(finder.found, 0);
    setDiscoveryBackend(nullptr);
    // The handler refers to the local `logged` and must not outlive it.
    setLogHandler(nullptr);
}

// The size tells the two address families apart.
TEST(SocketAddress, MakesIPv4AndIPv6AndRefusesNames) {
    EXPECT_EQ(makeSocketAddress("10.1.2.3", 5004).size(), sizeof(sockaddr_in));
    EXPECT_EQ(makeSocketAddress("::1", 5004).size(), sizeof(sockaddr_in6));
    EXPECT_TRUE(makeSocketAddress("studio.local", 5004).empty());
}

}  // namespace
}  // namespace nw::net
