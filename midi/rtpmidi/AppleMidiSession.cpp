/*
 * Negotiates RTP-MIDI sessions on a pair of UDP ports per slot, by the AppleMIDI IN/OK exchange or
 * by KI/KO, and hands the agreed peer to the RTP layer. Socket and session callbacks just queue
 * small messages; one control thread pops them, reads the datagrams and opens or ends sessions
 * under gLock. The inviting calls take that lock for short steps and poll the slot's atomics in
 * between. A slot goes from free to listening to connected; a session's end returns it to
 * listening, and closing frees it.
 */
#include "midi/rtpmidi/AppleMidiSession.h"

#include <atomic>
#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/StackLog.h"
#include "midi/rtpmidi/StackPlatform.h"

namespace nw::rtpmidi {

namespace {

constexpr std::uint32_t kMaxLatencyMs = 1000;

// One local port pair with its handshake or session. Plain fields change only under gLock; the
// atomics are also read without it, by the poll thread and by callers that wait.
struct ControlSlot {
    std::atomic<std::int32_t> state{0};  // 0 free, 1 listening, 2 connected
    std::uint32_t flags = 0;             // 1 "IN" answered on the control port, 2 on the data port
    // Whose invitation the flags belong to: the first "IN"'s source and token.
    // The other port's "IN" counts only when it comes from the same address
    // with the same token, so two peers' halves never open one session.
    StackAddress inviter;
    std::uint32_t inviterToken = 0;
    std::atomic<std::int32_t> handle{-1};
    std::uint32_t ssrc = 0;
    // Read by the poll thread's socket callback.
    std::atomic<std::int32_t> controlSocket{-1}, dataSocket{-1};
    StackAddress peerControl, peerData;
    RtpSendLink link;
    RtpHostCallbacks callbacks;
    std::uint16_t port = 0;
    std::uint32_t kiValue = 0;
    // Where our last "KI" went: only its "KO" connects, so that a stray "KO"
    // from anyone cannot take the slot.
    StackAddress kiPeer;
    bool kiSent = false;
    // A waiting inviter compares this with the count it took before its first packet, so a failed
    // open ends the wait early.
    std::atomic<std::uint32_t> openFailures{0};
    // Our own "IN": 0 none, 1 waiting for the control port's "OK", 2 for the data port's, 3 both came.
    std::atomic<std::int32_t> invitePhase{0};
    std::atomic<bool> inviteRefused{false};
    std::uint32_t inviteToken = 0;
    StackAddress invitePeer;
    char name[64] = {};
};

enum Message : std::int32_t { kDatagram = 0, kInvited = 1, kVendorAccepted = 2, kEnd = 3, kStop = 4 };

struct ControlMessage {
    // Must stay the first member: the control thread casts the popped link back to its message.
    StackQueueLink link;
    std::atomic<bool> inUse{false};
    std::int32_t type = 0;
    std::int32_t slot = -1;
    std::int32_t socket = -1;
    std::uint32_t value = 0;
    std::int32_t handle = -1;
};

ControlSlot gSlots[4];
StackQueue* gQueue = nullptr;
StackThread* gThread = nullptr;
StackMutex* gLock = nullptr;
ControlMessage gMessages[64];
std::atomic<std::uint32_t> gNextMessage{0};

// Claims a pool entry by compare-and-swap, so posting needs no gLock. Returns false when the queue
// does not exist, the push fails or 64 tries find no free entry.
bool post(std::int32_t type, std::int32_t slot, std::int32_t socket, std::uint32_t value, std::int32_t handle) {
    if (gQueue == nullptr) return false;
    for (std::uint32_t tries = 0; tries < 64; ++tries) {
        ControlMessage& m = gMessages[gNextMessage.fetch_add(1) % 64];
        bool expected = false;
        if (!m.inUse.compare_exchange_strong(expected, true)) continue;
        m.type = type;
        m.slot = slot;
        m.socket = socket;
        m.value = value;
        m.handle = handle;
        // The fields are filled before the push, since the control thread may read them right
        // after it. A failed push gives the entry back, or the pool would shrink.
        if (stackQueuePush(gQueue, &m.link) != 0) {
            m.inUse.store(false);
            return false;
        }
        return true;
    }
    return false;  // all in use: the datagram is read with the next message
}

// Runs on the poll thread and takes no lock. The message names only the socket; the datagrams stay
// in it until the control thread reads them.
void socketEvent(std::int32_t socket, UdpEvent ev) {
    if (ev.kind != 5) return;
    for (std::int32_t i = 0; i < 4; ++i) {
        const ControlSlot& s = gSlots[i];
        // A connected slot has closed these sockets and left its ports to the RTP session, so only
        // listening slots are matched.
        if (s.state.load() == 1 && (s.controlSocket == socket || s.dataSocket == socket)) {
            post(kDatagram, i, socket, 0, -1);
            return;
        }
    }
}

// The user pointer holds the slot index itself, not an address. The handle goes along so that a
// late notice about an ended session cannot close the next one.
void sessionEvent(std::int32_t handle, std::int32_t event, void* user) {
    if (event != kEventSilence && event != kEventBye && event != kEventInvitedWhileOpen) return;
    const auto slot = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(user));
    post(kEnd, slot, -1, 0, handle);
}

std::int32_t openOne(std::uint16_t port) {
    UdpOpenRequest req;
    req.familyKind = 4;
    req.port = port;
    UdpOpenOptions opt;
    opt.flags = 0x40;
    opt.callback = socketEvent;
    std::int32_t rc = kFail;
    for (int attempt = 0; attempt < 10; ++attempt) {
        rc = udpOpenSocket(&req, &opt);
        if (rc >= 0) return rc;
        stackSleepMs(10);
    }
    return rc;
}

std::int32_t openSockets(ControlSlot& s) {
    const std::int32_t c = openOne(s.port);
    if (c < 0) return kFail;
    const std::int32_t d = openOne(static_cast<std::uint16_t>(s.port + 1));
    if (d < 0) {
        udpCloseSocket(c);
        return kFail;
    }
    s.controlSocket.store(c);
    s.dataSocket.store(d);
    return 0;
}

void closeSockets(ControlSlot& s) {
    if (s.controlSocket >= 0) udpCloseSocket(s.controlSocket);
    if (s.dataSocket >= 0) udpCloseSocket(s.dataSocket);
    s.controlSocket.store(-1);
    s.dataSocket.store(-1);
}

bool isCommand(const std::uint8_t* b, std::uint32_t len, const char* two) {
    return len >= 4 && b[0] == 0xFF && b[1] == 0xFF && b[2] == static_cast<std::uint8_t>(two[0]) &&
           b[3] == static_cast<std::uint8_t>(two[1]);
}

void sendKiKo(std::int32_t socket, const char* two, std::uint32_t value, const StackAddress& to) {
    std::uint8_t b[20];
    packByFormat(b, sizeof b, "ccccllll", {0xFF, 0xFF, static_cast<std::uint8_t>(two[0]),
                                           static_cast<std::uint8_t>(two[1]), 0, 0, 0, value});
    udpSendTo(socket, b, sizeof b, &to, 0);
}

// Four command bytes, then version, token and SSRC make 16 bytes; the name follows with its NUL,
// so the name Band gives 21 bytes in all.
void sendIn(const ControlSlot& s, std::int32_t socket, const StackAddress& to) {
    std::uint8_t in[16 + 64];
    packByFormat(in, sizeof in, "cccclll", {0xFF, 0xFF, 'I', 'N', 2, s.inviteToken, s.ssrc});
    const std::size_t n = std::strlen(s.name);
    std::memcpy(in + 16, s.name, n + 1);
    udpSendTo(socket, in, static_cast<std::uint32_t>(16 + n + 1), &to, 0);
}

// Called by the control thread with gLock held. It answers the handshake but only posts the
// opening of the session, because that closes the very sockets the caller is still reading.
void handleDatagram(std::int32_t index, ControlSlot& s, std::int32_t socket, const std::uint8_t* b, std::uint32_t len,
                    const StackAddress& from) {
    const bool control = socket == s.controlSocket;
    if (isCommand(b, len, "IN")) {
        // Shorter than the fixed part (16 bytes) is of the wrong length.
        if (len < 16) return;
        std::uint32_t token = 0, ssrc = 0;
        unpackByFormat(b + 8, 8, "ll", {&token, &ssrc});
        const std::uint32_t bit = control ? 1u : 2u;
        const bool sameInviter = token == s.inviterToken && rtpAddressEqual(&from, &s.inviter);
        if (s.flags != 0 && !sameInviter) {
            // Suppose the control half is held, flags 1. A stranger's IN on the data port gives 1
            // & ~2 = 1 and is refused; on the control port 1 & ~1 = 0, and it takes over. With
            // both halves held, 3, either port refuses.
            if ((s.flags & ~bit) != 0) {
                // The other half of an invitation this slot is not holding.
                appleMidiRefuse(socket, token, s.ssrc, &from);
                return;
            }
            // A new invitation on the port the held one began on replaces
            // it: a peer that went away half-way must not keep the slot.
            s.flags = 0;
        }
        // A repeated IN from the same inviter also gets here and is answered again, which makes up
        // for a lost OK.
        s.inviter = from;
        s.inviterToken = token;
        // SSRC + 1 must not wrap to 0, which peers refuse.
        std::uint32_t answer = ssrc + 1;
        if (answer == 0) answer = 1;
        std::uint8_t ok[16 + 64];
        packByFormat(ok, sizeof ok, "cccclll", {0xFF, 0xFF, 'O', 'K', 2, token, answer});
        const std::size_t n = std::strlen(s.name);
        std::memcpy(ok + 16, s.name, n + 1);
        udpSendTo(socket, ok, static_cast<std::uint32_t>(16 + n + 1), &from, 0);
        s.ssrc = answer;
        if (control) {
            s.peerControl = from;
            s.flags |= 1;
        } else {
            s.peerData = from;
            s.flags |= 2;
        }
        if (s.flags == 3) post(kInvited, index, -1, 0, -1);
        return;
    }
    if (s.invitePhase.load() != 0 && len >= 16 && (isCommand(b, len, "OK") || isCommand(b, len, "NO"))) {
        std::uint32_t token = 0;
        unpackByFormat(b + 8, 4, "l", {&token});
        if (token != s.inviteToken) return;
        if (isCommand(b, len, "NO")) {
            s.inviteRefused.store(true);
        } else if (control && s.invitePhase.load() == 1) {
            s.peerControl = from;
            s.invitePhase.store(2);
            // The data port is invited only after the control port's OK: a peer invited at 5004
            // gets the second IN at 5005. A repeated control OK finds phase 2 and sends nothing.
            StackAddress data = s.invitePeer;
            data.port = static_cast<std::uint16_t>(data.port + 1);
            sendIn(s, s.dataSocket, data);
        } else if (!control && s.invitePhase.load() == 2) {
            s.peerData = from;
            s.invitePhase.store(3);
            post(kInvited, index, -1, 0, -1);
        }
        return;
    }
    // "KI" and "KO" are 20 bytes and belong to the control port; the data
    // port carries neither.
    if (len != 20 || !control) return;
    if (isCommand(b, len, "KI")) {
        std::uint32_t value = 0;
        unpackByFormat(b + 16, 4, "l", {&value});
        sendKiKo(s.controlSocket, "KO", 0, from);
        s.peerControl = from;
        s.peerData = from;
        // This exchange never touches the data port, so the peer's is taken to be its control port
        // + 1.
        s.peerData.port = static_cast<std::uint16_t>(from.port + 1);
        post(kVendorAccepted, index, -1, value, -1);
    } else if (isCommand(b, len, "KO") && s.kiSent && from.port == s.kiPeer.port && rtpAddressEqual(&from, &s.kiPeer)) {
        s.peerControl = from;
        s.peerData = from;
        s.peerData.port = static_cast<std::uint16_t>(from.port + 1);
        post(kVendorAccepted, index, -1, s.kiValue, -1);
    }
}

// Caller holds gLock. Returns the slot to listening on its ports.
void reopen(ControlSlot& s) {
    s.flags = 0;
    if (openSockets(s) != 0) stackLog().log("session: cannot reopen the listening sockets");
    s.state.store(1);
}

// Caller holds gLock. The RTP session is closed before reopen, because it occupies the two ports
// the slot listens on. The peer addresses stay, and byeLocked needs them afterwards.
void teardown(ControlSlot& s) {
    const std::int32_t h = s.handle.exchange(-1);
    if (h >= 0) {
        rtpApiStopSender(h);
        rtpApiStopReceiver(h);
        rtpApiCloseSession(h);
    }
    s.flags = 0;
    reopen(s);
}

void openRtpSession(std::int32_t index, ControlSlot& s, bool appleMidi, std::uint32_t value) {
    if (s.state.load() != 1) return;
    // The RTP session is given the same two port numbers, so the listening sockets must let go of
    // them first.
    closeSockets(s);
    RtpSessionRequest req;
    req.kind = appleMidi ? 1 : 0;
    req.variant = 1;
    req.payloadType = 97;
    req.ssrc = appleMidi ? s.ssrc : 0;
    req.eventCallback = sessionEvent;
    req.eventUser = reinterpret_cast<void*>(static_cast<std::intptr_t>(index));
    req.sendLink = &s.link;
    req.hostCallbacks = &s.callbacks;
    req.localControlPort = s.port;
    req.localDataPort = static_cast<std::uint16_t>(s.port + 1);
    req.peerControl = s.peerControl;
    req.peerData = s.peerData;
    std::int32_t h = -1;
    for (int attempt = 0; attempt < 10 && h < 0; ++attempt) {
        h = rtpApiOpenSession(&req);
        if (h < 0) stackSleepMs(10);
    }
    if (h < 0) {
        // No session: listen again rather than stay "connected" with closed sockets.
        s.openFailures.fetch_add(1);
        reopen(s);
        return;
    }
    // An AppleMIDI session gets 10 ms; otherwise the KI's value counts, so 40 stays 40 and 2500 is
    // cut to 1000.
    const std::uint32_t latency = appleMidi ? 10 : (value > kMaxLatencyMs ? kMaxLatencyMs : value);
    if (rtpApiStartReceiver(h, static_cast<std::int32_t>(latency), 0) == 0) rtpApiStartSender(h, 4);
    // Stored before the state, so whoever sees 2 also finds the handle.
    s.handle.store(h);
    s.state.store(2);
}

void controlThread(void*) {
    for (;;) {
        StackQueueLink* link = nullptr;
        if (stackQueuePop(gQueue, &link) != 0 || link == nullptr) continue;
        auto* m = reinterpret_cast<ControlMessage*>(link);
        const std::int32_t type = m->type, index = m->slot, socket = m->socket, handle = m->handle;
        const std::uint32_t value = m->value;
        // Released only after the copy above, since post may refill the entry at once.
        m->inUse.store(false);
        if (type == kStop) return;
        if (index < 0 || index > 3) continue;
        ControlSlot& s = gSlots[index];
        stackMutexLock(gLock);
        if (type == kDatagram) {
            const std::uint8_t* data = nullptr;
            std::uint32_t len = 0;
            StackAddress from;
            // Checked again for each datagram: the message may be old, and the slot may since have
            // connected, closed or got new sockets. One message drains the socket, so later ones
            // may find nothing.
            while (s.state.load() == 1 && (socket == s.controlSocket || socket == s.dataSocket) &&
                   udpReceive(socket, &data, &len, &from) >= 0) {
                handleDatagram(index, s, socket, data, len, from);
            }
        } else if (type == kInvited || type == kVendorAccepted) {
            openRtpSession(index, s, type == kInvited, value);
        } else if (type == kEnd) {
            if (s.state.load() == 2 && s.handle.load() == handle) teardown(s);
        }
        stackMutexUnlock(gLock);
    }
}

}  // namespace

