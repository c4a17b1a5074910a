// The UDP socket layer: up to 16 bound sockets (IPv4, IPv6 only or dual-stack)
// received on by one poll thread into a 16 KiB ring each; the owner hears of a
// datagram through its callback (on the poll thread, which must not block) and
// takes it later with udpReceive. Sending needs no lock and may run on any
// thread; open and close block until the poll thread has acted.
#pragma once

#include <netinet/in.h>

#include <cstdint>

namespace nw::rtpmidi {

// The stack's address record: port in host order, family 4 or 6, IPv4 in the
// first four address bytes.
struct StackAddress {
    std::uint16_t port = 0;
    std::int32_t family = 0;
    std::uint8_t address[16] = {};
    std::uint32_t scope = 0;
};

StackAddress ipv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t port);

struct InterfaceAddress {
    std::int32_t family = 0;
    std::uint8_t address[16] = {};
    std::uint32_t scope = 0;
    std::uint8_t mask[16] = {};  // IPv4: the netmask; IPv6: mask[0] is the prefix length
};

struct UdpEvent {
    std::int32_t kind = 5;  // 5: a datagram
    std::int32_t value = 0; // its length, or 0xface0004 when it was dropped for lack of room
};
using UdpCallback = void (*)(std::int32_t slot, UdpEvent event);

struct UdpOpenRequest {
    std::int32_t state = 0;
    std::uint16_t port = 0;
    std::int32_t familyKind = 4;  // 0 dual-stack, 4 IPv4, 6 IPv6 only
    std::uint8_t bindAddress[16] = {};
    std::uint32_t scope = 0;
};
struct UdpOpenOptions {
    std::uint32_t flags = 0x40;
    UdpCallback callback = nullptr;
};

inline constexpr std::int32_t kUdpSlots = 16;
inline constexpr std::uint32_t kUdpRingBytes = 16384;
inline constexpr std::uint32_t kUdpMaxDatagram = 1500;

std::int32_t udpLayerInit();
std::int32_t udpLayerShutdown();
bool udpLayerUp();
std::int32_t udpOpenSocket(const UdpOpenRequest* request, const UdpOpenOptions* options);
std::int32_t udpCloseSocket(std::int32_t slot);
std::int32_t udpSendTo(std::int32_t slot, const void* data, std::uint32_t length, const StackAddress* to,
                       std::int32_t flags);
std::int32_t udpReceive(std::int32_t slot, const std::uint8_t** data, std::uint32_t* length, StackAddress* from);
std::int32_t udpToSockaddr(const StackAddress* a, sockaddr_in6* out, std::int32_t familyKind, socklen_t* outLength);
std::int32_t udpInterfaceAddresses(std::int32_t index, std::int32_t familyFilter, InterfaceAddress* out,
                                   std::int32_t capacity);

}  // namespace nw::rtpmidi
