// Free loopback UDP port pairs (control port P, data port P + 1) for tests
// that run beside others, in this checkout or another: the kernel picks the
// control port, so no two tests meet on a fixed number.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

namespace nw::rtpmidi::testing {

// A bound pair, held until destroyed or released. port() is 0 when no pair
// could be bound.
class UdpPortPair {
public:
    UdpPortPair() {
        for (int attempt = 0; attempt < 64 && port_ == 0; ++attempt) {
            const int control = bindLoopback(0);
            const std::uint16_t p = boundPort(control);
            const int data = p != 0 && p < 65535 ? bindLoopback(static_cast<std::uint16_t>(p + 1)) : -1;
            if (data < 0) {
                if (control >= 0) ::close(control);
                continue;
            }
            fds_[0] = control;
            fds_[1] = data;
            port_ = p;
        }
    }
    ~UdpPortPair() { release(); }
    UdpPortPair(const UdpPortPair&) = delete;
    UdpPortPair& operator=(const UdpPortPair&) = delete;

    std::uint16_t port() const { return port_; }
    // 0: the control socket, 1: the data socket.
    int fd(int i) const { return fds_[i]; }
    // Closes both sockets and returns the port, for a child process to bind
    // next (another process may take it first: callers retry on a refusal).
    std::uint16_t release() {
        for (int& fd : fds_) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
        return port_;
    }

private:
    static int bindLoopback(std::uint16_t port) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        if (fd < 0) return -1;
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    static std::uint16_t boundPort(int fd) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
        return ntohs(a.sin_port);
    }

    int fds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
};

// The control port of a pair that was free a moment ago (0 when none was).
inline std::uint16_t freeUdpPortPair() { return UdpPortPair().release(); }

// Calls `attempt(port)` with free pairs until it returns true (it bound, or
// failed for a reason other than a taken port), for another binder that may
// take the pair between pick and bind. Returns the port of the last call, 0
// when no pair was free.
template <typename Attempt>
std::uint16_t onFreeUdpPortPair(Attempt attempt, int attempts = 8) {
    for (int i = 0; i < attempts; ++i) {
        const std::uint16_t port = freeUdpPortPair();
        if (port == 0) return 0;
        if (attempt(port) || i + 1 == attempts) return port;
    }
    return 0;
}

}  // namespace nw::rtpmidi::testing
