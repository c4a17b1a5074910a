#include "OxaHub.h"

#include <algorithm>

#include "EngineDrain.h"

#include "instrument/oxa/MidiModuleCtrl.h"
#include "platform/coremidi/MidiServer.h"
#include "platform/dispatch/Dispatch.h"

namespace nw::instrument::oxa::testing {

coremidi::DeviceSpec makeDevice(const std::string& name, int sources, int destinations) {
    coremidi::DeviceSpec d{name, std::string("Acme"), 0, {}};
    coremidi::EntitySpec e{name, {}, {}};
    for (int i = 0; i < sources; ++i) e.sources.push_back({"in", name + " In " + std::to_string(i), false, -1});
    for (int i = 0; i < destinations; ++i) e.destinations.push_back({"out", name + " Out " + std::to_string(i), false, -1});
    d.entities.push_back(e);
    return d;
}

coremidi::VirtualMidi& hubMidi() {
    dispatch::markMainThread();
    static coremidi::VirtualMidi& system = coremidi::VirtualMidi::install();
    static const std::shared_ptr<coremidi::MidiServer> server = coremidi::currentServer();
    // A test that installed a system of its own leaves it current: the hub's is put back.
    if (coremidi::currentServer() != server) coremidi::installServer(server, coremidi::BackendKind::Virtual);
    system.setSentObserver(nullptr);
    system.server().removeAllDevices();
    system.clearSent();
    system.setNetworkSessionAcceptsConnections(false);
    return system;
}

void prepareHub(midi::NoteweaveMidiPort& hub, const std::shared_ptr<midi::MidiPortFileSender>& sender) {
    hub.resetupMidiPorts();  // no port of the last test's devices
    hub.setOxaFileSender(sender);
    engineSettled();  // nothing the last test queued reaches this one's devices
    setEngineOutput(&hub);
    hub.setMRcvOxaDtDelegate(&MidiModuleCtrl::instance());
}

OxaHubTest::OxaHubTest() : midi(hubMidi()), hub(midi::NoteweaveMidiPort::instance()) { prepareHub(hub, fileSender); }

OxaHubTest::~OxaHubTest() {
    hub.disconnectAllNetworkPorts();  // the hub outlives the test: no session of it is left for the next
    setEngineOutput(nullptr);
    dispatch::drainMainQueue();
}

void OxaHubTest::advance(double seconds, double step) {
    const double end = clock.now() + seconds;
    while (clock.now() + 1e-9 < end) {
        clock.set(std::min(end, clock.now() + step));
        dispatch::drainMainQueue();
    }
    dispatch::drainMainQueue();
}

}  // namespace nw::instrument::oxa::testing
