// Whether the network can be reached: an interface the tests replace, and the
// desktop's own check (an interface that is up and running, not the loopback,
// with an IPv4 or IPv6 address, through getifaddrs). Any thread.
#pragma once

#include <memory>
#include <vector>

namespace nw::audiolib::soundcloud {

// One address entry of the interface list: its address family and interface flags.
struct InterfaceEntry {
    int family = 0;      // AF_INET, AF_INET6, AF_PACKET…; 0: no address
    unsigned flags = 0;  // IFF_UP, IFF_RUNNING, IFF_LOOPBACK…
};
// The rule: some entry is IPv4 or IPv6 on an interface that is up and running and not the loopback.
bool anyReachableInterface(const std::vector<InterfaceEntry>& entries);

class Reachability {
public:
    virtual ~Reachability() = default;
    virtual bool isReachable() const = 0;
};

class InterfaceReachability final : public Reachability {
public:
    bool isReachable() const override;
};

std::shared_ptr<Reachability> defaultReachability();

}  // namespace nw::audiolib::soundcloud
