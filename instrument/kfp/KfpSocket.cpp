/*
 * Gives one non-blocking IPv4 connection blocking-style calls, used in the order open, connect,
 * send, receive, close. The three transfer calls loop over short selects and look at the cancel
 * flag before each one, so a cancel takes effect after about one slice. Only receiving has a time
 * limit of its own; connecting and sending go on until the socket answers, fails or is cancelled.
 */
#include "instrument/kfp/KfpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "instrument/kfp/KfpMessage.h"
#include "platform/clock/Clock.h"

namespace nw::instrument::kfp {

KfpSocket::~KfpSocket() { close(); }

int KfpSocket::open() {
    // Releases a descriptor from an earlier open, which would otherwise leak when socketFd is
    // overwritten.
    close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        std::fprintf(stderr, "create socket: %s\n", std::strerror(errno));
        return kKfpSocketError;
    }
    socketFd = fd;
    const int sendBuffer = 1460;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer) != 0) {
        close();
        return kKfpSocketError;
    }
    // The current flags are read first so that adding O_NONBLOCK keeps the others.
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        close();
        return kKfpSocketError;
    }
    FD_ZERO(&fdSet);
    FD_SET(fd, &fdSet);
    return 0;
}

int KfpSocket::waitSlice(bool forWrite, double seconds) {
    // select overwrites the set it is given, so it works on a copy and fdSet stays valid for the
    // next wait.
    fd_set set = fdSet;
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(seconds);
    // The fraction becomes microseconds: 0.05 gives 0 seconds and 50000 microseconds.
    tv.tv_usec = static_cast<suseconds_t>((seconds - static_cast<double>(tv.tv_sec)) * 1e6);
    const int r = forWrite ? ::select(socketFd + 1, nullptr, &set, nullptr, &tv)
                           : ::select(socketFd + 1, &set, nullptr, nullptr, &tv);
    // An interrupted wait counts as an elapsed slice, which sends the caller back to its cancel
    // check and another try.
    if (r < 0 && errno == EINTR) return 0;
    if (r > 0 && !FD_ISSET(socketFd, &set)) return -1;
    return r;
}

int KfpSocket::connect(const char* address, std::uint16_t port, const std::atomic<bool>& cancel) {
    if (socketFd < 0 || address == nullptr || ::strnlen(address, 16) > 15) return kKfpSocketError;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    if (::inet_pton(AF_INET, address, &to.sin_addr) != 1) return kKfpSocketError;
    // On a non-blocking socket EINPROGRESS is the normal answer; the end of the attempt shows
    // later as the socket becoming writable.
    if (::connect(socketFd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 && errno != EINPROGRESS)
        return kKfpSocketError;
    for (;;) {
        if (cancel.load()) return kKfpCancelled;
        const int r = waitSlice(true, kSliceSeconds);
        if (r == 0) continue;
        if (r < 0) return kKfpSocketError;
        int error = 0;
        socklen_t len = sizeof error;
        // A failed attempt also makes the socket writable, so only SO_ERROR tells success from
        // failure.
        if (::getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &error, &len) != 0 || error != 0) return kKfpSocketError;
        return 0;
    }
}

int KfpSocket::send(const std::uint8_t* bytes, std::size_t count, const std::atomic<bool>& cancel) {
    while (count > 0) {
        if (cancel.load()) return kKfpCancelled;
        const int r = waitSlice(true, kSliceSeconds);
        if (r == 0) continue;
        if (r < 0) return kKfpSocketError;
        // MSG_NOSIGNAL: a closed connection fails the send instead of raising
        // SIGPIPE, so the process's signal handling stays as it is.
        const ssize_t sent = ::send(socketFd, bytes, count, MSG_NOSIGNAL);
        if (sent < 0) {
            // The socket may no longer be ready despite the select; nothing has been consumed, so
            // the same bytes are tried again.
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            std::fprintf(stderr, "write: %s\n", std::strerror(errno));
            return kKfpSocketError;
        }
        // The kernel may take only part: 600 of 1000 bytes leaves 400 for the next round.
        bytes += sent;
        count -= static_cast<std::size_t>(sent);
    }
    return 0;
}

int KfpSocket::receive(std::uint8_t* buffer, std::size_t capacity, std::size_t* outCount,
                       const std::atomic<bool>& cancel) {
    if (outCount != nullptr) *outCount = 0;
    if (buffer == nullptr || outCount == nullptr) return kKfpNoBuffer;
    // Taken anew on each call, so the limit measures silence since this receive began, not the
    // length of the whole reply.
    const double start = nw::platform::clock().now();
    for (;;) {
        if (cancel.load()) return kKfpCancelled;
        const int r = waitSlice(false, kSliceSeconds);
        if (r < 0) return kKfpSocketError;
        if (r == 0) {
            // Looked at only after an empty slice, so bytes that are ready are read even when the
            // limit has passed.
            if (nw::platform::clock().now() - start >= kSilentReceiveSeconds) return kKfpRecvTimeout;
            continue;
        }
        const ssize_t got = ::recv(socketFd, buffer, capacity, 0);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
            return kKfpSocketError;
        }
        *outCount = static_cast<std::size_t>(got);
        return 0;
    }
}

// A zero timeout makes this a poll. It is also true once the peer has closed, since end of stream
// counts as readable.
bool KfpSocket::isReadable() { return socketFd >= 0 && waitSlice(false, 0.0) > 0; }

void KfpSocket::close() {
    if (socketFd >= 0) ::close(socketFd);
    // Makes a second close() do nothing; otherwise the destructor could close a descriptor number
    // that has since been reused.
    socketFd = -1;
}

}  // namespace nw::instrument::kfp
