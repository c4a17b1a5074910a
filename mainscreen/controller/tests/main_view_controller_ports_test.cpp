// The controller's MIDI ports on the app's own hub over the virtual MIDI
// system (installed before anything makes the hub) and its browser on the
// fake discovery backend: the stored port list and session name reach the
// hub through the model observer, the hub's status change posted from
// another thread is handled on the main thread, and the instrument host's
// notices reach the transport, the hub and the hosted-instrument slots.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "ControllerOnHub.h"
#include "instrument/LinkConsole.h"
#include "mainscreen/ObservedEngines.h"
#include "midi/MidiNetworkBrowser.h"
#include "midi/MidiPort.h"
#include "midi/NoteweaveMidiPort.h"
#include "model/ModelManager.h"
#include "model/TrackModel.h"
#include "platform/coremidi/VirtualMidi.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/FakeDiscovery.h"
#include "sequencer/audio/ExternalInstrumentManager.h"
#include "sequencer/hub/SequenceManager.h"

namespace nw::mainscreen {
namespace {

using testing::ControllerOnHub;

// Before the controller: the hub it reaches is made on the virtual system.
struct VirtualMidiFirst {
    coremidi::VirtualMidi& midi = coremidi::VirtualMidi::install();
    std::shared_ptr<net::FakeDiscovery> discovery = net::FakeDiscovery::install();
};

struct PortsOnHub : VirtualMidiFirst, ControllerOnHub {
    ~PortsOnHub() {
        dispatch::drainMainQueue();
        net::setDiscoveryBackend(nullptr);
    }
    midi::NoteweaveMidiPort& port = midi::NoteweaveMidiPort::instance();
    model::AppModel& app = model::ModelManager::sharedManager().appModel();
    ControllerPorts& ports() { return parts().ports; }

    void announce(const std::string& name, const char* ip, std::uint16_t at) {
        discovery->announce({{2, 0, name, midi::kMidiNetworkServiceType, midi::kMidiNetworkServiceDomain},
                             {net::makeSocketAddress(ip, at)},
                             at,
                             0,
                             false});
    }
    // The hub fixture's clock is the process's: the browser's time-out runs on it.
    void run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += 0.1) {
            clock.advance(0.1);
            dispatch::drainMainQueue();
        }
    }
};

class MainViewControllerPorts : public app::testing::WidgetTest {};

plist::Value entry(bool connected, bool in, bool out, long long input, long long output) {
    return plist::Value(plist::Dictionary{{"name", std::string("port")}, {"connected", connected},
                                          {"inputActive", in},              {"OutputActive", out},
                                          {"input", input},                 {"output", output}});
}

