// The song file sender on the network route: the instrument's MIDI stream
// behind a test transport in the RTP-MIDI transport's place, its TCP file
// protocol on 127.0.0.1 at a port the kernel picks (the sender is pointed
// at it), the platform's network session accepting connections on the
// virtual backend. Nothing binds a fixed number, so runs go side by side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "instrument/oxa/testing/SimNetworkTransport.h"
#include "instrument/sender/tests/support/SenderSimFixture.h"
#include "platform/coremidi/NetworkSession.h"

namespace nw::instrument {
namespace {

namespace fs = std::filesystem;
using nw::testing::Bytes;
using nw::testing::readFile;
using oxa::testing::SimNetworkTransport;

constexpr const char* kPeer = "127.0.0.1";
constexpr std::uint64_t kPeerPort = 5004;

class SenderNetworkTest : public sendertest::SenderSimTest {
protected:
    SenderNetworkTest() {
        SimNetworkTransport::install();
        midi.setNetworkSessionAcceptsConnections(true);
    }
    ~SenderNetworkTest() override {
        sender.setKfpPort(OXAFileSender::kKfpPortNumber);
        hub.disconnectAllNetworkPorts();
        midi.setNetworkSessionAcceptsConnections(false);
    }

    // The instrument with drive 0 (the user drive, "C:") and drive 1 ("D:"),
    // its TCP side on a port the kernel picks, where the sender then sends
    // (NW_START_SIM starts it).
    bool startSim(std::vector<std::string> options = {}) {
        sim.reset();
        options.insert(options.begin(), {"--media", "2", "--media-types", "66,3", "--drive-letters", "C,D",
                                         "--kfp-port", "0"});
        if (!SimInstrumentTest::startSim(options)) return false;
        const std::string prefix = "kfp-port ";
        std::string taken;
        if (!sim->waitForErrorLine(
                [&](const std::string& l) {
                    if (l.rfind(prefix, 0) != 0) return false;
                    taken = l.substr(prefix.size());
                    return true;
                },
                20)) {
            ADD_FAILURE() << "the instrument took no TCP port: " << ::testing::PrintToString(sim->errorLines());
            return false;
        }
        const int port = std::atoi(taken.c_str());
        if (port <= 0 || port > 65535) {
            ADD_FAILURE() << "the instrument names no port: " << taken;
            return false;
        }
        sender.setKfpPort(static_cast<std::uint16_t>(port));
        fs::create_directories(drive(0) / "SONG");
        return true;
    }
    SimNetworkTransport& transport() { return *SimNetworkTransport::current(); }
    // Discovery over an RTP-MIDI session with the instrument, which is then
    // left for the platform's session with the same peer, as the app runs.
    bool discoverOverNetwork() {
        attachSim(Route::Network);
        if (!hub.connectNetworkPortWithAddress(kPeer, kPeerPort, 1)) return false;
        sender.connectedDeviceWithRoute(OXAFileSender::kRouteNetwork);
        const bool found = dispatch::runMainQueueUntil(
            [&] { return (sender.connectType() & OXAFileSender::kConnectNetwork) != 0; }, 10);
        hub.disconnectAllNetworkPorts();
        return hub.connectNetworkPortWithAddress(kPeer, kPeerPort, 0) && found;
    }
    bool discoverOverCable() {
        attachSim(Route::Cable);
        return discover();
    }
    static std::vector<std::shared_ptr<coremidi::MIDINetworkConnection>> platformConnections() {
        return coremidi::MIDINetworkSession::defaultSession().connections();
    }
    // The platform's session holds one connection to the peer and the RTP-MIDI transport none.
    void expectBackOnThePlatformSession() {
        const auto c = platformConnections();
        ASSERT_EQ(c.size(), 1u);
        EXPECT_EQ(c[0]->host.address, kPeer);
        EXPECT_EQ(c[0]->host.port, kPeerPort);
        EXPECT_EQ(hub.connectedHostIp(), kPeer);
        EXPECT_EQ(hub.connectedHostPort(), kPeerPort);
        EXPECT_EQ(transport().sessions(), 0);
        ASSERT_FALSE(transport().log().empty());
        EXPECT_EQ(transport().log().back(), "end");
    }
    std::vector<std::string> kindsSince(std::size_t before) const {
        auto kinds = requestKinds();
        kinds.erase(kinds.begin(), kinds.begin() + static_cast<long>(std::min(before, kinds.size())));
        return kinds;
    }
    static std::size_t countOf(const std::vector<std::string>& v, const std::string& what) {
        return static_cast<std::size_t>(std::count(v.begin(), v.end(), what));
    }
};

TEST_F(SenderNetworkTest, TheSongGoesOverTcpInsideAnRtpMidiSession) {
    NW_START_SIM();
    const Bytes data = song(60);
    ASSERT_TRUE(discoverOverNetwork());
    const std::int32_t routes = sender.connectType();
    ASSERT_EQ(platformConnections().size(), 1u);
    transport().clearLog();
    const std::size_t before = requestKinds().size();

    EXPECT_EQ(send(data), std::vector<std::int32_t>{0});
    EXPECT_EQ(readFile(drive(0) / "SONG" / "A.mid"), data);

    // The platform's session ended before the RTP-MIDI one began; the
    // identity was confirmed over that session first; it ended at the close.
    const auto log = transport().log();
    ASSERT_GE(log.size(), 3u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[0], "start 127.0.0.1:5004");
    EXPECT_EQ(log[1], "identity");
    EXPECT_EQ(countOf(log, "end"), 1u) << ::testing::PrintToString(log);
    expectBackOnThePlatformSession();

    // The body went over TCP to the user drive's letter, nothing of it over System Exclusive.
    const auto kinds = kindsSince(before);
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), "identity");
    EXPECT_EQ(countOf(kinds, "kfp-put"), 1u) << ::testing::PrintToString(kinds);
    EXPECT_EQ(countOf(kinds, "dump-header") + countOf(kinds, "packet"), 0u);
    EXPECT_EQ(kinds.back(), "mode-off");
    const auto reqs = requests();
    const std::string put = "kfp-put C:\\SONG\\A.mid " + std::to_string(data.size());
    EXPECT_EQ(std::count(reqs.begin(), reqs.end(), put), 1) << ::testing::PrintToString(reqs);
    EXPECT_TRUE(consoleHas("Protocol = KFP\n"));
    EXPECT_EQ(sender.connectType(), routes);
    EXPECT_TRUE(bads().empty()) << bads().front();
}

