/*
 * Browses for and resolves services through one Avahi client, which is made on the first request
 * and runs on its own poll thread. Each request gets a handle and an entry in a map, and the
 * entry's address is the context Avahi passes back to the static callbacks. Calls from outside
 * take the poll lock before they touch the maps or the client's objects, which keeps the callbacks
 * out meanwhile. A browse lasts until it is stopped; a resolve removes itself once it has
 * answered.
 */
#include "platform/net/AvahiDiscovery.h"

#include <arpa/inet.h>
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/thread-watch.h>
#include <netinet/in.h>

#include <cstring>
#include <map>

namespace nw::net {

namespace {

class AvahiDiscovery final : public DiscoveryBackend {
public:
    // The order matters. Stopping the thread first means no callback can run during the teardown.
    // Resolvers and browsers belong to the client and go before it, and the client uses the poll,
    // which goes last.
    ~AvahiDiscovery() override {
        if (poll_) avahi_threaded_poll_stop(poll_);
        for (auto& [h, r] : resolvers_) avahi_service_resolver_free(r.resolver);
        for (auto& [h, b] : browsers_) avahi_service_browser_free(b.browser);
        if (client_) avahi_client_free(client_);
        if (poll_) avahi_threaded_poll_free(poll_);
    }

    int startBrowse(const std::string& type, const std::string& domain, BrowseEvents events) override {
        if (!ensureClient()) {
            log("cannot browse " + type + " in " + domain + ": " + why_);
            return 0;
        }
        avahi_threaded_poll_lock(poll_);
        // Handles start at 1, leaving 0 to mean failure. Browses and resolves draw on the same
        // counter, so a handle of one kind matches nothing of the other.
        const int h = ++next_;
        // Map entries do not move when others are added or erased, so this address stays good as
        // the callback's context until the entry is erased. The lock keeps a callback from running
        // before the entry is filled.
        auto& b = browsers_[h];
        b.events = std::move(events);
        b.owner = this;
        b.browser = avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type.c_str(),
                                              domain.c_str(), AvahiLookupFlags(0), &AvahiDiscovery::onBrowse, &b);
        if (b.browser == nullptr) {
            log("cannot browse " + type + " in " + domain + ": " + avahi_strerror(avahi_client_errno(client_)));
            browsers_.erase(h);
            avahi_threaded_poll_unlock(poll_);
            return 0;
        }
        avahi_threaded_poll_unlock(poll_);
        return h;
    }

    void stopBrowse(int handle) override {
        if (!poll_) return;
        avahi_threaded_poll_lock(poll_);
        auto it = browsers_.find(handle);
        if (it != browsers_.end()) {
            // Freeing the browser before its entry goes ensures that no later event arrives with a
            // dangling context.
            avahi_service_browser_free(it->second.browser);
            browsers_.erase(it);
        }
        avahi_threaded_poll_unlock(poll_);
    }

    // Answers through done. If the request cannot be started, done(false) is called on the
    // caller's thread before 0 is returned.
    int resolve(const ServiceInstance& i, Resolved done) override {
        if (!ensureClient()) {
            done(false, {}, 0);
            return 0;
        }
        avahi_threaded_poll_lock(poll_);
        const int h = ++next_;
        auto& r = resolvers_[h];
        r.done = std::move(done);
        r.owner = this;
        r.handle = h;
        r.interfaceIndex = i.interfaceIndex;
        r.resolver = avahi_service_resolver_new(client_, i.interfaceIndex, i.protocol, i.name.c_str(), i.type.c_str(),
                                                i.domain.c_str(), AVAHI_PROTO_UNSPEC, AvahiLookupFlags(0),
                                                &AvahiDiscovery::onResolve, &r);
        if (r.resolver == nullptr) {
            // The callback is moved out before its entry is erased and called after the unlock, so
            // it may make new requests here.
            auto cb = std::move(r.done);
            resolvers_.erase(h);
            avahi_threaded_poll_unlock(poll_);
            cb(false, {}, 0);
            return 0;
        }
        avahi_threaded_poll_unlock(poll_);
        return h;
    }

    void cancelResolve(int handle) override {
        if (!poll_) return;
        avahi_threaded_poll_lock(poll_);
        auto it = resolvers_.find(handle);
        // A resolve that has already answered has no entry left, so cancelling it does nothing. A
        // cancelled one is dropped without a call to done.
        if (it != resolvers_.end()) {
            avahi_service_resolver_free(it->second.resolver);
            resolvers_.erase(it);
        }
        avahi_threaded_poll_unlock(poll_);
    }

private:
    struct Browse {
        AvahiDiscovery* owner = nullptr;
        AvahiServiceBrowser* browser = nullptr;
        BrowseEvents events;
    };
    struct Resolve {
        AvahiDiscovery* owner = nullptr;
        AvahiServiceResolver* resolver = nullptr;
        Resolved done;
        int handle = 0;
        int interfaceIndex = 0;
    };

