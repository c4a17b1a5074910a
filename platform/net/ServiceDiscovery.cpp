/*
 * Turns a backend's browse and resolve callbacks into delegate calls on the main queue. A browser
 * groups instances by name into shared services, and a service asks the backend to resolve each of
 * its instances and merges the answers. Callbacks are posted to the main queue together with a
 * shared flag; stopping clears that flag, so an answer already queued is dropped when its turn
 * comes. Starting again stops the earlier run first.
 */
#include "platform/net/ServiceDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/dispatch/Dispatch.h"
#include "platform/log/LogChannel.h"
#include "platform/net/AvahiDiscovery.h"

namespace nw::net {

namespace {
std::mutex gMutex;
std::shared_ptr<DiscoveryBackend> gBackend;
// Never destroyed: threads may still log while the process exits.
platform::LogChannel& logChannel() {
    static auto* channel = new platform::LogChannel("discovery");
    return *channel;
}
}  // namespace

// Accepts numeric addresses only, trying IPv4 and then IPv6; a host name gives an empty result.
// The structures start zeroed, so equal inputs give equal bytes, and duplicate addresses are found
// by comparing bytes. Port 5004 is stored as 0x13, 0x8C.
SocketAddress makeSocketAddress(const std::string& numericHost, std::uint16_t port) {
    sockaddr_in v4{};
    if (::inet_pton(AF_INET, numericHost.c_str(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v4);
        return SocketAddress(p, p + sizeof v4);
    }
    sockaddr_in6 v6{};
    if (::inet_pton(AF_INET6, numericHost.c_str(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v6);
        return SocketAddress(p, p + sizeof v6);
    }
    return {};
}

// Makes the Avahi backend on first use, and again on the next use after a null backend was set.
DiscoveryBackend& discoveryBackend() {
    std::lock_guard lock(gMutex);
    if (!gBackend) gBackend = makeAvahiDiscovery();
    return *gBackend;
}

void setDiscoveryBackend(std::shared_ptr<DiscoveryBackend> backend) {
    std::lock_guard lock(gMutex);
    gBackend = std::move(backend);
}

void setLogHandler(std::function<void(const std::string&)> handler) { logChannel().setHandler(std::move(handler)); }

void log(const std::string& message) { logChannel().log(message); }

// ---- NetService ----

NetService::NetService(std::string name, std::string type, std::string domain)
    : name_(std::move(name)), type_(std::move(type)), domain_(std::move(domain)) {}

NetService::~NetService() { stop(); }

void NetService::addInstance(const ServiceInstance& i) {
    // Two instances are equal when neither sorts before the other, that is, when all five fields
    // match. One name on interface 2 over IPv4 and over IPv6 makes two instances.
    if (std::find_if(instances_.begin(), instances_.end(), [&](const auto& x) { return !(x < i) && !(i < x); }) ==
        instances_.end()) {
        instances_.push_back(i);
        if (generation_) resolveInstance(i);  // a resolution is running: this instance joins it
    }
}

bool NetService::removeInstance(const ServiceInstance& i) {
    std::erase_if(instances_, [&](const auto& x) { return !(x < i) && !(i < x); });
    return instances_.empty();
}

void NetService::resolve() {
    // Cancels the previous round, whose late answers would otherwise count against the new
    // counters. Addresses found earlier are kept.
    stop();
    generation_ = std::make_shared<bool>(true);
    pending_ = 0;
    failed_ = 0;
    const auto instances = instances_;
    for (const ServiceInstance& i : instances) resolveInstance(i);
}

// Counts the instance before asking. Since answers pass through the main queue, none is counted
// while resolve() is still starting the others, so pending_ cannot reach zero halfway through that
// loop.
void NetService::resolveInstance(const ServiceInstance& i) {
    ++pending_;
    std::weak_ptr<NetService> weak = weak_from_this();
    auto gen = generation_;
    resolving_.push_back(discoveryBackend().resolve(
        i, [weak, gen](bool ok, std::vector<SocketAddress> addresses, std::uint16_t port) {
            dispatch::mainQueue()->async([weak, gen, ok, addresses = std::move(addresses), port] {
                // The weak pointer covers a service that is gone by now, the flag one that was
                // stopped or restarted.
                auto self = weak.lock();
                if (self && *gen) self->instanceResolved(ok, addresses, port);
            });
        }));
}

void NetService::stop() {
    // Queued answers hold their own reference to the flag, so it must be set to false before this
    // one is let go.
    if (generation_) *generation_ = false;
    generation_.reset();
    for (int h : resolving_) {
        if (h != 0) discoveryBackend().cancelResolve(h);
    }
    resolving_.clear();
}

// With three instances of which one fails, the delegate gets two resolved calls and, after the
// third answer, one failure call. The generation is tested again at the end because the delegate
// may have called stop() from the resolved call.
void NetService::instanceResolved(bool ok, const std::vector<SocketAddress>& addresses, std::uint16_t port) {
    --pending_;
    if (!ok) ++failed_;
    if (ok) {
        for (const auto& a : addresses) {
            if (std::find(addresses_.begin(), addresses_.end(), a) == addresses_.end()) addresses_.push_back(a);
        }
        port_ = port;
        if (delegate_) delegate_->netServiceDidResolveAddress(*this);
    }
    // The round is over once every instance answered; any failure in it is
    // reported, so the owner can resolve again for the instances that failed.
    if (pending_ == 0 && failed_ > 0 && generation_ && delegate_) delegate_->netServiceDidNotResolve(*this);
}

// ---- NetServiceBrowser ----

NetServiceBrowser::NetServiceBrowser() = default;
NetServiceBrowser::~NetServiceBrowser() { stop(); }

void NetServiceBrowser::searchForServicesOfType(const std::string& type, const std::string& domain) {
    stop();
    alive_ = std::make_shared<bool>(true);
    auto alive = alive_;
    // The posted call holds a plain `this`. The destructor runs stop(), which clears the flag, so
    // a call that runs later returns without touching the browser.
    auto onMain = [this, alive](void (NetServiceBrowser::*f)(const ServiceInstance&)) {
        return [this, alive, f](const ServiceInstance& i) {
            dispatch::mainQueue()->async([this, alive, f, i] {
                if (*alive) (this->*f)(i);
            });
        };
    };
    handle_ = discoveryBackend().startBrowse(type, domain,
                                             {onMain(&NetServiceBrowser::found), onMain(&NetServiceBrowser::removed)});
}

void NetServiceBrowser::stop() {
    if (alive_) *alive_ = false;
    alive_.reset();
    if (handle_ != 0) discoveryBackend().stopBrowse(handle_);
    handle_ = 0;
    // Drops only the browser's references; a service the delegate also holds lives on.
    services_.clear();
}

void NetServiceBrowser::found(const ServiceInstance& i) {
    auto it = services_.find(i.name);
    if (it != services_.end()) {
        it->second->addInstance(i);  // the same service on another interface or protocol
        return;
    }
    auto service = std::make_shared<NetService>(i.name, i.type, i.domain);
    // Added before the delegate hears of the service, so that a resolve() from inside that call
    // already has an instance to work on.
    service->addInstance(i);
    services_[i.name] = service;
    if (delegate_) delegate_->netServiceBrowserDidFindService(*this, service, false);
}

// Reports a service only when its last instance goes: one seen over IPv4 and IPv6 is found once
// and removed once, at the second removal. Unknown names are ignored.
void NetServiceBrowser::removed(const ServiceInstance& i) {
    auto it = services_.find(i.name);
    if (it == services_.end() || !it->second->removeInstance(i)) return;
    // Keeps the service alive past the erase for the delegate call.
    auto service = it->second;
    services_.erase(it);
    if (delegate_) delegate_->netServiceBrowserDidRemoveService(*this, service, false);
}

}  // namespace nw::net
