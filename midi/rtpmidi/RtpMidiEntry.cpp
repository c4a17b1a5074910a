/*
 * Starts the stack's layers bottom up behind a user count, opens one listening session on them,
 * and passes bytes between that session and the host. The session registers a send function
 * through gLink; rtpMidiSend loads it, slows bulk traffic and hands the bytes to rtpMidiSendAll.
 * Incoming bytes take the other way, through gCallbacks to the host's receive function. A send
 * fails until a session has registered its sender, and stopping closes the session before giving
 * up its use of the layers.
 */
#include "midi/rtpmidi/RtpMidiEntry.h"

#include <atomic>
#include <mutex>

#include "midi/rtpmidi/AppleMidiSession.h"
#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/StackPlatform.h"
#include "midi/rtpmidi/UdpSocket.h"

namespace nw::rtpmidi {

namespace {

// The stored sender: the send function and its handle. Sessions of the one
// local slot always register the same pair, so two atomics are enough.
std::atomic<RtpSendFunction> gSendFn{nullptr};
std::atomic<void*> gSendHandle{nullptr};

// The throttle window (only the one sending path uses it).
std::uint32_t gWindowSeconds = 0, gWindowMicros = 0;
std::int32_t gWindowBytes = 0;

// Users of the stack's layers in this process (rtpMidiLayersStart).
std::mutex gLayersMutex;
int gLayerUsers = 0;

std::atomic<RtpMidiReceive> gReceive{nullptr};
std::atomic<RtpMidiSessionNotice> gNotice{nullptr};

std::int32_t registerSender(RtpSendFunction fn, void* handle, void*) { return rtpMidiSetSender(fn, handle); }
// Leaves the last sender stored: its send function answers "not started" once
// the session has gone.
std::int32_t unregisterSender(void*, void*) { return 0; }

std::int32_t onConnected(void*) {
    if (RtpMidiSessionNotice n = gNotice.load()) n(true);
    return 0;
}
std::int32_t onDisconnected(void*) {
    if (RtpMidiSessionNotice n = gNotice.load()) n(false);
    return 0;
}
// The host's receive function travels as the user pointer, so this cast undoes the one in
// rtpMidiStartOn. With a null pointer the bytes are dropped and 0 is still returned.
std::int32_t deliver(const std::uint8_t* bytes, std::uint32_t length, void* user) {
    if (auto fn = reinterpret_cast<RtpMidiReceive>(user)) fn(bytes, length);
    return 0;
}

RtpSendLink gLink{nullptr, registerSender, unregisterSender};
RtpHostCallbacks gCallbacks{nullptr, onConnected, onDisconnected, deliver, deliver};

}  // namespace

std::int32_t rtpMidiSetSender(RtpSendFunction fn, void* handle) {
    // The handle goes in before the function. rtpMidiSend loads them in the opposite order, so a
    // send that sees a newly stored function also sees its handle.
    gSendHandle.store(handle);
    gSendFn.store(fn);
    return 0;
}

std::int32_t rtpMidiStart(RtpMidiReceive receive) { return rtpMidiStartOn(receive, kRtpMidiControlPort, nullptr); }

std::int32_t rtpMidiStartOn(RtpMidiReceive receive, std::uint16_t controlPort, RtpMidiSessionNotice notice) {
    stackNow(&gWindowSeconds, &gWindowMicros);
    gWindowBytes = 0;
    gReceive.store(receive);
    gNotice.store(notice);
    // Until the new session registers, rtpMidiSend answers kFail instead of using a sender left
    // from an earlier one.
    gSendFn.store(nullptr);
    if (rtpMidiLayersStart() != 0) return kFail;
    gCallbacks.userData = reinterpret_cast<void*>(receive);
    const std::int32_t slot = appleMidiOpenSession(&gLink, &gCallbacks, "session", controlPort);
    if (slot < 0) {
        // Gives back the one use taken above; other users of the layers keep them running.
        rtpMidiLayersStop();
        return kFail;
    }
    return slot;
}

// The lock is held through the whole start, so a second caller returns only once the layers are
// up. A failing step shuts down the earlier ones in reverse order and leaves the count at 0, so a
// later start can try again.
std::int32_t rtpMidiLayersStart() {
    std::lock_guard lock(gLayersMutex);
    if (gLayerUsers > 0) {
        ++gLayerUsers;
        return 0;
    }
    if (udpLayerInit() != 0) return kFail;
    if (rtpCoreInit() != 0) {
        udpLayerShutdown();
        return kFail;
    }
    if (rtpApiInit() != 0) {
        rtpCoreShutdown(0);
        udpLayerShutdown();
        return kFail;
    }
    if (appleMidiControlStart() != 0) {
        rtpApiShutdown();
        rtpCoreShutdown(0);
        udpLayerShutdown();
        return kFail;
    }
    gLayerUsers = 1;
    return 0;
}

std::int32_t rtpMidiLayersStop() {
    std::lock_guard lock(gLayersMutex);
    if (gLayerUsers == 0) return kFail;
    // With two users the first stop only takes the count from 2 to 1; the second shuts the layers
    // down.
    if (--gLayerUsers > 0) return 0;
    return appleMidiControlStop();  // shuts the command layer, the core and the sockets down too
}

std::int32_t rtpMidiSendAll(RtpSendFunction fn, void* handle, const std::uint8_t* bytes, std::uint32_t length) {
    if (fn == nullptr) return kFail;
    std::uint32_t offset = 0;
    while (offset < length) {
        std::uint32_t taken = 0;
        const std::int32_t rc = fn(handle, bytes + offset, length - offset, &taken);
        // Only kApiNoRoom continues the loop, with `taken` telling how much was accepted. If 600
        // of 1000 bytes fit, the next try after 1 ms offers the last 400.
        if (rc != kApiNoRoom) return rc;
        offset += taken;
        if (offset >= length) return 0;
        stackSleepMs(1);
    }
    return 0;
}

std::int32_t rtpMidiInvite(std::int32_t slot, const RtpMidiInviteAddress* a) {
    if (a == nullptr) return kFail;
    const StackAddress peer = ipv4Address(a->octets[0], a->octets[1], a->octets[2], a->octets[3], a->controlPort);
    return appleMidiInvite(slot, &peer, 10) == 0 ? 0 : kFail;
}

std::int32_t rtpMidiEndSession(std::int32_t slot) { return appleMidiBye(slot) == 0 ? 0 : kFail; }

std::int32_t rtpMidiStop(std::int32_t slot) {
    appleMidiCloseSession(slot);
    const std::int32_t rc = rtpMidiLayersStop();
    gSendFn.store(nullptr);
    return rc;
}

std::int32_t rtpMidiSend(std::int32_t, const std::uint8_t* bytes, std::uint32_t length) {
    if (bytes == nullptr) return -2;
    const RtpSendFunction fn = gSendFn.load();
    void* const handle = gSendHandle.load();
    if (fn == nullptr) return kFail;
    gWindowBytes += static_cast<std::int32_t>(length);
    // More than 512 bytes within about 100 ms: spread large transfers.
    if (gWindowBytes > 512) stackSleepMs(100);
    std::uint32_t sec = 0, us = 0;
    stackNow(&sec, &us);
    // Signed 64-bit arithmetic lets the microsecond part go negative: from 5 s 900000 us to 6 s
    // 50000 us is 1000 - 850 = 150 ms.
    const std::int64_t elapsed = (static_cast<std::int64_t>(sec) - gWindowSeconds) * 1000 +
                                 (static_cast<std::int64_t>(us) - gWindowMicros) / 1000;
    if (elapsed >= 101) {
        gWindowBytes = 0;
        gWindowSeconds = sec;
        gWindowMicros = us;
    }
    if (length == 0) return 0;
    return rtpMidiSendAll(fn, handle, bytes, length);
}

}  // namespace nw::rtpmidi
