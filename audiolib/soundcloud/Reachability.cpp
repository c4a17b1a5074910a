// The getifaddrs check behind Reachability.
#include "audiolib/soundcloud/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace nw::audiolib::soundcloud {

bool InterfaceReachability::isReachable() const {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        if (!a->ifa_addr) continue;
        const int family = a->ifa_addr->sa_family;
        const unsigned flags = a->ifa_flags;
        found = (family == AF_INET || family == AF_INET6) && (flags & IFF_UP) && (flags & IFF_RUNNING) &&
                !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
}

std::shared_ptr<Reachability> defaultReachability() { return std::make_shared<InterfaceReachability>(); }

}  // namespace nw::audiolib::soundcloud
