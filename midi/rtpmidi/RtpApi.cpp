/*
 * Runs up to four RTP MIDI sessions on one command thread. Public calls build a command, push it
 * on a shared queue and block until the thread has stored a result; the core pushes socket and
 * timer commands onto the same queue, so session state changes mostly happen there without locks.
 * The exception is rtpApiSend, which runs on the host's thread and meets the command thread
 * through the sender's atomics. Incoming packets go through a delivery ring and reach the host on
 * a later tick once due. rtpApiInit must come first, then open, then start sender or receiver.
 */
#include "midi/rtpmidi/RtpApi.h"

#include <cstring>

#include "midi/rtpmidi/Codes.h"
#include "midi/rtpmidi/FieldPacker.h"
#include "midi/rtpmidi/RtpApiSession.h"
#include "midi/rtpmidi/RtpCore.h"
#include "midi/rtpmidi/StackPlatform.h"

namespace nw::rtpmidi {

namespace api_detail {
// Fixed pool: a fifth open gets kApiNoRoom. A slot's address identifies its sender, because
// rtpApiSend finds the slot by comparing SenderBlock pointers.
Slot gSlots[4];
}
using namespace api_detail;

namespace {

// openSlot picks the row whose kind and variant both match the request. The clock rate sets the
// tick unit used for latency and estimates: 10 ticks per ms in the first row, 32 in the second.
constexpr Profile kProfiles[] = {
    {1, 1, 10000, true, 15000},
    {0, 1, 32000, false, 30000},
};

// Held for the whole round trip of one posted command, so a single gCompletion and a result on the
// caller's stack are enough.
StackSem* gCommandLock = nullptr;
StackSem* gCompletion = nullptr;
StackQueue* gQueue = nullptr;
StackThread* gThread = nullptr;
std::atomic<bool> gRunning{false};
std::atomic<RtpEventObserver> gObserver{nullptr};

// The values start at 0 for kCmdNone because event records use code 0 to mean "free".
// commandThread also tests the range 1 to 11 when it looks up a slot, so a new session command
// outside that range needs adding there.
enum Command : std::uint32_t {
    kCmdNone = 0, kCmdDataReady = 1, kCmdControlReady = 2, kCmdTick = 4, kCmdEvent = 5, kCmdOpen = 6,
    kCmdClose = 7, kCmdStartSender = 8, kCmdStopSender = 9, kCmdStartReceiver = 10, kCmdStopReceiver = 11,
    kCmdShutdown = 12, kCmdReceiverView = 13,
};

// Synchronous call into the command thread. The record lives on this stack frame, which is why the
// function must not return before gCompletion is posted. Don't call it from the command thread,
// event and host callbacks included: it would wait for a completion that only that thread can
// post.
std::int32_t post(std::uint32_t cmd, std::int32_t handle, std::int32_t a0 = 0, std::int32_t a1 = 0,
                  const void* request = nullptr) {
    if (!gRunning.load()) return kApiInternal;
    RtpCommand c;
    std::int32_t result = kApiInternal;
    c.code.store(cmd);
    c.handle = handle;
    c.result = &result;
    c.args[0] = a0;
    c.args[1] = a1;
    c.request = request;
    // A null complete marks the command as synchronous; the thread then writes the result and
    // posts gCompletion.
    c.complete = nullptr;
    stackSemWait(gCommandLock);
    std::int32_t rc = stackQueuePush(gQueue, &c.link);
    // A failed push means nobody will post gCompletion, so waiting is skipped and the queue's
    // error is mapped instead.
    if (rc == 0) stackSemWait(gCompletion);
    stackSemPost(gCommandLock);
    if (rc != 0) return rtpApiMapError(rc);
    return result;
}

// Waits until no host call is inside the sender, so its queue may be reset.
void waitSendersOut(SenderBlock& b) {
    while (b.inSend.load() != 0) stackSleepMs(1);
}

void resetSender(Slot& s) {
    SenderBlock& b = s.sender;
    msgRingInit(&b.queue, b.queueRecords, kSendQueueRecords);
    byteRingInit(&b.sysex, b.sysexData, kSysExRingBytes);
    byteRingInit(&b.mtc, b.mtcData, kSmallRingBytes);
    tokenizerReset(b);
    // Code 0 marks an event record as free for postSenderEvent.
    for (auto& e : b.eventRecords) e.code.store(0);
    b.eventWrite.store(0);
}

void resetReceiver(Slot& s) {
    ReceiverBlock& r = s.receiver;
    // Clearing needs a ring that is already initialised. rtpApiInit does that first setup, so this
    // also works on a slot's first start.
    msgRingClear(&r.delivery);
    msgRingInit(&r.delivery, r.deliveryRecords, kDeliveryRecords);
    byteRingInit(&r.sysex, r.sysexData, kSysExRingBytes);
    byteRingInit(&r.mtc, r.mtcData, kSmallRingBytes);
    byteRingInit(&r.f4f5, r.f4f5Data, kSmallRingBytes);
}

// Unregisters from the link first, so a refusal leaves the sender running and returns the link's
// own code. A sender that is already stopped gives kApiEmpty.
std::int32_t stopSender(Slot& s) {
    SenderBlock& b = s.sender;
    if (b.state.load() == 0) return kApiEmpty;
    if (s.link.unregisterSender != nullptr) {
        const std::int32_t rc = s.link.unregisterSender(s.link.userData, &b);
        if (rc != 0) return rc;
    }
    // State goes to 0 before the wait. rtpApiSend raises inSend before it reads state, so a
    // concurrent call either sees 0 and leaves or is counted and waited for.
    b.state.store(0);
    waitSendersOut(b);
    s.senderRegistered = false;
    return 0;
}

std::int32_t stopReceiver(Slot& s) {
    ReceiverBlock& r = s.receiver;
    if (r.state == 0) return kApiEmpty;
    // If the host refuses the disconnect, the receiver stays started and its queued messages are
    // kept.
    if (s.host.onDisconnected != nullptr) {
        const std::int32_t rc = s.host.onDisconnected(s.host.userData);
        if (rc != 0) return rc;
    }
    msgRingClear(&r.delivery);
    r.state = 0;
    return 0;
}

// Tears down in reverse order of openSlot and carries on past failures, so the slot ends up free
// whatever happens. The return value reflects rtpSessionClose alone.
std::int32_t closeSlot(Slot& s) {
    stopSender(s);
    stopReceiver(s);
    for (std::int32_t j = 0; j < 2; ++j) rtpRemoveTimerJob(s.handle, j);
    if (s.peerId != 0) rtpRemovePeer(s.handle, static_cast<std::int32_t>(s.peerId));
    s.peerId = 0;
    // Still registered here means that stopSender was refused by the link, so the unregister is
    // tried once more and its result ignored.
    if (s.senderRegistered && s.link.unregisterSender != nullptr) s.link.unregisterSender(s.link.userData, &s.sender);
    s.senderRegistered = false;
    const std::int32_t rc = rtpSessionClose(s.handle);
    s.handle = -1;
    s.dataSocket = s.controlSocket = -1;
    s.free = true;
    return rc == 0 ? 0 : rtpApiMapError(rc);
}

// Handed to the core as a callback. While a session is still opening its slot is marked free, so
// the lookup fails and the bytes are dropped.
void foreignData(std::int32_t session, const std::uint8_t* bytes, std::uint32_t length, const StackAddress* from) {
    if (Slot* s = slotOfHandle(session)) transportData(*s, bytes, length, from);
}
void foreignControl(std::int32_t session, const std::uint8_t* bytes, std::uint32_t length, const StackAddress* from) {
    if (Slot* s = slotOfHandle(session)) transportControl(*s, bytes, length, from);
}

// Fills a free slot and returns the core's session handle, or a mapped error. The slot is marked
// used as the very last step, so an early return leaves it available and slotOfHandle can't find a
// half-built session.
std::int32_t openSlot(const RtpSessionRequest* req) {
    Slot* s = nullptr;
    for (auto& candidate : gSlots) {
        if (candidate.free) {
            s = &candidate;
            break;
        }
    }
    if (s == nullptr) return kApiNoRoom;
    // One direction may be missing, but not both. A missing link or host table is stored empty,
    // and the matching start call then answers kFail.
    if (req->eventCallback == nullptr || (req->sendLink == nullptr && req->hostCallbacks == nullptr))
        return kApiInvalid;
    const Profile* profile = nullptr;
    for (const auto& p : kProfiles) {
        if (p.kind == req->kind && p.variant == req->variant) profile = &p;
    }
    // Variants other than 1 are refused.
    if (profile == nullptr) return kApiInvalid;
    if (profile->appleMidi && req->ssrc == 0) return kApiInvalid;
    RtpSessionParams params;
    std::int32_t rc = 0;
    // The core reports on the same queue that post uses, which is what serialises network work
    // with API calls.
    params.eventQueue = gQueue;
    params.mode = 0;
    params.endpoint.familyKind = 4;
    params.endpoint.dataPort = req->localDataPort;
    params.endpoint.controlPort = req->localControlPort;
    params.payloadType = profile->appleMidi ? 97 : req->payloadType;
    params.clockRate = profile->clockRate;
    params.ssrc = req->ssrc;
    params.foreignData = foreignData;
    params.foreignControl = foreignControl;
    rc = rtpSessionOpen(&params, nullptr);
    if (rc < 0) return rtpApiMapError(rc);
    s->handle = rc;
    s->profile = profile;
    s->clockRate = profile->clockRate;
    s->request = *req;
    s->request.payloadType = params.payloadType;
    // Both tables are copied, so the caller's structs may go away after the open. The functions
    // and user pointers inside them must stay valid while the session lives.
    s->host = req->hostCallbacks != nullptr ? *req->hostCallbacks : RtpHostCallbacks{};
    s->link = req->sendLink != nullptr ? *req->sendLink : RtpSendLink{};
    s->eventCallback = req->eventCallback;
    s->eventUser = req->eventUser;
    std::uint64_t sockets = 0;
    rtpGetSockets(s->handle, &sockets);
    // The two sockets come packed in one 64-bit value, data in the upper half and control in the
    // lower: 0x0000000500000006 gives data 5 and control 6.
    s->dataSocket = static_cast<std::int32_t>(sockets >> 32);
    s->controlSocket = static_cast<std::int32_t>(sockets & 0xFFFFFFFFu);
    s->sender.slot = static_cast<std::int32_t>(s - gSlots);
    s->sender.state.store(0);
    s->sender.silenceMs = profile->silenceMs;
    s->receiver.state = 0;
    s->senderRegistered = false;
    RtpPeer peer;
    peer.address = req->peerControl;
    peer.dataPort = req->peerData.port;
    peer.controlPort = req->peerControl.port;
    rc = rtpAddPeer(s->handle, &peer, 0);
    if (rc < 0) {
        // From here on each failure undoes the earlier steps by hand, because closeSlot is meant
        // for a slot that opened completely.
        rtpSessionClose(s->handle);
        s->handle = -1;
        return rtpApiMapError(rc);
    }
    s->peerId = static_cast<std::uint32_t>(rc);
    rc = rtpAddTimerJob(s->handle, kCmdTick, 1);
    if (rc < 0) {
        rtpRemovePeer(s->handle, static_cast<std::int32_t>(s->peerId));
        rtpSessionClose(s->handle);
        s->handle = -1;
        return rtpApiMapError(rc);
    }
    s->ckIntervalMs = 2;
    s->nextCkMs = stackNowMs();
    s->free = false;
    return s->handle;
}

std::int32_t startSender(Slot& s, std::int32_t interval) {
    SenderBlock& b = s.sender;
    if (b.state.load() != 0) return kApiEmpty;
    if (interval < 0) return kApiInvalid;
    if (s.link.registerSender == nullptr || s.link.unregisterSender == nullptr) return kFail;
    // A call that arrived after the last stop may still be inside rtpApiSend, about to read state
    // 0. The rings are reset once it has left.
    waitSendersOut(b);
    resetSender(s);
    journalSenderInit(&b.journal, !s.profile->appleMidi, !s.profile->appleMidi);  // chapters Q and X in vendor sessions
    const std::uint32_t now = stackNowMs();
    b.intervalMs = static_cast<std::uint32_t>(interval);
    b.nextSendMs = now + b.intervalMs;
    // Keep-alives are at least 200 ms apart: an interval of 10 gives 200, an interval of 500 gives
    // 500.
    b.keepAliveMs = b.intervalMs < 200 ? 200 : b.intervalMs;
    b.nextKeepAliveMs = now + b.keepAliveMs;
    b.silenceDeadlineMs = now + b.silenceMs;
    const std::int32_t rc = s.link.registerSender(rtpApiSend, &b, s.link.userData);
    if (rc != 0) {
        msgRingClear(&b.queue);
        return rc;
    }
    s.senderRegistered = true;
    // Set after registration succeeds, so bytes the link sends from within registerSender are
    // refused with kApiEmpty.
    b.state.store(1);
    return 0;
}

std::int32_t startReceiver(Slot& s, std::int32_t latencyMs, std::int32_t mode) {
    ReceiverBlock& r = s.receiver;
    if (r.state != 0) return kApiEmpty;
    if (mode < 0 || mode > 1) return kApiInvalid;
    resetReceiver(s);
    if (s.host.onConnected == nullptr || s.host.onDisconnected == nullptr || s.host.deliver == nullptr ||
        s.host.deliverSysEx == nullptr)
        return kFail;
    const std::int32_t rc = s.host.onConnected(s.host.userData);
    if (rc != 0) {
        msgRingClear(&r.delivery);
        return rc;
    }
    journalReceiverInit(&r.journal, !s.profile->appleMidi, !s.profile->appleMidi);
    r.mode = mode;
    // Milliseconds to RTP ticks: 100 ms becomes 1000 ticks at 10000 Hz and 3200 at 32000 Hz.
    r.latency = latencyMs * static_cast<std::int32_t>(s.clockRate / 1000u);
    r.nextFeedbackMs = stackNowMs() + 100;
    r.estimate = 0;
    // The first clock sample after a start sets the estimate directly instead of stepping towards
    // it.
    r.estimateValid = false;
    r.vendorCount = 0;
    r.state = 1;
    s.ckIntervalMs = 2;
    s.nextCkMs = stackNowMs();
    return 0;
}

// System Exclusive forms become an ordinary byte stream for the host.
std::uint32_t adjustForDelivery(const MidiMessage& m, std::uint8_t* b, std::uint32_t n) {
    switch (m.kind) {
        case kKindSysExFirst: return n - 1;
        case kKindSysExMiddle:
            std::memmove(b, b + 1, n - 1);
            return n - 2;
        case kKindSysExLast:
            std::memmove(b, b + 1, n - 1);
            return n - 1;
        case kKindSysExCompleteDropped:
            b[n - 1] = 0xF7;
            return n;
        case kKindSysExLastDropped:
            std::memmove(b, b + 1, n - 1);
            b[n - 2] = 0xF7;
            return n - 1;
        case kKindSysExCancelled:
            b[0] = 0xF7;
            return 1;
        case kKindUndefinedCommon: return n >= 2 && b[n - 1] == 0xF7 ? n - 1 : n;
        default: return n;
    }
}

// Hands over messages from the front of the ring until one is not yet due; anything behind that
// one waits too. A message that fails to deliver raises an event and is still dropped, not
// retried.
void deliverDue(Slot& s) {
    ReceiverBlock& r = s.receiver;
    std::uint32_t now = 0;
    if (msgRingCount(&r.delivery) == 0 || slotRtpNow(s, &now) != 0) return;
    bool afterFailed = false;
    while (MidiMessage* m = msgRingPeek(&r.delivery)) {
        // The signed difference survives wrap of the 32-bit clock: time 5 against now 0xFFFFFFFB
        // gives 10, so the message is still in the future.
        if (static_cast<std::int32_t>(static_cast<std::uint32_t>(m->time) - now) > 0) break;
        const auto n = static_cast<std::uint32_t>(m->length);
        if (n > kPacketBytes || midiMsgCopyOut(m, r.deliveryBuffer, kPacketBytes) != 0) {
            raiseEvent(s, kEventDeliverFailed);
        } else {
            // Read before the adjustment, which may shift the leading F7 away and make a System
            // Exclusive part look like plain data.
            const std::uint8_t first = r.deliveryBuffer[0];
            const std::uint32_t out = adjustForDelivery(*m, r.deliveryBuffer, n);
            if (out > 0) {
                const bool sysex = first == 0xF0 || first == 0xF7;
                const std::int32_t rc = (sysex ? s.host.deliverSysEx : s.host.deliver)(r.deliveryBuffer, out,
                                                                                       s.host.userData);
                if (rc != 0) raiseEvent(s, kEventDeliverFailed);
            }
        }
        // The journal is told about the message even when the host refused it. afterFailed limits
        // the rejection event to one per pass.
        if (journalReceiverAfterDelivery(&r.journal, m) != 0 && !afterFailed) {
            afterFailed = true;
            raiseEvent(s, kEventMessageRejected);
        }
        // The message is released while it is still the front record; after the drop, m no longer
        // belongs to this loop.
        midiMsgRelease(m);
        msgRingDrop(&r.delivery);
    }
}

void vendorFeedback(Slot& s, std::uint32_t now) {
    ReceiverBlock& r = s.receiver;
    if (!timeReached(now, r.nextFeedbackMs)) return;
    r.nextFeedbackMs = now + 100;
    rtpSendRtcp(s.handle, nullptr, 0);
    RtpSourceRef* list = nullptr;
    if (rtpGetSources(s.handle, static_cast<std::int32_t>(s.peerId), &list) > 0 && list->peer != nullptr &&
        list->peer->aboutPeer.valid && list->peer->aboutPeer.lossPercent > 5)
        raiseEvent(s, kEventOwnReportShowsLoss);
}

void tick(Slot& s) {
    const std::uint32_t now = stackNowMs();
    SenderBlock& b = s.sender;
    if (b.state.load() != 0) {
        if (timeReached(now, b.silenceDeadlineMs)) {
            // Re-arms the deadline, so the silence event repeats about every 5 seconds until
            // something moves the deadline further out.
            b.silenceDeadlineMs = now + 5000;
            raiseEvent(s, kEventSilence);
            // The event callback has run by now, so the slot and the sender state are looked at
            // afresh before sending.
            if (s.free) return;
        }
        // Queued messages go out at the send interval; an empty queue waits for the longer
        // keep-alive time. If buildAndSend fails, neither deadline moves and the next tick tries
        // again.
        if (b.state.load() != 0 && timeReached(now, b.nextSendMs) &&
            (msgRingCount(&b.queue) > 0 || timeReached(now, b.nextKeepAliveMs))) {
            if (buildAndSend(s) == 0) {
                b.nextSendMs = now + b.intervalMs;
                b.nextKeepAliveMs = now + b.keepAliveMs;
            }
        }
    }
    if (s.receiver.state != 0) {
        if (s.profile->appleMidi) {
            transportFeedback(s, now);
        } else {
            vendorFeedback(s, now);
        }
        deliverDue(s);
    }
    if (s.profile->appleMidi) transportClockTick(s, now);
}

void receive(Slot& s) {
    // At most five packets per command, so that a busy session can't keep the thread from other
    // sessions and API calls.
    for (int i = 0; i < 5; ++i) {
        RtpInPacket p;
        const std::int32_t rc = rtpReceivePacket(s.handle, &p);
        if (rc == kFail) return;
        if (rc == kRtpInvalid || rc == kRtpNotOpen) return;
        // A source that is not yet validated still has its packet processed; other errors skip to
        // the next one.
        if (rc != 0 && rc != kRtpNotYetValid) continue;
        if (p.peerId != s.peerId) continue;
        ReceiverBlock& r = s.receiver;
        if (r.state == 0) continue;
        // The clock estimator decides whether the packet is taken.
        if (s.profile->appleMidi) {
            // Packets are dropped until clockSample has supplied an offset for this session.
            if (!r.estimateValid) continue;
        } else {
            std::uint32_t now = 0;
            slotRtpNow(s, &now);
            const auto sample = static_cast<std::int32_t>(now - p.timestamp);
            if (!r.estimateValid) {
                // The first packet sets the estimate. After that, one packet in 31 adjusts it, and
                // only in mode 0.
                clockSample(s, sample);
            } else if (++r.vendorCount >= 31) {
                r.vendorCount = 0;
                if (r.mode == 0) r.estimate = rtpVendorEstimateStep(r.estimate, sample);
            }
        }
        receivePacket(s, p.data, p.length, p.timestamp, p.sequence);
    }
}

void controlReady(Slot& s) {
    RtcpItem items[4];
    std::uint32_t peerId = 0;
    const std::int32_t rc = rtpReceiveRtcp(s.handle, items, 4, &peerId);
    if (rc < 0 || peerId != s.peerId) return;
    RtpSourceRef* list = nullptr;
    if (rtpGetSources(s.handle, static_cast<std::int32_t>(s.peerId), &list) <= 0 || list->peer == nullptr) return;
    const RtpPeer& peer = *list->peer;
    if (!peer.reportsValid || !peer.aboutUs.valid) return;
    SenderBlock& b = s.sender;
    if (b.state.load() == 0) return;
    if (peer.aboutUs.lossPercent > 5) raiseEvent(s, kEventPeerReportsLoss);
    if (!s.profile->appleMidi) {
        // A valid report about our stream shows that the peer is alive, so the silence deadline
        // moves 30 seconds out.
        b.silenceDeadlineMs = stackNowMs() + 30000;
        // The cast keeps the low 16 bits, the RTP sequence number; the upper half of the extended
        // value counts wraps, so 0x00012345 becomes 0x2345.
        if (b.state.load() == 2)
            journalCheckpoint(&b.journal, static_cast<std::uint16_t>(peer.aboutUs.extendedHighest));
    }
}

// Sole consumer of the queue. Commands with a complete callback are handed back through it; the
// rest have a caller blocked in post.
void commandThread(void*) {
    for (;;) {
        StackQueueLink* link = nullptr;
        if (stackQueuePop(gQueue, &link) != 0 || link == nullptr) continue;
        // Valid because the queue link sits at the start of RtpCommand.
        auto* c = reinterpret_cast<RtpCommand*>(link);
        const std::uint32_t cmd = c->code.load();
        const bool async = c->complete != nullptr;
        std::int32_t result = 0;
        // The handle is resolved when the command runs, not when it was queued. Work left over for
        // a session closed meanwhile finds no slot and is ignored, or answered with kApiNoSession.
        Slot* s = ((cmd >= 1 && cmd <= 11) || cmd == kCmdReceiverView) && cmd != kCmdOpen ? slotOfHandle(c->handle)
                                                                                          : nullptr;
        switch (cmd) {
            case kCmdDataReady:
                if (s != nullptr) receive(*s);
                break;
            case kCmdControlReady:
                if (s != nullptr) controlReady(*s);
                break;
            case kCmdTick:
                if (s != nullptr) tick(*s);
                break;
            case kCmdEvent:
                if (s != nullptr) raiseEvent(*s, c->args[0]);
                break;
            case kCmdOpen: result = openSlot(static_cast<const RtpSessionRequest*>(c->request)); break;
            case kCmdClose: result = s != nullptr ? closeSlot(*s) : kApiNoSession; break;
            case kCmdStartSender: result = s != nullptr ? startSender(*s, c->args[0]) : kApiNoSession; break;
            case kCmdStopSender: result = s != nullptr ? stopSender(*s) : kApiNoSession; break;
            case kCmdStartReceiver:
                result = s != nullptr ? startReceiver(*s, c->args[0], c->args[1]) : kApiNoSession;
                break;
            case kCmdStopReceiver: result = s != nullptr ? stopReceiver(*s) : kApiNoSession; break;
            case kCmdReceiverView: {
                // The request pointer doubles as the output here. The caller's object is not
                // const, and it stays alive because post is blocking.
                auto* out = static_cast<RtpApiReceiverView*>(const_cast<void*>(c->request));
                if (s == nullptr) {
                    result = kApiNoSession;
                    break;
                }
                out->state = s->receiver.state;
                out->latency = s->receiver.latency;
                out->estimate = s->receiver.estimate;
                out->estimateValid = s->receiver.estimateValid;
                break;
            }
            case kCmdShutdown: {
                std::int32_t first = 0;
                for (auto& slot : gSlots) {
                    if (slot.free) continue;
                    const std::int32_t rc = closeSlot(slot);
                    if (rc != 0 && first == 0) first = rc;
                }
                *c->result = first;
                // Cleared before the caller wakes, so later posts are refused. The thread returns
                // at once, bypassing the common completion below.
                gRunning.store(false);
                stackSemPost(gCompletion);
                return;
            }
            default: break;
        }
        if (async) {
            c->complete(c);
        } else {
            *c->result = result;
            // The result is written before this post; afterwards the record may vanish with the
            // caller's stack frame.
            stackSemPost(gCompletion);
        }
    }
}

}  // namespace

namespace api_detail {

Slot* slotOfHandle(std::int32_t handle) {
    if (handle < 0) return nullptr;
    for (auto& s : gSlots) {
        if (!s.free && s.handle == handle) return &s;
    }
    return nullptr;
}

// Calls the global observer first, then the session's own callback, both on the calling thread.
void raiseEvent(Slot& s, std::int32_t event) {
    if (RtpEventObserver o = gObserver.load()) o(s.handle, event);
    if (s.eventCallback != nullptr) s.eventCallback(s.handle, event, s.eventUser);
}

std::int32_t slotRtpNow(const Slot& s, std::uint32_t* out) { return rtpNow(s.handle, out); }

// In mode 1 the first sample decides: below the latency the estimate stays 0 and later samples
// change nothing. Otherwise an event is raised and the receiver falls back to mode 0. With a
// latency of 1000, a sample of 400 gives 0 and a sample of 1500 gives 1500.
void clockSample(Slot& s, std::int32_t sample) {
    ReceiverBlock& r = s.receiver;
    if (r.state == 0) return;
    if (!r.estimateValid) {
        r.estimateValid = true;
        if (r.mode == 1) {
            if (sample < r.latency) {
                r.estimate = 0;
                return;
            }
            raiseEvent(s, kEventOffsetBeyondLatency);
            r.mode = 0;
        }
        r.estimate = sample;
        return;
    }
    if (r.mode == 0 && s.profile->appleMidi) r.estimate = rtpAppleMidiEstimateStep(r.estimate, sample);
}

}  // namespace api_detail

// Moves one sixteenth of the way to the sample, with the difference capped at 1000, so one step is
// at most 62 ticks. Estimate 500 and sample 2000 give 562. Differences under 16 divide to 0 and
// leave the estimate alone.
std::int32_t rtpAppleMidiEstimateStep(std::int32_t estimate, std::int32_t sample) {
    // Signed: an estimate near 0 must not wrap (as unsigned it would jump by 2^28).
    std::int64_t d = static_cast<std::int64_t>(estimate) - sample;
    if (d < -1000) d = -1000;
    if (d > 1000) d = 1000;
    return static_cast<std::int32_t>(estimate - d / 16);
}

// Same scheme with a gentler step of one thirty-second, at most 31 ticks: estimate 500 and sample
// 820 give 510.
std::int32_t rtpVendorEstimateStep(std::int32_t estimate, std::int32_t sample) {
    std::int64_t d = static_cast<std::int64_t>(estimate) - sample;
    if (d < -1000) d = -1000;
    if (d > 1000) d = 1000;
    return static_cast<std::int32_t>(estimate - d / 32);
}

// Translates core and platform codes to API codes. 0 and kFail pass through, and an unlisted code
// becomes kApiInternal.
std::int32_t rtpApiMapError(std::int32_t c) {
    if (c == 0 || c == kFail) return c;
    switch (static_cast<std::uint32_t>(c)) {
        case 0xfade0000u: return kApiInternal;
        case 0xfade0001u: return kApiInvalid;
        case 0xfade0002u: return kApiNoSession;
        case 0xfade0003u: return kApiEmpty;
        case 0xfade0004u: return kApiNoRoom;
        case 0xfade0005u: case 0xfade0006u: case 0xfade0007u: case 0xfade0008u: case 0xfade0009u: return kFail;
        default: return kApiInternal;
    }
}

void rtpApiSetEventObserver(RtpEventObserver observer) { gObserver.store(observer); }

bool rtpApiRunning() { return gRunning.load(); }

std::int32_t rtpApiInit() {
    if (gRunning.load()) return kApiEmpty;
    std::int32_t rc = stackSemCreate(&gCommandLock);
    if (rc == 0) {
        rc = stackSemCreate(&gCompletion);
        // A new semaphore can be taken once, as gCommandLock relies on. Taking gCompletion here
        // leaves it empty, so the first post really waits.
        if (rc == 0) stackSemWait(gCompletion);
    }
    for (auto& s : gSlots) {
        s.free = true;
        s.handle = -1;
        msgRingInit(&s.sender.queue, s.sender.queueRecords, kSendQueueRecords);
        msgRingInit(&s.receiver.delivery, s.receiver.deliveryRecords, kDeliveryRecords);
        byteRingInit(&s.sender.sysex, s.sender.sysexData, kSysExRingBytes);
        byteRingInit(&s.sender.mtc, s.sender.mtcData, kSmallRingBytes);
        byteRingInit(&s.receiver.sysex, s.receiver.sysexData, kSysExRingBytes);
        byteRingInit(&s.receiver.mtc, s.receiver.mtcData, kSmallRingBytes);
        byteRingInit(&s.receiver.f4f5, s.receiver.f4f5Data, kSmallRingBytes);
    }
    if (rc == 0) rc = stackQueueCreate(&gQueue);
    if (rc == 0) {
        gRunning.store(true);
        rc = stackThreadCreate(&gThread, commandThread, nullptr, 10, 0, "rtp-command");
        if (rc != 0) gRunning.store(false);
    }
    if (rc != 0) {
        // Whatever was created before the failure is released and the pointers reset to null, so a
        // later rtpApiInit starts from the same state.
        if (gQueue != nullptr) stackQueueDestroy(gQueue);
        if (gCompletion != nullptr) stackSemClose(gCompletion);
        if (gCommandLock != nullptr) stackSemClose(gCommandLock);
        gQueue = nullptr;
        gCompletion = gCommandLock = nullptr;
        return rtpApiMapError(rc);
    }
    return 0;
}

std::int32_t rtpApiShutdown() {
    if (!gRunning.load()) return kApiEmpty;
    const std::int32_t rc = post(kCmdShutdown, -1);
    // The thread reads gQueue until it exits, so it is joined before the queue and semaphores are
    // destroyed.
    stackThreadJoin(gThread);
    gThread = nullptr;
    // Core events still queued point into the core's own records: nothing to free.
    stackQueueDestroy(gQueue);
    gQueue = nullptr;
    stackSemClose(gCompletion);
    stackSemClose(gCommandLock);
    gCompletion = gCommandLock = nullptr;
    return rc;
}

std::int32_t rtpApiOpenSession(const RtpSessionRequest* request) {
    if (request == nullptr) return kApiInvalid;
    return post(kCmdOpen, -1, 0, 0, request);
}
std::int32_t rtpApiCloseSession(std::int32_t handle) { return post(kCmdClose, handle); }
std::int32_t rtpApiStartSender(std::int32_t handle, std::int32_t intervalMs) {
    return post(kCmdStartSender, handle, intervalMs);
}
std::int32_t rtpApiStopSender(std::int32_t handle) { return post(kCmdStopSender, handle); }
std::int32_t rtpApiStartReceiver(std::int32_t handle, std::int32_t latencyMs, std::int32_t mode) {
    if (mode < 0 || mode > 1) return kApiInvalid;
    return post(kCmdStartReceiver, handle, latencyMs, mode);
}
std::int32_t rtpApiStopReceiver(std::int32_t handle) { return post(kCmdStopReceiver, handle); }

std::uint32_t rtpApiSendQueued(void* handle) {
    auto* b = static_cast<SenderBlock*>(handle);
    return b == nullptr ? 0 : msgRingCount(&b->queue);
}

// An empty command: the call returns once the thread has reached it in the queue.
std::int32_t rtpApiDrain() { return post(kCmdNone, -1); }

std::int32_t rtpApiReceiverView(std::int32_t handle, RtpApiReceiverView* out) {
    if (out == nullptr) return kApiNoSession;
    return post(kCmdReceiverView, handle, 0, 0, out);  // read on the command thread, which owns it
}

namespace {
// Compares addresses without dereferencing b, so an unknown pointer just yields null.
Slot* slotOfSender(SenderBlock* b) {
    for (auto& s : gSlots) {
        if (&s.sender == b) return &s;
    }
    return nullptr;
}
}  // namespace

namespace api_detail {
// Queues an event without blocking, for code that is not on the command thread. Records come from
// a ring of 20 per sender, claimed by swapping code from 0 to kCmdEvent, so two threads can't fill
// the same one.
void postSenderEvent(Slot& s, std::int32_t event) {
    if (!gRunning.load()) return;
    SenderBlock& b = s.sender;
    RtpCommand& r = b.eventRecords[b.eventWrite.fetch_add(1) % 20];
    std::uint32_t expected = 0;
    if (!r.code.compare_exchange_strong(expected, kCmdEvent)) return;  // still in use: the event is lost
    r.complete = rtpCommandFree;
    r.handle = s.handle;
    r.args[0] = event;
    r.result = nullptr;
    // A record that could not be queued is given back at once; otherwise it would stay claimed.
    if (stackQueuePush(gQueue, &r.link) != 0) r.code.store(0);
}
}  // namespace api_detail

std::int32_t rtpApiPostEvent(std::int32_t handle, std::int32_t event) {
    Slot* s = slotOfHandle(handle);
    if (s == nullptr || !gRunning.load()) return kApiNoSession;
    postSenderEvent(*s, event);
    return 0;
}

// Entry point for the link, called on its own thread. It stamps the bytes with the current RTP
// time and passes them to the tokenizer; the sending itself happens on a later tick. taken starts
// at 0, so early errors report nothing consumed.
std::int32_t rtpApiSend(void* handle, const std::uint8_t* bytes, std::uint32_t length, std::uint32_t* taken) {
    if (taken != nullptr) *taken = 0;
    if (handle == nullptr || bytes == nullptr || length == 0) return kApiInvalid;
    auto* b = static_cast<SenderBlock*>(handle);
    Slot* s = slotOfSender(b);
    if (s == nullptr) return kApiInvalid;
    // Must precede the state check, or stopSender could see zero callers while this one is about
    // to write to the queue.
    b->inSend.fetch_add(1);
    std::int32_t rc;
    std::uint32_t ts = 0;
    if (b->state.load() == 0) {
        rc = kApiEmpty;
    } else if (slotRtpNow(*s, &ts) != 0) {
        rc = kFail;
    } else {
        std::uint32_t used = 0;
        rc = tokenizerFeed(*s, bytes, length, ts, &used);
        if (taken != nullptr) *taken = used;
    }
    b->inSend.fetch_sub(1);
    return rc;
}

}  // namespace nw::rtpmidi
