// The settings' MIDI port list (midiPortMaps): each port the user has met,
// remembered by name with its current hub port numbers and the user's two
// switches. updateMidiPortMaps brings it in step with the ports the MIDI hub
// has now. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace nw::model::store {

// The hub's ports as the list reads them.
class MidiPortDirectory {
public:
    virtual ~MidiPortDirectory() = default;
    virtual std::int32_t numberOfSourcePorts() const = 0;
    virtual std::int32_t numberOfDestinationPorts() const = 0;
    virtual bool isNetworkSourcePort(std::int32_t port) const = 0;
    virtual bool isNetworkDestinationPort(std::int32_t port) const = 0;
    virtual std::optional<std::string> nameOfSourcePort(std::int32_t port) const = 0;
    virtual std::optional<std::string> nameOfDestinationPort(std::int32_t port) const = 0;
};

// Matches the stored entries to the present ports by name, in order; entries
// are never removed. A number not found becomes -1 (so nothing is sent to
// whatever port now has it); a port met for the first time is appended with
// both switches off.
void updateMidiPortMapsFrom(const MidiPortDirectory& ports);
// The same on NoteweaveMidiPort::instance().
void updateMidiPortMaps();

}  // namespace nw::model::store
