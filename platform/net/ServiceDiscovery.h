// Service discovery (our Bonjour browsing): a browser that finds services of a
// type in a domain and services that resolve to their addresses. Avahi reports
// a service once per interface and protocol; the browser merges those into one
// service per name, whose addresses are the union of all its instances'.
//
// Threads: start and stop on the main thread; every delegate call arrives on
// the main queue. Backends: Avahi (the default) or the fake one tests install.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <string>
#include <vector>

namespace nw::net {

// One socket address as the platform hands them over: the raw bytes of a
// sockaddr_in or sockaddr_in6, port in network byte order.
using SocketAddress = std::vector<std::uint8_t>;
SocketAddress makeSocketAddress(const std::string& numericHost, std::uint16_t port);

// One announcement of a service on one interface and protocol.
struct ServiceInstance {
    int interfaceIndex = 0;
    int protocol = 0;  // 0 IPv4, 1 IPv6, as Avahi counts
    std::string name, type, domain;
    bool operator<(const ServiceInstance& o) const {
        return std::tie(interfaceIndex, protocol, name, type, domain) <
               std::tie(o.interfaceIndex, o.protocol, o.name, o.type, o.domain);
    }
};

// What a backend does; its callbacks may come on any thread.
class DiscoveryBackend {
public:
    struct BrowseEvents {
        std::function<void(const ServiceInstance&)> found;
        std::function<void(const ServiceInstance&)> removed;
    };
    using Resolved = std::function<void(bool ok, std::vector<SocketAddress> addresses, std::uint16_t port)>;

    virtual ~DiscoveryBackend() = default;
    // Returns a handle for stopBrowse, or 0 when browsing cannot start (the log says why).
    virtual int startBrowse(const std::string& type, const std::string& domain, BrowseEvents events) = 0;
    virtual void stopBrowse(int handle) = 0;
    // Returns a handle for cancelResolve; the callback runs once unless cancelled.
    virtual int resolve(const ServiceInstance& instance, Resolved done) = 0;
    virtual void cancelResolve(int handle) = 0;
};

// The process's backend: Avahi unless a test installed another. Main thread.
DiscoveryBackend& discoveryBackend();
void setDiscoveryBackend(std::shared_ptr<DiscoveryBackend> backend);

void setLogHandler(std::function<void(const std::string&)> handler);
void log(const std::string& message);

class NetService;

class NetServiceDelegate {
public:
    virtual ~NetServiceDelegate() = default;
    virtual void netServiceDidResolveAddress(NetService& service) = 0;
    virtual void netServiceDidNotResolve(NetService& service) = 0;
};

// One service, merged over its instances. Main thread.
class NetService : public std::enable_shared_from_this<NetService> {
public:
    NetService(std::string name, std::string type, std::string domain);
    ~NetService();

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    const std::string& domain() const { return domain_; }
    // The union of the resolved instances' addresses, in the order they came.
    const std::vector<SocketAddress>& addresses() const { return addresses_; }
    std::uint16_t port() const { return port_; }

    void setDelegate(NetServiceDelegate* d) { delegate_ = d; }
    // Resolves every instance, without a time limit. Each instance that
    // resolves reports the merged addresses; a round in which some instance
    // failed ends with didNotResolve once all have answered.
    void resolve();
    void stop();

    void addInstance(const ServiceInstance& i);
    bool removeInstance(const ServiceInstance& i);  // true when none is left

private:
    void resolveInstance(const ServiceInstance& i);
    void instanceResolved(bool ok, const std::vector<SocketAddress>& addresses, std::uint16_t port);

    std::string name_, type_, domain_;
    std::vector<ServiceInstance> instances_;
    std::vector<SocketAddress> addresses_;
    std::uint16_t port_ = 0;
    NetServiceDelegate* delegate_ = nullptr;
    std::vector<int> resolving_;
    int pending_ = 0;
    int failed_ = 0;
    std::shared_ptr<bool> generation_;
};

class NetServiceBrowser;

class NetServiceBrowserDelegate {
public:
    virtual ~NetServiceBrowserDelegate() = default;
    virtual void netServiceBrowserDidFindService(NetServiceBrowser& browser, const std::shared_ptr<NetService>& service,
                                                 bool moreComing) = 0;
    virtual void netServiceBrowserDidRemoveService(NetServiceBrowser&, const std::shared_ptr<NetService>&, bool) {}
};

// Main thread.
class NetServiceBrowser {
public:
    NetServiceBrowser();
    ~NetServiceBrowser();
    void setDelegate(NetServiceBrowserDelegate* d) { delegate_ = d; }
    void searchForServicesOfType(const std::string& type, const std::string& domain);
    void stop();

private:
    void found(const ServiceInstance& i);
    void removed(const ServiceInstance& i);

    NetServiceBrowserDelegate* delegate_ = nullptr;
    int handle_ = 0;
    std::map<std::string, std::shared_ptr<NetService>> services_;
    std::shared_ptr<bool> alive_;
};

}  // namespace nw::net
