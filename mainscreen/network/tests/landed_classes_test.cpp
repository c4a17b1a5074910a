// The port settings over the app's own classes: the browser on the fake
// discovery backend and the test clock (the 5 s search), and the app's hub
// on the virtual MIDI system, whose network session is told to accept.
#include "mainscreen/network/MidiPortSettings.h"

#include <gtest/gtest.h>

#include "Fakes.h"
#include "midi/NoteweaveMidiPort.h"
#include "platform/net/FakeDiscovery.h"
#include "support/HubFixture.h"

namespace nw::mainscreen {
namespace {

using fakes::Connect;

// Members are built from top to bottom and destroyed in reverse, so `ports` goes first, while the
// hub, the settings, the discovery backend and the clock still exist. Keep it last.
class OverAppBrowser : public ::testing::Test {
protected:
    OverAppBrowser() {
        dispatch::markMainThread();
        // Plays the app model's observer: each name store leads to a connection update. The
        // constructor body runs once the members are built, so `ports` exists by then.
        settings.onNameStored = [this] { ports.updateMidiNetworkPortConnection(); };
    }
    ~OverAppBrowser() override {
        dispatch::drainMainQueue();
        net::setDiscoveryBackend(nullptr);
    }
    void announce(const std::string& name, const char* ip, std::uint16_t port) {
        fake->announce({{2, 0, name, midi::kMidiNetworkServiceType, midi::kMidiNetworkServiceDomain},
                        {net::makeSocketAddress(ip, port)},
                        port,
                        0,
                        false});
    }
    // Advances in steps of 0.1 s and drains the main queue after each, so work posted at one step
    // runs before the next. The 1e-9 absorbs rounding in the summed steps: 4.8 gives 48 steps and
    // not 49.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            clock.advance(0.1);
            dispatch::drainMainQueue();
        }
    }

    platform::ManualClock clock{50.0};
    platform::ScopedClock scoped{clock};
    std::shared_ptr<net::FakeDiscovery> fake = net::FakeDiscovery::install();
    fakes::FakeHub hub;
    fakes::FakeSettings settings;
    MidiPortSettings ports{hub, settings, MidiNetworkSessionBrowser::factory()};
};

TEST_F(OverAppBrowser, TheFoundSessionIsConnectedWhenTheFiveSecondSearchEnds) {
    hub.answer = false;
    settings.setName("Studio");
    dispatch::drainMainQueue();
    ASSERT_NE(ports.midiNetworkBrowser(), nullptr);
    announce("Bass", "192.168.1.21", 5006);
    announce("Studio", "192.168.1.20", 5004);
    hub.answer = true;
    // Both sessions are already announced, yet 4.8 s is short of the 5 s search, so nothing may be
    // connected. The next 0.4 s brings the clock to 5.2 s, past its end.
    run(4.8);
    EXPECT_TRUE(hub.connects.empty());
    EXPECT_NE(ports.midiNetworkBrowser(), nullptr);
    run(0.4);
    // "Bass" was announced first but is passed over, because only the stored name counts.
    EXPECT_EQ(hub.connects, (std::vector<Connect>{{"192.168.1.20", 5004, 0}}));
    EXPECT_EQ(hub.active, (midi::MidiNetworkPortInfo{"Studio", std::string("192.168.1.20"), 5004}));
    EXPECT_EQ(ports.midiNetworkBrowser(), nullptr);
    // Already connected and shown: the same name again searches no more.
    settings.setName("Studio");
    // Longer than a whole search. The second connection counted below is the active session being
    // connected again directly.
    run(6.0);
    EXPECT_EQ(ports.midiNetworkBrowser(), nullptr);
    EXPECT_FALSE(ports.isSearchScheduled());
    EXPECT_EQ(hub.connects.size(), 2u);
}

// `hub` refers to `port`, and `ports` refers to `hub`, so the order of the members matters here as
// well.
class OverAppHub : public midi::testing::HubTest {
protected:
    OverAppHub() {
        settings.onNameStored = [this] { ports.updateMidiNetworkPortConnection(); };
    }
    ~OverAppHub() override { dispatch::drainMainQueue(); }

    midi::NoteweaveMidiPort port;
    NoteweaveMidiPortHub hub{port};
    fakes::FakeSettings settings;
    fakes::BrowserMaker browsers;
    MidiPortSettings ports{hub, settings, browsers.factory()};
};

TEST_F(OverAppHub, MapsAndTheNetworkSessionReachTheHub) {
    auto entry = [](bool connected, bool in, bool out, long long input, long long output) {
        return plist::Value(plist::Dictionary{{"connected", connected}, {"inputActive", in}, {"OutputActive", out},
                                              {"input", input},         {"output", output}});
    };
    // The first entry gives only destination 3, as its input is inactive. The second has input -1,
    // which is left out, and gives destination 1. The third is not connected. The fourth gives
    // source 2. The result is sources {2} and destinations {3, 1}.
    settings.maps = {entry(true, false, true, 2, 3), entry(true, true, true, -1, 1), entry(false, true, true, 4, 4),
                     entry(true, true, false, 2, 0)};
    ports.midiPortSettingsDidChange();
    EXPECT_EQ(port.sourceMap(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(port.destinationMap(), (std::vector<std::int32_t>{3, 1}));

    midi.setNetworkSessionAcceptsConnections(true);
    settings.setName("Studio");
    dispatch::drainMainQueue();
    ASSERT_EQ(browsers.made.size(), 1u);
    // Both sessions carry the stored name, so both are connected in turn. The second ends the
    // first, which leaves one session, at the address ending in 9.
    browsers.finish(0, {{"Studio", std::string("10.0.0.8"), 5004}, {"Studio", std::string("10.0.0.9"), 5004}});
    EXPECT_EQ(port.coreMidiIO().sessions(), 1) << "each connection ends the one before";
    EXPECT_EQ(port.connectedHostIp(), "10.0.0.9");
    ASSERT_TRUE(port.activeNetworkPort());
    EXPECT_EQ(port.activeNetworkPort()->ip, "10.0.0.9");
    // The accepting session shows no endpoints: the hub reads its ports
    // again instead, and the same name again connects without a search.
    settings.setName("Studio");
    dispatch::drainMainQueue();
    EXPECT_EQ(browsers.made.size(), 1u) << "the connected session's name again starts no search";
    EXPECT_EQ(port.connectedHostIp(), "10.0.0.9");
}

}  // namespace
}  // namespace nw::mainscreen
