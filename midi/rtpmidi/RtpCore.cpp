/*
 * Runs the RTP sessions from a fixed table: opening and closing them, keeping their peers and
 * timer jobs, stamping outgoing packets and judging incoming ones. Socket callbacks and timer
 * ticks do little work themselves; they claim a ring record and push it to the session's event
 * queue, and its consumer later frees the record. A session moves through an atomic state that the
 * entry points check before they act. The global lock guards slot claims, the number generator,
 * the port counter and timer jobs, while each session's own lock guards sending and changes to its
 * peers. rtpCoreInit must succeed before a session can be opened.
 */
#include "midi/rtpmidi/RtpCore.h"

#include <cstdio>
#include <cstring>

#include "midi/rtpmidi/Codes.h"

namespace nw::rtpmidi {

namespace core_detail {
// A session's state is 0 when free, 1 while rtpSessionOpen sets it up, 2 when open and 3 while
// rtpSessionClose takes it down. Socket events, ticks and the public calls act on state 2, so a
// half-built or closing session is passed over.
Session gSessions[kRtpSessions];
// Created by rtpCoreInit and null outside its lifetime, which rtpGeneratorNext tests before
// locking.
StackMutex* gGlobalLock = nullptr;
}  // namespace core_detail

using namespace core_detail;

namespace {

std::atomic<bool> gInitialised{false};
// Next data port to try when the caller names none. Pairs are a data port and the port after it,
// so the counter moves in steps of two; it is changed under the global lock.
std::uint16_t gNextPort = 5004;
std::atomic<std::uint16_t> gSkippedPort{0};  // a pair the allocation leaves out (0: none)
std::uint32_t gGenerator = 0;
// Mirrors whether the stack timer has been resumed, so that updateTimerState resumes or pauses it
// just on a change.
std::atomic<bool> gTimerRunning{false};
// Finds the session behind a socket slot number, since the socket callback is given nothing but
// that number. Both sockets of a pair point to the same session.
std::atomic<Session*> gSocketTable[kUdpSlots];

// Moves the five socket codes into this layer's range with their low digit kept: 0xface0002
// becomes 0xfade0002. Other negative values collapse to kFail, and zero or positive values pass
// unchanged.
std::int32_t mapSocketError(std::int32_t rc) {
    if (rc >= 0) return rc;
    const auto u = static_cast<std::uint32_t>(rc);
    if (u >= 0xface0000u && u <= 0xface0004u) return code(u - 0xface0000u + 0xfade0000u);
    return kFail;
}

std::int32_t indexOf(const Session* s) { return static_cast<std::int32_t>(s - gSessions); }

// Claims a ring record by swapping its code from 0 to the event code; the exchange fails if the
// record is still in use, and that counts as an overrun. The fields are filled after the claim and
// before the push, because from the push on the queue's consumer may read them.
void postEvent(Session& s, RtpCommand& r, std::uint32_t code, std::uint32_t* overruns) {
    std::uint32_t expected = 0;
    if (!r.code.compare_exchange_strong(expected, code)) {
        ++*overruns;
        return;
    }
    r.complete = rtpCommandFree;
    r.handle = indexOf(&s);
    r.args[0] = -2;
    r.result = nullptr;
    r.request = nullptr;
    // A record that did not get into the queue will not reach its completion routine, so it is
    // released here; otherwise its place in the ring would stay busy.
    if (stackQueuePush(s.eventQueue, &r.link) != 0) r.code.store(0);
}

// Turns a socket callback into event 1 for the data socket or 2 for the control socket. The
// datagram is not read here; rtpReceivePacket fetches it later.
void rtpSocketEvent(std::int32_t slot, UdpEvent ev) {
    if (slot < 0 || slot >= kUdpSlots || ev.kind != 5) return;
    Session* s = gSocketTable[slot].load();
    if (s == nullptr || s->state.load() != 2) return;
    if (ev.value == kUdpNoResource) {
        if (slot == s->dataSocket) ++s->receiveDrops;
        return;
    }
    if (ev.value < 0) return;
    // A busy record at the write index means the ring of 32 has come round to an event still
    // pending. The index must not move then, so this test comes before the advance.
    RtpCommand& r = s->receiveEvents[s->receiveWrite];
    if (r.code.load() != 0) {
        ++s->receiveOverruns;
        return;
    }
    s->receiveWrite = (s->receiveWrite + 1) % 32;
    postEvent(*s, r, slot == s->dataSocket ? 1u : 2u, &s->receiveOverruns);
}

// Keeps the stack timer running just while some session in use has a job. Call it after each
// change to a job's code, or the timer may run for nothing or stay paused with work waiting.
void updateTimerState() {
    // Caller holds the global lock.
    bool any = false;
    for (auto& s : gSessions) {
        if (s.state.load() == 0) continue;
        for (auto& j : s.jobs) any = any || j.code.load() != 0;
    }
    if (any && !gTimerRunning.load()) {
        gTimerRunning = true;
        stackTimerResume();
    } else if (!any && gTimerRunning.load()) {
        gTimerRunning = false;
        stackTimerPause();
    }
}

void rtpCoreTimerTick() {
    const std::uint32_t now = stackNowMs();
    // Jobs are added and removed under the global lock on the command thread;
    // the walk takes it too, so a job re-added while a tick runs is never read
    // half-written. Posting only takes the event queue's own lock.
    stackMutexLock(gGlobalLock);
    for (auto& s : gSessions) {
        if (s.state.load() != 2) continue;
        for (auto& j : s.jobs) {
            const std::uint32_t c = j.code.load();
            // The signed difference keeps the comparison right when the millisecond counter wraps:
            // with now 5 and due 0xFFFFFFFB the result is 10, so the job is due.
            if (c == 0 || static_cast<std::int32_t>(now - j.dueMs) < 0) continue;
            // The next due time counts from now and not from the missed one, so a late tick brings
            // no burst: due at 100 with period 10 and seen at 107, the job is next due at 117. It
            // is set before the ring test, so a tick lost to a full ring is counted and not
            // retried.
            j.dueMs = now + j.periodMs;
            RtpCommand& r = j.events[j.write];
            if (r.code.load() != 0) {
                ++j.overruns;
                continue;
            }
            j.write = (j.write + 1) % 4;
            postEvent(s, r, c, &j.overruns);
        }
    }
    stackMutexUnlock(gGlobalLock);
}

// Returns a peer entry to its unused condition. The id is passed in because it belongs to the
// position, index plus one, which rtpRemovePeer relies on when it looks up peers[id - 1].
void resetPeer(RtpPeer& p, std::uint32_t id) {
    p.state.store(0);
    p.probation = p.jitter = p.received = p.octetsReceived = 0;
    p.maxSeq = p.cycles = 0;
    p.badSeq = p.baseSeq = 0;
    p.id = id;
    p.ssrc = 0;
    p.address = StackAddress{};
    p.dataPort = p.controlPort = 0;
    std::memset(p.cname, 0, sizeof p.cname);
    p.reportsValid = false;
    p.lastSenderReport = RtpSenderReport{};
    p.aboutUs = RtpReportBlock{};
    p.aboutPeer = RtpReportBlock{};
    p.transitArrival = p.transitTimestamp = 0;
    p.transitValid = false;
    p.lastSrArrivalMs = 0;
    p.expectedPrior = p.receivedPrior = 0;
    p.dataAddress = p.controlAddress = StackAddress{};
}

void freeSession(Session& s) {
    for (int i = 0; i < kRtpPeers; ++i) resetPeer(s.peers[i], static_cast<std::uint32_t>(i + 1));
    for (auto& j : s.jobs) j.code.store(0);
    s.dataSocket = s.controlSocket = -1;
    // State 0 comes last: from that moment rtpSessionOpen may claim the slot, so the rest must
    // already be cleared.
    s.state.store(0);
}

bool sessionOpen(std::int32_t index) {
    return index >= 0 && index < kRtpSessions && gSessions[index].state.load() == 2;
}

}  // namespace

namespace core_detail {

// Steps a linear congruential generator modulo 2^32. The caller holds the global lock once it
// exists. Zero is never returned, because an ssrc of 0 in the open parameters asks for a generated
// one.
std::uint32_t nextGeneratorValue() {
    gGenerator = gGenerator * 48828125u + 1u;
    return gGenerator == 0 ? 1u : gGenerator;
}

std::uint32_t hardwareHash(std::uint32_t h) {
    std::uint8_t hw[6] = {};
    stackHardwareAddress(hw);
    for (std::uint8_t b : hw) h = h * 31u + b;
    return h;
}

bool sessionUsable(std::int32_t index) { return sessionOpen(index); }

}  // namespace core_detail

// Works in whole milliseconds: 2 s and 500000 us at 10000 Hz give (500 + 2000) * 10 = 25000. The
// rate is divided by 1000 first, so it should be a multiple of 1000 and at least 1000. The result
// wraps modulo 2^32, as RTP timestamps do.
std::uint32_t rtpMediaClock(std::uint32_t seconds, std::uint32_t microseconds, std::uint32_t rate) {
    return ((microseconds / 1000u) + seconds * 1000u) * (rate / 1000u);
}

// Compares addresses without their ports; callers that care compare ports themselves. Null on
// either side counts as unequal.
bool rtpAddressEqual(const StackAddress* a, const StackAddress* b) {
    if (a == nullptr || b == nullptr || a->family != b->family) return false;
    if (a->family == 4) return std::memcmp(a->address, b->address, 4) == 0;
    if (std::memcmp(a->address, b->address, 16) != 0) return false;
    // Link-local IPv6 addresses (fe80::/10, first bytes FE 80 to FE BF) can repeat on different
    // interfaces, so the scope has to match as well. For other addresses the scope is ignored.
    const bool linkLocal = a->address[0] == 0xFE && (a->address[1] & 0xC0) == 0x80;
    return !linkLocal || a->scope == b->scope;
}

// Asks for the address lists of indexes 0 to 5, up to 16 entries each, and compares every entry. A
// negative count simply skips the inner loop, so a missing interface does not end the search.
bool rtpIsOwnAddress(const StackAddress* a) {
    if (a == nullptr) return false;
    for (std::int32_t index = 0; index <= 5; ++index) {
        InterfaceAddress list[16];
        const std::int32_t n = udpInterfaceAddresses(index, 0, list, 16);
        for (std::int32_t i = 0; i < n; ++i) {
            StackAddress own;
            own.family = list[i].family;
            std::memcpy(own.address, list[i].address, 16);
            own.scope = list[i].scope;
            if (rtpAddressEqual(&own, a)) return true;
        }
    }
    return false;
}

// Builds the canonical name as twelve hex digits, "@" and the first address found. With no address
// the part after "@" stays empty. The longest result is 12 + 1 + 47 characters, which fits the 64
// bytes with its terminator.
void rtpWriteCname(char out[64]) {
    std::uint8_t hw[6] = {};
    stackHardwareAddress(hw);
    char host[48] = {};
    for (std::int32_t index = 1; index <= kStackMaxInterfaces && host[0] == 0; ++index) {
        InterfaceAddress list[16];
        const std::int32_t n = udpInterfaceAddresses(index, 0, list, 16);
        if (n < 0) break;  // no further interface
        if (n > 0) addressToText(&list[0], host, sizeof host);  // IPv4 addresses come first
    }
    std::snprintf(out, 64, "%02x%02x%02x%02x%02x%02x@%s", hw[0], hw[1], hw[2], hw[3], hw[4], hw[5], host);
}

bool rtpCoreInitialised() { return gInitialised.load(); }

// Seeds the generator from the hardware address and the low 16 bits of the clock, then creates the
// locks and starts the timer. The initialised flag is set last, so rtpSessionOpen refuses until
// everything exists. A second call returns kRtpExists and changes nothing.
std::int32_t rtpCoreInit() {
    if (gInitialised.load()) return kRtpExists;
    std::uint8_t seed[8] = {};
    stackHardwareAddress(seed);
    const std::uint32_t ms = stackNowMs();
    seed[6] = static_cast<std::uint8_t>(ms >> 8);
    seed[7] = static_cast<std::uint8_t>(ms);
    std::uint32_t h = 0;
    for (std::uint8_t b : seed) h = h * 31u + b;
    gGenerator = h;
    gNextPort = 5004;
    for (auto& slot : gSocketTable) slot.store(nullptr);
    std::int32_t rc = stackMutexCreate(&gGlobalLock);
    int locks = 0;
    // The count rises only after a session's lock was created, so on failure it tells exactly how
    // many locks the clean-up has to destroy.
    for (; rc == 0 && locks < kRtpSessions; ++locks) {
        Session& s = gSessions[locks];
        freeSession(s);
        for (auto& e : s.receiveEvents) e.code.store(0);
        rc = stackMutexCreate(&s.lock);
        if (rc != 0) break;
    }
    if (rc == 0) rc = stackTimerStart(rtpCoreTimerTick);
    if (rc != 0) {
        for (int i = 0; i < locks; ++i) {
            if (gSessions[i].lock != nullptr) stackMutexDestroy(gSessions[i].lock);
            gSessions[i].lock = nullptr;
        }
        if (gGlobalLock != nullptr) stackMutexDestroy(gGlobalLock);
        gGlobalLock = nullptr;
        return rc;
    }
    gTimerRunning = false;
    gInitialised = true;
    return 0;
}

void rtpCoreSkipPair(std::uint16_t dataPort) { gSkippedPort.store(dataPort); }

// Sessions are closed first, while the locks they need still exist; the timer is stopped before
// the global lock goes, because the tick takes that lock. When the core is not running, the given
// code is handed back.
std::int32_t rtpCoreShutdown(std::int32_t code) {
    if (!gInitialised.load()) return code;
    for (std::int32_t i = 0; i < kRtpSessions; ++i) rtpSessionClose(i);
    stackTimerStop();
    for (auto& s : gSessions) {
        stackMutexDestroy(s.lock);
        s.lock = nullptr;
    }
    stackMutexDestroy(gGlobalLock);
    gGlobalLock = nullptr;
    gTimerRunning = false;
    gInitialised = false;
    return 0;
}

// Returns the session index, or a negative code. Ports are given as a pair or left both 0 for
// automatic choice; one alone, or two equal ones, is refused.
std::int32_t rtpSessionOpen(const RtpSessionParams* p, RtpEndpoint* outEndpoint) {
    if (!gInitialised.load() || p == nullptr || p->eventQueue == nullptr) return kRtpInvalid;
    if (p->mode != 0 || p->payloadType > 127 || p->clockRate == 0) return kRtpInvalid;
    const std::uint16_t dp = p->endpoint.dataPort, cp = p->endpoint.controlPort;
    if (dp != 0 && dp == cp) return kRtpInvalid;
    if ((dp == 0) != (cp == 0)) return kRtpInvalid;

    stackMutexLock(gGlobalLock);
    Session* s = nullptr;
    for (auto& candidate : gSessions) {
        if (candidate.state.load() == 0) {
            s = &candidate;
            break;
        }
    }
    if (s == nullptr) {
        stackMutexUnlock(gGlobalLock);
        return kRtpNoResource;
    }
    // State 1 reserves the slot, so the lock can be released before the slower socket work. The
    // automatic port choice below takes the same lock again.
    s->state.store(1);
    s->sequenceBase = nextGeneratorValue();
    s->local.ssrc = p->ssrc != 0 ? p->ssrc : nextGeneratorValue();
    stackMutexUnlock(gGlobalLock);

    s->eventQueue = p->eventQueue;
    s->payloadType = p->payloadType;
    s->clockRate = p->clockRate;
    s->packetsSent = s->octetsSent = 0;
    // rtpSendPacket increments before it stamps, so starting one below the base makes the first
    // packet carry the base itself.
    s->sequence = s->sequenceBase - 1;
    s->mode = 0;
    s->receiveDrops = 0;
    for (int i = 0; i < kRtpPeers; ++i) resetPeer(s->peers[i], static_cast<std::uint32_t>(i + 1));
    s->local.endpoint = p->endpoint;
    rtpWriteCname(s->local.cname);
    s->receiveWrite = 0;
    s->receiveOverruns = 0;
    for (auto& e : s->receiveEvents) e.code.store(0);
    for (auto& j : s->jobs) {
        j.code.store(0);
        j.write = 0;
        j.overruns = 0;
        for (auto& e : j.events) e.code.store(0);
    }

    UdpOpenOptions opt;
    opt.flags = 0x40;
    opt.callback = rtpSocketEvent;
    // Opens both sockets or neither: if the control socket fails, the data socket is closed again.
    // The endpoint is updated with the ports actually used, which the caller gets through
    // outEndpoint.
    auto openPair = [&](std::uint16_t d, std::uint16_t c) -> std::int32_t {
        UdpOpenRequest req;
        req.familyKind = p->endpoint.familyKind;
        std::memcpy(req.bindAddress, p->endpoint.bindAddress, 16);
        req.scope = p->endpoint.scope;
        req.port = d;
        const std::int32_t ds = udpOpenSocket(&req, &opt);
        if (ds < 0) return ds;
        req.port = c;
        const std::int32_t cs = udpOpenSocket(&req, &opt);
        if (cs < 0) {
            udpCloseSocket(ds);
            return cs;
        }
        // Map both slots before the socket callback may see a datagram on them.
        gSocketTable[ds].store(s);
        gSocketTable[cs].store(s);
        s->dataSocket = ds;
        s->controlSocket = cs;
        s->local.endpoint.dataPort = d;
        s->local.endpoint.controlPort = c;
        return 0;
    };
    std::int32_t rc;
    if (dp != 0) {
        rc = openPair(dp, cp);
    } else {
        rc = kFail;
        // Each failed attempt moves on to the next pair, up to 11 tries, and the last error is the
        // one reported. The counter returns to 5004 once it reaches 5503. A skipped pair is
        // stepped over: with 5004 skipped, the first try is 5006 and 5007.
        for (int attempt = 0; attempt < 11 && rc != 0; ++attempt) {
            stackMutexLock(gGlobalLock);
            if (gNextPort >= 5503) gNextPort = 5004;
            std::uint16_t port = gNextPort;
            if (port == gSkippedPort.load()) port = static_cast<std::uint16_t>(port + 2);
            gNextPort = static_cast<std::uint16_t>(port + 2);
            stackMutexUnlock(gGlobalLock);
            rc = openPair(port, static_cast<std::uint16_t>(port + 1));
        }
    }
    if (rc != 0) {
        freeSession(*s);
        return mapSocketError(rc);
    }
    if (outEndpoint != nullptr) *outEndpoint = s->local.endpoint;
    s->foreignData = p->foreignData;
    s->foreignControl = p->foreignControl;
    // Opening the state last means that a socket event or tick acts on the session after its
    // sockets and foreign-packet handlers are in place.
    s->state.store(2);
    return indexOf(s);
}

// Says goodbye, then shuts the session down in an order that lets other threads drop out before
// the sockets close.
std::int32_t rtpSessionClose(std::int32_t index) {
    if (index < 0 || index >= kRtpSessions) return kRtpInvalid;
    Session& s = gSessions[index];
    if (s.state.load() != 2) return kRtpNotOpen;
    RtcpItem bye;
    bye.count = 1;
    // RTCP packet type 203 is BYE. It is sent while the state is still 2 and the peers are still
    // listed.
    bye.type = 203;
    rtpSendRtcp(index, &bye, 1);
    s.state.store(3);
    // State 3 is already set, so a sender that takes the lock after this point sees it and returns
    // kRtpNotOpen. Taking and releasing the lock waits for one that had passed the check earlier.
    stackMutexLock(s.lock);  // a sender in progress finishes first
    stackMutexUnlock(s.lock);
    for (int i = 0; i < kRtpPeers; ++i) resetPeer(s.peers[i], static_cast<std::uint32_t>(i + 1));
    stackMutexLock(gGlobalLock);
    for (auto& j : s.jobs) j.code.store(0);
    updateTimerState();
    stackMutexUnlock(gGlobalLock);
    const std::int32_t ds = s.dataSocket, cs = s.controlSocket;
    if (ds >= 0) {
        udpCloseSocket(ds);
        gSocketTable[ds].store(nullptr);
    }
    if (cs >= 0) {
        udpCloseSocket(cs);
        gSocketTable[cs].store(nullptr);
    }
    freeSession(s);
    return 0;
}

// Packs both socket numbers into one value, data socket in the upper half: 3 and 4 give
// 0x0000000300000004. The casts to 32 bits keep a sign from spreading into the other half.
std::int32_t rtpGetSockets(std::int32_t index, std::uint64_t* out) {
    if (index < 0 || index >= kRtpSessions || out == nullptr) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    const Session& s = gSessions[index];
    *out = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(s.dataSocket)) << 32) |
           static_cast<std::uint32_t>(s.controlSocket);
    return 0;
}

