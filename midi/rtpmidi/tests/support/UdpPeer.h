// A plain UDP socket on 127.0.0.1 playing the network peer in the stack's
// tests: sends datagrams and waits (real time, bounded) for the next one.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace nw::rtpmidi::testing {

using Bytes = std::vector<std::uint8_t>;

class UdpPeer {
public:
    // Port 0 (the default) takes one the kernel picks; port() tells which.
    explicit UdpPeer(std::uint16_t port = 0) { bind(port); }
    ~UdpPeer() { ::close(fd_); }

    // Moves to another port (0: one the kernel picks); true when it bound.
    // `host` is a loopback address other than 127.0.0.1 for a peer that must
    // come from another address (Linux answers the whole 127/8 on lo).
    bool bind(std::uint16_t port, std::uint32_t host = INADDR_LOOPBACK) {
        if (fd_ >= 0) ::close(fd_);
        port_ = port;
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(host);
        bound_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        socklen_t len = sizeof a;
        if (bound_ && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) port_ = ntohs(a.sin_port);
        return bound_;
    }
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;

    bool bound() const { return bound_; }
    std::uint16_t port() const { return port_; }

    void sendTo(std::uint16_t port, const Bytes& b) const {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd_, b.data(), b.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    // The next datagram within `ms` milliseconds, with its source port.
    std::optional<Bytes> receive(int ms = 1000, std::uint16_t* fromPort = nullptr) const {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return std::nullopt;
        std::uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0) return std::nullopt;
        if (fromPort != nullptr) *fromPort = ntohs(from.sin_port);
        return Bytes(buf, buf + n);
    }

    // The next datagram that satisfies `match`, skipping others.
    template <typename F>
    std::optional<Bytes> receiveMatching(F match, int ms = 1000) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
            if (left <= 0) return std::nullopt;
            auto d = receive(static_cast<int>(left));
            if (!d) return std::nullopt;
            if (match(*d)) return d;
        }
    }

    void drain() const {
        while (receive(0)) {
        }
    }

private:
    int fd_ = -1;
    std::uint16_t port_;
    bool bound_ = false;
};

inline bool isCommand(const Bytes& b, const char* two) {
    return b.size() >= 4 && b[0] == 0xFF && b[1] == 0xFF && b[2] == std::uint8_t(two[0]) && b[3] == std::uint8_t(two[1]);
}
inline bool isRtp(const Bytes& b) { return b.size() >= 12 && (b[0] & 0xC0) == 0x80; }

inline void put32(Bytes& b, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline std::uint32_t get32(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

inline Bytes inPacket(std::uint32_t token, std::uint32_t ssrc, const char* name = "peer") {
    Bytes b{0xFF, 0xFF, 'I', 'N'};
    put32(b, 2);
    put32(b, token);
    put32(b, ssrc);
    for (const char* c = name; *c != 0; ++c) b.push_back(static_cast<std::uint8_t>(*c));
    b.push_back(0);
    return b;
}

inline Bytes kiPacket(const char* two, std::uint32_t value) {
    Bytes b{0xFF, 0xFF, std::uint8_t(two[0]), std::uint8_t(two[1])};
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, value);
    return b;
}

inline Bytes ckPacket(std::uint32_t ssrc, std::uint8_t count, std::uint32_t t1, std::uint32_t t2, std::uint32_t t3) {
    Bytes b{0xFF, 0xFF, 'C', 'K'};
    put32(b, ssrc);
    b.insert(b.end(), {count, 0, 0, 0});
    for (std::uint32_t t : {t1, t2, t3}) {
        put32(b, 0);
        put32(b, t);
    }
    return b;
}

// An RTP-MIDI packet with payload type 97: header, then `payload` (section and journal).
inline Bytes rtpPacket(std::uint16_t seq, std::uint32_t ts, std::uint32_t ssrc, const Bytes& payload) {
    Bytes b{0x80, 97, static_cast<std::uint8_t>(seq >> 8), static_cast<std::uint8_t>(seq)};
    put32(b, ts);
    put32(b, ssrc);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

}  // namespace nw::rtpmidi::testing