// Must come before the other calls and not while a control thread runs: it marks slots and
// messages free without closing anything. The queue is made before the thread, which pops from it
// at once.
std::int32_t appleMidiControlStart() {
    for (auto& s : gSlots) {
        s.state.store(0);
        s.handle.store(-1);
        s.controlSocket.store(-1);
        s.dataSocket.store(-1);
    }
    for (auto& m : gMessages) m.inUse.store(false);
    if (gLock == nullptr && stackMutexCreate(&gLock) != 0) return kFail;
    if (stackQueueCreate(&gQueue) != 0) return kFail;
    if (stackThreadCreate(&gThread, controlThread, nullptr, 0, 0, "rtp-session") != 0) {
        stackQueueDestroy(gQueue);
        gQueue = nullptr;
        return kFail;
    }
    return 0;
}

// Must not be called with gLock held: the control thread may need it to finish a message, and the
// join would wait for ever. If the stop message cannot be posted, nothing is shut down.
std::int32_t appleMidiControlStop() {
    if (gQueue == nullptr) return kFail;
    if (!post(kStop, -1, -1, 0, -1)) return kFail;
    stackThreadJoin(gThread);
    gThread = nullptr;
    stackQueueDestroy(gQueue);
    gQueue = nullptr;
    rtpApiShutdown();
    rtpCoreShutdown(0);
    udpLayerShutdown();
    return 0;
}

