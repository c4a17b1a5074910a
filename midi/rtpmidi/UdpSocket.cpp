/*
 * Runs a fixed table of UDP sockets served by one poll thread, which moves each arriving datagram
 * into its socket's ring and then calls the socket's callback; udpReceive takes the datagrams out
 * again. Opening and closing are requests: the caller sets the slot's state, writes to the wake
 * pipe and waits on the slot's semaphore until the poll thread has acted. Callbacks run on the
 * poll thread, so they must not open or close sockets or shut the layer down, which would wait for
 * that same thread. udpLayerInit comes first, and sending bypasses the poll thread.
 */
#include "midi/rtpmidi/UdpSocket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/StackPlatform.h"

namespace nw::rtpmidi {

StackAddress ipv4Address(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d, std::uint16_t port) {
    StackAddress r;
    r.port = port;
    r.family = 4;
    r.address[0] = a;
    r.address[1] = b;
    r.address[2] = c;
    r.address[3] = d;
    return r;
}

namespace {

// A datagram in the ring: this header, then its data; records are 4-byte aligned.
struct RecordHeader {
    std::int32_t next;     // offset of the next record, -1 for none
    std::uint32_t length;
    std::uint8_t sender[28];
    std::uint32_t reserved;
};
static_assert(sizeof(RecordHeader) == 40);
constexpr std::uint32_t kRecordRoom = 1580;  // header + largest datagram + slack

// One slot of the table. udpOpenSocket moves state 0 to 1 and udpCloseSocket 2 to 3; the poll
// thread answers with 1 to 2 and 3 to 0. While the slot is open, lock guards the ring, head, tail
// and handedOut, which says that the head record's data is in the caller's hands.
struct Socket {
    std::atomic<std::int32_t> state{0};  // 0 free, 1 opening, 2 open, 3 closing
    std::int32_t fd = -1;
    std::int32_t familyKind = 4;
    std::int32_t head = -1, tail = -1;   // offsets of the oldest and newest record
    std::uint8_t* ring = nullptr;
    bool handedOut = false;
    StackMutex* lock = nullptr;
    StackSem* handshake = nullptr;
    UdpCallback callback = nullptr;
};

// The state shared by all calls. fds[i] belongs to sockets[i], and the extra last entry watches
// the read end of the wake pipe. Once the poll thread runs, it alone changes fds; other threads
// ask through the slot states.
struct Layer {
    std::atomic<std::int32_t> state{0};  // 0 down, 1 up, 2 stopping
    StackMutex* lock = nullptr;
    int wake[2] = {-1, -1};
    pollfd fds[kUdpSlots + 1];
    StackThread* thread = nullptr;
    bool ipv6 = false;
    Socket sockets[kUdpSlots];
};
Layer gLayer;
// Takes datagrams that find their ring full. One buffer serves all slots because only the poll
// thread reads into it.
std::uint8_t gScratch[kUdpMaxDatagram];

// Turns errno into the layer's codes. Values not listed become kFail, for example EADDRINUSE from
// bind or EAGAIN from a send that would block.
std::int32_t mapErrno(int e) {
    switch (e) {
        case ENOMEM: case EMFILE: case ENFILE: case ENOBUFS: return kUdpNoResource;
        case EPERM: case EACCES: return kUdpBusy;
        case EPROTONOSUPPORT: case ESOCKTNOSUPPORT: case EAFNOSUPPORT: return kUdpInvalid;
        default: return kFail;
    }
}

RecordHeader* record(Socket& s, std::int32_t off) { return reinterpret_cast<RecordHeader*>(s.ring + off); }
// Rounds up to a multiple of 4 so the next header stays aligned: 5 data bytes give (40 + 5 + 3) &
// ~3 = 48.
std::uint32_t recordSize(std::uint32_t length) { return (static_cast<std::uint32_t>(sizeof(RecordHeader)) + length + 3u) & ~3u; }

// Ends a poll that has no timeout. The result can be ignored: the pipe is non-blocking, and if it
// is full, the bytes already in it wake the thread anyway.
void wakePoll() {
    const char b = 1;
    [[maybe_unused]] ssize_t n = ::write(gLayer.wake[1], &b, 1);
}

// Reads one datagram per call on the poll thread. poll reports a socket again while data remains,
// so a busy socket cannot keep the others waiting.
void receiveOne(std::int32_t slot) {
    Socket& s = gLayer.sockets[slot];
    stackMutexLock(s.lock);
    std::int32_t pos = 0;
    bool full = false;
    if (s.head >= 0) {
        // The new record goes right after the tail, or to offset 0 if a largest record would not
        // fit before the ring's end. The size is unknown until the read, so full room is required:
        // with pos 0 and head 1200 the ring counts as full, since 1200 < 1580, even for a tiny
        // datagram. The head record counts as occupied even after it was handed out, which
        // protects the caller's data.
        pos = s.tail + static_cast<std::int32_t>(recordSize(record(s, s.tail)->length));
        if (pos + kRecordRoom > kUdpRingBytes) pos = 0;
        if (pos <= s.head && static_cast<std::uint32_t>(s.head - pos) < kRecordRoom) full = true;
    }
    UdpEvent ev;
    if (full) {
        ssize_t n;
        do {
            // The datagram is read and dropped. Left in the socket, it would make each following
            // poll return at once and the thread would spin.
            n = ::recv(s.fd, gScratch, sizeof gScratch, MSG_DONTWAIT);
        } while (n < 0 && errno == EINTR && gLayer.state.load() == 1);
        stackMutexUnlock(s.lock);
        if (n >= 0) {
            ev.value = kUdpNoResource;
            // The lock is already released here and at the end of the function, so the callback
            // can call udpReceive, which takes the same lock.
            if (s.callback != nullptr) s.callback(slot, ev);
        }
        return;
    }
    RecordHeader* r = record(s, pos);
    sockaddr_storage from{};
    socklen_t fromLen = sizeof from;
    ssize_t n;
    do {
        fromLen = sizeof from;
        // Received straight into the ring behind the header's place, without a second copy. Bytes
        // beyond kUdpMaxDatagram are cut off by the system. An interrupted read is retried only
        // while the layer is up.
        n = ::recvfrom(s.fd, s.ring + pos + sizeof(RecordHeader), kUdpMaxDatagram, MSG_DONTWAIT,
                       reinterpret_cast<sockaddr*>(&from), &fromLen);
    } while (n < 0 && errno == EINTR && gLayer.state.load() == 1);
    // Readiness does not guarantee a datagram, so the read can still fail. Head and tail are
    // untouched until after this point, and the ring stays as it was.
    if (n < 0) {
        stackMutexUnlock(s.lock);
        return;
    }
    r->next = -1;
    r->length = static_cast<std::uint32_t>(n);
    std::memset(r->sender, 0, sizeof r->sender);
    std::memcpy(r->sender, &from, fromLen < sizeof r->sender ? fromLen : sizeof r->sender);
    // An empty ring gets its head here; otherwise the old tail is linked to the new record. The
    // links are needed because after a wrap the next record does not follow in memory.
    if (s.head < 0) {
        s.head = pos;
    } else {
        record(s, s.tail)->next = pos;
    }
    s.tail = pos;
    stackMutexUnlock(s.lock);
    ev.value = static_cast<std::int32_t>(n);
    if (s.callback != nullptr) s.callback(slot, ev);
}

// Called by the poll thread, or by udpLayerShutdown after joining it, so no read can be writing to
// the ring. Data pointers obtained from udpReceive end here.
void freeSocket(Socket& s) {
    if (s.fd >= 0) ::close(s.fd);
    s.fd = -1;
    std::free(s.ring);
    s.ring = nullptr;
    s.head = s.tail = -1;
    s.handedOut = false;
}

void pollThread(void*) {
    while (gLayer.state.load() == 1) {
        // Empty the wake pipe before reading the slot states: a wake written
        // after this point (a socket opened or closed meanwhile) makes the
        // next poll return at once, so no request is left waiting.
        if ((gLayer.fds[kUdpSlots].revents & POLLIN) != 0) {
            char buf[64];
            while (::read(gLayer.wake[0], buf, sizeof buf) > 0) {
            }
        }
        gLayer.fds[kUdpSlots].revents = 0;
        for (std::int32_t i = 0; i < kUdpSlots; ++i) {
            Socket& s = gLayer.sockets[i];
            // A slot in state 3 is no longer read, even if poll reported data for it.
            if ((gLayer.fds[i].revents & POLLIN) != 0 && s.state.load() == 2) receiveOne(i);
            gLayer.fds[i].revents = 0;
            const std::int32_t st = s.state.load();
            if (st == 1) {
                // The entry is armed and state 2 stored before the post, so udpOpenSocket returns
                // a slot that is already open and watched.
                gLayer.fds[i].fd = s.fd;
                gLayer.fds[i].events = POLLIN;
                s.state.store(2);
                stackSemPost(s.handshake);
            } else if (st == 3) {
                // poll skips negative descriptors. The entry is cleared before the socket is
                // closed, so the next poll cannot watch a number that the system has given to
                // something else.
                gLayer.fds[i].fd = -1;
                freeSocket(s);
                s.state.store(0);
                stackSemPost(s.handshake);
            } else if (st == 0) {
                gLayer.fds[i].fd = -1;
            }
        }
        // Shutdown stores its state before writing to the pipe. If the drain above has swallowed
        // that byte, this check sees the new state; without it the poll below could block for
        // good.
        if (gLayer.state.load() != 1) break;
        ::poll(gLayer.fds, kUdpSlots + 1, -1);
    }
}

void toRecord(const sockaddr_storage& ss, StackAddress* out) {
    *out = StackAddress{};
    if (ss.ss_family == AF_INET) {
        const auto& a = reinterpret_cast<const sockaddr_in&>(ss);
        out->family = 4;
        out->port = ntohs(a.sin_port);
        std::memcpy(out->address, &a.sin_addr, 4);
    } else if (ss.ss_family == AF_INET6) {
        const auto& a = reinterpret_cast<const sockaddr_in6&>(ss);
        out->port = ntohs(a.sin6_port);
        const std::uint8_t* b = a.sin6_addr.s6_addr;
        bool zero10 = true;
        for (int i = 0; i < 10; ++i) zero10 = zero10 && b[i] == 0;
        const bool mapped = zero10 && b[10] == 0xFF && b[11] == 0xFF;
        const bool compat = zero10 && b[10] == 0 && b[11] == 0 &&
                            !(b[12] == 0 && b[13] == 0 && b[14] == 0 && (b[15] == 0 || b[15] == 1));
        if (mapped || compat) {
            out->family = 4;
            std::memcpy(out->address, b + 12, 4);
        } else {
            out->family = 6;
            std::memcpy(out->address, b, 16);
            out->scope = a.sin6_scope_id;
        }
    }
}

}  // namespace

bool udpLayerUp() { return gLayer.state.load() == 1; }

// Prepares all slots, the wake pipe and the poll thread. Returns kUdpBusy unless the layer is
// fully down.
std::int32_t udpLayerInit() {
    if (gLayer.state.load() != 0) return kUdpBusy;
    for (auto& s : gLayer.sockets) {
        s.state.store(0);
        s.fd = -1;
        s.ring = nullptr;
        s.head = s.tail = -1;
        s.handedOut = false;
        s.handshake = nullptr;
        s.callback = nullptr;
        if (stackMutexCreate(&s.lock) != 0) return kUdpNoResource;
    }
    // Created once and kept through shutdown, because open and close lock it before they look at
    // the layer's state.
    if (gLayer.lock == nullptr && stackMutexCreate(&gLayer.lock) != 0) return kUdpNoResource;
    if (::pipe2(gLayer.wake, O_NONBLOCK | O_CLOEXEC) != 0) return kUdpNoResource;
    for (std::int32_t i = 0; i < kUdpSlots; ++i) gLayer.fds[i] = pollfd{-1, POLLIN, 0};
    gLayer.fds[kUdpSlots] = pollfd{gLayer.wake[0], POLLIN, 0};
    // Must precede the thread's start: pollThread leaves its loop as soon as the state is not 1.
    gLayer.state.store(1);
    if (stackThreadCreate(&gLayer.thread, pollThread, nullptr, 50, 0, "rtp-poll") != 0) {
        gLayer.state.store(0);
        ::close(gLayer.wake[0]);
        ::close(gLayer.wake[1]);
        for (auto& s : gLayer.sockets) {
            stackMutexDestroy(s.lock);
            s.lock = nullptr;
        }
        return kFail;
    }
    // A trial socket shows whether the system offers IPv6; udpOpenSocket refuses kinds 0 and 6
    // without it.
    const int probe = ::socket(AF_INET6, SOCK_DGRAM, 0);
    gLayer.ipv6 = probe >= 0;
    if (probe >= 0) ::close(probe);
    return 0;
}

// Stops the thread first and frees afterwards, since the thread uses the pipe, the rings and the
// locks until it is joined. A repeated call finds the state no longer 1 and returns 0. State 0 is
// stored last, so udpLayerInit is refused until the teardown is done.
std::int32_t udpLayerShutdown() {
    stackMutexLock(gLayer.lock);
    if (gLayer.state.load() != 1) {
        stackMutexUnlock(gLayer.lock);
        return 0;
    }
    gLayer.state.store(2);
    wakePoll();
    stackThreadJoin(gLayer.thread);
    gLayer.thread = nullptr;
    ::close(gLayer.wake[0]);
    ::close(gLayer.wake[1]);
    for (auto& s : gLayer.sockets) {
        if (s.state.load() != 0) freeSocket(s);
        s.state.store(0);
        if (s.handshake != nullptr) stackSemClose(s.handshake);
        s.handshake = nullptr;
        stackMutexDestroy(s.lock);
        s.lock = nullptr;
    }
    gLayer.state.store(0);
    stackMutexUnlock(gLayer.lock);
    return 0;
}

// Opens and binds a socket and returns its slot once the poll thread watches it. familyKind 4 is
// IPv4 only, 6 is IPv6 only and 0 is an IPv6 socket that also carries IPv4.
std::int32_t udpOpenSocket(const UdpOpenRequest* req, const UdpOpenOptions* opt) {
    if (req == nullptr || opt == nullptr) return kUdpInvalid;
    if (req->familyKind != 0 && req->familyKind != 4 && req->familyKind != 6) return kUdpInvalid;
    if (req->state != 0 || (opt->flags & 0x40) == 0 || opt->callback == nullptr) return kUdpInvalid;
    if (gLayer.lock == nullptr) return kUdpBusy;
    stackMutexLock(gLayer.lock);
    if (gLayer.state.load() != 1) {
        stackMutexUnlock(gLayer.lock);
        return kUdpBusy;
    }
    std::int32_t slot = -1;
    // The chosen slot still reads as free until its state is set further down; the layer's lock
    // keeps a second caller from picking it meanwhile.
    for (std::int32_t i = 0; i < kUdpSlots && slot < 0; ++i) {
        if (gLayer.sockets[i].state.load() == 0) slot = i;
    }
    if (slot < 0) {
        stackMutexUnlock(gLayer.lock);
        return kUdpNoResource;
    }
    Socket& s = gLayer.sockets[slot];
    std::int32_t rc = 0;
    int fd = -1;
    // From here each step runs only while rc is 0, so one block below can release whatever was
    // obtained before a failure.
    if (s.handshake == nullptr && stackSemCreate(&s.handshake) != 0) rc = kUdpNoResource;
    const bool v6 = req->familyKind != 4;
    if (rc == 0 && v6 && !gLayer.ipv6) rc = kFail;
    if (rc == 0 && req->port == 0) rc = kUdpInvalid;
    sockaddr_in6 addr{};
    socklen_t addrLen = 0;
    if (rc == 0) {
        bool anyAddress = true;
        for (std::uint8_t b : req->bindAddress) anyAddress = anyAddress && b == 0;
        if (!anyAddress) {
            StackAddress a;
            a.port = req->port;
            a.scope = req->scope;
            bool v4InFirst = true;
            for (int i = 4; i < 16; ++i) v4InFirst = v4InFirst && req->bindAddress[i] == 0;
            a.family = (req->familyKind == 4 || v4InFirst) ? 4 : 6;
            std::memcpy(a.address, req->bindAddress, 16);
            rc = udpToSockaddr(&a, &addr, req->familyKind, &addrLen);
        } else if (v6) {
            addr.sin6_family = AF_INET6;
            addr.sin6_port = htons(req->port);
            addr.sin6_addr = in6addr_any;
            addrLen = sizeof(sockaddr_in6);
        } else {
            auto* a4 = reinterpret_cast<sockaddr_in*>(&addr);
            a4->sin_family = AF_INET;
            a4->sin_port = htons(req->port);
            a4->sin_addr.s_addr = htonl(INADDR_ANY);
            addrLen = sizeof(sockaddr_in);
        }
    }
    if (rc == 0) {
        s.ring = static_cast<std::uint8_t*>(std::malloc(kUdpRingBytes));
        if (s.ring == nullptr) rc = kUdpNoResource;
    }
    if (rc == 0) {
        fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) rc = mapErrno(errno);
    }
    if (rc == 0 && v6) {
        // Has to be set before bind, which fixes the choice. The value is written for kind 0 too,
        // because the system's default can differ.
        const int only = req->familyKind == 6 ? 1 : 0;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    }
    if (rc == 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), addrLen) != 0) rc = mapErrno(errno);
    if (rc != 0) {
        if (fd >= 0) ::close(fd);
        std::free(s.ring);
        s.ring = nullptr;
        if (s.handshake != nullptr) stackSemClose(s.handshake);
        s.handshake = nullptr;
        stackMutexUnlock(gLayer.lock);
        return rc;
    }
    s.fd = fd;
    s.familyKind = req->familyKind;
    s.head = s.tail = -1;
    s.handedOut = false;
    s.callback = opt->callback;
    stackSemWait(s.handshake);  // count 1 → 0, so the next wait blocks until the poll thread posts
    // Publishes the slot: the poll thread reads fd once it sees state 1, so the fields above must
    // be filled first.
    s.state.store(1);
    stackMutexUnlock(gLayer.lock);
    wakePoll();
    stackSemWait(s.handshake);
    return slot;
}