std::int32_t rtpNow(std::int32_t index, std::uint32_t* out) {
    if (index < 0 || index >= kRtpSessions || out == nullptr) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    std::uint32_t sec = 0, us = 0;
    stackNow(&sec, &us);
    *out = rtpMediaClock(sec, us, gSessions[index].clockRate);
    return 0;
}

// Locked access to the generator for callers that do not hold the global lock. Code already inside
// the lock uses nextGeneratorValue directly.
std::uint32_t rtpGeneratorNext() {
    if (gGlobalLock == nullptr) return nextGeneratorValue();
    stackMutexLock(gGlobalLock);
    const std::uint32_t v = nextGeneratorValue();
    stackMutexUnlock(gGlobalLock);
    return v;
}

std::int32_t rtpLocalSsrc(std::int32_t index, std::uint32_t* out) {
    if (index < 0 || index >= kRtpSessions || out == nullptr) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    *out = gSessions[index].local.ssrc;
    return 0;
}

// Selects the local source (0), one peer (its id) or the local source followed by the peers in use
// (-1), and returns the count. The list lives in the session and is overwritten by the next call,
// so the caller must not keep or free it.
std::int32_t rtpGetSources(std::int32_t index, std::int32_t which, RtpSourceRef** outList) {
    if (index < 0 || index >= kRtpSessions) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    std::int32_t n = 0;
    auto add = [&](RtpLocalSource* l, RtpPeer* p) {
        s.sourceRefs[n] = RtpSourceRef{l, p};
        s.sourceList[n] = &s.sourceRefs[n];
        ++n;
    };
    if (which == 0) {
        add(&s.local, nullptr);
    } else if (which >= 1 && which <= kRtpPeers) {
        RtpPeer& p = s.peers[which - 1];
        if (p.state.load() == 0) return kRtpNotOpen;
        // Reports count as valid once the peer is past state 2, the state rtpAddPeer gives it
        // before any packet has come from it.
        p.reportsValid = p.state.load() > 2;
        add(nullptr, &p);
    } else if (which == -1) {
        add(&s.local, nullptr);
        for (auto& p : s.peers) {
            if (p.state.load() == 0) continue;
            p.reportsValid = p.state.load() > 2;
            add(nullptr, &p);
        }
    } else {
        return kRtpInvalid;
    }
    if (outList != nullptr) *outList = s.sourceList[0];
    return n;
}

