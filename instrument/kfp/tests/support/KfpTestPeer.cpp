/*
 * Runs a one-thread TCP server on the loopback address that plays scripted answers to a client.
 * The constructor binds, learns the port and starts run(), which accepts a connection, copies its
 * script and hands both to serve(). There the request is read and recorded before the peer
 * replies, holds or closes. Scripts and recorded requests are shared with the test thread under
 * mutex_; the counters and flags are atomic. With one serving thread, a second client waits in the
 * listen queue until the first is done.
 */
#include "KfpTestPeer.h"

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace nw::instrument::kfp::testing {

namespace {

// A hang-up or error counts as readable too; the accept or recv that follows finds out. A failed
// poll counts as not readable.
bool readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

}  // namespace

// Most significant byte first: 0x01020304 is appended as 01 02 03 04, and -1 as four FF bytes.
void put32(Bytes& b, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(u >> s));
}

std::int32_t get32(const Bytes& b, std::size_t at) {
    return static_cast<std::int32_t>(std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
                                     std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]});
}

// Gives 16 bytes. The length field at offset 8 is fixed at 4, the size of the result alone:
// replyHead(5, 6) ends in 00 00 00 05, 00 00 00 04, 00 00 00 06.
Bytes replyHead(std::int32_t command, std::int32_t result, std::uint8_t direction, std::uint16_t kind) {
    Bytes b{1, direction, static_cast<std::uint8_t>(kind >> 8), static_cast<std::uint8_t>(kind)};
    put32(b, command);
    put32(b, 4);
    put32(b, result);
    return b;
}

KfpTestPeer::KfpTestPeer(std::uint16_t port) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 8) != 0)
        throw std::runtime_error("test peer cannot listen");
    // With port 0 the kernel picks a free port, which has to be asked for after the bind.
    socklen_t len = sizeof a;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { run(); });
}

KfpTestPeer::~KfpTestPeer() {
    // A silent hold watches only release_, so both flags are needed to end the thread. The join
    // precedes the close because run() still polls the socket.
    stop_.store(true);
    release_.store(true);
    thread_.join();
    ::close(listenFd_);
}

void KfpTestPeer::script(std::vector<PeerScript> scripts) {
    std::lock_guard lock(mutex_);
    scripts_ = std::move(scripts);
}

std::vector<Bytes> KfpTestPeer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool KfpTestPeer::waitForRequests(int n, double seconds) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (requestsRead_.load() < n) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void KfpTestPeer::run() {
    while (!stop_.load()) {
        if (!readable(listenFd_, 20)) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        PeerScript s;
        {
            std::lock_guard lock(mutex_);
            // Counts connections since construction, not since script(). With two scripts the
            // third connection gets min(2, 1) = 1, the last one.
            const std::size_t i = static_cast<std::size_t>(connections_.load());
            if (!scripts_.empty()) s = scripts_[std::min(i, scripts_.size() - 1)];
        }
        connections_.fetch_add(1);
        serve(fd, s);
        ::close(fd);
    }
}

void KfpTestPeer::serve(int fd, const PeerScript& s) {
    Bytes got;
    std::size_t want = s.replyAfterBytes;
    std::uint8_t buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        // The length field ends at byte 12, so the total is unknown before that. A length of 20
        // makes want 32.
        if (want == 0 && s.readWholeRequest && got.size() >= 12) want = 12 + static_cast<std::size_t>(get32(got, 8));
        if (want != 0 && got.size() >= want) break;
        if (want == 0 && !s.readWholeRequest) break;
        if (stop_.load() || std::chrono::steady_clock::now() > deadline) break;
        if (!readable(fd, 20)) continue;
        const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) break;
        got.insert(got.end(), buf, buf + r);
    }
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(got);
    }
    // Counted after the bytes are stored, so once waitForRequests(n) returns true, requests() has
    // at least n entries.
    requestsRead_.fetch_add(1);
    if (s.closeWithoutReply) return;
    if (s.silent) {
        // Until released or until the client has gone (seen without reading its bytes).
        while (!release_.load()) {
            pollfd p{fd, POLLRDHUP, 0};
            if (::poll(&p, 1, 5) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) break;
        }
        return;
    }
    // A byte gap overrides replyChunk. An empty reply gives chunk 0, but then the loop does not
    // run at all.
    const std::size_t chunk = s.byteGapSeconds > 0 ? 1 : (s.replyChunk > 0 ? s.replyChunk : s.reply.size());
    for (std::size_t at = 0; at < s.reply.size(); at += chunk) {
        const std::size_t n = std::min(chunk, s.reply.size() - at);
        if (::send(fd, s.reply.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) return;
        if (s.byteGapSeconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(s.byteGapSeconds));
    }
    // Drain what the client still sends (a put answered early), so the close is orderly.
    ::shutdown(fd, SHUT_WR);
    // Closing with unread input can make TCP reset the connection and lose the reply. Reading ends
    // on 50 ms of quiet, at end of stream or after 5 s.
    const auto drainEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < drainEnd && readable(fd, 50)) {
        const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) break;
        std::lock_guard lock(mutex_);
        // back() is still this connection's entry, as only this thread adds entries.
        requests_.back().insert(requests_.back().end(), buf, buf + r);
    }
}

}  // namespace nw::instrument::kfp::testing
