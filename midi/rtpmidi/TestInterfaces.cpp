/*
 * Reports one made-up interface as two entries: its hardware address, then an IPv4 entry copied
 * from that one so name and flags agree.
 */
#include "midi/rtpmidi/TestInterfaces.h"

#include <cstring>

namespace nw::rtpmidi {

std::int32_t loopbackPeersInterfaces(StackInterface* out, std::int32_t capacity) {
    // Refused before anything is written, as both entries are needed.
    if (capacity < 2) return -1;
    StackInterface link{};
    std::strcpy(link.name, "eth0");
    link.up = link.broadcast = link.multicast = true;
    link.family = 0;
    link.hardware[0] = 0x02;
    StackInterface v4 = link;
    v4.family = 4;
    const std::uint8_t address[4] = {192, 168, 1, 20}, mask[4] = {255, 255, 255, 0};
    std::memcpy(v4.address, address, 4);
    std::memcpy(v4.netmask, mask, 4);
    out[0] = link;
    out[1] = v4;
    return 2;
}

}  // namespace nw::rtpmidi