std::int32_t rtpUnsupported() { return kFail; }

// Returns the new peer's id, which starts at 1. An all-zero address, a zero port or one of this
// machine's own addresses is refused.
std::int32_t rtpAddPeer(std::int32_t index, const RtpPeer* peer, std::int32_t) {
    if (index < 0 || index >= kRtpSessions || peer == nullptr) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    const StackAddress& a = peer->address;
    bool zero = true;
    for (int i = 0; i < (a.family == 4 ? 4 : 16); ++i) zero = zero && a.address[i] == 0;
    if ((a.family != 4 && a.family != 6) || zero || peer->dataPort == 0 || peer->controlPort == 0) return kRtpInvalid;
    if (rtpIsOwnAddress(&a)) return kRtpInvalid;
    Session& s = gSessions[index];
    stackMutexLock(s.lock);
    RtpPeer* slot = nullptr;
    for (auto& p : s.peers) {
        if (p.state.load() == 0) {
            if (slot == nullptr) slot = &p;
            continue;
        }
        if (!rtpAddressEqual(&p.address, &a)) continue;
        // One address may appear more than once if no port is shared, in either role. With
        // 5004/5005 listed, 5005/5006 is refused and 5006/5007 is accepted.
        if (p.dataPort == peer->dataPort || peer->dataPort == p.controlPort || peer->controlPort == p.dataPort ||
            peer->controlPort == p.controlPort) {
            stackMutexUnlock(s.lock);
            return kRtpExists;
        }
    }
    if (slot == nullptr) {
        stackMutexUnlock(s.lock);
        return kRtpNoResource;
    }
    const std::uint32_t id = slot->id;
    resetPeer(*slot, id);
    slot->address = a;
    slot->dataPort = peer->dataPort;
    slot->controlPort = peer->controlPort;
    slot->dataAddress = a;
    slot->dataAddress.port = peer->dataPort;
    slot->controlAddress = a;
    slot->controlAddress.port = peer->controlPort;
    // Stored last, because rtpReceivePacket walks the peers without the lock and takes a non-zero
    // state to mean that address and ports are filled in.
    slot->state.store(2);
    stackMutexUnlock(s.lock);
    return static_cast<std::int32_t>(id);
}

