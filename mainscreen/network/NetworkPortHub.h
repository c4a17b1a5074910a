// What the port settings need of the MIDI hub: its two maps, its active
// network session and its network connection. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "midi/MidiNetworkPortInfo.h"

namespace nw::midi {
// Declaring the class is enough for the reference held below, and it spares users of this header
// the hub's own header.
class NoteweaveMidiPort;
}

namespace nw::mainscreen {

// MidiPortSettings works only through this interface, so another implementation can stand in for
// the app's hub.
class NetworkPortHub {
public:
    virtual ~NetworkPortHub() = default;
    virtual void setSourceMap(std::vector<std::int32_t> map) = 0;
    virtual void setDestinationMap(std::vector<std::int32_t> map) = 0;
    // nullopt clears the active session, as happens before each search.
    virtual void setActiveNetworkPort(std::optional<midi::MidiNetworkPortInfo> info) = 0;
    virtual std::optional<midi::MidiNetworkPortInfo> activeNetworkPort() const = 0;
    // Callers walk the ports from 0 up to this count minus one and pass each index to
    // isNetworkSourcePort.
    virtual std::int32_t numberOfSourcePorts() const = 0;
    virtual std::int32_t numberOfDestinationPorts() const = 0;
    virtual bool isNetworkSourcePort(std::int32_t port) const = 0;
    virtual bool isNetworkDestinationPort(std::int32_t port) const = 0;
    virtual void resetupMidiPorts() = 0;
    virtual void disconnectAllNetworkPorts() = 0;
    // The port is unsigned, so a negative number must be turned away before the call: -1 would
    // become 18446744073709551615. MidiPortSettings checks for that before its cast.
    virtual bool connectNetworkPortWithAddress(const std::string& address, std::uint64_t port,
                                               std::int32_t protocol) = 0;
};

// The app's hub (NoteweaveMidiPort) behind that interface.
class NoteweaveMidiPortHub final : public NetworkPortHub {
public:
    explicit NoteweaveMidiPortHub(midi::NoteweaveMidiPort& hub) : hub_(hub) {}
    void setSourceMap(std::vector<std::int32_t> map) override;
    void setDestinationMap(std::vector<std::int32_t> map) override;
    void setActiveNetworkPort(std::optional<midi::MidiNetworkPortInfo> info) override;
    std::optional<midi::MidiNetworkPortInfo> activeNetworkPort() const override;
    std::int32_t numberOfSourcePorts() const override;
    std::int32_t numberOfDestinationPorts() const override;
    bool isNetworkSourcePort(std::int32_t port) const override;
    bool isNetworkDestinationPort(std::int32_t port) const override;
    void resetupMidiPorts() override;
    void disconnectAllNetworkPorts() override;
    bool connectNetworkPortWithAddress(const std::string& address, std::uint64_t port,
                                       std::int32_t protocol) override;

private:
    // Borrowed, not owned: the hub must outlive this object.
    midi::NoteweaveMidiPort& hub_;
};

}  // namespace nw::mainscreen