std::int32_t udpCloseSocket(std::int32_t slot) {
    if (slot < 0 || slot >= kUdpSlots) return kUdpInvalid;
    if (gLayer.lock == nullptr) return kUdpBusy;
    stackMutexLock(gLayer.lock);
    if (gLayer.state.load() != 1) {
        stackMutexUnlock(gLayer.lock);
        return kUdpBusy;
    }
    Socket& s = gLayer.sockets[slot];
    if (s.state.load() != 2) {
        stackMutexUnlock(gLayer.lock);
        return kUdpNotOpen;
    }
    s.state.store(3);
    wakePoll();
    // The count has been 0 since the open, so this waits for the poll thread's post. That thread
    // has already marked the slot free, but the layer's lock, still held, stops udpOpenSocket from
    // reusing it before the semaphore is gone.
    stackSemWait(s.handshake);
    stackSemClose(s.handshake);
    s.handshake = nullptr;
    stackMutexUnlock(gLayer.lock);
    return 0;
}

// Builds the address form that a socket of this kind accepts. IPv4 on kind 0 is written as
// ::ffff:a.b.c.d, the reverse of toRecord. Kind 4 writes a sockaddr_in into the same storage, so
// the caller must pass on outLength. Family 6 on kind 4 and family 4 on kind 6 give kUdpInvalid.
std::int32_t udpToSockaddr(const StackAddress* a, sockaddr_in6* out, std::int32_t kind, socklen_t* outLength) {
    if (a == nullptr || out == nullptr) return kUdpInvalid;
    std::memset(out, 0, sizeof *out);
    if (a->family == 6 && (kind == 0 || kind == 6)) {
        out->sin6_family = AF_INET6;
        out->sin6_port = htons(a->port);
        std::memcpy(&out->sin6_addr, a->address, 16);
        out->sin6_scope_id = a->scope;
        if (outLength != nullptr) *outLength = sizeof(sockaddr_in6);
        return 0;
    }
    if (a->family == 4 && kind == 0) {
        out->sin6_family = AF_INET6;
        out->sin6_port = htons(a->port);
        out->sin6_addr.s6_addr[10] = 0xFF;
        out->sin6_addr.s6_addr[11] = 0xFF;
        std::memcpy(out->sin6_addr.s6_addr + 12, a->address, 4);
        if (outLength != nullptr) *outLength = sizeof(sockaddr_in6);
        return 0;
    }
    if (a->family == 4 && kind == 4) {
        auto* a4 = reinterpret_cast<sockaddr_in*>(out);
        a4->sin_family = AF_INET;
        a4->sin_port = htons(a->port);
        std::memcpy(&a4->sin_addr, a->address, 4);
        if (outLength != nullptr) *outLength = sizeof(sockaddr_in);
        return 0;
    }
    return kUdpInvalid;
}

