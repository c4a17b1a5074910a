/*
 * Passes each call of the port settings straight on to the MIDI hub, adding no state or checks of
 * its own. The bodies stand here because the header only declares the hub's class, and calling it
 * needs the full definition. Maps and session info arrive by value and are moved along, so they
 * are not copied again on this side.
 */
#include "mainscreen/network/NetworkPortHub.h"

#include "midi/NoteweaveMidiPort.h"

namespace nw::mainscreen {

void NoteweaveMidiPortHub::setSourceMap(std::vector<std::int32_t> map) { hub_.setSourceMap(std::move(map)); }
void NoteweaveMidiPortHub::setDestinationMap(std::vector<std::int32_t> map) { hub_.setDestinationMap(std::move(map)); }
void NoteweaveMidiPortHub::setActiveNetworkPort(std::optional<midi::MidiNetworkPortInfo> info) {
    hub_.setActiveNetworkPort(std::move(info));
}
std::optional<midi::MidiNetworkPortInfo> NoteweaveMidiPortHub::activeNetworkPort() const {
    return hub_.activeNetworkPort();
}
std::int32_t NoteweaveMidiPortHub::numberOfSourcePorts() const { return hub_.numberOfSourcePorts(); }
std::int32_t NoteweaveMidiPortHub::numberOfDestinationPorts() const { return hub_.numberOfDestinationPorts(); }
bool NoteweaveMidiPortHub::isNetworkSourcePort(std::int32_t port) const { return hub_.isNetworkSourcePort(port); }
bool NoteweaveMidiPortHub::isNetworkDestinationPort(std::int32_t port) const {
    return hub_.isNetworkDestinationPort(port);
}
void NoteweaveMidiPortHub::resetupMidiPorts() { hub_.resetupMidiPorts(); }
void NoteweaveMidiPortHub::disconnectAllNetworkPorts() { hub_.disconnectAllNetworkPorts(); }
// The result goes back unchanged; MidiPortSettings starts a search when it is false.
bool NoteweaveMidiPortHub::connectNetworkPortWithAddress(const std::string& address, std::uint64_t port,
                                                         std::int32_t protocol) {
    return hub_.connectNetworkPortWithAddress(address, port, protocol);
}

}  // namespace nw::mainscreen