// An id of -1 clears every peer and succeeds even if there was none; a single id that is not in
// use gives kRtpNotOpen.
std::int32_t rtpRemovePeer(std::int32_t index, std::int32_t id) {
    if (index < 0 || index >= kRtpSessions) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    if (id != -1 && (id < 1 || id > kRtpPeers)) return kRtpInvalid;
    Session& s = gSessions[index];
    stackMutexLock(s.lock);
    std::int32_t rc = 0;
    if (id == -1) {
        for (int i = 0; i < kRtpPeers; ++i) resetPeer(s.peers[i], static_cast<std::uint32_t>(i + 1));
    } else if (s.peers[id - 1].state.load() == 0) {
        rc = kRtpNotOpen;
    } else {
        resetPeer(s.peers[id - 1], static_cast<std::uint32_t>(id));
    }
    stackMutexUnlock(s.lock);
    return rc;
}

// Returns the job's place, 0 or 1, which rtpRemoveTimerJob expects. The code doubles as the in-use
// mark and as the event code posted on each tick, so it must not be 0, and a session cannot hold
// the same code twice.
std::int32_t rtpAddTimerJob(std::int32_t index, std::uint32_t code, std::uint32_t periodMs) {
    if (index < 0 || index >= kRtpSessions || code == 0 || periodMs == 0) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    stackMutexLock(gGlobalLock);
    std::int32_t rc = kRtpNoResource;
    for (auto& j : s.jobs) {
        if (j.code.load() == code) {
            stackMutexUnlock(gGlobalLock);
            return kRtpExists;
        }
    }
    for (int i = 0; i < 2; ++i) {
        Job& j = s.jobs[i];
        if (j.code.load() != 0) continue;
        j.periodMs = periodMs;
        j.dueMs = stackNowMs();  // the first pass fires it
        j.write = 0;
        j.overruns = 0;
        // The code goes in after the period and due time, since a non-zero code is what makes the
        // job live.
        j.code.store(code);
        rc = i;
        break;
    }
    updateTimerState();
    stackMutexUnlock(gGlobalLock);
    return rc;
}