std::int32_t udpSendTo(std::int32_t slot, const void* data, std::uint32_t length, const StackAddress* to,
                       std::int32_t flags) {
    if (gLayer.state.load() != 1) return kUdpBusy;
    if (slot < 0 || slot >= kUdpSlots || data == nullptr || length == 0 || flags != 0 || to == nullptr)
        return kUdpInvalid;
    Socket& s = gLayer.sockets[slot];
    const std::int32_t st = s.state.load();
    if (st == 0) return kUdpNotOpen;
    if (st != 2) return kUdpBusy;
    sockaddr_in6 addr{};
    socklen_t len = 0;
    const std::int32_t rc = udpToSockaddr(to, &addr, s.familyKind, &len);
    if (rc != 0) return rc;
    // Does not wait for buffer space: if the datagram cannot be queued now, the call fails at
    // once.
    const ssize_t n = ::sendto(s.fd, data, length, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr), len);
    if (n < 0) return mapErrno(errno);
    return static_cast<std::int32_t>(n);
}

// Hands out the oldest datagram without copying it. The data pointer holds until the next
// udpReceive on this slot or until the socket is closed.
std::int32_t udpReceive(std::int32_t slot, const std::uint8_t** data, std::uint32_t* length, StackAddress* from) {
    if (gLayer.state.load() != 1) return kUdpBusy;
    if (slot < 0 || slot >= kUdpSlots || data == nullptr || length == nullptr) return kUdpInvalid;
    Socket& s = gLayer.sockets[slot];
    const std::int32_t st = s.state.load();
    if (st == 0) return kUdpNotOpen;
    if (st != 2) return kUdpBusy;
    stackMutexLock(s.lock);
    // The record handed out last time is released only now. If it was the only one, head and tail
    // both return to -1 and the next datagram starts at offset 0.
    if (s.handedOut && s.head >= 0) {
        s.head = s.head == s.tail ? -1 : record(s, s.head)->next;
        if (s.head < 0) s.tail = -1;
        s.handedOut = false;
    }
    if (s.head < 0) {
        stackMutexUnlock(s.lock);
        return kUdpNothing;
    }
    RecordHeader* r = record(s, s.head);
    *data = s.ring + s.head + sizeof(RecordHeader);
    *length = r->length;
    if (from != nullptr) {
        sockaddr_storage ss{};
        std::memcpy(&ss, r->sender, sizeof r->sender);
        toRecord(ss, from);
    }
    s.handedOut = true;
    stackMutexUnlock(s.lock);
    return static_cast<std::int32_t>(r->length);
}

