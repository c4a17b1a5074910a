/*
 * Gathers announced services for a limited time and reports the list once. A search starts a
 * browser and a one-shot timer; each service found waits in a queue until its address is resolved,
 * then moves to the result list. When the timer fires, outstanding resolves are stopped and the
 * sorted list goes to the delegate. Stopping early cancels the timer, so no report follows.
 */
#include "midi/MidiNetworkBrowser.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "platform/coremidi/NetworkSession.h"

namespace nw::midi {

MidiNetworkBrowser::~MidiNetworkBrowser() {
    *alive_ = false;
    stop();
    // Services are shared and may outlive the browser, so their pointer back to it is cut.
    for (auto& s : resolveQueue_) s->setDelegate(nullptr);
}

void MidiNetworkBrowser::search() {
    services_.clear();
    theNetServiceBrowser_ = std::make_unique<net::NetServiceBrowser>();
    theNetServiceBrowser_->setDelegate(this);
    theNetServiceBrowser_->searchForServicesOfType(kMidiNetworkServiceType, kMidiNetworkServiceDomain);
    // Without this, an earlier search's timer could end the new one too soon.
    if (theTimer_timeout_) theTimer_timeout_->cancel();
    auto alive = alive_;
    theTimer_timeout_ = dispatch::scheduleTimer(dispatch::mainQueue(), timeoutForSearching_, false,
                                                [this, alive](dispatch::Timer&) {
                                                    if (*alive) timeout();
                                                });
}

void MidiNetworkBrowser::stop() {
    if (theTimer_timeout_) {
        theTimer_timeout_->cancel();
        theTimer_timeout_.reset();
    }
    if (theNetServiceBrowser_) {
        theNetServiceBrowser_->stop();
        theNetServiceBrowser_.reset();
    }
}

void MidiNetworkBrowser::netServiceBrowserDidFindService(net::NetServiceBrowser&,
                                                         const std::shared_ptr<net::NetService>& service, bool) {
    if (service->name() == coremidi::MIDINetworkSession::defaultSession().networkName()) return;  // our own
    service->setDelegate(this);
    resolveQueue_.push_back(service);
    service->resolve();
}

void MidiNetworkBrowser::netServiceDidResolveAddress(net::NetService& service) {
    const auto& addresses = service.addresses();
    const net::SocketAddress* taken = nullptr;
    for (const auto& a : addresses) {
        if (a.size() >= sizeof(sockaddr_in) && reinterpret_cast<const sockaddr*>(a.data())->sa_family == AF_INET) {
            taken = &a;
            break;
        }
    }
    if (taken == nullptr && !addresses.empty()) taken = &addresses.back();

    // A service with no address at all is still listed, with no ip and port 0.
    MidiNetworkPortInfo info{service.name(), std::nullopt, 0};
    if (taken != nullptr && taken->size() >= sizeof(sa_family_t)) {
        sa_family_t family;
        std::memcpy(&family, taken->data(), sizeof family);
        if (family == AF_INET6) return;  // stays queued, not listed
        if (family == AF_INET && taken->size() >= sizeof(sockaddr_in)) {
            sockaddr_in v4;
            std::memcpy(&v4, taken->data(), sizeof v4);
            char text[256];
            if (::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text) != nullptr) info.ip = text;
            info.port = ntohs(v4.sin_port);
        }
    }
    services_.push_back(std::move(info));
    service.stop();
    // Comes last because the queue may hold the last reference; the service must not be touched
    // afterwards.
    std::erase_if(resolveQueue_, [&](const auto& s) { return s.get() == &service; });
}

void MidiNetworkBrowser::netServiceDidNotResolve(net::NetService& service) { service.resolve(); }

void MidiNetworkBrowser::timeout() {
    for (auto& s : resolveQueue_) s->stop();
    std::stable_sort(services_.begin(), services_.end(),
                     [](const MidiNetworkPortInfo& a, const MidiNetworkPortInfo& b) { return a.name < b.name; });
    theTimer_timeout_.reset();
    if (theNetServiceBrowser_) {
        theNetServiceBrowser_->stop();
        theNetServiceBrowser_.reset();
    }
    // Runs after the timer and browser are dropped, so a search started from the delegate keeps
    // its own. Such a search also clears the list passed here by reference.
    if (delegate_) delegate_->midiNetworkBrowserFinishedBrowse(*this, services_);
}

}  // namespace nw::midi