std::int32_t rtpRemoveTimerJob(std::int32_t index, std::int32_t job) {
    if (index < 0 || index >= kRtpSessions || job < 0 || job > 1) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    stackMutexLock(gGlobalLock);
    std::int32_t rc = 0;
    if (s.jobs[job].code.load() == 0) {
        rc = kRtpNotOpen;
    } else {
        s.jobs[job].code.store(0);
        updateTimerState();
    }
    stackMutexUnlock(gGlobalLock);
    return rc;
}

// Counts the no-resource events on the data socket. The number outlives the close and is reset
// when the slot is opened again.
std::uint32_t rtpReceiveDrops(std::int32_t index) {
    return index >= 0 && index < kRtpSessions ? gSessions[index].receiveDrops : 0;
}

// Writes the 12-byte RTP header into the start of the caller's buffer and sends the result to
// every listed peer. The caller must leave those 12 bytes free and include them in the length. The
// sequence number used is returned in the packet.
std::int32_t rtpSendPacket(std::int32_t index, RtpOutPacket* p) {
    if (index < 0 || index >= kRtpSessions || p == nullptr || p->buffer == nullptr || p->length < 12)
        return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    stackMutexLock(s.lock);
    // The state is checked again under the lock, because rtpSessionClose may have changed it after
    // the first check.
    if (s.state.load() != 2) {
        stackMutexUnlock(s.lock);
        return kRtpNotOpen;
    }
    ++s.sequence;
    ++s.packetsSent;
    s.octetsSent += p->length;
    std::uint8_t* b = p->buffer;
    // Version 2 sits in the top two bits (0x80); 0xA0 adds the padding bit.
    b[0] = p->padding ? 0xA0 : 0x80;
    b[1] = static_cast<std::uint8_t>((p->marker ? 0x80 : 0) | s.payloadType);
    const auto seq = static_cast<std::uint16_t>(s.sequence);
    b[2] = static_cast<std::uint8_t>(seq >> 8);
    b[3] = static_cast<std::uint8_t>(seq);
    for (int i = 0; i < 4; ++i) {
        b[4 + i] = static_cast<std::uint8_t>(p->timestamp >> (24 - 8 * i));
        b[8 + i] = static_cast<std::uint8_t>(s.local.ssrc >> (24 - 8 * i));
    }
    p->sequence = seq;
    for (auto& peer : s.peers) {
        // Peers in state 2 get packets too, so sending does not wait until something has been
        // heard from them.
        if (peer.state.load() != 0) udpSendTo(s.dataSocket, b, p->length, &peer.dataAddress, 0);
    }
    stackMutexUnlock(s.lock);
    return 0;
}