TEST_F(SenderNetworkTest, AFailedPutEndsWithMinusTwoAndTheSessionRestored) {
    struct Case {
        const char* fault;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"kfp-put:result=6", 0x03000028},
        {"kfp-put:close-before-reply", 0x03000024},  // the instrument closes while the body goes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        NW_START_SIM({"--fault", c.fault});
        ASSERT_TRUE(discoverOverNetwork());
        const std::int32_t routes = sender.connectType();
        transport().clearLog();
        console.lines.clear();
        fs::remove_all(drive(0) / "SONG" / "A.mid");
        const std::size_t before = requestKinds().size();
        EXPECT_EQ(send(song(2000)), std::vector<std::int32_t>{-2});
        char line[48];
        std::snprintf(line, sizeof line, "error code = %ld\n", static_cast<long>(c.code));
        EXPECT_TRUE(consoleHas(line)) << line << ::testing::PrintToString(console.lines);
        EXPECT_FALSE(fs::exists(drive(0) / "SONG" / "A.mid"));
        const auto kinds = kindsSince(before);
        EXPECT_EQ(countOf(kinds, "kfp-put"), 1u) << ::testing::PrintToString(kinds);
        ASSERT_FALSE(kinds.empty());
        EXPECT_EQ(kinds.back(), "mode-off");
        ASSERT_FALSE(transport().log().empty());
        EXPECT_EQ(transport().log().front(), "start 127.0.0.1:5004");
        expectBackOnThePlatformSession();
        EXPECT_EQ(sender.connectType(), routes);
    }
}

// With both routes known the file goes over TCP; without a peer address the
// network route is not taken, whatever discovery found on it.
TEST_F(SenderNetworkTest, TheRouteOfASend) {
    struct Case {
        const char* name;
        bool peerKept;
        bool overTcp;
    };
    const Case cases[] = {
        {"both routes known", true, true},
        {"no peer address", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NW_START_SIM();
        const Bytes data = song(30);
        ASSERT_TRUE(discoverOverCable());
        ASSERT_TRUE(discoverOverNetwork());
        const std::int32_t routes = sender.connectType();
        ASSERT_EQ(routes, OXAFileSender::kConnectCable | OXAFileSender::kConnectNetwork);
        if (!c.peerKept) {
            hub.disconnectAllNetworkPorts();
            attachSim(Route::Cable);
        }
        transport().clearLog();
        fs::remove_all(drive(0) / "SONG" / "A.mid");
        const std::size_t before = requestKinds().size();
        EXPECT_EQ(send(data), std::vector<std::int32_t>{0});
        EXPECT_EQ(readFile(drive(0) / "SONG" / "A.mid"), data);
        const auto kinds = kindsSince(before);
        EXPECT_EQ(countOf(kinds, "kfp-put"), c.overTcp ? 1u : 0u) << ::testing::PrintToString(kinds);
        EXPECT_EQ(countOf(kinds, "dump-header"), c.overTcp ? 0u : 1u);
        EXPECT_EQ(transport().log().empty(), !c.overTcp) << ::testing::PrintToString(transport().log());
        if (c.overTcp) expectBackOnThePlatformSession();
        EXPECT_EQ(platformConnections().size(), c.peerKept ? 1u : 0u);
        EXPECT_EQ(sender.connectType(), routes);
        hub.disconnectAllNetworkPorts();
    }
}

}  // namespace
}  // namespace nw::instrument
