// A scripted KFP instrument for tests, on 127.0.0.1: accepts connections one
// after another on a thread of its own, reads each request as told, answers
// the scripted bytes and closes. Every wait is bounded in real time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace nw::instrument::kfp::testing {

using Bytes = std::vector<std::uint8_t>;

struct PeerScript {
    Bytes reply;                     // sent after the request was read
    bool readWholeRequest = true;    // read 12 + header length bytes first
    std::size_t replyAfterBytes = 0; // >0: answer once this many request bytes came
    bool silent = false;             // read the request, then hold the connection open
                                     // (reading nothing more: a long put stalls)
    bool closeWithoutReply = false;  // read the request, then close
    double byteGapSeconds = 0.0;     // >0: the reply a byte at a time
    std::size_t replyChunk = 0;      // >0: the reply in chunks of this size
};

class KfpTestPeer {
public:
    explicit KfpTestPeer(std::uint16_t port = 0);
    ~KfpTestPeer();

    std::uint16_t port() const { return port_; }
    // Scripts for the next connections, in order; the last one repeats.
    void script(std::vector<PeerScript> scripts);
    void script(PeerScript s) { script(std::vector<PeerScript>{std::move(s)}); }

    // The request bytes of each served connection.
    std::vector<Bytes> requests() const;
    int connections() const { return connections_.load(); }
    // True once `n` connections had their request read (real time bound).
    bool waitForRequests(int n, double seconds) const;
    // Stops a silent hold.
    void release() { release_.store(true); }

private:
    void run();
    void serve(int fd, const PeerScript& s);

    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> release_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> requestsRead_{0};
    mutable std::mutex mutex_;
    std::vector<PeerScript> scripts_;
    std::vector<Bytes> requests_;
};

// Reply bytes: header (version 1, direction 1, kind 1, command, length) and 32-bit fields.
Bytes replyHead(std::int32_t command, std::int32_t result, std::uint8_t direction = 1, std::uint16_t kind = 1);
void put32(Bytes& b, std::int32_t v);
std::int32_t get32(const Bytes& b, std::size_t at);

}  // namespace nw::instrument::kfp::testing