namespace {
// Restarts the sequence statistics at the given number.
void initSequence(RtpPeer& p, std::uint16_t seq) {
    p.baseSeq = seq;
    p.maxSeq = seq;
    // One above the 16-bit range, so no real sequence number can match it until a jump stores an
    // expected one.
    p.badSeq = 65537;  // RTP_SEQ_MOD + 1
    p.cycles = 0;
    p.received = 0;
    p.octetsReceived = 0;
    p.receivedPrior = 0;
    p.expectedPrior = 0;
}
}  // namespace

// Takes one datagram, finds its peer and applies the RTP sequence checks. Malformed, unknown and
// colliding packets return before the output is filled. With kRtpNotYetValid it is filled, so the
// caller can still decide about the packet. The data pointer is the one udpReceive gave; nothing
// is copied.
std::int32_t rtpReceivePacket(std::int32_t index, RtpInPacket* out) {
    if (index < 0 || index >= kRtpSessions || out == nullptr) return kRtpInvalid;
    if (!sessionOpen(index)) return kRtpNotOpen;
    Session& s = gSessions[index];
    const std::uint8_t* d = nullptr;
    std::uint32_t len = 0;
    StackAddress from;
    const std::int32_t got = udpReceive(s.dataSocket, &d, &len, &from);
    if (got < 0) return kFail;
    // Whatever is not plain RTP of this session goes to the foreign handler, which lets another
    // protocol share the port. A packet starting with 0xFF, for instance, has version bits 3
    // instead of 2. The length test comes first so that the header bytes exist.
    if (len < 12 || (d[0] >> 6) != 2 || (d[0] & 0x10) != 0 || (d[1] & 0x7F) != s.payloadType) {
        if (s.foreignData != nullptr) s.foreignData(index, d, len, &from);
        return kRtpMalformed;
    }
    std::uint32_t sec = 0, us = 0;
    stackNow(&sec, &us);
    const std::uint32_t arrival = rtpMediaClock(sec, us, s.clockRate);
    RtpPeer* peer = nullptr;
    for (auto& p : s.peers) {
        if (p.state.load() != 0 && p.dataPort == from.port && rtpAddressEqual(&p.address, &from)) peer = &p;
    }
    if (peer == nullptr) return kRtpNotPeer;
    const std::uint16_t seq = static_cast<std::uint16_t>((d[2] << 8) | d[3]);
    const std::uint32_t ts = (std::uint32_t{d[4]} << 24) | (std::uint32_t{d[5]} << 16) | (std::uint32_t{d[6]} << 8) | d[7];
    const std::uint32_t ssrc =
        (std::uint32_t{d[8]} << 24) | (std::uint32_t{d[9]} << 16) | (std::uint32_t{d[10]} << 8) | d[11];
    // Our own SSRC from another machine is a collision to resolve. From one of our own addresses
    // it is our own traffic coming back, which is dropped without a change of SSRC.
    if (ssrc == s.local.ssrc) {
        if (!rtpIsOwnAddress(&from)) rtpResolveCollision(index);
        return kRtpCollision;
    }
    std::uint32_t state = peer->state.load();
    bool counted = false;
    std::int32_t rc = 0;
    // A first packet, or a new SSRC from a known peer, starts probation: the source is accepted
    // once two packets arrive in sequence. After a change of SSRC the old source's reports no
    // longer apply and are cleared.
    if (state == 2 || state == 3 || (peer->ssrc != ssrc)) {
        if (peer->ssrc != ssrc && state > 2) {
            peer->lastSenderReport = RtpSenderReport{};
            peer->aboutUs = RtpReportBlock{};
            peer->aboutPeer = RtpReportBlock{};
        }
        peer->ssrc = ssrc;
        initSequence(*peer, seq);
        peer->jitter = 0;
        peer->probation = 1;
        peer->state.store(4);
        rc = kRtpNotYetValid;
    } else if (state == 4) {
        // The cast makes 0 the successor of 65535. Any other number restarts the wait from that
        // packet.
        if (seq == static_cast<std::uint16_t>(peer->maxSeq + 1)) {
            peer->probation = 0;
            initSequence(*peer, seq);
            peer->state.store(5);
            counted = true;
        } else {
            peer->probation = 1;
            peer->maxSeq = seq;
            rc = kRtpNotYetValid;
        }
    } else {
        // The distance is taken modulo 65536, so a small value means ahead and a value near the
        // top means behind. Above 65436 the packet is 1 to 99 behind and is counted without moving
        // maxSeq.
        const std::uint16_t delta = static_cast<std::uint16_t>(seq - peer->maxSeq);
        if (delta < 3000) {
            // A forward step to a smaller number means the counter wrapped: from 65534 to 3 is a
            // distance of 5, and cycles goes up by one.
            if (seq < peer->maxSeq) ++peer->cycles;
            peer->maxSeq = seq;
            counted = true;
        } else if (delta <= 65436) {
            // A large jump is believed only when the next packet continues it. With maxSeq 100,
            // packet 5000 is held back and 5001 is remembered; if 5001 follows, the statistics
            // restart there.
            if (seq == peer->badSeq) {
                initSequence(*peer, seq);
                counted = true;
            } else {
                peer->badSeq = static_cast<std::uint32_t>(seq + 1) & 0xFFFFu;
                rc = kRtpNotYetValid;
            }
        } else {
            counted = true;  // duplicate or reordered
        }
    }
    if (counted) {
        ++peer->received;
        peer->octetsReceived += len;
        if (peer->transitValid) {
            // Transit times differ modulo 2^32 (a hostile sender's timestamps can be anything).
            const std::uint32_t transit = arrival - ts;
            const std::uint32_t prior = peer->transitArrival - peer->transitTimestamp;
            // Widened to 64 bits so that negating the most negative 32-bit difference cannot
            // overflow.
            const auto diff = static_cast<std::int64_t>(static_cast<std::int32_t>(transit - prior));
            const auto dd = static_cast<std::uint32_t>(diff < 0 ? -diff : diff);
            // Jitter is kept at 16 times its real value, which allows integer smoothing with
            // rounding: from 160 with a difference of 20 it becomes 160 + 20 - 10 = 170, about
            // 10.6 clock units.
            peer->jitter += dd - ((peer->jitter + 8) >> 4);
        }
    }
    // Remembered for probation packets as well, so the first counted packet after a change of
    // source is compared with that same source.
    peer->transitArrival = arrival;
    peer->transitTimestamp = ts;
    peer->transitValid = true;
    out->padding = (d[0] & 0x20) != 0;
    out->marker = (d[1] & 0x80) != 0;
    out->data = d;
    out->length = len;
    out->timestamp = ts;
    out->sequence = seq;
    out->peerId = peer->id;
    return rc;
}

}  // namespace nw::rtpmidi
