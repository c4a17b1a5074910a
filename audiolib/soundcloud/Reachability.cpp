// The getifaddrs check behind Reachability.
#include "audiolib/soundcloud/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace nw::audiolib::soundcloud {

// Copies the system's interface list into plain entries, frees the list, and then applies the
// family and flag test to the copy, so the rule itself makes no system call.
bool anyReachableInterface(const std::vector<InterfaceEntry>& entries) {
    for (const auto& e : entries) {
        if ((e.family == AF_INET || e.family == AF_INET6) && (e.flags & IFF_UP) && (e.flags & IFF_RUNNING) &&
            !(e.flags & IFF_LOOPBACK))
            return true;
    }
    return false;
}

bool InterfaceReachability::isReachable() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    std::vector<InterfaceEntry> entries;
    // An entry can come without an address; family 0 keeps it in the list without matching IPv4 or
    // IPv6.
    for (ifaddrs* a = list; a; a = a->ifa_next)
        entries.push_back({a->ifa_addr ? a->ifa_addr->sa_family : 0, a->ifa_flags});
    freeifaddrs(list);
    return anyReachableInterface(entries);
}

std::shared_ptr<Reachability> defaultReachability() { return std::make_shared<InterfaceReachability>(); }

}  // namespace nw::audiolib::soundcloud