TEST_F(MainViewControllerPorts, TheStoredPortsAndSessionReachTheAppsHub) {
    PortsOnHub f;
    f.app.setMidiPortMaps({entry(true, false, true, 2, 3), entry(true, true, true, -1, 1),
                           entry(false, true, true, 4, 4), entry(true, true, false, 2, 0)});
    EXPECT_EQ(f.port.sourceMap(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(f.port.destinationMap(), (std::vector<std::int32_t>{3, 1}));

    // The stored name, unknown to the hub: a 5 s search, then the session of that name is connected.
    f.midi.setNetworkSessionAcceptsConnections(true);
    f.app.setNetworkPortName("Studio");
    dispatch::drainMainQueue();
    ASSERT_NE(f.ports().portSettings().midiNetworkBrowser(), nullptr);
    f.announce("Bass", "10.0.0.7", 5004);
    f.announce("Studio", "10.0.0.9", 5004);
    f.run(4.8);
    EXPECT_EQ(f.port.connectedHostIp(), "");
    f.run(0.4);
    EXPECT_EQ(f.ports().portSettings().midiNetworkBrowser(), nullptr);
    EXPECT_EQ(f.port.coreMidiIO().sessions(), 1);
    EXPECT_EQ(f.port.connectedHostIp(), "10.0.0.9");
    ASSERT_TRUE(f.port.activeNetworkPort());
    EXPECT_EQ(f.port.activeNetworkPort()->name, "Studio");

    // Becoming active again applies the same name: connected, so no search.
    f.controller->reconnectToNetworkPort();
    dispatch::drainMainQueue();
    EXPECT_EQ(f.ports().portSettings().midiNetworkBrowser(), nullptr);
    EXPECT_FALSE(f.ports().portSettings().isSearchScheduled());
    EXPECT_EQ(f.port.connectedHostIp(), "10.0.0.9");
    EXPECT_EQ(f.port.coreMidiIO().sessions(), 1);
}

TEST_F(MainViewControllerPorts, AStatusFromAnotherThreadIsHandledOnTheMainThread) {
    PortsOnHub f;
    f.midi.plugDevice(coremidi::DeviceSpec{"Keys", std::string("Acme"), 0,
                                           {coremidi::EntitySpec{"Keys", {{"in", "Keys", false, -1}},
                                                                 {{"out", "Keys", false, -1}}}}});
    dispatch::drainMainQueue();  // the plug's own status
    struct Told {
        std::int32_t route;
        bool onMain;
    };
    std::mutex mutex;
    std::vector<Told> told;
    f.ports().connectedDeviceWithRoute = [&](std::int32_t route) {
        std::lock_guard lock(mutex);
        told.push_back({route, dispatch::isMainThread()});
    };
    struct Case {
        const char* what;
        std::optional<plist::Value> type;
        std::optional<std::int32_t> route;
        bool listRebuilt;
    };
    const Case cases[] = {
        {"cable", plist::Value(std::string(midi::kMidiPortConnectionTypeCable)), 0, true},
        {"network", plist::Value(std::string(midi::kMidiPortConnectionTypeNetwork)), 1, false},
        {"no connection type", std::nullopt, std::nullopt, false},
        {"a type that is no text", plist::Value(std::int64_t(0)), std::nullopt, false},
        {"another text", plist::Value(std::string("MidiPort_ConnectionType_Other")), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        f.app.setMidiPortMaps({});
        told.clear();
        plist::Dictionary info;
        if (c.type) info.emplace(midi::kMidiPortConnectionType, *c.type);
        std::thread([&] {
            foundation::NotificationCenter::defaultCenter().post(midi::kMidiPortStatusChangeNotification, &f.port,
                                                                  info);
        }).join();
        // Nothing ran on the posting thread.
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(f.app.midiPortMaps().empty());
        dispatch::drainMainQueue();
        ASSERT_EQ(told.size(), c.route ? 1u : 0u);
        if (c.route) {
            EXPECT_EQ(told[0].route, *c.route);
            EXPECT_TRUE(told[0].onMain);
        }
        ASSERT_EQ(!f.app.midiPortMaps().empty(), c.listRebuilt);
        if (c.listRebuilt) {
            const plist::Dictionary* keys = f.app.midiPortMaps().front().asDictionary();
            ASSERT_NE(keys, nullptr);
            ASSERT_TRUE(keys->count("name"));
            EXPECT_NE(keys->at("name").asString()->find("Keys"), std::string::npos);
        }
    }
}

// The default route goes to the instrument link's own file sender, which
// starts asking the cable route for an instrument.
TEST_F(MainViewControllerPorts, ACableStatusStartsTheFileSendersCableDiscovery) {
    struct Lines : instrument::LinkConsole {
        std::vector<std::string> lines;
        void write(const std::string& text) override { lines.push_back(text); }
    } console;
    instrument::LinkConsole::setShared(&console);
    {
        PortsOnHub f;
        std::thread([&] {
            foundation::NotificationCenter::defaultCenter().post(
                    midi::kMidiPortStatusChangeNotification, &f.port,
                    {{midi::kMidiPortConnectionType, std::string(midi::kMidiPortConnectionTypeCable)}});
        }).join();
        dispatch::drainMainQueue();
        f.run(0.6);
        dispatch::drainMainQueue();
        EXPECT_NE(std::find(console.lines.begin(), console.lines.end(), "Identity-Requst 1 (Cable)\n"),
                  console.lines.end());
        EXPECT_EQ(std::find(console.lines.begin(), console.lines.end(), "Identity-Requst 1 (Network)\n"),
                  console.lines.end());
    }
    instrument::LinkConsole::setShared(nullptr);
}

struct SlotCalls : SharedEngines {
    std::vector<std::pair<int, bool>> calls;
    void setEnableExternalInstrumentOnTGSlot(int slot, bool enable) override { calls.emplace_back(slot, enable); }
};

TEST_F(MainViewControllerPorts, TheInstrumentHostsNoticesReachTheSlotsTheTransportAndTheHub) {
    PortsOnHub f;
    auto& center = foundation::NotificationCenter::defaultCenter();
    model::ModelManager& models = model::ModelManager::sharedManager();

    // Media services reset: each hosting part is disabled, then hosted again.
    SlotCalls slotCalls;
    std::vector<std::int64_t> hosted;
    f.ports().instrumentSlots = &slotCalls;
    f.ports().setInstrumentAppToTrackAtIndex = [&](std::int64_t part, model::TrackModel& track) {
        EXPECT_EQ(&track, models.trackModelAtIndex(static_cast<std::int32_t>(part)));
        hosted.push_back(part);
    };
    for (int part = 0; part < 8; ++part) models.trackModelAtIndex(part)->setInterAppAudioManufacturer(0xFFFFFFFFu);
    models.trackModelAtIndex(2)->setInterAppAudioManufacturer(0x41636d65u);
    models.trackModelAtIndex(5)->setInterAppAudioManufacturer(0u);
    center.post(kMediaServicesWereResetNotification);
    EXPECT_EQ(slotCalls.calls, (std::vector<std::pair<int, bool>>{{2, false}, {5, false}}));
    EXPECT_EQ(hosted, (std::vector<std::int64_t>{2, 5}));
    for (int part = 0; part < 8; ++part) models.trackModelAtIndex(part)->setInterAppAudioManufacturer(0xFFFFFFFFu);

    // Play/stop toggles the transport; rewind takes the song back to its top.
    sequencer::SequenceManager& hub = *f.hub;
    ASSERT_FALSE(hub.isPlaying());
    model::ModelManager::sharedManager().appModel().setMixdownSyncMode(false);
    TransportToolView* bar = f.controller->transportToolView();
    ASSERT_NE(bar, nullptr);
    center.post(sequencer::kExternalInstrumentTriggerPlayStop);
    f.cycles(4);
    EXPECT_TRUE(hub.isPlaying());
    // The bar the screen had plays: it is not made anew.
    EXPECT_EQ(f.controller->transportToolView(), bar);
    center.post(sequencer::kExternalInstrumentTriggerPlayStop);
    f.cycles(4);
    EXPECT_FALSE(hub.isPlaying());
    hub.songSeq()->seekSeqPosition(4 * 480 * 3);
    ASSERT_NE(hub.songSeq()->seqPositionTick(), 0u);
    center.post(sequencer::kExternalInstrumentTriggerRewind);
    EXPECT_EQ(hub.songSeq()->seqPositionTick(), 0u);
    f.ports().instrumentSlots = &f.parts().engines;
}

}  // namespace
}  // namespace nw::mainscreen
