#include "OxaHub.h"

#include <algorithm>

#include "instrument/oxa/standin/MultiChannelAUPlayer.h"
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

namespace {
coremidi::VirtualMidi& installed() {
    dispatch::markMainThread();
    return coremidi::VirtualMidi::install();
}
}  // namespace

OxaHubTest::OxaHubTest() : midi(installed()), hub(midi::NoteweaveMidiPort::instance()) {
    hub.setOxaFileSender(fileSender);
    standin::MultiChannelAUPlayer::instance().reset();
    standin::MultiChannelAUPlayer::instance().setOutputPort(&hub);
}

OxaHubTest::~OxaHubTest() {
    standin::MultiChannelAUPlayer::instance().setOutputPort(nullptr);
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