std::int32_t appleMidiOpenSession(const RtpSendLink* link, const RtpHostCallbacks* callbacks, const char* name,
                                  std::uint16_t controlPort) {
    // 65535 is refused because the data port, one higher, would not exist.
    if (name == nullptr || std::strlen(name) >= 64 || controlPort == 0 || controlPort == 65535) return kFail;
    stackMutexLock(gLock);
    std::int32_t index = -1;
    for (std::int32_t i = 0; i < 4 && index < 0; ++i) {
        if (gSlots[i].state.load() == 0) index = i;
    }
    if (index < 0) {
        stackMutexUnlock(gLock);
        return kFail;
    }
    ControlSlot& s = gSlots[index];
    s.flags = 0;
    s.ssrc = 0;
    s.kiSent = false;
    s.handle.store(-1);
    s.link = link != nullptr ? *link : RtpSendLink{};
    s.callbacks = callbacks != nullptr ? *callbacks : RtpHostCallbacks{};
    s.port = controlPort;
    std::strcpy(s.name, name);
    if (openSockets(s) != 0) {
        stackMutexUnlock(gLock);
        return kFail;
    }
    s.state.store(1);
    stackMutexUnlock(gLock);
    return index;
}

// Invites by KI and blocks until connected or for about 3 s: one KI at the start, nine between the
// ten 300 ms rounds and a last one after them.
std::int32_t appleMidiInvite(std::int32_t index, const StackAddress* peer, std::uint32_t value) {
    if (index < 0 || index > 3 || peer == nullptr) return kFail;
    ControlSlot& s = gSlots[index];
    stackMutexLock(gLock);
    if (s.state.load() != 1) {
        stackMutexUnlock(gLock);
        return kFail;
    }
    s.kiValue = value;
    s.kiPeer = *peer;
    s.kiSent = true;
    const std::uint32_t failuresBefore = s.openFailures.load();
    sendKiKo(s.controlSocket, "KI", value, *peer);
    stackMutexUnlock(gLock);
    for (int round = 0; round < 10; ++round) {
        for (int waited = 0; waited < 300; waited += 10) {
            stackSleepMs(10);
            if (s.state.load() == 2) return 0;
            if (s.openFailures.load() != failuresBefore) return kFail;
        }
        if (round == 9) break;
        stackMutexLock(gLock);
        if (s.state.load() == 1) sendKiKo(s.controlSocket, "KI", value, *peer);
        stackMutexUnlock(gLock);
    }
    // The eleventh "KI" goes out; a late "KO" still opens the session.
    stackMutexLock(gLock);
    if (s.state.load() == 1) sendKiKo(s.controlSocket, "KI", value, *peer);
    stackMutexUnlock(gLock);
    return s.state.load() == 2 ? 0 : kFail;
}

