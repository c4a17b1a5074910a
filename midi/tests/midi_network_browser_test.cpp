// Network session discovery on the fake backend, on the test clock.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "midi/MidiNetworkBrowser.h"
#include "platform/clock/Clock.h"
#include "platform/coremidi/NetworkSession.h"
#include "platform/net/FakeDiscovery.h"

namespace nw::midi {
namespace {

struct Listener : MidiNetworkBrowserDelegate {
    std::vector<std::vector<MidiNetworkPortInfo>> reports;
    void midiNetworkBrowserFinishedBrowse(MidiNetworkBrowser&, const std::vector<MidiNetworkPortInfo>& s) override {
        reports.push_back(s);
    }
};

class BrowserTest : public ::testing::Test {
protected:
    BrowserTest() {
        dispatch::markMainThread();
        browser.setDelegate(&listener);
    }
    ~BrowserTest() override { net::setDiscoveryBackend(nullptr); }
    void announce(const std::string& name, std::vector<net::SocketAddress> addresses, int iface = 2, int proto = 0,
                  int failures = 0) {
        fake->announce({{iface, proto, name, kMidiNetworkServiceType, kMidiNetworkServiceDomain}, std::move(addresses),
                        5004, failures, false});
    }
    void run(double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            clock.advance(0.1);
            dispatch::drainMainQueue();
        }
    }

    platform::ManualClock clock{10.0};
    platform::ScopedClock scoped{clock};
    std::shared_ptr<net::FakeDiscovery> fake = net::FakeDiscovery::install();
    Listener listener;
    MidiNetworkBrowser browser;
};

TEST_F(BrowserTest, SessionsAreReportedSortedByNameAtTheTimeOut) {
    EXPECT_EQ(browser.timeoutForSearching(), 3);
    browser.search();
    announce("Studio", {net::makeSocketAddress("192.168.1.20", 5004)});
    dispatch::drainMainQueue();
    announce("Bass", {net::makeSocketAddress("192.168.1.21", 5006)});
    dispatch::drainMainQueue();
    dispatch::drainMainQueue();
    EXPECT_TRUE(listener.reports.empty());
    run(2.8);
    EXPECT_TRUE(listener.reports.empty());
    run(0.3);
    ASSERT_EQ(listener.reports.size(), 1u);
    const auto& r = listener.reports[0];
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (MidiNetworkPortInfo{"Bass", std::string("192.168.1.21"), 5006}));  // the port of the address
    EXPECT_EQ(r[1].name, "Studio");
    EXPECT_EQ(r[1].ip, "192.168.1.20");
}

TEST_F(BrowserTest, OwnSessionIsSkippedAndIPv4IsPreferred) {
    browser.search();
    announce(coremidi::MIDINetworkSession::defaultSession().networkName(), {net::makeSocketAddress("10.0.0.1", 5004)});
    announce("Dual", {net::makeSocketAddress("fe80::1", 5004), net::makeSocketAddress("10.0.0.7", 5004)});
    announce("SixOnly", {net::makeSocketAddress("fe80::2", 5004)});
    run(3.1);
    ASSERT_EQ(listener.reports.size(), 1u);
    ASSERT_EQ(listener.reports[0].size(), 1u);
    EXPECT_EQ(listener.reports[0][0].name, "Dual");
    EXPECT_EQ(listener.reports[0][0].ip, "10.0.0.7");
    EXPECT_EQ(browser.resolveQueueSize(), 1u);  // SixOnly stays queued, unlisted
}

TEST_F(BrowserTest, OneServiceOnSeveralInterfacesIsListedOnceAndFailuresAreRetried) {
    browser.search();
    announce("Piano", {net::makeSocketAddress("fe80::9", 5004)}, 2, 1);
    announce("Piano", {net::makeSocketAddress("192.168.7.9", 5004)}, 3, 0, 2);
    run(3.1);
    ASSERT_EQ(listener.reports.size(), 1u);
    ASSERT_EQ(listener.reports[0].size(), 1u);
    EXPECT_EQ(listener.reports[0][0].ip, "192.168.7.9");
    EXPECT_GE(fake->resolveCalls(), 3);
}

TEST_F(BrowserTest, StopBeforeTheTimeOutReportsNothingAndNoDaemonReportsAnEmptyList) {
    browser.search();
    announce("Studio", {net::makeSocketAddress("192.168.1.20", 5004)});
    run(1.0);
    browser.stop();
    run(5.0);
    EXPECT_TRUE(listener.reports.empty());

    browser.search();  // a fresh search reports what is there now
    run(3.1);
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_EQ(listener.reports[0].size(), 1u);
}

TEST(MidiNetworkBrowserOnAvahi, WithoutADaemonTheTimeOutReportsAnEmptyListAndTheLogSaysWhy) {
    dispatch::markMainThread();
    platform::ManualClock clock{10.0};
    platform::ScopedClock scoped{clock};
    net::setDiscoveryBackend(nullptr);  // the real Avahi backend
    std::vector<std::string> logged;
    net::setLogHandler([&](const std::string& m) { logged.push_back(m); });
    Listener listener;
    MidiNetworkBrowser browser;
    browser.setDelegate(&listener);
    browser.setTimeoutForSearching(1);
    browser.search();
    for (int i = 0; i < 12; ++i) {
        clock.advance(0.1);
        dispatch::drainMainQueue();
    }
    net::setLogHandler(nullptr);
    if (logged.empty()) GTEST_SKIP() << "an Avahi daemon is running here";
    EXPECT_NE(logged[0].find("Avahi"), std::string::npos);
    ASSERT_EQ(listener.reports.size(), 1u);
    EXPECT_TRUE(listener.reports[0].empty());
}

}  // namespace
}  // namespace nw::midi
