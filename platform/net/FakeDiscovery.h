// The discovery backend of tests: services are announced and withdrawn by the
// test, resolution answers at once (after a scripted number of failures), and
// nothing touches the network.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/net/ServiceDiscovery.h"

namespace nw::net {

class FakeDiscovery final : public DiscoveryBackend {
public:
    // Makes a fresh fake the process's backend and returns it.
    static std::shared_ptr<FakeDiscovery> install();

    struct Announcement {
        ServiceInstance instance;
        std::vector<SocketAddress> addresses;
        std::uint16_t port = 0;
        int failuresBeforeResolving = 0;
        bool neverResolves = false;
    };
    // Any thread. Reported to every running browse of its type and domain.
    void announce(Announcement a);
    void withdraw(const ServiceInstance& i);
    int resolveCalls() const;

    int startBrowse(const std::string& type, const std::string& domain, BrowseEvents events) override;
    void stopBrowse(int handle) override;
    int resolve(const ServiceInstance& instance, Resolved done) override;
    void cancelResolve(int) override {}

private:
    struct Browse {
        std::string type, domain;
        BrowseEvents events;
    };
    mutable std::mutex mutex_;
    std::vector<Announcement> announced_;
    std::map<int, Browse> browses_;
    int next_ = 0;
    int resolveCalls_ = 0;
};

}  // namespace nw::net
