// The platform's default network MIDI session has no Linux counterpart: this
// one has a network name (the machine's host name), no endpoints, and refuses
// every connection. Only the virtual MIDI system can make it accept them, for
// tests. Network MIDI on Linux goes through the system's own RTP-MIDI stack.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/coremidi/CoreMidi.h"

namespace nw::coremidi {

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

class MIDINetworkSession {
public:
    // Any thread.
    static MIDINetworkSession& defaultSession();

    std::string networkName() const;
    MIDINetworkConnectionPolicy connectionPolicy() const;
    void setConnectionPolicy(MIDINetworkConnectionPolicy policy);
    bool isEnabled() const;
    void setEnabled(bool enabled);
    std::vector<std::shared_ptr<MIDINetworkConnection>> connections() const;
    // NO: the session refused (always, unless the virtual system accepts).
    bool addConnection(const std::shared_ptr<MIDINetworkConnection>& connection);
    bool removeConnection(const std::shared_ptr<MIDINetworkConnection>& connection);
    // No endpoints on Linux: no CoreMIDI port is ever a network port.
    MIDIEndpointRef sourceEndpoint() const { return 0; }
    MIDIEndpointRef destinationEndpoint() const { return 0; }

private:
    mutable std::mutex mutex_;
    MIDINetworkConnectionPolicy policy_ = MIDINetworkConnectionPolicy_NoOne;
    bool enabled_ = false;
    std::vector<std::shared_ptr<MIDINetworkConnection>> connections_;
};

}  // namespace nw::coremidi
