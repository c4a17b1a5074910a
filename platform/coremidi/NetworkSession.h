// The platform's default network MIDI session. It runs on the transport that
// the MIDI library installs (NetworkSessionDriver.h): enabled, it listens
// under its network name (the machine's host name) on control port 5004 and
// data port 5005, invites hosts, and shows its connection as the source and
// destination of a device "Network" in the CoreMIDI layer. One connection at
// a time. With no transport installed it refuses every connection; while the
// virtual MIDI system's accept switch is on it accepts without a transport,
// endpoints or notices (tests that must send and bind nothing).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/coremidi/CoreMidi.h"
#include "platform/coremidi/NetworkSessionDriver.h"

namespace nw::coremidi {

class MidiServer;

struct MIDINetworkHost {
    std::string name;
    std::string address;
    std::uint64_t port = 0;
};

struct MIDINetworkConnection {
    MIDINetworkHost host;
};

enum MIDINetworkConnectionPolicy : int {
    MIDINetworkConnectionPolicy_NoOne = 0,
    MIDINetworkConnectionPolicy_HostsInContactList = 1,
    MIDINetworkConnectionPolicy_Anyone = 2,
};

inline constexpr const char* kNetworkDeviceName = "Network";

class MIDINetworkSession : private NetworkSessionEvents {
public:
    // Any thread.
    static MIDINetworkSession& defaultSession();

    std::string networkName() const;
    MIDINetworkConnectionPolicy connectionPolicy() const;
    void setConnectionPolicy(MIDINetworkConnectionPolicy policy);
    bool isEnabled() const;
    // Enabling starts listening and adds the "Network" device (object added,
    // then setup changed); disabling ends the connection, stops listening and
    // removes the device (object removed, then setup changed). The thread that
    // changes the session; notify procedures run on it.
    void setEnabled(bool enabled);
    std::vector<std::shared_ptr<MIDINetworkConnection>> connections() const;
    // Invites the connection's host (blocks until it answers, up to about 7 s).
    // NO: refused, no answer, not listening, or a connection already open.
    bool addConnection(const std::shared_ptr<MIDINetworkConnection>& connection);
    // Lets what is queued leave, then ends the connection.
    bool removeConnection(const std::shared_ptr<MIDINetworkConnection>& connection);
    // The "Network" device's endpoints while enabled over a transport, else 0.
    MIDIEndpointRef sourceEndpoint() const;
    MIDIEndpointRef destinationEndpoint() const;

    // For the CoreMIDI layer: a send to the destination (any thread). Dropped
    // while there is no connection.
    OSStatus sendToConnection(const MIDIPacketList* list);

private:
    void networkPeerConnected(const std::string& address, std::uint16_t controlPort) override;
    void networkPeerDisconnected() override;
    void networkReceived(const std::uint8_t* bytes, std::size_t length) override;
    void addDevice();
    void removeDevice();

    mutable std::mutex mutex_;
    MIDINetworkConnectionPolicy policy_ = MIDINetworkConnectionPolicy_NoOne;
    bool enabled_ = false;
    bool inviting_ = false;
    std::vector<std::shared_ptr<MIDINetworkConnection>> connections_;
    std::shared_ptr<NetworkSessionDriver> driver_;  // set while listening
    std::weak_ptr<MidiServer> server_;
    MIDIDeviceRef device_ = 0;
    MIDIEndpointRef source_ = 0, destination_ = 0;
};

}  // namespace nw::coremidi
