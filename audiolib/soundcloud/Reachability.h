// Whether the network can be reached: an interface the tests replace, and the
// desktop's own check (an interface that is up and running, not the loopback,
// with an IPv4 or IPv6 address, through getifaddrs). Any thread.
#pragma once

#include <memory>

namespace nw::audiolib::soundcloud {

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
