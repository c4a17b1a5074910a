// Finds the network MIDI sessions announced on the local network
// ("_apple-midi._udp" in "local"), resolves each to an IPv4 address and port
// and, after the search time, reports them sorted by name. The device's own
// session (the default network session's name) is never listed.
//
// Main thread: search, stop, and every callback, the time-out included.
#pragma once

#include <memory>
#include <vector>

#include "midi/MidiNetworkPortInfo.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/net/ServiceDiscovery.h"

namespace nw::midi {

inline constexpr const char* kMidiNetworkServiceType = "_apple-midi._udp";
inline constexpr const char* kMidiNetworkServiceDomain = "local";

class MidiNetworkBrowser;

class MidiNetworkBrowserDelegate {
public:
    virtual ~MidiNetworkBrowserDelegate() = default;
    virtual void midiNetworkBrowserFinishedBrowse(MidiNetworkBrowser& browser,
                                                  const std::vector<MidiNetworkPortInfo>& services) = 0;
};

class MidiNetworkBrowser : private net::NetServiceBrowserDelegate, private net::NetServiceDelegate {
public:
    MidiNetworkBrowser() = default;
    ~MidiNetworkBrowser() override;

    void setDelegate(MidiNetworkBrowserDelegate* d) { delegate_ = d; }
    MidiNetworkBrowserDelegate* delegate() const { return delegate_; }
    void setTimeoutForSearching(std::int32_t seconds) { timeoutForSearching_ = seconds; }
    std::int32_t timeoutForSearching() const { return timeoutForSearching_; }

    void search();
    // Nothing is reported.
    void stop();

    const std::vector<MidiNetworkPortInfo>& services() const { return services_; }
    std::size_t resolveQueueSize() const { return resolveQueue_.size(); }

private:
    void netServiceBrowserDidFindService(net::NetServiceBrowser&, const std::shared_ptr<net::NetService>& service,
                                         bool moreComing) override;
    void netServiceDidResolveAddress(net::NetService& service) override;
    void netServiceDidNotResolve(net::NetService& service) override;
    void timeout();

    MidiNetworkBrowserDelegate* delegate_ = nullptr;
    std::vector<MidiNetworkPortInfo> services_;
    std::vector<std::shared_ptr<net::NetService>> resolveQueue_;
    std::unique_ptr<net::NetServiceBrowser> theNetServiceBrowser_;
    std::shared_ptr<dispatch::Timer> theTimer_timeout_;
    std::int32_t timeoutForSearching_ = 3;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace nw::midi