// Invites by IN and OK. The control thread moves invitePhase on and sends the first IN to the data
// port; the loop here repeats unanswered packets and watches for the outcome. The phase test
// allows one such invitation per slot at a time.
std::int32_t appleMidiInviteAppleMidi(std::int32_t index, const StackAddress* peer) {
    if (index < 0 || index > 3 || peer == nullptr) return kFail;
    ControlSlot& s = gSlots[index];
    stackMutexLock(gLock);
    if (s.state.load() != 1 || s.invitePhase.load() != 0) {
        stackMutexUnlock(gLock);
        return kFail;
    }
    s.inviteToken = rtpGeneratorNext();
    s.ssrc = rtpGeneratorNext();
    s.invitePeer = *peer;
    s.inviteRefused.store(false);
    s.invitePhase.store(1);
    const std::uint32_t failuresBefore = s.openFailures.load();
    sendIn(s, s.controlSocket, *peer);
    stackMutexUnlock(gLock);
    // Each "IN" goes out up to 11 times, 300 ms apart, until its "OK".
    std::int32_t phase = 1, sent = 1, waited = 0;
    std::int32_t rc = kFail;
    for (;;) {
        stackSleepMs(10);
        waited += 10;
        if (s.state.load() == 2) {
            rc = 0;
            break;
        }
        if (s.inviteRefused.load() || s.openFailures.load() != failuresBefore) break;
        const std::int32_t now = s.invitePhase.load();
        if (now == 3) continue;  // the session is opening
        // The control thread has already sent the first data IN, so the count starts at 1 for the
        // new phase.
        if (now != phase) {
            phase = now;
            sent = 1;
            waited = 0;
            continue;
        }
        if (waited < 300) continue;
        // Ten repeats and a last 300 ms wait make 3.3 s for each phase, so a peer slow to answer
        // on both ports can hold the caller for about 6.6 s.
        if (sent == 11) break;
        waited = 0;
        stackMutexLock(gLock);
        // Asked again under the lock: an OK may have moved the phase on since it was read above,
        // and this IN would then be a needless repeat.
        if (s.state.load() == 1 && s.invitePhase.load() == phase) {
            StackAddress to = *peer;
            if (phase == 2) to.port = static_cast<std::uint16_t>(to.port + 1);
            sendIn(s, phase == 1 ? s.controlSocket : s.dataSocket, to);
            ++sent;
        }
        stackMutexUnlock(gLock);
    }
    stackMutexLock(gLock);
    // Lets the next invitation in and makes handleDatagram ignore a late OK or NO.
    s.invitePhase.store(0);
    stackMutexUnlock(gLock);
    return rc;
}