std::int32_t udpInterfaceAddresses(std::int32_t index, std::int32_t filter, InterfaceAddress* out,
                                   std::int32_t capacity) {
    if (index < 0 || (filter != 0 && filter != 4 && filter != 6) || out == nullptr || capacity <= 0) return kUdpInvalid;
    StackInterface list[kStackMaxInterfaces];
    const std::int32_t n = stackInterfaces(list, kStackMaxInterfaces);
    if (n < 0) return kFail;
    // The interface's name: index 0 the first loopback one, n the n-th other one.
    const char* name = nullptr;
    std::int32_t seen = 0;
    const char* names[kStackMaxInterfaces];
    for (std::int32_t i = 0; i < n && name == nullptr; ++i) {
        const StackInterface& e = list[i];
        if (!e.up) continue;
        if (index == 0) {
            if (e.loopback) name = e.name;
            continue;
        }
        if (e.loopback) continue;
        bool known = false;
        // An interface appears once per address, so repeated names are counted once. With lo,
        // eth0, eth0, wlan0 all up, index 2 finds wlan0.
        for (std::int32_t k = 0; k < seen; ++k) known = known || std::strcmp(names[k], e.name) == 0;
        if (known) continue;
        names[seen++] = e.name;
        if (seen == index) name = e.name;
    }
    if (name == nullptr) return kUdpNotOpen;
    std::int32_t count = 0;
    // Two passes put IPv4 addresses before IPv6 ones whatever the list's order. Addresses beyond
    // capacity are left out without an error.
    for (int pass = 4; pass <= 6; pass += 2) {
        if (filter != 0 && filter != pass) continue;
        for (std::int32_t i = 0; i < n && count < capacity; ++i) {
            const StackInterface& e = list[i];
            if (e.family != pass || std::strcmp(e.name, name) != 0) continue;
            InterfaceAddress a;
            a.family = pass;
            std::memcpy(a.address, e.address, 16);
            if (pass == 4) {
                std::memcpy(a.mask, e.netmask, 4);
            } else {
                // The scope is passed on only for link-local addresses (fe80::/10), which are
                // ambiguous without an interface.
                if (e.address[0] == 0xFE && (e.address[1] & 0xC0) == 0x80) a.scope = e.scope;
                int bits = 0;
                // For IPv6 the mask becomes a prefix length in the first byte:
                // ffff:ffff:ffff:ffff:: has 8 bytes of 8 set bits, so 64.
                for (std::uint8_t b : e.netmask) bits += __builtin_popcount(b);
                a.mask[0] = static_cast<std::uint8_t>(bits);
            }
            out[count++] = a;
        }
    }
    return count;
}

}  // namespace nw::rtpmidi
