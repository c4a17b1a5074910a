// A UDP relay between two RTP-MIDI stacks on loopback, for loss tests. The
// inviting stack talks to the relay's front pair (control port front(), data
// one above) as if it were the invited one; the relay talks to the invited
// stack (control port T, data T + 1) from its back pair, both pairs free ones
// the kernel picked (UdpPortPair.h), and forwards each answer
// back from the front socket of the same parity. A drop rule chosen by the
// test decides, datagram by datagram on the relay's thread, what is lost;
// what is forwarded is kept for a pcap file.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "support/Pcap.h"
#include "support/UdpPortPair.h"

namespace nw::rtpmidi::testing {

struct RelayedDatagram {
    bool toInvited = false;  // from the inviting stack to the invited one
    bool data = false;       // on the data (odd) ports
    const std::vector<std::uint8_t>& bytes;
};

// RTP-MIDI data packets (RTP version 2, payload type 97 or the vendor's), not RTCP or session commands.
inline bool isMidiPacket(const RelayedDatagram& d) {
    const auto& b = d.bytes;
    return d.data && b.size() >= 12 && (b[0] >> 6) == 2 && !(b[1] >= 200 && b[1] <= 204);
}
inline std::uint16_t midiSequence(const RelayedDatagram& d) {
    return static_cast<std::uint16_t>(d.bytes[2] << 8 | d.bytes[3]);
}
// What moves the sender's checkpoint: "RS", and RTCP packets carrying reception reports.
inline bool isFeedback(const RelayedDatagram& d) {
    const auto& b = d.bytes;
    if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xFF && b[2] == 'R' && b[3] == 'S') return true;
    return b.size() >= 8 && (b[0] >> 6) == 2 && (b[1] == 200 || b[1] == 201) && (b[0] & 0x1F) != 0;
}

class LossRelay {
public:
    using DropRule = std::function<bool(const RelayedDatagram&)>;

    LossRelay(std::uint16_t target, DropRule drop) : target_(target), drop_(std::move(drop)) {
        for (int i = 0; i < 2; ++i) {
            front_[i] = frontPair_.fd(i);
            back_[i] = backPair_.fd(i);
            fronts_[i] = static_cast<std::uint16_t>(frontPair_.port() + i);
        }
        thread_ = std::thread([this] { run(); });
    }
    ~LossRelay() {
        stop_.store(true);
        thread_.join();
    }
    LossRelay(const LossRelay&) = delete;
    LossRelay& operator=(const LossRelay&) = delete;

    bool bound() const { return frontPair_.port() != 0 && backPair_.port() != 0; }
    // The control port the inviting side invites.
    std::uint16_t front() const { return frontPair_.port(); }
    std::vector<CapturedDatagram> forwarded() const {
        std::lock_guard lock(mutex_);
        return forwarded_;
    }
    std::uint32_t dropped() const { return dropped_.load(); }

private:
    static void sendFrom(int fd, std::uint16_t port, const std::uint8_t* b, std::size_t n) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::sendto(fd, b, n, 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }

    void run() {
        pollfd p[4] = {{front_[0], POLLIN, 0}, {front_[1], POLLIN, 0}, {back_[0], POLLIN, 0}, {back_[1], POLLIN, 0}};
        std::uint16_t inviter[2] = {0, 0};  // the inviting stack's ports, as its datagrams come from them
        std::vector<std::uint8_t> buf(2048);
        while (!stop_.load()) {
            if (::poll(p, 4, 20) <= 0) continue;
            for (int k = 0; k < 4; ++k) {
                if ((p[k].revents & POLLIN) == 0) continue;
                sockaddr_in from{};
                socklen_t len = sizeof from;
                const ssize_t n = ::recvfrom(p[k].fd, buf.data(), buf.size(), 0, reinterpret_cast<sockaddr*>(&from), &len);
                if (n < 0) continue;
                const int parity = k & 1;
                const bool toInvited = k < 2;
                if (toInvited) inviter[parity] = ntohs(from.sin_port);
                const std::vector<std::uint8_t> bytes(buf.begin(), buf.begin() + n);
                if (drop_ && drop_(RelayedDatagram{toInvited, parity == 1, bytes})) {
                    ++dropped_;
                    continue;
                }
                const std::uint16_t to = toInvited ? static_cast<std::uint16_t>(target_ + parity) : inviter[parity];
                if (to == 0) continue;
                sendFrom(toInvited ? back_[parity] : front_[parity], to, bytes.data(), bytes.size());
                std::lock_guard lock(mutex_);
                forwarded_.push_back({toInvited ? ntohs(from.sin_port) : fronts_[parity], to, bytes});
            }
        }
    }

    UdpPortPair frontPair_, backPair_;
    int front_[2] = {-1, -1}, back_[2] = {-1, -1};
    std::uint16_t fronts_[2] = {0, 0};
    std::uint16_t target_;
    DropRule drop_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint32_t> dropped_{0};
    mutable std::mutex mutex_;
    std::vector<CapturedDatagram> forwarded_;
    std::thread thread_;
};

}  // namespace nw::rtpmidi::testing