    // Builds poll, client and thread in that order and undoes the earlier steps when one fails,
    // leaving both pointers null. The reason is kept in why_, which also stops further attempts.
    bool ensureClient() {
        if (client_) return true;
        if (!why_.empty()) return false;  // tried once; the reason stands
        poll_ = avahi_threaded_poll_new();
        if (poll_ == nullptr) {
            why_ = "the Avahi poll loop cannot be created";
            return false;
        }
        int error = 0;
        client_ = avahi_client_new(avahi_threaded_poll_get(poll_), AvahiClientFlags(0), nullptr, nullptr, &error);
        if (client_ == nullptr) {
            why_ = std::string("no Avahi daemon to ask (") + avahi_strerror(error) + ")";
            avahi_threaded_poll_free(poll_);
            poll_ = nullptr;
            return false;
        }
        if (avahi_threaded_poll_start(poll_) < 0) {
            why_ = "the Avahi poll thread cannot start";
            avahi_client_free(client_);
            client_ = nullptr;
            avahi_threaded_poll_free(poll_);
            poll_ = nullptr;
            return false;
        }
        return true;
    }

    // Poll thread, with the poll lock held.
    static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex iface, AvahiProtocol proto, AvahiBrowserEvent event,
                         const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* ctx) {
        auto* b = static_cast<Browse*>(ctx);
        if (event == AVAHI_BROWSER_FAILURE) {
            log(std::string("browsing failed: ") + avahi_strerror(avahi_client_errno(b->owner->client_)));
            return;
        }
        // Other events, such as the end of the cached results, carry no service to report.
        if (event != AVAHI_BROWSER_NEW && event != AVAHI_BROWSER_REMOVE) return;
        const ServiceInstance i{iface, proto, name ? name : "", type ? type : "", domain ? domain : ""};
        const auto& f = event == AVAHI_BROWSER_NEW ? b->events.found : b->events.removed;
        if (f) f(i);
    }

    static void onResolve(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                          const char*, const char*, const char*, const AvahiAddress* a, uint16_t port,
                          AvahiStringList*, AvahiLookupResultFlags, void* ctx) {
        auto* r = static_cast<Resolve*>(ctx);
        std::vector<SocketAddress> addresses;
        bool ok = event == AVAHI_RESOLVER_FOUND && a != nullptr;
        if (ok && a->proto == AVAHI_PROTO_INET) {
            sockaddr_in v4{};
            v4.sin_family = AF_INET;
            v4.sin_port = htons(port);
            // Avahi keeps the address in network byte order, so it is copied as it is. The port
            // comes in host order and needs htons.
            v4.sin_addr.s_addr = a->data.ipv4.address;
            const auto* p = reinterpret_cast<const std::uint8_t*>(&v4);
            addresses.emplace_back(p, p + sizeof v4);
        } else if (ok && a->proto == AVAHI_PROTO_INET6) {
            sockaddr_in6 v6{};
            v6.sin6_family = AF_INET6;
            v6.sin6_port = htons(port);
            std::memcpy(&v6.sin6_addr, a->data.ipv6.address, 16);
            // A link-local IPv6 address is usable only together with its interface, so the index
            // of the requested instance goes in as the scope.
            v6.sin6_scope_id = static_cast<std::uint32_t>(r->interfaceIndex);
            const auto* p = reinterpret_cast<const std::uint8_t*>(&v6);
            addresses.emplace_back(p, p + sizeof v6);
        }
        // What is still needed is taken out of r first, because erasing the entry destroys it.
        // Here done runs on the poll thread.
        AvahiDiscovery* owner = r->owner;
        auto done = std::move(r->done);
        avahi_service_resolver_free(r->resolver);
        owner->resolvers_.erase(r->handle);  // r is gone from here on
        if (done) done(ok, std::move(addresses), port);
    }

    AvahiThreadedPoll* poll_ = nullptr;
    AvahiClient* client_ = nullptr;
    std::string why_;
    int next_ = 0;
    std::map<int, Browse> browsers_;
    std::map<int, Resolve> resolvers_;
};

}  // namespace

std::shared_ptr<DiscoveryBackend> makeAvahiDiscovery() { return std::make_shared<AvahiDiscovery>(); }

}  // namespace nw::net