namespace {

// Caller holds gLock.
void byeLocked(ControlSlot& s) {
    if (s.state.load() != 2) return;
    // The teardown comes first because it reopens the control socket, which was closed for the RTP
    // session; the BY then leaves from the port the peer knows.
    teardown(s);
    std::uint8_t b[16];
    packByFormat(b, sizeof b, "cccclll", {0xFF, 0xFF, 'B', 'Y', 2, 0, s.ssrc});
    if (s.controlSocket >= 0) udpSendTo(s.controlSocket, b, sizeof b, &s.peerControl, 0);
}

}  // namespace

std::int32_t appleMidiBye(std::int32_t index) {
    if (index < 0 || index > 3) return kFail;
    stackMutexLock(gLock);
    byeLocked(gSlots[index]);
    stackMutexUnlock(gLock);
    return 0;
}

std::int32_t appleMidiCloseSession(std::int32_t index) {
    if (index < 0 || index > 3) return kFail;
    ControlSlot& s = gSlots[index];
    if (s.state.load() == 0) return 0;
    stackMutexLock(gLock);
    // Whether a session is open is asked under the lock: the control thread
    // may be opening one for this slot right now, and it must end with the
    // slot, not run on (its peer's MIDI still delivered) after the close.
    byeLocked(s);
    closeSockets(s);
    s.state.store(0);
    stackMutexUnlock(gLock);
    return 0;
}

// Echoes the peer's token so it can match the refusal to its invitation; no slot is touched.
void appleMidiRefuse(std::int32_t socket, std::uint32_t token, std::uint32_t ssrc, const StackAddress* to) {
    std::uint8_t no[16];
    packByFormat(no, sizeof no, "cccclll", {0xFF, 0xFF, 'N', 'O', 2, token, ssrc});
    udpSendTo(socket, no, sizeof no, to, 0);
}

std::int32_t appleMidiState(std::int32_t index) {
    return index < 0 || index > 3 ? -1 : gSlots[index].state.load();
}

std::int32_t appleMidiPeer(std::int32_t index, StackAddress* control) {
    if (index < 0 || index > 3 || control == nullptr || gSlots[index].state.load() == 0) return kFail;
    *control = gSlots[index].peerControl;
    return 0;
}

std::int32_t appleMidiHandle(std::int32_t index) {
    return index < 0 || index > 3 ? -1 : gSlots[index].handle.load();
}

}  // namespace nw::rtpmidi
